#include "CallIntercepter/CIAlertView.h"

#include <algorithm>
#include <mutex>

#include "Foundation/RunLoop.h"

namespace {
std::mutex& lock() {
    static std::mutex m;
    return m;
}
std::vector<std::shared_ptr<CIAlertView>>& shown() {
    static std::vector<std::shared_ptr<CIAlertView>> v;
    return v;
}
}  // namespace

std::shared_ptr<CIAlertView> CIAlertView::create(std::string title, std::string message, CallBack callBack,
                                                 std::optional<std::string> defaultButtonTitle,
                                                 std::optional<std::string> alternateButtonTitle,
                                                 std::optional<std::string> otherButtonTitle) {
    std::shared_ptr<CIAlertView> a(new CIAlertView);
    a->title_ = std::move(title);
    a->message_ = std::move(message);
    a->callBack_ = std::move(callBack);
    a->buttons_[0] = std::move(defaultButtonTitle);
    a->buttons_[1] = std::move(alternateButtonTitle);
    a->buttons_[2] = std::move(otherButtonTitle);
    return a;
}

std::vector<std::string> CIAlertView::buttonTitles() const {
    std::vector<std::string> out;
    for (const auto& b : buttons_)
        if (b) out.push_back(*b);
    return out;
}

void CIAlertView::show() {
    std::lock_guard g(lock());
    inLoop_ = true;
    if (std::find(shown().begin(), shown().end(), shared_from_this()) == shown().end()) shown().push_back(shared_from_this());
}

void CIAlertView::removeFromCurrentLoop() {
    std::lock_guard g(lock());
    inLoop_ = false;
    std::erase(shown(), shared_from_this());
}

void CIAlertView::respond(int responseFlags) {
    auto self = shared_from_this();
    {
        std::lock_guard g(lock());
        if (!inLoop_) return;
        std::erase(shown(), self);
    }
    fnd::RunLoop::main().post([self, responseFlags] {
        bool deliver;
        {
            std::lock_guard g(lock());
            deliver = self->inLoop_;
        }
        if (deliver && self->callBack_) self->callBack_(*self, responseFlags);
    });
}

void CIAlertView::dismiss() { respond(3); }

std::vector<std::shared_ptr<CIAlertView>> CIAlertView::visibleAlerts() {
    std::lock_guard g(lock());
    return shown();
}
