#include "CallIntercepter/CISettings.h"

#include <mutex>

#include "AppShell/NetWorkUtil.h"
#include "AppShell/SettingsFile.h"
#include "Device/AddressBook.h"
#include "Device/SystemVersion.h"
#include "Device/Telephony.h"
#include "Foundation/Bundle.h"
#include "Foundation/FileManager.h"
#include "Foundation/Sandbox.h"

struct CISettings::Impl {
    SettingsFile file{"CISetting.plist"};
};

CISettings::CISettings() : impl_(new Impl) {}

CISettings& CISettings::sharedSettings() {
    static CISettings* shared = new CISettings;
    return *shared;
}

std::string CISettings::filePath() { return sharedSettings().impl_->file.filePath(); }

fnd::Value CISettings::objectForKey(std::string_view key) { return sharedSettings().impl_->file.objectForKey(key); }

fnd::Value CISettings::stringForKey(std::string_view key) { return objectForKey(key); }

std::int32_t CISettings::intForKey(std::string_view key) { return sharedSettings().impl_->file.intForKey(key); }

bool CISettings::hasKey(std::string_view key) { return !objectForKey(key).isNull(); }

void CISettings::setObject(const fnd::Value& value, std::string_view key) {
    if (value.isNull())
        removeObjectForKey(key);
    else
        sharedSettings().impl_->file.setObject(value, key);
}

void CISettings::setInt(std::int32_t value, std::string_view key) { setObject(fnd::Value(value), key); }

void CISettings::removeObjectForKey(std::string_view key) { sharedSettings().impl_->file.removeObjectForKey(key); }

void CISettings::addEntriesFromDictionary(const fnd::Dictionary& entries) {
    sharedSettings().impl_->file.addEntriesFromDictionary(entries);
}

std::int32_t CISettings::getCurrentCallIntercepterMode() { return intForKey(kCIInterceptMode); }

void CISettings::setCallIntercepterModeWithType(std::int32_t mode) {
    if (intForKey(kCIInterceptMode) != mode) setInt(mode, kCIInterceptMode);
}

void CISettings::setCallIntercepterBlackMode() { setCallIntercepterModeWithType(0); }

bool CISettings::isTelecom() {
    return NetWorkUtil::getCarrierType() == 3;
}

namespace {
const char* lineForMode(std::int32_t mode) {
    switch (mode) {
    case 4: return CISettings::kLineVacant;
    case 5: return CISettings::kLinePowerOff;
    case 6: return CISettings::kLineOutOfService;
    default: return nullptr;
    }
}

// The codes are what the carriers expect: busy-forwarding on GSM, call-forwarding on CDMA.
std::string forwardingCode(std::int32_t mode) {
    const char* line = lineForMode(mode);
    if (!line) return {};
    return CISettings::isTelecom() ? std::string("*90") + line : std::string("**67*") + line + "#";
}
std::string cancelCode() { return CISettings::isTelecom() ? "*900" : "##67#"; }
}  // namespace

void CISettings::activeCallTransferWithAction(std::int32_t mode) {
    std::string code = forwardingCode(mode);
    if (!code.empty()) dev::TelephonyCenter::defaultCenter().dial(code, -1);
}

void CISettings::deActiveCallTransfer() { dev::TelephonyCenter::defaultCenter().dial(cancelCode(), -1); }

std::int32_t CISettings::getSignalStrength() { return 0; }

bool CISettings::applyHangUpMode(std::int32_t mode, std::function<void(bool)> completion) {
    std::string code = mode == 0 ? cancelCode() : forwardingCode(mode);
    if (code.empty()) return false;
    auto& center = dev::TelephonyCenter::defaultCenter();
    // One answer settles the request: both observers go once either has fired.
    struct Pending {
        int saved = 0, failed = 0;
        bool done = false;
    };
    auto pending = std::make_shared<Pending>();
    auto finish = [pending, mode, completion](bool saved) {
        if (pending->done) return;
        pending->done = true;
        auto& c = dev::TelephonyCenter::defaultCenter();
        c.removeObserver(pending->saved);
        c.removeObserver(pending->failed);
        if (saved) setInt(mode, kCIHangUpMode);
        if (completion) completion(saved);
    };
    pending->saved = center.addObserver(dev::kCTSettingSaveSuccessNotification,
                                        [finish](const std::string&, const auto&, const auto&) { finish(true); });
    pending->failed = center.addObserver(dev::kCTSettingSaveErrorNotification,
                                         [finish](const std::string&, const auto&, const auto&) { finish(false); });
    if (!center.dial(code, -1)) {
        pending->done = true;
        center.removeObserver(pending->saved);
        center.removeObserver(pending->failed);
        return false;
    }
    return true;
}

bool CISettings::flag(std::string_view key, bool fallback) {
    fnd::Value v = objectForKey(key);
    if (v.isNull()) {
        setObject(fnd::Value(fallback), key);
        return fallback;
    }
    return v.truth();
}

bool CISettings::shouldShowRegistrationLocation() {
    std::lock_guard g(impl_->file.mutex());
    bool fallback = true;
    if (fnd::Value old = objectForKey("KeyAllowShowCallingLocation"); !old.isNull()) {
        fallback = old.truth();
        removeObjectForKey("KeyAllowShowCallingLocation");
    }
    return flag("KeyAllowShowRegistrationLocation", fallback);
}

void CISettings::showRegistrationLocation(bool show) { setObject(fnd::Value(show), "KeyAllowShowRegistrationLocation"); }

bool CISettings::shouldShowNoneAddressbookAuthorityAlert() { return flag("KeyShowNoneABAuthorityAlert", true); }

void CISettings::showNoneAddressbookAuthorityAlert(bool show) { setObject(fnd::Value(show), "KeyShowNoneABAuthorityAlert"); }

bool CISettings::shouldVibratePhoneWhenOutgoingCalling() { return flag("KeyVibratePhoneWhenOutgoingCalling", true); }

void CISettings::vibratePhoneWhenOutgoingCalling(bool vibrate) {
    setObject(fnd::Value(vibrate), "KeyVibratePhoneWhenOutgoingCalling");
}

bool CISettings::doesAllowAcessAdressBook() {
    if (dev::systemMajorVersion() < 6) return true;
    return dev::AddressBook::authorizationStatus() == dev::AuthorizationStatus::Authorized;
}

std::string CISettings::filePathForLocalSpamList() {
    return fnd::Sandbox::library() + "/CallIntercepter/localspam.dat";
}

void CISettings::replaceFileWithPredefinedSpamPhonesFile() {
    std::string folder = fnd::Sandbox::library() + "/CallIntercepter";
    if (!fnd::FileManager::isDirectory(folder)) fnd::FileManager::createDirectory(folder, true);
    std::string resource = fnd::Bundle::main().pathForResource("spam", "dat");
    // Only a factory copy read whole replaces the list: without one (a read that failed) the list
    // downloaded stays, rather than an empty one in its place.
    const auto bytes = resource.empty() ? std::nullopt : fnd::FileManager::readFile(resource, 64u << 20);
    if (bytes) fnd::FileManager::writeFile(filePathForLocalSpamList(), *bytes, true);
}
