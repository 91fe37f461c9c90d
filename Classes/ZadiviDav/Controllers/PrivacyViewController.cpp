#include "ZadiviDav/Controllers/PrivacyViewController.h"

#include "AppShell/BackupPayload.h"
#include "Device/AudioPlayer.h"
#include "Foundation/Bundle.h"
#include "Foundation/Clock.h"
#include "Foundation/DateFormatter.h"
#include "Foundation/Text.h"
#include "Foundation/Timer.h"
#include "TrelvaneWorks/KitSupport.h"
#include "UI/AlertView.h"
#include "UI/Button.h"
#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/NavigationBar.h"
#include "UI/NavigationController.h"
#include "ZadiviDav/Controllers/VaultModules.h"
#include "ZadiviDav/Controllers/VaultScreens.h"
#include "ZadiviDav/Data/SafeBoxDataProvider.h"
#include "ZadiviDav/Views/Base/LabelTextField.h"

namespace {
using namespace vaultscreens;
constexpr const char* kLockDateFormat = "yyyy-MM-dd HH:mm:ss";
constexpr const char* kPrompt = "输入照片保险箱密码";

// The wrong-password shake: right and left twice from 5 points left of home, then home.
void shakeStep(std::weak_ptr<ui::View> weak, ui::Point home, int left) {
    auto view = weak.lock();
    if (!view) return;
    if (left == 0) return ui::View::animate(0.05, [view, home] { view->setCenter(home); });
    const double dx = left % 2 == 0 ? 5 : -5;
    ui::View::animate(0.07, [view, home, dx] { view->setCenter({home.x + dx, home.y}); },
                      [weak, home, left](bool) { shakeStep(weak, home, left - 1); });
}
}  // namespace

PrivacyViewController::PrivacyViewController() = default;

PrivacyViewController::~PrivacyViewController() {
    fnd::NotificationCenter::defaultCenter().removeObserversFor(&exitObserver_);
    if (checkTimer_) checkTimer_->invalidate();
    if (alertView_) alertView_->dismissUnheard();
    if (passwordField_) passwordField_->setDelegate(nullptr);
}

void PrivacyViewController::viewDidLoad() {
    BasicViewController::viewDidLoad();
    view()->setBackgroundColor(ui::Color::rgb255(243, 247, 248));
    auto icon = std::make_shared<ui::ImageView>(ui::Rect(110, 22, 100, 100));
    icon->setImage(ui::Image::imageNamed("icon_pic_safe.png"));
    view()->addSubview(icon);
    const ui::Point c = icon->center();

    lblTitle_ = std::make_shared<ui::Label>(ui::Rect(0, 0, 320, 38));
    lblTitle_->setCenter({c.x, c.y + 60});
    lblTitle_->setText(text(kPrompt));
    lblTitle_->setTextAlignment(ui::TextAlignment::Center);
    lblTitle_->setFont(ui::Font::systemFontOfSize(15));
    // A blue-grey dark enough that the prompt reads on the pale page.
    lblTitle_->setTextColor(ui::Color::rgb255(88, 104, 110));
    lblTitle_->setBackgroundColor(ui::Color::clear());
    view()->addSubview(lblTitle_);

    auto fieldBg = std::make_shared<ui::ImageView>(ui::Rect(0, 0, 280, 40));
    fieldBg->setImage(kit::stretchable(ui::Image::imageNamed("mima_login_input.png"), 20, 20));
    fieldBg->setCenter({c.x, c.y + 98});
    view()->addSubview(fieldBg);

    passwordField_ = std::make_shared<LabelTextField>(ui::Rect(21, 151, 205, 35));
    passwordField_->setBackgroundColor(ui::Color::clear());
    passwordField_->setEnabled(true);
    passwordField_->setBorderStyle(ui::TextBorderStyle::None);
    passwordField_->textAlignment = ui::TextAlignment::Center;
    passwordField_->setKeyboardType(ui::KeyboardType::NumberPad);
    passwordField_->keyboardAppearance = ui::KeyboardAppearance::Alert;
    passwordField_->setReturnKeyType(ui::ReturnKeyType::Done);
    passwordField_->setSecureTextEntry(true);
    passwordField_->setShowMenu(false);
    passwordField_->setCanPaste(false);
    passwordField_->setDelegate(this);
    view()->addSubview(passwordField_);

    const ui::Rect f = passwordField_->frame();
    auto login = std::make_shared<ui::Button>(ui::Rect(216, f.y() + 3, 80, 31));
    login->setBackgroundImage(ui::Image::imageNamed("btn_login.png"));
    login->showsTouchWhenHighlighted = true;
    login->addTarget(this, [this] { textFieldShouldReturnManual(); }, ui::ControlEventTouchUpInside);
    auto caption = std::make_shared<ui::Label>(ui::Rect(16, 6, 0, 0));
    caption->setText(text("Enter PictureSafeView"));
    caption->setFont(ui::Font::boldSystemFontOfSize(16));
    caption->setTextColor(ui::Color::rgb255(20, 110, 30));
    caption->setTextAlignment(ui::TextAlignment::Center);
    caption->setBackgroundColor(ui::Color::clear());
    caption->sizeToFit();
    caption->setUserInteractionEnabled(false);
    login->addSubview(caption);
    view()->addSubview(login);
    view()->bringSubviewToFront(passwordField_.get());

    fnd::NotificationCenter::defaultCenter().addObserverFor(&exitObserver_, "NoitficationExitPhotoSafe", nullptr,
                                                            [this](const fnd::Notification&) { didEnterBackground(); });
}

