/*
 * Runs the timed version check, the registration with the update service and the usage statistics.
 * send compares stored timestamps with the clock and starts what is due; mupdate shares the update
 * timestamp, so a run of either one postpones the other. A version-file download works on a
 * background queue and hands its text back to the main thread, where it is parsed, compared with
 * the running version and passed on to the alert and the delegate. The object must be owned by a
 * shared_ptr, because the background work keeps it alive through shared_from_this.
 */
#include "App/RZUserExperience.h"

#include <cctype>
#include <utility>

#include "AppShell/Configuration.h"
#include "AppShell/FeatureCount.h"
#include "AppShell/NetworkServiceUtil.h"
#include "AppShell/ServiceHosts.h"
#include "AppShell/ServiceResponse.h"
#include "AppShell/SysUtils.h"
#include "CallIntercepter/CallIntercepterKit/Model/CIDataManager.h"
#include "CallIntercepter/CISettings.h"
#include "Foundation/Bundle.h"
#include "Foundation/Clock.h"
#include "Foundation/DispatchQueue.h"
#include "Foundation/Format.h"
#include "Foundation/RunLoop.h"
#include "Foundation/Thread.h"
#include "Net/URLConnection.h"
#include "Net/URLEscape.h"
#include "NetworkTraffic/IFDataMgr.h"
#include "PasswordKeeper/DataManager.h"
#include "UI/AlertView.h"
#include "UI/Application.h"

namespace {

void countEvent(std::int32_t id) { FeatureCount::sharedFetureCount().count(id); }
void countEvent(std::int32_t id, std::int32_t amount) { FeatureCount::sharedFetureCount().count(id, amount); }

constexpr const char* kVersionFilePath = "/trelvane/ios/enterprise/QuorlEnterpriseVersion.ini";
constexpr const char* kVersionFileTestPath = "/upgrade/ios/enterprise/QuorlEnterpriseVersion.ini";

bool useTestServer() { return Configuration::objectForKey("KeyUseTestServer").truth(); }

double now() { return fnd::Clock::now().secondsSinceReference; }

// A key that was never stored reads as time 0, so the interval since then is long past and the
// first check is due at once.
double storedTime(std::string_view key) { return Configuration::objectForKey(key).asDouble(0); }

// Turns "2.0.10" into "2010". The result suits the delegate's texts only; ordering needs the dots
// and goes through compareVersions.
std::string withoutDots(std::string_view text) {
    std::string out;
    for (char c : text)
        if (c != '.') out += c;
    return out;
}

// Removes every occurrence of `key` from the line, as the file's reader always did.
std::string valueOf(std::string line, std::string_view key) {
    // The search resumes at the same position because erasing moves the rest of the line there:
    // "url=url=x" becomes "x".
    for (auto pos = line.find(key); pos != std::string::npos; pos = line.find(key, pos)) line.erase(pos, key.size());
    return line;
}

// Both path constants begin with a slash, so trailing slashes of the configured host are dropped
// to avoid a doubled one; an empty setting stays empty.
std::string baseWithoutSlash(std::string base) {
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base;
}

}  // namespace

