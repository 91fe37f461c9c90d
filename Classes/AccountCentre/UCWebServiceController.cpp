/*
 * Carries a blocking request from the screen to a background queue and brings its reply back to
 * the main queue. The sendRequest overloads differ in what surrounds that trip: nothing, an
 * overlay, or an overlay with a check of the reply's error code. All of them end in run, which
 * holds the controller until the completion has been called. The overlay, its dimming view and the
 * toast are made on first use and shared by all requests of the screen.
 */
#include "AccountCentre/UCWebServiceController.h"

#include <optional>

#include "AccountCentre/Array+UCNetwork.h"
#include "AccountCentre/UCLook.h"
#include "AccountCentre/UCToastAlertView.h"
#include "AppShell/AccountLoginState.h"
#include "Foundation/DispatchQueue.h"
#include "Foundation/Format.h"
#include "TrelvaneWorks/Hud.h"
#include "UI/View.h"

UCWebServiceController::UCWebServiceController() = default;
UCWebServiceController::~UCWebServiceController() = default;

bool UCWebServiceController::accepts(const fnd::Value& reply, const std::vector<std::string>& acceptedCodes) {
    const fnd::Value& code = reply["errno"];
    if (AccountLoginState::integerValue(code) == 0) return true;
    fnd::Array codes;
    for (const std::string& c : acceptedCodes) codes.push_back(fnd::Value(c));
    return !codes.empty() && containsErrorCode(codes, code);
}

// The completions built in this class capture a bare this; self, held by both blocks, is what
// keeps that pointer valid. The reply returns to the main queue because completions touch views.
void UCWebServiceController::run(Request request, Completion done) {
    auto self = selfAs<UCWebServiceController>();
    fnd::DispatchQueue::global()->async([self, request = std::move(request), done = std::move(done)] {
        UCReply reply = request();
        fnd::DispatchQueue::main()->async([self, reply = std::move(reply), done] { done(reply); });
    });
}

void UCWebServiceController::sendRequest(Request request, Completion onCompletion) {
    run(std::move(request), std::move(onCompletion));
}

void UCWebServiceController::sendRequest(Request request, Success onCompletion, const std::string& title,
                                         const std::string& detail) {
    showRequestIndicatorWithTitle(title, detail);
    run(std::move(request), [this, onCompletion = std::move(onCompletion)](const UCReply& reply) {
        // The overlay goes first, so one that onCompletion puts up for a following request stays.
        hideRequestIndicator();
        if (reply)
            onCompletion(*reply);
        else
            showCustomAlertViewWithMsg(UCText("network error"));
    });
}

void UCWebServiceController::sendRequest(Request request, Success onSuccess, const std::string& title,
                                         const std::string& detail, const std::vector<std::string>& acceptedCodes) {
    runAccepting(std::move(request), std::move(onSuccess), nullptr, title, detail, acceptedCodes, true);
}

void UCWebServiceController::sendRequest(Request request, Success onSuccess, Completion onFail, const std::string& title,
                                         const std::string& detail, const std::vector<std::string>& acceptedCodes) {
    runAccepting(std::move(request), std::move(onSuccess), std::move(onFail), title, detail, acceptedCodes, false);
}

// onSuccess is called without a test and must not be empty, while onFail may be. With accepted
// codes {"1000"}, errno 0 and 1000 go to onSuccess; errno 5 goes to onFail with the reply, and a
// lost connection goes there with no reply. The message is set in both failing cases, but
// showsMessage decides whether the user sees it.
void UCWebServiceController::runAccepting(Request request, Success onSuccess, Completion onFail, const std::string& title,
                                          const std::string& detail, const std::vector<std::string>& acceptedCodes,
                                          bool showsMessage) {
    showRequestIndicatorWithTitle(title, detail);
    run(std::move(request), [this, onSuccess = std::move(onSuccess), onFail = std::move(onFail), acceptedCodes,
                             showsMessage](const UCReply& reply) {
        std::optional<std::string> message;
        if (!reply) {
            message = UCText("network error");
            if (onFail) onFail(reply);
        } else if (accepts(*reply, acceptedCodes)) {
            onSuccess(*reply);
        } else {
            message = (*reply)["errmsg"].asString("");
            if (onFail) onFail(reply);
        }
        // Hidden before the toast is asked for, so the dimming view no longer lies over the screen
        // when the message arrives.
        hideRequestIndicator();
        if (showsMessage && message) showCustomAlertViewWithMsg(*message);
    });
}

void UCWebServiceController::requestSmsCodeWithPhone(const std::string& phone, int condition,
                                                     std::function<void()> onSuccess) {
    // The phone number is copied into the block, which runs on another thread after this call has
    // returned.
    sendRequest([phone, condition] { return UserCenterRequest::requestSmsCodeSyncWithUser(phone, condition); },
                [onSuccess = std::move(onSuccess)](const fnd::Value&) { onSuccess(); },
                UCText("Requesting Sms Code..."), "", {});
}

void UCWebServiceController::requestSmsCodeAndTell(const std::string& phone, int condition) {
    requestSmsCodeWithPhone(phone, condition,
                            [this, phone] { showCustomAlertViewWithMsg(fnd::format(UCText("已发送校验码到%@"), {phone})); });
}

void UCWebServiceController::showRequestIndicatorWithTitle(const std::string& title, const std::string& detail) {
    // The overlay sits in the middle of the screen, where a keyboard left up would cover half of it
    // on the small phone: the typing is over once the request goes out. The form under it is out of
    // reach until the reply, and is dimmed as a whole, so the overlay's edge cuts through no label.
    if (isViewLoaded()) {
        ui::View& root = *view();
        root.endEditing(true);
        if (!dimming_) {
            dimming_ = std::make_shared<ui::View>(root.bounds());
            dimming_->setBackgroundColor(ui::Color::black().withAlpha(0.3));
            dimming_->setOpaque(false);
            dimming_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
        }
        // Out of the view tree the dimming view follows no resizing, so its frame is set afresh at
        // each show.
        dimming_->setFrame(root.bounds());
        root.addSubview(dimming_);
    }
    if (!hud_) hud_ = std::make_shared<Hud>();
    hud_->setText(title);
    hud_->setDetailText(detail);
    hud_->show(true);
}

// Shows are not counted: one call takes the overlay away however many requests put it up. Before
// the first show there is nothing to hide, and the call does nothing.
void UCWebServiceController::hideRequestIndicator() {
    if (dimming_) dimming_->removeFromSuperview();
    if (hud_) hud_->hide(true);
}

void UCWebServiceController::showCustomAlertViewWithMsg(const std::string& message, int position) {
    // The position is needed here too, since the constructor sets the strip's starting y from it.
    if (!toastAlertView_) toastAlertView_ = std::make_shared<UCToastAlertView>(message, position);
    ui::View& host = *view();
    toastAlertView_->showAlert(message, host, position);
    // After what is already queued on the main run loop (a push, a layout), the toast comes to the front.
    std::weak_ptr<ui::View> weakHost = view(), weakToast = toastAlertView_;
    // Weak pointers let the screen and toast go while this waits. The superview test skips a toast
    // that has meanwhile moved to another view or left this one.
    fnd::DispatchQueue::main()->async([weakHost, weakToast] {
        auto h = weakHost.lock();
        auto t = weakToast.lock();
        if (h && t && t->superview() == h.get()) h->bringSubviewToFront(t.get());
    });
}
