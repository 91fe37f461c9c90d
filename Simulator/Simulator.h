#pragma once
// The simulated phone: it hosts the app in a sandbox folder, owns the clock and the simulated
// device services, runs the loopback services the app talks to, and carries out the commands of
// the script language (one command a line).
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Feature.h"
#include "UI/Driver.h"

namespace dev {
class Call;
}
namespace fnd {
class Timer;
}
namespace svc {
class LoopbackService;
}
namespace ui {
class ViewController;
class Window;
}  // namespace ui

struct SimulatorOptions {
    std::string home;                            // sandbox root; empty: the default one
    int screenHeight = 480;                      // 480 or 568
    std::string clock;                           // "real", "virtual" or empty (the mode's default)
    std::string start;                           // ISO 8601 first moment of the virtual clock; empty: now
    std::string timeZone;                        // IANA name of the device's zone; empty: the machine's
    std::string locale = "zh_CN";                // the phone's region format, as "zh_CN" or "en_US"
    bool services = true;                        // start the loopback services
    std::map<std::string, std::string> servers;  // server name -> base URL
    std::string counters;                        // "real" or "sim" (the default)
    std::string battery;                         // "real" or "sim" (the default)
    std::string testScreen;                      // a screen only tests reach, shown after launch
    bool checkScreens = false;                   // check the screen after every command (ui::Driver::checkScreen)
};

class Simulator {
public:
    // The server names `--server` knows, with the bundle settings each one points: the built-in
    // services' and those of the registered features (Feature.h).
    using ServerName = sim::ServerName;
    static std::vector<ServerName> serverNames();
    static std::optional<ServerName> findServerName(const std::string& name);

    explicit Simulator(SimulatorOptions options);
    ~Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // Prepares the sandbox, the bundle, the clock and the services, and launches the app.
    // False with a reason in error() when it cannot.
    bool boot(bool virtualClockByDefault);

    // Where a command line comes from: a script (the user's own, with full paths) or the served
    // page, whose shots stay inside the home folder.
    enum class Source { Script, Page };
    // Runs one line of the script language. Empty lines and comments succeed. False with the
    // reason in error(); quitRequested() after "quit".
    bool execute(const std::string& line, Source source = Source::Script);
    const std::string& error() const { return error_; }
    bool quitRequested() const { return quit_; }

    ui::Driver& driver() { return driver_; }
    // Where a visible view showing `text` lies on the screen, in points.
    bool frameOfText(const std::string& text, double& x, double& y, double& w, double& h);
    std::string homePath() const;
    // The device's wall time and zone, as `clock` prints them: "2014-03-09T03:00:00-04:00 America/New_York".
    static std::string clockText();

    // Screens that only tests reach: the simulator built for the tests registers them by name (no
    // product screen leads to them), and --test-screen NAME shows one in a window of its own over
    // the launched app. The simulator users run has none.
    using ScreenFactory = std::function<std::shared_ptr<ui::ViewController>()>;
    static void addTestScreen(const std::string& name, ScreenFactory factory);
    static std::vector<std::string> testScreenNames();

    // Splits a command line into words; a word in double quotes may hold spaces (\" and \\ escape).
    static bool splitWords(const std::string& line, std::vector<std::string>& words, std::string& error);

