/*
 * Holds the behaviour that form screens inherit: the root view's lift, the typing limits, the
 * toast and the trip to a background queue and back. A derived screen passes its lift and limits
 * to the constructor and makes itself the delegate of its fields, which brings in the editing
 * callbacks. View work stays on the main thread: a background job only computes a value, and the
 * answer built from it is queued to the main thread. The resign-active observer is opt-in, and the
 * destructor removes whatever a screen left registered.
 */
#include "ContactsBackup/BackupFormViewController.h"

#include "ContactsBackup/BackupOlderKit.h"
#include "Foundation/DispatchQueue.h"
#include "Foundation/NotificationCenter.h"
#include "Foundation/Text.h"
#include "TrelvaneWorks/CustomAlertView.h"
#include "TrelvaneWorks/Hud.h"
#include "TrelvaneWorks/NavigationController.h"
#include "UI/Application.h"
#include "UI/Button.h"
#include "UI/View.h"

namespace {
constexpr double kBackupFormLiftSeconds = 0.25;
}  // namespace

BackupFormViewController::BackupFormViewController(double lift, Limits limits) : lift_(lift), limits_(limits) {}

BackupFormViewController::~BackupFormViewController() {
    // The observer's block holds a plain `this`, so it has to be gone before the object is.
    stopObservingResignActive();
    backupolder::stopToast(customAlertView_);
}

void BackupFormViewController::viewDidLoad() { view()->setBackgroundColor(backupolder::kFormBackground); }

void BackupFormViewController::touchesBegan(const ui::TouchSet&, const ui::Event&) { lowerView(true); }

void BackupFormViewController::textFieldDidBeginEditing(ui::TextField&) {
    // A lift of 0 or less leaves the view where it is during editing.
    if (lift_ <= 0) return;
    ui::View& root = *view();
    ui::View::animate(kBackupFormLiftSeconds, [&root, this] {
        ui::Rect f = root.frame();
        // The offset is set, not added, so going straight from one field to the next does not lift
        // the view twice.
        f.origin.y = -lift_;
        root.setFrame(f);
    });
}

std::optional<bool> BackupFormViewController::textFieldShouldChangeCharactersInRange(ui::TextField& field,
                                                                                     ui::TextRange range,
                                                                                     const std::string& replacement) {
    // The field's secure flag alone picks the limit, so it must be set before typing starts.
    const std::size_t limit = field.isSecureTextEntry() ? limits_.secure : limits_.plain;
    if (limit == 0) return true;
    const std::size_t length = fnd::text::utf16Length(field.text());
    // The min keeps this unsigned subtraction from wrapping when the range is longer than the
    // text. With a limit of 11 and 11 units in the field, replacing 1 unit by 1 gives 10 + 1 and
    // passes, while inserting 1 gives 12 and is refused.
    const std::size_t kept = length - std::min(range.length, length);
    return kept + fnd::text::utf16Length(replacement) <= limit;
}

Hud& BackupFormViewController::hud() {
    if (!hud_) hud_ = std::make_shared<Hud>();
    return *hud_;
}

void BackupFormViewController::showToast(const std::string& text) {
    backupolder::replaceToast(customAlertView_, *view(), text);
}

void BackupFormViewController::stopToast() { backupolder::stopToast(customAlertView_); }

void BackupFormViewController::lowerView(bool animated) {
    ui::View& root = *view();
    root.endEditing(true);
    auto lower = [&root] {
        ui::Rect f = root.frame();
        f.origin.y = 0;
        root.setFrame(f);
    };
    if (animated)
        ui::View::animate(kBackupFormLiftSeconds, lower);
    else
        lower();
}

void BackupFormViewController::observeResignActive() {
    fnd::NotificationCenter::defaultCenter().addObserverFor(
        this, ui::ApplicationWillResignActiveNotification, nullptr, [this](const fnd::Notification&) { lowerView(false); },
        fnd::NotificationCenter::Delivery::MainThread);
}

void BackupFormViewController::stopObservingResignActive() {
    fnd::NotificationCenter::defaultCenter().removeObserversFor(this);
}

void BackupFormViewController::dispatch(std::function<std::function<void()>()> job) {
    // Both closures hold `self`, so a plain `this` captured by the job or its answer stays valid
    // even if the screen is popped meanwhile. The screen must already be owned by a shared_ptr
    // when this is called.
    auto self = shared_from_this();
    fnd::DispatchQueue::global()->async([self, job = std::move(job)] {
        std::function<void()> answer = job();
        fnd::DispatchQueue::main()->async([self, answer = std::move(answer)] { answer(); });
    });
}

NavigationController* BackupFormViewController::appNavigationController() const {
    return dynamic_cast<NavigationController*>(navigationController());
}

void BackupFormViewController::showTitleAlone(const std::string& title) {
    if (NavigationController* nav = appNavigationController()) {
        nav->setTitle(title);
        nav->setRightButton(nullptr, false);
    }
}

std::shared_ptr<ui::Button> BackupFormViewController::addSubmitButton(const ui::Rect& frame, const std::string& title,
                                                                      std::function<void()> action) {
    auto button = backupolder::makeActionButton(frame, title);
    button->addTarget(this, [this, action = std::move(action)] {
        view()->endEditing(true);
        // The old toast goes before the action runs; the other way round, a toast shown by the
        // action itself would be taken down at once.
        stopToast();
        action();
    }, ui::ControlEventTouchUpInside);
    view()->addSubview(button);
    return button;
}

void BackupFormViewController::pushScreen(std::shared_ptr<ui::ViewController> next) {
    if (ui::NavigationController* nav = navigationController()) nav->pushViewController(std::move(next), true);
}
