#include "Simulator.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <vector>

#include "App/HalvernAppDelegate.h"
#include "App/main.h"
#include "AppShell/SysUtils.h"
#include "Carrier/CarrierQueryService.h"
#include "Features/Camera.h"
#include "Device/AddressBook.h"
#include "Device/EventStore.h"
#include "Device/AssetsLibrary.h"
#include "Device/AudioSession.h"
#include "Device/Battery.h"
#include "Device/LocationManager.h"
#include "Device/Microphone.h"
#include "Device/MotionManager.h"
#include "Device/StatusBar.h"
#include "Device/Telephony.h"
#include "Foundation/Bundle.h"
#include "Foundation/Clock.h"
#include "Foundation/DateFormatter.h"
#include "Foundation/DispatchQueue.h"
#include "Foundation/FileManager.h"
#include "Foundation/ISO8601.h"
#include "Foundation/LocalNotification.h"
#include "Foundation/NotificationCenter.h"
#include "Foundation/OwnerOnly.h"
#include "Foundation/PropertyList.h"
#include "Foundation/RunLoop.h"
#include "Foundation/Sandbox.h"
#include "Foundation/Text.h"
#include "Foundation/Timer.h"
#include "Kit/LoopbackService.h"
#include "Net/Reachability.h"
#include "NetworkTraffic/IFUtil.h"
#include "PushToken/PushTokenService.h"
#include "Statistics/StatisticsService.h"
#include "UI/AlertView.h"
#include "UI/Application.h"
#include "UI/Event.h"
#include "UI/Image.h"
#include "UI/Pasteboard.h"
#include "UI/PeoplePickerNavigationController.h"
#include "UI/Screen.h"
#include "UI/ScreenCheck.h"
#include "UI/SystemText.h"
#include "UI/View.h"
#include "UI/ViewController.h"
#include "UI/Window.h"
#include "Update/UpdateService.h"

namespace fs = std::filesystem;

namespace {

bool parseNumber(const std::string& s, double& out) {
    try {
        std::size_t used = 0;
        out = std::stod(s, &used);
        return used == s.size() && std::isfinite(out);
    } catch (...) {
        return false;
    }
}

// What the last failed call said, for a message that names the cause.
std::string lastError() { return errno ? std::strerror(errno) : "the system gave no reason"; }

// Makes the folder and each missing one on the way owner-only, whatever the umask: a folder others
// may write lets them move the app's files aside and plant their own. `made` is the outermost
// folder made (empty when the folder was there). 0, or the error of the first that failed, after
// which none of those made stays.
int makeOwnerOnlyFolders(const std::string& path, std::string& made) {
    made.clear();
    for (std::size_t at = path.find('/', 1);; at = path.find('/', at + 1)) {
        const std::string partial = path.substr(0, at);
        if (!partial.empty() && partial.back() != '/') {
            if (::mkdir(partial.c_str(), 0700) == 0) {
                if (made.empty()) made = partial;
            } else if (errno != EEXIST) {
                const int error = errno;
                std::error_code ec;
                if (!made.empty()) fs::remove_all(made, ec);
                made.clear();
                return error;
            }
        }
        if (at == std::string::npos) break;
    }
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return errno;
    return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

// The same for a folder of the simulator's own inside the home folder, which stays if made.
int makeOwnerOnlyFolders(const std::string& path) {
    std::string made;
    return makeOwnerOnlyFolders(path, made);
}

// A home an earlier version made under a looser umask (or an empty folder of the user's made so) is
// made the owner's alone as a new one is: a home folder others may write lets them move the app's
// Library aside and plant one of theirs, which the next launch would use. The app narrows its own
// folders; these are the device's, the simulator's own and the sample media it put there.
void narrowHome(const std::string& home) {
    fnd::makeOwnerOnly(home);
    std::vector<std::string> own = {".simulator", "Device", "shots"};
    for (const std::string& name : fnd::FileManager::contentsOfDirectory(HALVERN_SIM_SAMPLES_DIR)) own.push_back(name);
    fnd::makeFoldersOwnerOnly(home, own);
}

}  // namespace

// The system's question, shown over the app the first time it asks for a place.
struct Simulator::LocationPrompt : ui::AlertViewDelegate {
    Simulator* sim = nullptr;
    std::shared_ptr<ui::AlertView> alert;
    void alertViewClickedButtonAtIndex(ui::AlertView& a, int index) override {
        if (&a != alert.get()) return;
        alert.reset();
        sim->answerLocationPermission(index == 1);
    }
};

std::vector<Simulator::ServerName> Simulator::serverNames() {
    std::vector<ServerName> names = {
        {"update", "UpdateServiceHost", "UpdateServiceTestHost", "registration and update check"},
        {"statistics", "StatisticsServiceHost", "StatisticsServiceTestHost", "usage-statistics upload"},
        {"push", "PushTokenRegistryHost", "PushTokenRegistryTestHost", "push-token registry"},
        {"version", "VersionFileHost", "VersionFileTestHost", "version file of the update offer"},
        {"blocklist", "BlockListServiceHost", "BlockListServiceTestHost", "nuisance-number block list"},
        {"carrier", "CarrierQueryServiceHost", "CarrierQueryServiceTestHost", "carrier query codes for the text-message query"},
    };
    for (const sim::Feature* f : sim::features())
        for (auto& service : f->services) names.insert(names.end(), service.names.begin(), service.names.end());
    return names;
}

std::optional<Simulator::ServerName> Simulator::findServerName(const std::string& name) {
    for (ServerName& n : serverNames())
        if (n.name == name) return n;
    return std::nullopt;
}

namespace {
std::map<std::string, Simulator::ScreenFactory>& testScreens() {
    static std::map<std::string, Simulator::ScreenFactory> screens;
    return screens;
}

std::string unknownTestScreen(const std::string& name) {
    std::string known;
    for (auto& n : Simulator::testScreenNames()) known += (known.empty() ? "" : ", ") + n;
    return "no test screen \"" + name + "\" in this build" + (known.empty() ? std::string(" (it has none)") : " (it has " + known + ")");
}
}  // namespace

void Simulator::addTestScreen(const std::string& name, ScreenFactory factory) { testScreens()[name] = std::move(factory); }

std::vector<std::string> Simulator::testScreenNames() {
    std::vector<std::string> names;
    for (auto& [name, factory] : testScreens()) names.push_back(name);
    return names;
}

Simulator::Simulator(SimulatorOptions options) : options_(std::move(options)) {}

Simulator::~Simulator() {
    if (batteryRefresh_) batteryRefresh_->invalidate();
    fnd::Clock::setWaitsForBackgroundWork(false);
    dev::LocationManager::setAuthorizationRequestHandler(nullptr);
    for (auto& s : services_) s->stop();
    if (upBefore_) IFUtil::setBootSecondsSource(nullptr);
}

void Simulator::receiveTextMessage(const std::string& to, const std::string& text) {
    const std::string line = "to " + to + ": " + text;
    {
        std::lock_guard g(messagesLock_);
        messages_.push_back(line);
    }
    std::printf("halvern-sim: text message %s\n", line.c_str());
    std::fflush(stdout);
}

std::vector<std::string> Simulator::textMessages() const {
    std::lock_guard g(messagesLock_);
    return messages_;
}

void Simulator::print(const std::string& text) {
    // Written whole: a label may hold a NUL, which tree prints escaped but other output may not.
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    output_ += text;
}

void Simulator::notice(const std::string& text) {
    {
        std::lock_guard g(messagesLock_);
        notices_.push_back(text);
        if (holdingNotices_) return;
    }
    std::fprintf(stderr, "halvern-sim: %s\n", text.c_str());
    std::fflush(stderr);
}

std::vector<std::string> Simulator::notices() const {
    std::lock_guard g(messagesLock_);
    return notices_;
}

bool Simulator::fail(const std::string& why) {
    error_ = why;
    return false;
}

std::string Simulator::homePath() const { return fnd::Sandbox::root(); }

bool Simulator::splitWords(const std::string& line, std::vector<std::string>& words, std::string& error) {
    words.clear();
    std::size_t i = 0;
    // A comment is not split into words: what it says (an unclosed quote, say) is nobody's business.
    const std::size_t first = line.find_first_not_of(" \t\r\f\v");
    if (first != std::string::npos && line[first] == '#') return true;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        if (i >= line.size()) break;
        std::string word;
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char c = line[i++];
                if (c == '\\' && i < line.size()) {
                    // "\n" is the return key and "\b" the delete key; any other escaped
                    // character stands for itself.
                    const char e = line[i++];
                    word += e == 'n' ? '\n' : e == 'b' ? '\b' : e;
                } else if (c == '"') {
                    closed = true;
                    break;
                } else {
                    word += c;
                }
            }
            if (!closed) {
                error = "unterminated quoted text";
                return false;
            }
        } else {
            while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) word += line[i++];
        }
        words.push_back(word);
    }
    return true;
}