// Builds the version in the order the lines appear: "major=2", "minor=1", "build=0" give "2.1.0".
// A key may stand anywhere in its line, and the first matching branch takes the line. Lines that
// match no key are ignored.
RZUserExperience::VersionFile RZUserExperience::parseVersionFile(std::string_view text) {
    VersionFile file;
    std::size_t start = 0;
    // The bound includes text.size() so that a text ending in CRLF, or an empty one, passes once
    // more with an empty line and leaves through the break below; substr accepts that position.
    while (start <= text.size()) {
        auto end = text.find("\r\n", start);
        std::string line(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (line.find("major=") != std::string::npos) {
            file.version += valueOf(line, "major=");
        } else if (line.find("minor=") != std::string::npos) {
            file.version += "." + valueOf(line, "minor=");
        } else if (line.find("build=") != std::string::npos) {
            file.version += "." + valueOf(line, "build=");
        } else if (line.find("url=") != std::string::npos) {
            // The record shares the version text, so version lines after "url=" still extend it.
            file.address = valueOf(line, "url=");
        }
        if (end == std::string_view::npos) break;
        start = end + 2;
    }
    return file;
}

// Takes one number off both texts per round and stops at the first difference. "2.0.10" against
// "2.1.0" compares 2 with 2, then 0 with 1, and returns -1. "2.1" equals "2.1.0" because an
// exhausted text keeps yielding 0.
int RZUserExperience::compareVersions(std::string_view a, std::string_view b) {
    auto nextPart = [](std::string_view& s) -> long long {
        long long n = 0;
        std::size_t i = 0;
        // The limit on n stops reading before a long run of digits could overflow; the digits left
        // over are skipped with the rest of the part.
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])) && n < 1'000'000'000'000LL)
            n = n * 10 + (s[i++] - '0');
        auto dot = s.find('.');
        // Cutting past the next dot, or to an empty view when there is none, shortens the text
        // each round, which is what ends the loop below.
        s = dot == std::string_view::npos ? std::string_view{} : s.substr(dot + 1);
        return n;
    };
    while (!a.empty() || !b.empty()) {
        long long x = nextPart(a), y = nextPart(b);
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

RZUserExperience::RZUserExperience() {
    if (!Configuration::hasKey("KeyUseTestServer")) Configuration::setObject(false, "KeyUseTestServer");
}

RZUserExperience::~RZUserExperience() {
    if (download_) download_->store(true);
}

bool RZUserExperience::_useTestAddress() const { return useTestServer(); }

std::string RZUserExperience::versionFileURL() {
    auto& bundle = fnd::Bundle::main();
    if (useTestServer()) return baseWithoutSlash(bundle.settingString("VersionFileTestHost")) + kVersionFileTestPath;
    return baseWithoutSlash(bundle.settingString("VersionFileHost")) + kVersionFilePath;
}

// Both timestamps are written before the work starts, so a failed attempt is not repeated until
// its interval has passed again. With automatic checking switched off the version file is left
// alone, but _mupdate still runs.
void RZUserExperience::send() {
    double last = storedTime("KeyUpdateCheckTimeInterval");
    double t = now();
    bool autoCheck = true;
    if (Configuration::hasKey("KeyAllowAutoCheckUpdate")) {
        autoCheck = Configuration::objectForKey("KeyAllowAutoCheckUpdate").truth();
    } else {
        // The first run stores the default, so the setting exists from then on and reads as on.
        Configuration::setObject(true, "KeyAllowAutoCheckUpdate");
    }
    if (t - last >= kUpdateCheckInterval) {
        Configuration::setObject(t, "KeyUpdateCheckTimeInterval");
        if (autoCheck) _msoftdl();
        auto self = shared_from_this();
        // _mupdate waits for network replies, so it gets a thread of its own; the captured self
        // keeps the object alive until it returns.
        fnd::Thread::detachNewThread([self] { self->_mupdate(); });
    }
    if (Configuration::objectForKey("KeyJoinUserExperience").truth() &&
        t - storedTime("KeySyncFeatureCountTimeInterval") >= kStatisticsInterval) {
        Configuration::setObject(t, "KeySyncFeatureCountTimeInterval");
        _mstat();
    }
}

// Measures from the timestamp that send also writes, so an app activated often enough for send to
// run every day never gets past this test.
void RZUserExperience::mupdate() {
    double t = now();
    if (t - storedTime("KeyUpdateCheckTimeInterval") < kPeriodicCheckInterval) return;
    Configuration::setObject(t, "KeyUpdateCheckTimeInterval");
    auto self = shared_from_this();
    fnd::Thread::detachNewThread([self] { self->_mupdate(); });
}

void RZUserExperience::msoftdl() { _msoftdl(); }

// Each download has its own cancel flag, held by download_ and by the closures. Replacing a
// download sets the old flag but does not stop its request; the old reply is dropped when it
// reaches the main thread. Call this on the main thread, because the completion resets download_
// there without a lock.
void RZUserExperience::_msoftdl() {
    if (download_) download_->store(true);  // a newer download replaces the running one
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    download_ = cancelled;
    std::string url = versionFileURL();
    // The download holds its driver until it ends, as the phone's connection holds its delegate.
    auto self = shared_from_this();
    fnd::DispatchQueue::global()->async([self, cancelled, url] {
        // The local cache is bypassed so that a newly published version is seen; the request may
        // block this queue's worker for up to 30 seconds.
        net::URLRequest request(url, net::CachePolicy::ReloadIgnoringLocalCacheData, 30);
        net::URLResponse response;
        auto body = net::URLConnection::sendSynchronousRequest(request, &response);
        if (!body) return;  // a failed download is not reported
        std::string text(body->begin(), body->end());
        fnd::performOnMainThread(
            [self, cancelled, text] {
                if (cancelled->load()) return;
                // The pointers are compared so that a finishing download clears only its own flag,
                // not that of a successor.
                if (self->download_ == cancelled) self->download_.reset();
                self->connectionDidFinishLoading(text);
            },
            false);
    });
}

// A body without a "url=" line leaves latest_ as an earlier download set it, and the alert is
// decided from that record, while the delegate is given the version of this body. With no record
// at all there is no alert, yet the delegate is still told.
void RZUserExperience::connectionDidFinishLoading(const std::string& body) {
    VersionFile file = parseVersionFile(body);
    if (file.address) latest_ = fnd::Dictionary{{"version", file.version}, {"address", *file.address}};
    std::string current = fnd::Bundle::main().shortVersionString();
    std::string latestVersion = latest_ ? (*latest_)["version"].asString() : std::string();
    // Versions compare number by number: reading "2.0.10" as 2010 would rank it above "2.1.0".
    if (latest_ && compareVersions(current, latestVersion) < 0) showUpgradeAlert(current, latestVersion);
    if (delegate_) delegate_->userExperience(*this, withoutDots(file.version), withoutDots(current));
}

// Other alerts and the Cancel button, index 0, end here without effect. For programme members
// event 6000 counts the confirmation itself, whether or not an address could be opened.
void RZUserExperience::alertViewClickedButtonAtIndex(int tag, int buttonIndex) {
    if (tag != kUpgradeAlertTag || buttonIndex != 1) return;
    if (latest_) {
        const auto& address = (*latest_)["address"];
        if (address.isString()) ui::Application::sharedApplication().openURL(net::addingPercentEscapes(address.asString()));
    }
    if (Configuration::objectForKey("KeyJoinUserExperience").truth()) countEvent(6000);
}

// Runs on a detached thread and blocks on its requests. A stored ID above the 32-bit range is read
// as 0 and so leads to a new registration.
void RZUserExperience::_mupdate() {
    std::string imei = SysUtils::uniqueIdentifier();
    std::int32_t userID = Configuration::objectForKey("KeyMupdateUserID").asInt(0) > INT32_MAX
                              ? 0
                              : std::int32_t(Configuration::objectForKey("KeyMupdateUserID").asInt(0));
    std::string model = NetworkServiceUtil::machineType();
    std::string version = fnd::Bundle::main().shortVersionString();
    std::string base = ServiceHosts::baseURL(ServiceHosts::Service::Update);
    auto header = [&](std::int32_t id) {
        return NetworkServiceUtil::genericHeader(8, id, 0, 10008, 102478, imei, version, model, 0);
    };
    // Registration happens only without a valid ID. Success stores the new ID, so later runs skip
    // this step; after a failure the update check goes out with ID 0 and the next run registers
    // again.
    if (userID < 1) {
        auto reply = NetworkServiceUtil::Register(base + NetworkServiceUtil::kRegisterPath, header(0), model,
                                                  "000000000000000", {0, 0, 0, 0},
                                                  std::int32_t(fnd::Clock::now().unixTime()), "none", nullptr);
        if (reply && reply->code == 200) {
            userID = reply->userID;
            Configuration::setInt(userID, "KeyMupdateUserID");
        } else {
            userID = 0;
        }
    }
    // The reply is decoded and not used.
    NetworkServiceUtil::CheckUpdate(base + NetworkServiceUtil::kCheckUpdatePath, header(userID), 0, 0, nullptr,
                                    nullptr, nullptr);
}

// Expects the caller to have checked that the user joined the programme, as send does. All events
// are counted here first and the upload starts last, so it finds the complete snapshot.
void RZUserExperience::_mstat() {
    // The snapshot of the modules this build carries; the vault adds its figures when it joins.
    IFDataMgr& traffic = IFDataMgr::sharedObject();
    if (dev::LocationManager::authorizationStatus() != dev::LocationAuthorizationStatus::NotDetermined &&
        traffic.isRealtimeMonitoring())
        countEvent(14500);
    if (traffic.contractBytes() > 0) countEvent(7001);
    if (traffic.trafficUsageWarning() == 2) countEvent(7002);
    DataManager& keeper = DataManager::sharedDataManager();
    if (DataManager::existAppPassword()) countEvent(11008);
    std::int32_t accounts = 0;
    // Each pair is a category and its event number. These counts are reported even when they are
    // 0, and their sum goes out as event 12007.
    for (auto [category, event] : {std::pair{1, 12001}, {0, 12002}, {2, 12003}, {3, 12004}, {4, 12005}, {5, 12006}}) {
        std::int32_t n = keeper.getUserInfosCount(category);
        accounts += n;
        countEvent(event, n);
    }
    countEvent(12007, accounts);
    if (Configuration::objectForKey("KeyBounceBallOpen").truth()) countEvent(8022);
    if (Configuration::objectForKey("KeyJoinLotteryDraw").truth()) countEvent(8023);
    auto& ci = CIDataManager::shareCallIntercepterData();
    std::int32_t mode = CISettings::intForKey("kCIInterceptMode");
    // Modes 0 to 4 map to events 19011 to 19015, so mode 3 counts 19014; a value outside that
    // range is not reported.
    if (mode >= 0 && mode <= 4) countEvent(19011 + mode);
    // Unlike the account counts above, a figure below 1 is left out altogether.
    auto countFigure = [](std::int32_t id, int figure) {
        if (figure >= 1) countEvent(id, figure);
    };
    countFigure(19021, ci.numberOfCIBalckList());
    countFigure(19022, ci.numberOfBlackListFromHandWork());
    countFigure(19023, ci.numberOfBlackListFromContact());
    countFigure(19032, ci.numberOfWhiteListFromHandWork());
    countFigure(19033, ci.numberOfWhiteListFromContact());
    countFigure(19031, ci.numberOfCIWhiteList());
    countFigure(19041, ci.timesOfCIAllHistoryList());
    countFigure(19042, ci.timesOfCIBlackHistroyList());
    countFigure(19043, ci.timesOfCIStrangerList());
    countFigure(19044, ci.timesOfCIContactsList());
    if (CISettings::objectForKey("kCIPushNotificationOpen").truth()) countEvent(19051);
    if (CISettings::sharedSettings().shouldShowRegistrationLocation()) countEvent(20000);
    // The upload talks to the server, so it runs on its own thread and needs nothing from this
    // object.
    fnd::Thread::detachNewThread([] { FeatureCount::sharedFetureCount().syncWithServer(); });
}

void RZUserExperience::showUpgradeAlert(const std::string& current, const std::string& latest) {
    std::string message = fnd::format(fnd::localizedString("Current version is %@, and the latest version is %@. "
                                                           "Would you like to upgrate?"),
                                      {current, latest});
    auto alert = std::make_shared<ui::AlertView>(fnd::localizedString("Upgrade Info"), message, this,
                                                 fnd::localizedString("Cancel"),
                                                 std::vector<std::string>{fnd::localizedString("Confirm")});
    // The tag is what the click handler recognises this alert by; without it the answer would be
    // ignored.
    alert->setTag(kUpgradeAlertTag);
    alert_ = alert;
    alert->show();
}

void RZUserExperience::alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) {
    alertViewClickedButtonAtIndex(alert.tag(), buttonIndex);
}
