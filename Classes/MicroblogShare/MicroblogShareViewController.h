#pragma once
// What the microblog share screens have in common: an editor whose text is posted when the return
// key is typed, a counter of the characters left (the weight of the text against the screen's
// limit) that doubles as the clear button, a thumbnail of the picture in the application's first
// window that zooms to the whole screen or is removed with a long press, the authorisation through
// the microblog client and the alerts of its outcomes. Each screen says its limit, its texts, the
// editor's frame and its picture.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "MicroblogShare/MicroblogClient.h"
#include "UI/AlertView.h"
#include "UI/TextView.h"
#include "UI/ViewController.h"

namespace ui {
class Button;
class Image;
class LongPressGestureRecognizer;
class Window;
}  // namespace ui
class SystemSettingsGuide;

class MicroblogShareViewController : public ui::ViewController,
                                     public ui::TextViewDelegate,
                                     public ui::AlertViewDelegate,
                                     public MicroblogClientDelegate {
public:
    static constexpr double kZoomSeconds = 0.3;

    MicroblogShareViewController();
    ~MicroblogShareViewController() override;

    // The weight of a text, over its UTF-16 units: a unit that alone makes three bytes of UTF-8
    // weighs 1, any other half; the sum rounded up.
    static int textWeight(const std::string& text);
    // The status-bar logo window of the app's settings guide, which the full-screen picture hides
    // (the application delegate installs it; none in tests).
    static void setSettingsGuideProvider(std::function<SystemSettingsGuide*()> provider);

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // The limit the counter counts down from.
    virtual int limit() const = 0;
    // The text handed to the client for the typed text.
    virtual std::string postedText(const std::string& typed) const = 0;
    // The text put into the editor once authorised; nothing leaves the editor as it is.
    virtual std::optional<std::string> authorisedText() const = 0;
    virtual ui::Rect editorFrame() const = 0;

    void updateCounter();
    // The return key: the checks, then the post.
    void send();
    void startAuthorisation();
    void askToClear();
    void askToLogOut();
    void toggleThumbnail();
    void showCloseButton();
    void removePicture();

    // The picture posted with the text (none once removed).
    std::shared_ptr<const ui::Image> thumbnailPicture() const { return picture_; }
    ui::TextView* editor() const { return editor_.get(); }
    ui::Button* counterButton() const { return counter_.get(); }
    ui::Button* thumbnail() const { return thumb_.get(); }
    MicroblogClient* client() const { return client_.get(); }
    ui::AlertView* currentAlert() const { return alert_.get(); }

    // TextViewDelegate
    std::optional<bool> textViewShouldChangeTextInRange(ui::TextView&, ui::TextRange range, const std::string& text) override;
    void textViewDidChange(ui::TextView&) override;
    // AlertViewDelegate
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;
    // MicroblogClientDelegate
    void engineAlreadyLoggedIn(MicroblogClient&) override;
    void engineDidLogIn(MicroblogClient&) override;
    void engineDidFailToLogIn(MicroblogClient&, MicroblogAuthorizeFailure failure) override;
    void engineDidLogOut(MicroblogClient&) override;
    void engineDidFailToLogOut(MicroblogClient&) override;
    void engineNotAuthorized(MicroblogClient&) override;
    void engineAuthorizeExpired(MicroblogClient&) override;
    void engineDidSucceedToPost(MicroblogClient&) override;
    void engineDidFailToPost(MicroblogClient&, const std::string& errorText) override;

protected:
    // What closing an alert does.
    enum class AlertAction { Nothing, Pop, KeyWindow, Authorise, Clear, LogOut };
    void showAlert(const std::string& title, const std::string& message, const std::string& cancel,
                   const std::optional<std::string>& confirm, AlertAction action);
    // The picture of the thumbnail: shown with the zoom action, or hidden when none.
    void setThumbnailPicture(std::shared_ptr<const ui::Image> picture);
    // The text put into the editor with the focus, on load and after an authorisation.
    void fillEditor();
    // Whether a long press on the thumbnail may remove its picture.
    virtual bool thumbnailRemovable() const = 0;
    // Hooks around appearing and disappearing.
    virtual void thumbnailWillAppear() {}
    virtual void thumbnailWillDisappear() {}
    // The editor's height for a keyboard with (true) or without its candidate bar; none keeps it.
    virtual std::optional<double> editorHeight(bool candidateBar) const {
        (void)candidateBar;
        return std::nullopt;
    }
    virtual void didHandOverPost() {}
    void popScreen();
    static void makeMainWindowKey(bool visible);

    std::shared_ptr<MicroblogClient> client_;
    std::shared_ptr<ui::TextView> editor_;
    std::shared_ptr<ui::Button> counter_, thumb_, closeButton_;
    std::shared_ptr<ui::LongPressGestureRecognizer> longPress_;
    std::shared_ptr<const ui::Image> picture_;

private:
    void keyboardChanged(const fnd::Value& userInfo);
    void enteredBackground();
    void setRightButton();

    std::shared_ptr<ui::AlertView> alert_;
    AlertAction alertAction_ = AlertAction::Nothing;
};