// The bundle the app reads: the project's resources, with the server addresses the options name.
bool Simulator::prepareBundle() {
    std::string resources = HALVERN_RESOURCES_DIR;
    if (options_.servers.empty()) {
        fnd::Sandbox::setBundle(resources);
        return true;
    }
    // The property lists that hold the addresses, each read once and written with its new keys.
    std::map<std::string, fnd::Value> lists;
    for (auto& [name, url] : options_.servers) {
        const std::optional<ServerName> known = findServerName(name);
        if (!known) return fail("unknown server name \"" + name + "\" (see --help)");
        if (!lists.count(known->file)) {
            auto list = fnd::plist::readFile(resources + "/" + known->file);
            if (!list) return fail("cannot read the bundle's " + resources + "/" + known->file);
            lists[known->file] = *list;
        }
        std::string address = fnd::text::hasSuffix(url, known->suffix) ? url : url + known->suffix;
        if (known->hostOnly) {
            if (const auto scheme = address.find("://"); scheme != std::string::npos) address.erase(0, scheme + 3);
            if (const auto path = address.find('/'); path != std::string::npos) address.erase(path);
        }
        lists[known->file].set(known->productionKey, address);
        if (!known->testKey.empty()) lists[known->file].set(known->testKey, address);
    }
    std::string bundle = fnd::Sandbox::root() + "/.simulator/Bundle";
    std::error_code ec;
    fs::remove_all(bundle, ec);
    if (const int error = makeOwnerOnlyFolders(bundle)) return fail("cannot make " + bundle + ": " + std::strerror(error));
    for (auto& entry : fs::directory_iterator(resources, ec)) {
        if (lists.count(entry.path().filename().string())) continue;
        fs::create_symlink(entry.path(), bundle + "/" + entry.path().filename().string(), ec);
    }
    for (auto& [file, list] : lists)
        if (!fnd::plist::writeXmlFile(bundle + "/" + file, list)) return fail("cannot write " + bundle);
    fnd::Sandbox::setBundle(bundle);
    return true;
}

void Simulator::startServices() {
    auto& bundle = fnd::Bundle::main();
    auto point = [&](const char* name, const std::string& url) {
        if (!options_.servers.count(name)) options_.servers[name] = url;
    };
    auto update = std::make_unique<svc::UpdateService>();
    if (update->start()) {
        point("update", update->baseURL());
        services_.push_back(std::move(update));
    }
    auto stats = std::make_unique<svc::StatisticsService>();
    if (stats->start()) {
        point("statistics", stats->baseURL());
        services_.push_back(std::move(stats));
    }
    auto push = std::make_unique<svc::PushTokenService>(bundle.settingString("PushTokenRegistryKey"));
    if (push->start()) {
        point("push", push->baseURL());
        services_.push_back(std::move(push));
    }
    // The version file names the running version: no update is offered unless a script asks.
    auto versions = std::make_unique<svc::LoopbackService>();
    std::string version = bundle.shortVersionString();
    std::string file = "major=" + version + "\r\n";
    auto dot = version.find('.');
    if (dot != std::string::npos) file = "major=" + version.substr(0, dot) + "\r\nminor=" + version.substr(dot + 1) + "\r\n";
    file += "url=http://127.0.0.1/halvern\r\n";
    for (const char* path : {"/trelvane/ios/enterprise/QuorlEnterpriseVersion.ini", "/upgrade/ios/enterprise/QuorlEnterpriseVersion.ini"})
        versions->on("GET", path, [file](const svc::RecordedRequest&) { return svc::Reply::text(file); });
    if (versions->start()) {
        point("version", versions->baseURL());
        services_.push_back(std::move(versions));
    }
    auto carrier = std::make_unique<svc::CarrierQueryService>();
    if (carrier->start()) {
        point("carrier", carrier->baseURL());
        services_.push_back(std::move(carrier));
    }
    for (const sim::Feature* f : sim::features())
        for (auto& service : f->services) {
            auto s = service.make ? service.make(*this) : nullptr;
            if (!s) continue;
            if (!s->start()) {
                notice("the " + service.names.front().name + " service could not start: no loopback port to listen on");
                continue;
            }
            for (auto& n : service.names) point(n.name.c_str(), s->baseURL());
            services_.push_back(std::move(s));
        }
}

