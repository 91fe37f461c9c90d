#pragma once
// Our client of the public microblog service: authorisation in the service's own web page shown
// over the app (the page sends the browser to our redirect address with a one-time code, which is
// exchanged for a token), the token kept in a file only the app's user may read, posts of a text
// with an optional picture, and logging out, which withdraws the token at the service. Everything
// reports to the delegate on the main run loop. The token is never logged or shown.
#include <cstdint>
#include <memory>
#include <string>

#include "Foundation/Value.h"

namespace ui {
class Image;
class ViewController;
}  // namespace ui
class MicroblogClient;
class MicroblogAuthorizeViewController;

enum class MicroblogAuthorizeFailure {
    RefusedOrIncomplete,  // the user refused, or the code did not turn into a token
    ClosedByUser,         // the page was closed
    PageLoadFailed,       // the page did not load (no network)
    Other,
};

class MicroblogClientDelegate {
public:
    virtual ~MicroblogClientDelegate() = default;
    virtual void engineAlreadyLoggedIn(MicroblogClient&) {}
    virtual void engineDidLogIn(MicroblogClient&) {}
    virtual void engineDidFailToLogIn(MicroblogClient&, MicroblogAuthorizeFailure) {}
    virtual void engineDidLogOut(MicroblogClient&) {}
    virtual void engineDidFailToLogOut(MicroblogClient&) {}
    // A request was refused for want of a valid authorisation (withdrawn elsewhere).
    virtual void engineNotAuthorized(MicroblogClient&) {}
    virtual void engineAuthorizeExpired(MicroblogClient&) {}
    virtual void engineDidSucceedToPost(MicroblogClient&) {}
    virtual void engineDidFailToPost(MicroblogClient&, const std::string& errorText) { (void)errorText; }
};

class MicroblogClient : public std::enable_shared_from_this<MicroblogClient> {
public:
    MicroblogClient(std::string appKey, std::string appSecret);
    ~MicroblogClient();
    // The key, secret and redirect address of the bundle settings.
    static std::shared_ptr<MicroblogClient> withBundleSettings();

    // The screen that asks for the authorisation (not owned); the page shows over the whole app.
    void setRootViewController(ui::ViewController* vc) { root_ = vc; }
    ui::ViewController* rootViewController() const { return root_; }
    void setDelegate(MicroblogClientDelegate* d) { delegate_ = d; }  // not owned
    MicroblogClientDelegate* delegate() const { return delegate_; }
    void setRedirectURI(std::string uri) { redirectURI_ = std::move(uri); }
    const std::string& redirectURI() const { return redirectURI_; }
    // Whether one user's authorisation excludes another's on this device; kept for the service's
    // page, which does not use it.
    bool isUserExclusive = false;

    // A stored authorisation that has not expired.
    bool isLoggedIn() const;
    bool isAuthorizeExpired() const;
    std::string userID() const;

    // Already logged in: engineAlreadyLoggedIn. Otherwise shows the authorisation page.
    void logIn();
    void logOut();
    // A text with a picture (which may be null).
    void sendWeibo(const std::string& text, std::shared_ptr<const ui::Image> picture);

    // The authorisation page's outcome (the page's controller calls these).
    void authorizePageFinished(const std::string& redirectedURL);
    void authorizePageFailed(MicroblogAuthorizeFailure failure);
    // The address of the service's authorisation page for this client.
    std::string authorizeURL() const;
    // Where the authorisation is kept.
    static std::string authorizationPath();
    // The authorisation page shown now, or null.
    MicroblogAuthorizeViewController* authorizePage() const { return page_.get(); }

private:
    fnd::Value stored() const;
    void store(const std::string& token, const std::string& uid, double expiresIn);
    void forget();
    void closePage();
    // What a failed reply means; true when it was about the authorisation (the delegate heard).
    bool authorisationError(std::int64_t code);

    std::string appKey_, appSecret_, redirectURI_;
    ui::ViewController* root_ = nullptr;
    MicroblogClientDelegate* delegate_ = nullptr;
    std::shared_ptr<MicroblogAuthorizeViewController> page_;
};