void PrivacyViewController::viewWillAppear(bool animated) {
    BasicViewController::viewWillAppear(animated);
    if (auto* nav = navigationController()) nav->setNavigationBarHidden(false, false);
    setTitle(text("照片保险箱"));
    navigationItem().setLeftBarButtonItem(nullptr, false);
    navigationItem().setRightBarButtonItem(nullptr, false);
    creatNewPictureSafer();
}

void PrivacyViewController::creatNewPictureSafer() {
    shouldLockInput();
    passwordField_->becomeFirstResponder();
}

std::optional<bool> PrivacyViewController::textFieldShouldChangeCharactersInRange(ui::TextField& field, ui::TextRange,
                                                                                 const std::string& replacement) {
    if (shouldLock_) return false;
    if (replacement.empty()) return true;
    for (char ch : replacement)
        if (ch < '0' || ch > '9') return false;
    return fnd::text::utf16Length(field.text()) < kMaxDigits;
}

void PrivacyViewController::textFieldShouldReturnManual() { textFieldShouldReturn(*passwordField_); }

std::optional<bool> PrivacyViewController::textFieldShouldReturn(ui::TextField& field) {
    if (field.text().empty()) return true;
    if (vaultData().canPlayAudio(field.text(), 2)) {
        passwordErrTimes_ = 0;
        clearErrorInfo();
        field.resignFirstResponder();
        openPictureSafe();
        return true;
    }
    field.setText("");
    dev::SystemSound::play(dev::kSystemSoundID_Vibrate);
    lblTitle_->setText(text("Error password! Pls try again"));
    passWordInputErr();
    shakeView(*lblTitle_);
    return true;
}

// ---- The lock ----

void PrivacyViewController::passWordInputErr() {
    ++passwordErrTimes_;
    if (passwordErrTimes_ < kMaxWrongEntries) return updateInputErrTimes();
    lblTitle_->setText(text("错误次数太多，过5分钟再试"));
    alertView_ = std::make_shared<ui::AlertView>(text("alert"), text("Error more times, Pls Try later 5 mins"), nullptr, text("OK"));
    alertView_->show();
    passwordErrTimes_ = 0;
    saveLockTime();
    lockInputAction();
    if (!checkTimer_ || !checkTimer_->isValid()) startTimer(kLockSeconds);
}

void PrivacyViewController::shouldLockInput() {
    auto lockDate = vaultData().getLockInputDate();
    passwordErrTimes_ = vaultData().getPasswordErrTimes();
    const fnd::Date now = fnd::Clock::now();
    if (!lockDate || now.since(*lockDate) >= kLockSeconds) return unlockInputAction();
    double remaining = kLockSeconds - now.since(*lockDate);
    // A lock that began "in the future" (the clock went back) lasts from now, never longer.
    if (remaining > kLockSeconds) {
        saveLockTime();
        remaining = kLockSeconds;
    }
    lockInputAction();
    if (checkTimer_) checkTimer_->invalidate();
    startTimer(remaining);
}

void PrivacyViewController::startTimer(double seconds) {
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    checkTimer_ = fnd::Timer::scheduledTimer(seconds, false, [weak](fnd::Timer&) {
        if (auto self = std::static_pointer_cast<PrivacyViewController>(weak.lock())) self->timerFired();
    });
}

void PrivacyViewController::timerFired() {
    if (checkTimer_) checkTimer_->invalidate();
    checkTimer_.reset();
    passwordErrTimes_ = 0;
    unlockInputAction();
}

void PrivacyViewController::lockInputAction() {
    shouldLock_ = true;
    lblTitle_->setText(text("错误次数太多，过5分钟再试"));
}

void PrivacyViewController::unlockInputAction() {
    shouldLock_ = false;
    lblTitle_->setText(text(kPrompt));
}

void PrivacyViewController::updateInputErrTimes() { vaultData().setPasswordErrTimes(passwordErrTimes_); }

void PrivacyViewController::saveLockTime() {
    fnd::DateFormatter f;
    f.setDateFormat(kLockDateFormat);
    const std::string date = f.stringFromDate(fnd::Clock::now());
    if (auto cipher = encryptBackupPayload(fnd::Data(date.begin(), date.end()))) vaultData().setLockInputDate(*cipher);
    vaultData().setPasswordErrTimes(passwordErrTimes_);
}

void PrivacyViewController::clearErrorInfo() {
    vaultData().setPasswordErrTimes(0);
    vaultData().setLockInputDate(fnd::Data{});
}

// ---- Opening and leaving ----

void PrivacyViewController::openPictureSafe() {
    auto albums = VaultModules::shared().photoAlbums ? VaultModules::shared().photoAlbums() : nullptr;
    if (albums) {
        albums->hidesBottomBarWhenPushed = true;
        if (auto* nav = navigationController()) nav->pushViewController(albums, true);
    }
    if (appHooks().setHasEnterPictureSafe) appHooks().setHasEnterPictureSafe(true);
    const double autoLock = vaultData().getAutoLockTime();
    if (autoLock > 0 && appHooks().performAutoLockApp) appHooks().performAutoLockApp(autoLock);
}

void PrivacyViewController::shakeView(ui::View& v) {
    const ui::Point home = v.center();
    v.setCenter({home.x - 5, home.y});
    shakeStep(v.shared_from_this(), home, 4);
}

void PrivacyViewController::didEnterBackground() {
    if (alertView_) {
        alertView_->setDelegate(nullptr);
        if (alertView_->isVisible()) alertView_->dismissWithClickedButtonIndex(0, false);
    }
}