// The device's zone, then the clock; both checked before anything else starts.
bool Simulator::prepareTime(bool virtualClock) {
    std::optional<fnd::TimeZone> zone;
    if (!options_.timeZone.empty()) {
        zone = fnd::TimeZone::named(options_.timeZone);
        if (!zone) return fail("unknown time zone \"" + options_.timeZone + "\" (--tz takes an IANA name such as Europe/Berlin)");
    }
    std::optional<fnd::Date> start;
    if (!options_.start.empty()) {
        if (!virtualClock) return fail("--start needs the virtual clock (a script, or --clock virtual)");
        start = fnd::parseISO8601(options_.start, zone ? *zone : fnd::TimeZone::systemTimeZone());
        if (!start)
            return fail("unreadable time \"" + options_.start + "\" (--start takes ISO 8601, such as 2014-03-09T08:00:00)");
    }
    // A language code and a region code ("zh_CN", "en_US"): dates the app formats by style follow it.
    const std::string& l = options_.locale;
    const std::size_t cut = l.find('_');
    const std::string language = l.substr(0, cut), region = cut == std::string::npos ? std::string() : l.substr(cut + 1);
    auto all = [](const std::string& s, char from, char to) {
        return std::all_of(s.begin(), s.end(), [&](char c) { return c >= from && c <= to; });
    };
    if (language.size() < 2 || language.size() > 3 || !all(language, 'a', 'z') ||
        (cut != std::string::npos && (region.size() != 2 || !all(region, 'A', 'Z'))))
        return fail("unknown locale \"" + options_.locale + "\" (--locale takes a name such as zh_CN or en_US)");
    fnd::DateFormatter::setCurrentLocale(options_.locale);
    // The phone's own texts in its language: a table of the device's for the language, English
    // without one.
    fnd::Dictionary systemTexts;
    if (auto table = fnd::FileManager::readText(HALVERN_SIM_DEVICE_DIR "/texts/" + language + ".strings", 1u << 20))
        systemTexts = fnd::parseStringTable(*table);
    ui::setSystemTexts(std::move(systemTexts));
    if (zone) fnd::TimeZone::setSystemTimeZone(*zone);
    if (virtualClock) {
        // A replayable run cannot read the machine's live memory, disk and interface figures: the
        // phone is a fixed one, a 16 GB device with 512 MB of memory.
        SysUtils::setPaths({HALVERN_SIM_DEVICE_DIR "/proc", HALVERN_SIM_DEVICE_DIR "/sys", HALVERN_SIM_DEVICE_DIR "/fstab"});
        SysUtils::setFileSystemProbe([](const std::string& mountPoint) -> std::optional<SysUtils::FileSystemSpace> {
            if (mountPoint == "/private/var") return SysUtils::FileSystemSpace{9'663'676'416, 14'495'514'624};
            return std::nullopt;
        });
        double unixNow = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
        fnd::Clock::useVirtual(start ? *start : fnd::Date::fromUnix(std::floor(unixNow)));
    } else {
        fnd::Clock::useReal();
    }
    return true;
}

// The options that name a choice, each checked before anything of the home folder is made.
bool Simulator::checkOptions() {
    if (options_.screenHeight != 480 && options_.screenHeight != 568) return fail("--screen takes 480 or 568");
    if (!options_.clock.empty() && options_.clock != "virtual" && options_.clock != "real")
        return fail("--clock takes real or virtual");
    if (!options_.counters.empty() && options_.counters != "sim" && options_.counters != "real")
        return fail("--counters takes real or sim");
    if (!options_.battery.empty() && options_.battery != "sim" && options_.battery != "real")
        return fail("--battery takes real or sim");
    for (auto& [name, url] : options_.servers)
        if (!findServerName(name)) return fail("unknown server name \"" + name + "\" (see --help)");
    if (!options_.testScreen.empty() && !testScreens().count(options_.testScreen)) return fail(unknownTestScreen(options_.testScreen));
    return true;
}

