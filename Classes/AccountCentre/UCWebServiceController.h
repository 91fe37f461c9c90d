#pragma once
// Runs account-service requests for a screen: each request is a block that runs on the default
// global queue (it blocks for up to the client's time-out) and whose reply is delivered on the main
// run loop, behind the modal progress overlay, with failures shown as a toast. The blocks keep the
// screen alive until its result is delivered, so a screen the user left still hears it.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AccountCentre/UCBasicViewController.h"
#include "AccountCentre/UserCenterRequest.h"

class Hud;
class UCToastAlertView;

class UCWebServiceController : public UCBasicViewController {
public:
    using Request = std::function<UCReply()>;
    using Completion = std::function<void(const UCReply& reply)>;
    using Success = std::function<void(const fnd::Value& reply)>;

    UCWebServiceController();
    ~UCWebServiceController() override;
    std::string className() const override { return "UCWebServiceController"; }

    // No overlay, no message: the reply, or nothing, goes to the completion.
    void sendRequest(Request request, Completion onCompletion);
    // The overlay; the completion hears a reply, and no reply is the toast "network error".
    void sendRequest(Request request, Success onCompletion, const std::string& title, const std::string& detail);
    // The overlay; a reply whose "errno" is 0 (or missing) or one of the accepted codes ("1000")
    // goes to success, any other reply shows its "errmsg", and no reply "network error", as a toast.
    void sendRequest(Request request, Success onSuccess, const std::string& title, const std::string& detail,
                     const std::vector<std::string>& acceptedCodes);
    // The same, but a rejected reply (or nothing, for no reply) goes to the fail block and nothing
    // is shown.
    void sendRequest(Request request, Success onSuccess, Completion onFail, const std::string& title,
                     const std::string& detail, const std::vector<std::string>& acceptedCodes);
    // Asks for a text-message code (condition: 0 activation and binding, 1 reset, 2 registration)
    // under "Requesting Sms Code..."; only "errno" 0 is success.
    void requestSmsCodeWithPhone(const std::string& phone, int condition, std::function<void()> onSuccess);
    // The same, telling the user where the code went.
    void requestSmsCodeAndTell(const std::string& phone, int condition);

    // The overlay, made on first use, with its two texts, shown animated.
    void showRequestIndicatorWithTitle(const std::string& title, const std::string& detail);
    void hideRequestIndicator();
    // The toast in this screen's view, made on first use; the account centre always passes 0 (top).
    void showCustomAlertViewWithMsg(const std::string& message, int position = 0);

    Hud* hud() const { return hud_.get(); }
    UCToastAlertView* toastAlertView() const { return toastAlertView_.get(); }

    // Whether a reply is accepted: "errno" 0 or missing, or one of the codes.
    static bool accepts(const fnd::Value& reply, const std::vector<std::string>& acceptedCodes);

private:
    // Runs the request off the main thread and hands its reply to `done` on the main run loop.
    void run(Request request, Completion done);
    void runAccepting(Request request, Success onSuccess, Completion onFail, const std::string& title,
                      const std::string& detail, const std::vector<std::string>& acceptedCodes, bool showsMessage);

    std::shared_ptr<Hud> hud_;
    // Dims the screen under the overlay, which takes no touches while it shows.
    std::shared_ptr<ui::View> dimming_;
    std::shared_ptr<UCToastAlertView> toastAlertView_;
};