    // For the features' commands (Feature.h).
    // Sets the reason of the failing command; always false.
    bool fail(const std::string& why);
    Source source() const { return source_; }
    // A file a command names: any path from a script (a relative one in the working folder, else
    // in the home folder); from the page only one inside the home folder (".." and symbolic links
    // resolved first), so the page never reaches the user's other files. False with the reason set
    // otherwise.
    bool commandPath(const std::string& file, std::string& path);
    // The longest `wait` on the real clock: the page's commands wait behind it.
    static constexpr double kLongestRealWait = 600;
    // The simulated device's state, kept in the home folder from run to run (Device/State.plist).
    std::string deviceState(const std::string& key) const;
    // The address book changed outside the app: the system's contact picker lists it again.
    void contactsChanged() { syncPickerPeople(); }
    void setDeviceState(const std::string& key, const std::string& value);
    // A text message reached the phone (a service sent a code): printed on standard output and
    // listed in the served page. Callable from any thread.
    void receiveTextMessage(const std::string& to, const std::string& text);
    // The messages received in this run, oldest first: "to PHONE: TEXT".
    std::vector<std::string> textMessages() const;
    // What a command prints (tree, clock): on standard output, and kept as the command's output,
    // which the served page shows with its result.
    void print(const std::string& text);
    const std::string& output() const { return output_; }
    // Something the user must know about the simulated device or its services (a service that
    // could not start, a store set aside): on standard error, and listed in the served page.
    // Callable from any thread.
    void notice(const std::string& text);
    std::vector<std::string> notices() const;

private:
    bool checkOptions();
    bool run(const std::vector<std::string>& w);
    bool prepareBundle();
    // Copies the sample media of the simulator into the home folder; false with the reason when
    // one cannot be put there.
    bool addSampleMedia();
    // The start after the home folder is there: the services, the bundle, the device, the app.
    bool bootInHome(const std::string& home, bool newHome);
    void startServices();
    bool setPermission(const std::string& what, bool granted);
    // The location service as the simulated device keeps it: services switch, permission and
    // place from the home folder, and the system's question when the app first wants a place.
    void startLocationService();
    bool setLocationServices(const std::string& onOrOff);
    void askForLocationPermission();
    void answerLocationPermission(bool allow);
    bool addContact(const std::string& name, const std::vector<std::string>& numbers);
    void saveDeviceState();
    // The battery: the simulated one as the home folder keeps it, or the machine's own.
    bool startBattery();
    bool setBattery(const std::string& level, const std::string& state);
    // The simulated interface counters: a /sys tree in the home folder with "wl0" and "ww0".
    bool startSimulatedCounters();
    bool addTraffic(const std::string& kind, const std::string& in, const std::string& out);
    // The simulated device's boot moment (seconds since 1970) as its state keeps it.
    std::optional<double> storedBootMoment() const;
    void setStoredBootMoment(double unixTime);
    bool reboot();
    bool startDevice();
    bool launchApp();
    void endApp();
    bool notify(const std::string& key);
    bool prepareTime(bool virtualClock);
    bool setClock(const std::string& when);
    bool setTimeZone(const std::string& name);
    bool shot(const std::string& file);
    // `file` resolved inside `folder` (".." and symbolic links resolved first); false otherwise.
    static bool pathInside(const std::string& folder, const std::string& file, std::string& path);
    // The SIM's carrier and the radio as the status bar shows them, from the device state.
    void applyRadio();
    void applyNetwork();
    // The system's contact picker lists the address book's people.
    void syncPickerPeople();
    bool opened(const std::string& url);
    bool showTestScreen(const std::string& name);

    SimulatorOptions options_;
    ui::Driver driver_;
    std::string error_;
    bool quit_ = false;
    Source source_ = Source::Script;
    std::shared_ptr<dev::Call> call_;
    std::vector<std::unique_ptr<svc::LoopbackService>> services_;
    std::string simulatedNet_;                         // <sys>/class/net of the simulated counters
    // How long the simulated device had been up when this run began (0 after a reboot).
    std::shared_ptr<std::atomic<double>> upBefore_;
    std::map<std::string, std::string> deviceState_;  // battery, location, permission, SIM and signal states
    std::size_t answeredCodes_ = 0;                    // dialled codes the carrier has answered
    std::size_t checkedURLs_ = 0;                      // opened URLs an `opened` check has looked at
    std::shared_ptr<ui::Window> testWindow_;
    std::shared_ptr<fnd::Timer> batteryRefresh_;  // re-reads the machine's battery (--battery real)
    struct LocationPrompt;
    std::shared_ptr<LocationPrompt> locationPrompt_;
    mutable std::mutex messagesLock_;
    std::vector<std::string> messages_;
    std::vector<std::string> notices_;
    bool holdingNotices_ = false;  // kept off standard error while a new home is set up
    std::string output_;
};