bool Simulator::boot(bool virtualClockByDefault) {
    if (!checkOptions()) return false;
    bool useVirtual = options_.clock.empty() ? virtualClockByDefault : options_.clock == "virtual";
    if (!prepareTime(useVirtual)) return false;
    // A script reads the same every run only when what the app does in the background is done
    // before time moves on, whatever the speed of this machine.
    fnd::Clock::setWaitsForBackgroundWork(useVirtual);
    std::error_code ec;
    const std::string home = options_.home.empty() ? fnd::Sandbox::root() : fs::absolute(options_.home, ec).string();
    // A home that cannot be used says so once, before anything tries to put a file into it.
    if (fs::exists(home, ec) && !fs::is_directory(home, ec)) return fail("the home folder " + home + " is not a folder");
    const bool newHome = !fs::exists(home, ec) || fs::is_empty(home, ec);
    std::string made;
    if (const int error = makeOwnerOnlyFolders(home, made))
        return fail("cannot make the home folder " + home + ": " + std::strerror(error));
    // Only a folder that is the phone's already, or is about to be: one named by mistake (a shared
    // folder, a user's own home) keeps its rights. A home named through a link is the folder it
    // leads to, whose rights are the ones that count.
    if (made.empty() && (newHome || fs::exists(home + "/.simulator", ec))) {
        const fs::path folder = fs::canonical(home, ec);
        narrowHome(ec ? home : folder.string());
    }
    // What the services say while a new home is set up (a store they cannot make on a full disk,
    // say) is told once the home is in use: a home that cannot be set up ends in the one line of
    // its cause alone.
    std::size_t firstHeld;
    {
        std::lock_guard g(messagesLock_);
        holdingNotices_ = newHome;
        firstHeld = notices_.size();  // those before were told already
    }
    const bool booted = bootInHome(home, newHome);
    std::vector<std::string> held;
    {
        std::lock_guard g(messagesLock_);
        if (holdingNotices_ && booted) held.assign(notices_.begin() + std::ptrdiff_t(firstHeld), notices_.end());
        holdingNotices_ = false;
    }
    for (const std::string& text : held) std::fprintf(stderr, "halvern-sim: %s\n", text.c_str());
    std::fflush(stderr);
    if (booted) return true;
    // A new home that could not be set up (a full disk, most often) is not left half made: the
    // next run would take it for one in use and go without what it lacks.
    if (newHome) {
        if (!made.empty()) {
            fs::remove_all(made, ec);
        } else {
            std::vector<fs::path> entries;
            for (fs::directory_iterator it(home, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(it->path());
            for (const fs::path& entry : entries) fs::remove_all(entry, ec);
        }
    }
    return false;
}

bool Simulator::bootInHome(const std::string& home, bool newHome) {
    fnd::Sandbox::setRoot(home);
    if (newHome && !addSampleMedia()) return false;
    fnd::Sandbox::setBundle(HALVERN_RESOURCES_DIR);
    if (options_.services) startServices();
    if (!prepareBundle()) return false;
    if (auto state = fnd::plist::readFile(fnd::Sandbox::root() + "/Device/State.plist"))
        for (auto& [k, v] : state->asDictionary()) deviceState_[k] = v.asString("");
    if (!startDevice()) return false;
    return launchApp();
}

// The device's side of a start, after the sandbox has been set (which puts every device service
// of this process back to its defaults): the screen, the bundle, the counters, the radio, the
// network, the people picker, location, and each feature's own state.
bool Simulator::startDevice() {
    ui::Screen::mainScreen().configure({320, double(options_.screenHeight)}, 2);
    fnd::Bundle::main().reload();
    const std::string counters = options_.counters.empty() ? "sim" : options_.counters;
    if (counters == "sim" && !startSimulatedCounters()) return false;
    if (!startBattery()) return false;
    applyRadio();
    applyNetwork();
    syncPickerPeople();
    startLocationService();
    for (const sim::Feature* f : sim::features())
        if (f->boot) f->boot(*this);
    return true;
}

bool Simulator::launchApp() {
    // A finished app draws no placeholder; name each missing picture once so it gets its artwork.
    ui::Image::setMissingImageHandler([](const std::string& name) {
        std::fprintf(stderr, "halvern-sim: missing image \"%s\" (drawn as a placeholder)\n", name.c_str());
    });
    // Likewise a key looked up for the screen without a text in the string tables.
    fnd::Bundle::setMissingTextHandler([](const std::string& key) {
        std::fprintf(stderr, "halvern-sim: missing text \"%s\"\n", key.c_str());
    });
    HalvernMain();
    // The phone hands the app its push token once it registered for remote notifications.
    auto& app = ui::Application::sharedApplication();
    if (app.enabledRemoteNotificationTypes() && app.delegate()) {
        fnd::Data token;
        for (int i = 0; i < 32; ++i) token.push_back(std::uint8_t(0xA0 + i));
        app.delegate()->didRegisterForRemoteNotifications(app, token);
    }
    driver_.wait(0);
    if (!options_.testScreen.empty() && !showTestScreen(options_.testScreen)) return false;
    return true;
}

// The phone ends the app: it goes to the background and is terminated, and what it was still
// doing in the background ends with it; what it had scheduled on its run loop dies with the
// process.
void Simulator::endApp() {
    auto& app = ui::Application::sharedApplication();
    app.enterBackground();
    app.terminate();
    fnd::DispatchQueue::drain();
    fnd::RunLoop::main().runUntilIdle();
    fnd::RunLoop::discardDelayedWork();
    testWindow_.reset();
    call_.reset();
    checkedURLs_ = 0;
    answeredCodes_ = 0;
}

bool Simulator::showTestScreen(const std::string& name) {
    auto it = testScreens().find(name);
    if (it == testScreens().end()) return fail(unknownTestScreen(name));
    testWindow_ = std::make_shared<ui::Window>(ui::Screen::mainScreen().bounds());
    testWindow_->setBackgroundColor(ui::Color::whiteColor());
    ui::setRootViewController(*testWindow_, it->second());
    testWindow_->makeKeyAndVisible();
    driver_.wait(0);
    return true;
}

bool Simulator::frameOfText(const std::string& text, double& x, double& y, double& w, double& h) {
    const std::optional<ui::Rect> found = driver_.frameOfText(text);
    if (!found) return false;
    const ui::Rect r = *found;
    // Window coordinates are the screen's: windows here never move.
    x = r.origin.x, y = r.origin.y, w = r.size.width, h = r.size.height;
    return true;
}

bool Simulator::execute(const std::string& line, Source source) {
    error_.clear();
    output_.clear();
    source_ = source;
    std::vector<std::string> words;
    std::string why;
    if (!splitWords(line, words, why)) return fail(why);
    if (words.empty()) return true;
    const bool ok = run(words);
    // What the command set going in the background (a traffic sample, a store write, a password
    // change's pass) is done before the next command, so a script reads the same every run. On
    // the real clock the page must not wait for network transfers: only the app's own serial
    // queues are waited for there.
    if (fnd::Clock::isVirtual()) fnd::DispatchQueue::drain();
    else fnd::DispatchQueue::settleSerialQueues();
    // Commands that only look or tell the device something the screen does not show.
    static const std::set<std::string> unseen = {"tree", "texts", "shot", "expect", "expectnot", "clock", "opened",
                                                 "quit", "pasteboard", "contact", "mic", "check"};
    if (ok && options_.checkScreens && !unseen.count(words[0]) && ui::screenIsSettled() && !driver_.checkScreen())
        return fail("the screen check found:\n" + driver_.lastError());
    return ok;
}

void Simulator::saveDeviceState() {
    fnd::Dictionary d;
    for (auto& [k, v] : deviceState_) d[k] = v;
    fnd::FileManager::createDirectory(fnd::Sandbox::root() + "/Device");
    fnd::plist::writeXmlFile(fnd::Sandbox::root() + "/Device/State.plist", fnd::Value(d));
}

namespace {
const char* kSimulatedInterfaces[] = {"wl0", "ww0"};  // Wi-Fi and mobile data

bool writeLine(const std::string& path, const std::string& text) {
    return fnd::FileManager::writeFile(path, std::string_view(text + "\n"));
}

std::uint32_t readCounter(const std::string& path) {
    auto text = fnd::FileManager::readText(path, 64);
    auto v = text ? IFUtil::parseCounter(*text) : std::nullopt;
    return v ? std::uint32_t(*v) : 0;
}

bool parseBytes(const std::string& s, std::uint64_t& out) {
    auto v = IFUtil::parseCounter(s);
    if (!v) return false;
    out = *v;
    return true;
}
}  // namespace

// The device keeps running between runs of the simulator: its counters and boot moment stay in
// the home folder until a reboot.
bool Simulator::startSimulatedCounters() {
    const std::string sys = fnd::Sandbox::root() + "/.simulator/sys";
    simulatedNet_ = sys + "/class/net";
    for (std::size_t i = 0; i < std::size(kSimulatedInterfaces); ++i) {
        const std::string dir = simulatedNet_ + "/" + kSimulatedInterfaces[i];
        if (const int error = makeOwnerOnlyFolders(dir + "/statistics"))
            return fail("cannot make " + dir + ": " + std::strerror(error));
        errno = 0;
        bool ok = writeLine(dir + "/operstate", "up") && writeLine(dir + "/carrier", "1") &&
                  writeLine(dir + "/address", "02:00:00:00:00:0" + std::to_string(i + 1));
        for (const char* f : {"rx_bytes", "tx_bytes"})
            if (ok && !fnd::FileManager::fileExists(dir + "/statistics/" + f)) ok = writeLine(dir + "/statistics/" + f, "0");
        if (!ok) return fail("cannot write the simulated counters in " + dir + ": " + lastError());
    }
    SysUtils::Paths paths = SysUtils::paths();
    paths.sys = sys;
    SysUtils::setPaths(paths);
    net::Reachability::setInterfacesPath(simulatedNet_);

    const double now = fnd::Clock::now().unixTime();
    double boot = storedBootMoment().value_or(now);
    if (!(boot <= now)) boot = now;  // a boot in the future (or garbled) starts the device now
    setStoredBootMoment(boot);
    // Within a run, time since boot is the clock's, which a `clock set` leaves alone.
    fnd::Clock::resetBoot();
    upBefore_ = std::make_shared<std::atomic<double>>(now - boot);
    IFUtil::setBootSecondsSource([up = upBefore_]() -> std::optional<double> {
        return up->load() + fnd::Clock::secondsSinceBoot();
    });
    return true;
}

bool Simulator::addTraffic(const std::string& kind, const std::string& in, const std::string& out) {
    if (simulatedNet_.empty()) return fail("traffic needs the simulated counters (--counters sim)");
    std::uint64_t received = 0, sent = 0;
    if ((kind != "wifi" && kind != "mobile") || !parseBytes(in, received) || !parseBytes(out, sent))
        return fail("traffic takes wifi or mobile, then the bytes received and sent");
    const std::string dir = simulatedNet_ + "/" + (kind == "wifi" ? "wl0" : "ww0") + "/statistics/";
    // The counters are 32 bits wide and wrap, as the phone's do.
    std::uint32_t rx = readCounter(dir + "rx_bytes") + std::uint32_t(received);
    std::uint32_t tx = readCounter(dir + "tx_bytes") + std::uint32_t(sent);
    if (!writeLine(dir + "rx_bytes", std::to_string(rx)) || !writeLine(dir + "tx_bytes", std::to_string(tx)))
        return fail("cannot write the simulated counters");
    return true;
}

std::optional<double> Simulator::storedBootMoment() const {
    auto stored = deviceState_.find("counters.boot");
    if (stored == deviceState_.end()) return std::nullopt;
    double boot = 0;
    return parseNumber(stored->second, boot) ? std::optional(boot) : std::nullopt;
}

void Simulator::setStoredBootMoment(double unixTime) {
    deviceState_["counters.boot"] = std::to_string(std::llround(unixTime));
    saveDeviceState();
}

// The phone restarts: the app ends, the counters and the time since boot start again, and the
// app is launched anew on the same files and the same clock, as a new process.
bool Simulator::reboot() {
    if (simulatedNet_.empty()) return fail("reboot needs the simulated counters (--counters sim)");
    endApp();
    for (const char* name : kSimulatedInterfaces)
        for (const char* f : {"rx_bytes", "tx_bytes"})
            if (!writeLine(simulatedNet_ + "/" + name + "/statistics/" + f, "0")) return fail("cannot write the simulated counters");
    setStoredBootMoment(fnd::Clock::now().unixTime());
    // The system keeps the app's pending reminders across the restart.
    const std::vector<fnd::LocalNotification> pending = fnd::LocalNotificationRegistry::scheduled();
    fnd::Sandbox::setRoot(fnd::Sandbox::root());  // every object of the app's process starts over
    for (const fnd::LocalNotification& n : pending) fnd::LocalNotificationRegistry::schedule(n);
    if (!startDevice()) return false;
    return launchApp();
}

namespace {
const std::map<std::string, dev::BatteryState> kBatteryStates = {
    {"charging", dev::BatteryState::Charging}, {"unplugged", dev::BatteryState::Unplugged}, {"full", dev::BatteryState::Full}};

// The simulated battery as a script sets it: a level from 0 to 100 (to the nearest whole percent,
// as the status bar shows it) and a state word.
std::optional<dev::BatteryReading> batteryReading(const std::string& level, const std::string& state) {
    double percent = 0;
    auto kind = kBatteryStates.find(state);
    if (!parseNumber(level, percent) || percent < 0 || percent > 100 || kind == kBatteryStates.end()) return std::nullopt;
    return dev::BatteryReading{int(std::lround(percent)), kind->second};
}
}  // namespace

// The device's battery keeps its charge from run to run; --battery real reads the machine's own
// from /sys/class/power_supply, again every few seconds.
bool Simulator::startBattery() {
    dev::Battery& battery = dev::Battery::currentDevice();
    if (options_.battery == "real") {
        battery.useSystemFiles();
        batteryRefresh_ = fnd::Timer::timer(5.0, true, [](fnd::Timer&) { dev::Battery::currentDevice().refresh(); });
        fnd::RunLoop::main().addTimer(batteryRefresh_);
        return true;
    }
    if (auto stored = batteryReading(deviceState("battery.level"), deviceState("battery.state"))) battery.simulate(*stored);
    return true;
}

bool Simulator::setBattery(const std::string& level, const std::string& state) {
    if (dev::Battery::currentDevice().usesSystemFiles()) return fail("battery needs the simulated battery (--battery sim)");
    auto reading = batteryReading(level, state);
    if (!reading) return fail("battery takes LEVEL (0 to 100) and charging, unplugged or full");
    deviceState_["battery.level"] = level;
    deviceState_["battery.state"] = state;
    saveDeviceState();
    dev::Battery::currentDevice().simulate(*reading);
    driver_.wait(0);
    return true;
}

bool Simulator::setPermission(const std::string& what, bool granted) {
    static const char* known[] = {"contacts", "calendar", "photos", "location", "camera"};
    if (std::find(std::begin(known), std::end(known), what) == std::end(known))
        return fail("unknown permission \"" + what + "\" (contacts, calendar, photos, location or camera)");
    if (what == "contacts")
        dev::AddressBook::setAuthorizationStatus(granted ? dev::AuthorizationStatus::Authorized
                                                         : dev::AuthorizationStatus::Denied);
    if (what == "calendar")
        dev::EventStore::setAuthorizationStatus(granted ? dev::CalendarAuthorizationStatus::Authorized
                                                        : dev::CalendarAuthorizationStatus::Denied);
    if (what == "photos")
        dev::AssetsLibrary::setAuthorizationStatus(granted ? dev::AuthorizationStatus::Authorized : dev::AuthorizationStatus::Denied);
    if (what == "location") {
        // Decided in the phone's settings: a question still on screen has its answer.
        if (locationPrompt_ && locationPrompt_->alert) {
            auto shown = std::move(locationPrompt_->alert);
            shown->setDelegate(nullptr);
            shown->dismissWithClickedButtonIndex(granted ? 1 : 0, false);
        }
        dev::LocationManager::setAuthorizationStatus(granted ? dev::LocationAuthorizationStatus::Authorized
                                                             : dev::LocationAuthorizationStatus::Denied);
    }
    deviceState_["permission." + what] = granted ? "granted" : "denied";
    saveDeviceState();
    // Without the permission the app finds no camera at all.
    if (what == "camera") sim::camera::apply(*this);
    return true;
}

void Simulator::startLocationService() {
    auto stored = [&](const char* key) {
        auto it = deviceState_.find(key);
        return it == deviceState_.end() ? std::string() : it->second;
    };
    dev::LocationManager::setLocationServicesEnabled(stored("locationservices") != "off");
    const std::string permission = stored("permission.location");
    if (permission == "granted") dev::LocationManager::setAuthorizationStatus(dev::LocationAuthorizationStatus::Authorized);
    if (permission == "denied") dev::LocationManager::setAuthorizationStatus(dev::LocationAuthorizationStatus::Denied);
    double lat = 0, lon = 0;
    if (std::sscanf(stored("location").c_str(), "%lf %lf", &lat, &lon) == 2)
        dev::LocationManager::setCurrentLocation(dev::Location(lat, lon));
    locationPrompt_ = std::make_shared<LocationPrompt>();
    locationPrompt_->sim = this;
    dev::LocationManager::setAuthorizationRequestHandler([this] { askForLocationPermission(); });
}

void Simulator::askForLocationPermission() {
    if (!locationPrompt_ || locationPrompt_->alert) return;
    std::string app = fnd::Bundle::main().objectForInfoDictionaryKey("CFBundleDisplayName").asString("");
    std::string title = ui::systemText("\u201c%@\u201d Would Like to Use Your Current Location");
    if (auto at = title.find("%@"); at != std::string::npos) title.replace(at, 2, app);
    auto& alert = locationPrompt_->alert;
    alert = std::make_shared<ui::AlertView>(title, "", locationPrompt_.get(), ui::systemText("Don't Allow"),
                                            std::vector<std::string>{ui::systemText("Allow")});
    // Scripts answer with the English words whatever the phone's language.
    alert->setButtonAccessibilityLabel(0, "Don't Allow");
    alert->setButtonAccessibilityLabel(1, "Allow");
    alert->show();
}

void Simulator::answerLocationPermission(bool allow) {
    deviceState_["permission.location"] = allow ? "granted" : "denied";
    saveDeviceState();
    dev::LocationManager::answerAuthorizationRequest(allow);
}

bool Simulator::setLocationServices(const std::string& onOrOff) {
    if (onOrOff != "on" && onOrOff != "off") return fail("locationservices takes on or off");
    deviceState_["locationservices"] = onOrOff;
    saveDeviceState();
    dev::LocationManager::setLocationServicesEnabled(onOrOff == "on");
    driver_.wait(0);
    return true;
}

bool Simulator::addContact(const std::string& name, const std::vector<std::string>& numbers) {
    // The simulation writes the book whatever the app was allowed.
    auto status = dev::AddressBook::authorizationStatus();
    dev::AddressBook::setAuthorizationStatus(dev::AuthorizationStatus::Authorized);
    auto book = dev::AddressBook::create();
    bool ok = false;
    if (book) {
        dev::Person p;
        auto space = name.find(' ');
        p.firstName = space == std::string::npos ? name : name.substr(0, space);
        if (space != std::string::npos) p.lastName = name.substr(space + 1);
        for (auto& n : numbers) p.phones.addValue(n, dev::kPersonPhoneMobileLabel);
        ok = book->addPerson(p) != dev::kRecordInvalidID && book->save();
    }
    dev::AddressBook::setAuthorizationStatus(status);
    syncPickerPeople();
    return ok ? true : fail("the address book did not take the person");
}

void Simulator::applyRadio() {
    const std::string sim = deviceState_.count("sim") ? deviceState_["sim"] : "";
    const std::string signal = deviceState_.count("signal") ? deviceState_["signal"] : "on";
    auto& bar = dev::StatusBar::shared();
    dev::StatusBar::Items items = bar.items();
    if (sim.empty() && signal == "on") {  // the phone as it comes, its carrier named in its language
        items.service = ui::systemText("Carrier");
        items.airplaneMode = false;
        return bar.setItems(items);
    }
    auto& telephony = dev::TelephonyCenter::defaultCenter();
    if (sim == "telecom") telephony.setMobileNetworkCode(std::string("03"));
    else if (sim == "mobile") telephony.setMobileNetworkCode(std::string("00"));
    else if (sim == "none") telephony.setMobileNetworkCode(std::nullopt);
    items.airplaneMode = signal == "airplane";
    if (signal == "airplane") items.service.reset();
    else if (signal == "off") items.service = ui::systemText("No Service");  // the phone's own texts
    else if (sim == "none") items.service = ui::systemText("No SIM");
    else if (sim == "telecom") items.service = "中国电信";
    else items.service = "中国移动";
    bar.setItems(items);
}

// The network the app's reachability checks see: a state of the device, or the machine's own.
void Simulator::applyNetwork() {
    const std::string n = deviceState_.count("network") ? deviceState_["network"] : "auto";
    if (n == "none") net::Reachability::setTestStatus(net::Reachability::NotReachable);
    else if (n == "wifi") net::Reachability::setTestStatus(net::Reachability::ReachableViaWiFi);
    else if (n == "mobile") net::Reachability::setTestStatus(net::Reachability::ReachableViaWWAN);
    else net::Reachability::setTestStatus(std::nullopt);
}

void Simulator::syncPickerPeople() {
    auto status = dev::AddressBook::authorizationStatus();
    dev::AddressBook::setAuthorizationStatus(dev::AuthorizationStatus::Authorized);
    std::vector<ui::PickerPerson> people;
    if (auto book = dev::AddressBook::create()) {
        for (const auto& p : book->allPeople()) {
            ui::PickerPerson person;
            person.recordID = p.recordId;
            for (const std::string* part : {&p.firstName, &p.middleName, &p.lastName})
                if (!part->empty()) person.name += (person.name.empty() ? "" : " ") + *part;
            person.firstName = p.firstName;
            person.middleName = p.middleName;
            person.lastName = p.lastName;
            for (const auto& phone : p.phones.entries())
                person.values.push_back({ui::kPersonPhoneProperty, phone.identifier, phone.label, phone.value});
            people.push_back(std::move(person));
        }
    }
    dev::AddressBook::setAuthorizationStatus(status);
    ui::PeoplePickerNavigationController::setPeople(std::move(people));
}

bool Simulator::opened(const std::string& url) {
    const auto& urls = ui::Application::sharedApplication().openedURLs();
    const std::size_t from = std::min(checkedURLs_, urls.size());
    checkedURLs_ = urls.size();
    if (std::find(urls.begin() + std::ptrdiff_t(from), urls.end(), url) != urls.end()) return true;
    std::string since;
    for (std::size_t i = from; i < urls.size(); ++i) since += (since.empty() ? "" : ", ") + ("\"" + urls[i] + "\"");
    return fail("the app has not opened \"" + url + "\" since the last check (opened: " + (since.empty() ? "nothing" : since) + ")");
}

bool Simulator::pathInside(const std::string& folder, const std::string& file, std::string& path) {
    std::error_code ec;
    const fs::path base = fs::weakly_canonical(folder, ec);
    fs::path target = fs::path(file).is_absolute() ? fs::path(file) : fs::path(folder) / file;
    target = fs::weakly_canonical(target, ec);
    const fs::path inside = target.lexically_relative(base);
    if (ec || file.empty() || inside.empty() || *inside.begin() == ".." || inside == ".") return false;
    path = target.string();
    return true;
}

// The page's file controls name these files in their fields: on a new phone they are there, so
// that each control works as it starts.
bool Simulator::addSampleMedia() {
    for (const std::string& name : fnd::FileManager::contentsOfDirectory(HALVERN_SIM_SAMPLES_DIR)) {
        const auto bytes = fnd::FileManager::readFile(HALVERN_SIM_SAMPLES_DIR "/" + name, 64u << 20);
        if (!bytes) return fail("cannot read the sample " HALVERN_SIM_SAMPLES_DIR "/" + name);
        errno = 0;
        if (!fnd::FileManager::writeFile(homePath() + "/" + name, *bytes))
            return fail("cannot put the sample " + name + " into the new home folder " + homePath() + ": " + lastError());
    }
    return true;
}

bool Simulator::commandPath(const std::string& file, std::string& path) {
    if (source_ == Source::Script) {
        path = file;
        // A relative name is the working folder's, else the home folder's, where the page finds
        // the same name (the sample media of a new home, an uploaded file).
        std::error_code ec;
        if (file.empty() || fs::path(file).is_absolute() || fs::exists(fs::symlink_status(file, ec))) return true;
        const std::string inHome = homePath() + "/" + file;
        if (fs::exists(fs::symlink_status(inHome, ec))) {
            path = inHome;
            return true;
        }
        return fail("no such file " + file + " in the working folder " + fs::current_path(ec).string() +
                    " nor in the home folder " + homePath());
    }
    return pathInside(homePath(), file, path) ? true
                                              : fail("the page reaches files only inside the home folder " + homePath());
}

std::string Simulator::deviceState(const std::string& key) const {
    auto it = deviceState_.find(key);
    return it == deviceState_.end() ? std::string() : it->second;
}

void Simulator::setDeviceState(const std::string& key, const std::string& value) {
    deviceState_[key] = value;
    saveDeviceState();
}

// The page's shots go to a folder of their own in the home folder, so that no name the page
// sends writes over the app's files.
bool Simulator::shot(const std::string& file) {
    std::string path = file;
    if (source_ == Source::Page) {
        const std::string shots = homePath() + "/shots";
        if (!fnd::FileManager::createDirectory(shots)) return fail("cannot make the shots folder " + shots);
        if (!pathInside(shots, file, path)) return fail("the page writes shots only inside " + shots);
    }
    return driver_.shot(path) ? true : fail(driver_.lastError());
}

bool Simulator::notify(const std::string& key) {
    // The user taps the notification's banner: the app comes from the background and opens it
    // while still inactive, as the phone does.
    auto& app = ui::Application::sharedApplication();
    if (app.applicationState() == ui::ApplicationState::Active) app.enterBackground();
    app.enterForeground();
    fnd::LocalNotification n;
    n.alertBody = key;
    n.userInfo = fnd::Value(fnd::Dictionary{{"key", key}});
    if (auto* d = HalvernAppDelegate::shared()) d->didReceiveLocalNotification(app, n);
    app.becomeActive();
    driver_.wait(0);
    return true;
}

std::string Simulator::clockText() {
    const fnd::TimeZone zone = fnd::TimeZone::systemTimeZone();
    return fnd::formatISO8601(fnd::Clock::now(), zone) + " " + zone.name();
}

// The user sets the wall clock in the phone's settings: the app hears of it as the phone tells it.
bool Simulator::setClock(const std::string& when) {
    auto date = fnd::parseISO8601(when, fnd::TimeZone::systemTimeZone());
    if (!date) return fail("unreadable time \"" + when + "\" (ISO 8601, such as 2014-03-09T08:00:00)");
    const fnd::Date before = fnd::Clock::now();
    fnd::Clock::setWallTime(*date);
    // The boot moment is the wall time less the time since boot: it moves with the wall clock, as
    // the kernel's does, and the next run of the device goes on from there.
    if (!simulatedNet_.empty())
        if (auto boot = storedBootMoment()) setStoredBootMoment(*boot + date->since(before));
    ui::Application::sharedApplication().significantTimeChange();
    driver_.wait(0);
    return true;
}

bool Simulator::setTimeZone(const std::string& name) {
    auto zone = fnd::TimeZone::named(name);
    if (!zone) return fail("unknown time zone \"" + name + "\" (an IANA name such as Europe/Berlin)");
    if (*zone == fnd::TimeZone::systemTimeZone()) return true;
    fnd::TimeZone::setSystemTimeZone(*zone);
    ui::Application::sharedApplication().significantTimeChange();
    driver_.wait(0);
    return true;
}

bool Simulator::run(const std::vector<std::string>& w) {
    const std::string& cmd = w[0];
    auto& app = ui::Application::sharedApplication();
    auto args = [&](std::size_t n) { return w.size() == n + 1; };
    auto point = [&](std::size_t at, ui::Point& p) {
        return parseNumber(w[at], p.x) && parseNumber(w[at + 1], p.y);
    };
    auto driverResult = [&](bool ok) { return ok ? true : fail(driver_.lastError()); };

    if (cmd == "tap") {
        ui::Point p;
        if (args(2) && point(1, p)) return driverResult(driver_.tap(p));
        if (args(1)) return driverResult(driver_.tap(w[1]));
        return fail("tap takes X Y or \"text\"");
    }
    if (cmd == "longpress") {
        ui::Point p;
        if (args(2) && point(1, p)) return driverResult(driver_.longPress(p));
        if (args(1)) return driverResult(driver_.longPress(w[1]));
        return fail("longpress takes X Y or \"text\"");
    }
    if (cmd == "pasteboard") {
        // Another app copies the text.
        if (!args(1)) return fail("pasteboard takes \"text\"");
        ui::Pasteboard::generalPasteboard().setString(w[1]);
        return true;
    }
    if (cmd == "type") {
        if (!args(1)) return fail("type takes \"text\"");
        return driverResult(driver_.type(w[1]));
    }
    if (cmd == "swipe") {
        ui::Point a, b;
        if (!args(4) || !point(1, a) || !point(3, b)) return fail("swipe takes X1 Y1 X2 Y2");
        return driverResult(driver_.swipe(a, b));
    }
    if (cmd == "back") return args(0) ? driverResult(driver_.back()) : fail("back takes nothing");
    if (cmd == "alert") {
        if (!args(1)) return fail("alert takes \"button\"");
        return driverResult(driver_.pressAlertButton(w[1]));
    }
    if (cmd == "wait") {
        double s = 0;
        if (!args(1) || !parseNumber(w[1], s) || s < 0) return fail("wait takes SECONDS (0 or more)");
        if (!fnd::Clock::isVirtual() && s > kLongestRealWait)
            return fail("on the real clock wait takes at most " + std::to_string(int(kLongestRealWait)) + " seconds");
        // Work under way in the background (a request to a service on this machine, a store
        // write) ends before the time passes, as it would within those seconds on the phone.
        fnd::DispatchQueue::drain(5);
        driver_.wait(s);
        return true;
    }
    if (cmd == "background") {
        app.enterBackground();
        driver_.wait(0);
        return true;
    }
    if (cmd == "foreground") {
        app.becomeActive();
        driver_.wait(0);
        return true;
    }
    if (cmd == "shake") {
        ui::Event e;
        e.type = ui::EventType::Motion;
        e.subtype = ui::EventSubtype::MotionShake;
        e.motionPhase = ui::TouchPhase::Began;
        app.sendEvent(e);
        dev::MotionManager::simulateAcceleration({2.5, 2.5, 2.5});
        e.motionPhase = ui::TouchPhase::Ended;
        app.sendEvent(e);
        dev::MotionManager::simulateAcceleration({0, 0, -1});
        driver_.wait(0);
        return true;
    }
    if (cmd == "call") {
        if (!args(1)) return fail("call takes NUMBER");
        call_ = dev::TelephonyCenter::defaultCenter().ringIncoming(w[1]);
        driver_.wait(0);
        return true;
    }
    if (cmd == "hangup") {
        if (!call_) return fail("no call to hang up");
        if (call_->status() != dev::kCTCallStatusEnded)
            dev::TelephonyCenter::defaultCenter().setStatus(call_, dev::kCTCallStatusEnded);
        call_.reset();
        driver_.wait(0);
        return true;
    }
    if (cmd == "mic") {
        std::string error, path;
        if (args(1) && w[1] == "silence") {
            dev::Microphone::simulateSilence();
        } else if (args(1) && w[1] == "off") {
            dev::Microphone::simulateNone();
        } else if (args(2) && w[1] == "tone") {
            double hz = 0;
            if (!parseNumber(w[2], hz) || hz <= 0 || hz > 20000) return fail("mic tone takes HZ (above 0, at most 20000)");
            dev::Microphone::simulateTone(hz);
        } else if (args(1) && w[1] != "tone") {
            if (!commandPath(w[1], path)) return false;
            if (!dev::Microphone::simulateFile(path, error)) return fail("cannot hear " + w[1] + ": " + error);
        } else {
            return fail("mic takes FILE.wav, tone HZ, silence or off");
        }
        driver_.wait(0);
        return true;
    }
    if (cmd == "interrupt") {
        if (args(1) && w[1] == "begin")
            dev::AudioSession::sharedInstance().simulateInterruptionBegin();
        else if (args(1) && w[1] == "end")
            dev::AudioSession::sharedInstance().simulateInterruptionEnd();
        else
            return fail("interrupt takes begin or end");
        driver_.wait(0);
        return true;
    }
    if (cmd == "battery") {
        if (!args(2)) return fail("battery takes LEVEL (0 to 100) and charging, unplugged or full");
        return setBattery(w[1], w[2]);
    }
    if (cmd == "location") {
        double lat = 0, lon = 0;
        if (!args(2) || !parseNumber(w[1], lat) || !parseNumber(w[2], lon) || std::fabs(lat) > 90 || std::fabs(lon) > 180)
            return fail("location takes LAT (-90 to 90) and LON (-180 to 180)");
        deviceState_["location"] = w[1] + " " + w[2];
        saveDeviceState();
        dev::LocationManager::setCurrentLocation(dev::Location(lat, lon));
        driver_.wait(0);
        return true;
    }
    if (cmd == "locationservices") return args(1) ? setLocationServices(w[1]) : fail("locationservices takes on or off");
    if (cmd == "notify") return args(1) ? notify(w[1]) : fail("notify takes KEY");
    if (cmd == "clock") {
        if (args(2) && w[1] == "set") return setClock(w[2]);
        if (!args(0)) return fail("clock takes nothing, or set ISO-8601-TIME");
        print(clockText() + "\n");
        return true;
    }
    if (cmd == "timezone") return args(1) ? setTimeZone(w[1]) : fail("timezone takes ZONE");
    if (cmd == "traffic") return args(3) ? addTraffic(w[1], w[2], w[3]) : fail("traffic takes wifi|mobile IN OUT");
    if (cmd == "reboot") return args(0) ? reboot() : fail("reboot takes nothing");
    if (cmd == "openurl") {
        if (!args(1)) return fail("openurl takes URL");
        auto* d = app.delegate();
        if (!d || !d->handleOpenURL(app, w[1])) return fail("the app does not open " + w[1]);
        driver_.wait(0);
        return true;
    }
    if (cmd == "grant" || cmd == "revoke") {
        if (!args(1)) return fail(cmd + " takes contacts, calendar, photos, location or camera");
        const bool ok = setPermission(w[1], cmd == "grant");
        driver_.wait(0);
        return ok;
    }
    if (cmd == "contact") {
        if (w.size() < 3) return fail("contact takes \"NAME\" and one or more NUMBERs");
        return addContact(w[1], std::vector<std::string>(w.begin() + 2, w.end()));
    }
    if (cmd == "sim" || cmd == "signal") {
        // The SIM's carrier and the signal are device states that the radio follows.
        const bool sim = cmd == "sim";
        const std::vector<std::string> allowed = sim ? std::vector<std::string>{"telecom", "mobile", "none"}
                                                     : std::vector<std::string>{"on", "off", "airplane"};
        if (!args(1) || std::find(allowed.begin(), allowed.end(), w[1]) == allowed.end())
            return fail(sim ? "sim takes telecom, mobile or none" : "signal takes on, off or airplane");
        deviceState_[cmd] = w[1];
        saveDeviceState();
        applyRadio();
        driver_.wait(0);
        return true;
    }
    if (cmd == "network") {
        static const std::vector<std::string> kinds = {"none", "wifi", "mobile", "auto"};
        if (!args(1) || std::find(kinds.begin(), kinds.end(), w[1]) == kinds.end())
            return fail("network takes none, wifi, mobile or auto");
        deviceState_["network"] = w[1];
        saveDeviceState();
        applyNetwork();
        driver_.wait(0);
        return true;
    }
    if (cmd == "carrier") {
        if (!args(1) || (w[1] != "ok" && w[1] != "error")) return fail("carrier takes ok or error");
        auto& telephony = dev::TelephonyCenter::defaultCenter();
        const std::size_t dialled = telephony.dialledCodes().size();
        if (dialled <= answeredCodes_) return fail("no dialled code waits for the carrier's answer");
        answeredCodes_ = dialled;
        telephony.confirmSetting(w[1] == "ok");
        driver_.wait(0);
        return true;
    }
    if (cmd == "opened") return args(1) ? opened(w[1]) : fail("opened takes \"URL\"");
    if (cmd == "tree") {
        print(driver_.tree());
        return true;
    }
    if (cmd == "texts") {
        if (!args(0)) return fail("texts takes nothing");
        std::string shown;
        for (auto& t : driver_.shownTexts()) shown += ui::quotedForTree(t.text) + (t.selected ? " selected\n" : "\n");
        print(shown);
        return true;
    }
    if (cmd == "shot") return args(1) ? shot(w[1]) : fail("shot takes FILE.png");
    if (cmd == "check") {
        if (!args(0)) return fail("check takes nothing");
        return driver_.checkScreen() ? true : fail("the screen check found:\n" + driver_.lastError());
    }
    if (cmd == "expect") {
        if (!args(1)) return fail("expect takes \"text\"");
        if (driver_.expect(w[1])) return true;
        std::string shown;
        for (auto& t : driver_.visibleTexts()) shown += (shown.empty() ? "" : ", ") + ("\"" + t + "\"");
        return fail("no visible view shows \"" + w[1] + "\" (visible: " + shown + ")");
    }
    if (cmd == "expectnot") {
        if (!args(1)) return fail("expectnot takes \"text\"");
        if (!driver_.expect(w[1])) return true;
        return fail("a visible view shows \"" + w[1] + "\"");
    }
    if (cmd == "quit") {
        quit_ = true;
        return true;
    }
    if (const sim::Command* c = sim::findCommand(cmd)) return c->run(*this, w);
    return fail("unknown command \"" + cmd + "\"");
}
