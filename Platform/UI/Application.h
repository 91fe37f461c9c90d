#pragma once
// The application: lifecycle and its delegate, windows, the event path (sendEvent sees every event
// first and may be overridden), icon badge, status bar, URLs and interaction switches.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Foundation/Value.h"
#include "UI/Event.h"
#include "UI/Geometry.h"

namespace ui {

class Application;
class Window;

extern const char* const ApplicationDidFinishLaunchingNotification;
extern const char* const ApplicationWillResignActiveNotification;
extern const char* const ApplicationDidEnterBackgroundNotification;
extern const char* const ApplicationWillEnterForegroundNotification;
extern const char* const ApplicationDidBecomeActiveNotification;
extern const char* const ApplicationWillTerminateNotification;
extern const char* const ApplicationDidReceiveMemoryWarningNotification;
extern const char* const ApplicationSignificantTimeChangeNotification;

enum class ApplicationState { Active, Inactive, Background };
enum class StatusBarStyle { Default, BlackTranslucent, BlackOpaque };

// Remote notification kinds (bit set).
enum RemoteNotificationType : unsigned { RemoteNotificationNone = 0, RemoteNotificationBadge = 1, RemoteNotificationSound = 2, RemoteNotificationAlert = 4 };

class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    virtual bool didFinishLaunching(Application&, const fnd::Value& launchOptions) {
        (void)launchOptions;
        return true;
    }
    virtual void applicationWillResignActive(Application&) {}
    virtual void applicationDidEnterBackground(Application&) {}
    virtual void applicationWillEnterForeground(Application&) {}
    virtual void applicationDidBecomeActive(Application&) {}
    virtual void applicationWillTerminate(Application&) {}
    virtual void applicationDidReceiveMemoryWarning(Application&) {}
    virtual void applicationSignificantTimeChange(Application&) {}
    virtual void didRegisterForRemoteNotifications(Application&, const fnd::Data& deviceToken) { (void)deviceToken; }
    virtual void didFailToRegisterForRemoteNotifications(Application&, const std::string& error) { (void)error; }
    virtual void didReceiveRemoteNotification(Application&, const fnd::Value& userInfo) { (void)userInfo; }
    virtual bool handleOpenURL(Application&, const std::string& url) {
        (void)url;
        return false;
    }
    // The delegate's main window, when it has one.
    virtual std::shared_ptr<Window> window() const { return nullptr; }
};

class Application {
public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The process's application; a plain Application unless one was installed.
    static Application& sharedApplication();
    // Installs the application object (a subclass that catches events) and its delegate, and starts
    // it: did finish launching, then did become active. Replaces any earlier one.
    static Application& main(std::shared_ptr<Application> app, std::shared_ptr<ApplicationDelegate> delegate,
                             const fnd::Value& launchOptions = {});

    ApplicationDelegate* delegate() const { return delegate_.get(); }
    void setDelegate(std::shared_ptr<ApplicationDelegate> d) { delegate_ = std::move(d); }
    ApplicationState applicationState() const { return state_; }

    // Lifecycle, as the system drives it (the simulator and tests call these).
    void finishLaunching(const fnd::Value& launchOptions = {});
    void resignActive();
    void enterBackground();  // resigns active first when active
    void enterForeground();
    void becomeActive();
    void terminate();
    void receiveMemoryWarning();
    // The wall clock was set or the device changed zone.
    void significantTimeChange();

    // Every event comes here first; the default passes touches to their windows and motion to the
    // first responder. Ignored while interaction events are ignored.
    virtual void sendEvent(Event& event);

    // Windows that are shown, from back to front by level.
    std::vector<std::shared_ptr<Window>> windows() const;
    Window* keyWindow() const { return keyWindow_; }
    // The frontmost shown window that takes a touch at `p` (screen coordinates).
    Window* windowAtPoint(Point p) const;

    int applicationIconBadgeNumber() const { return badge_; }
    void setApplicationIconBadgeNumber(int n) { badge_ = n < 0 ? 0 : n; }

    bool isStatusBarHidden() const { return statusBarHidden_; }
    void setStatusBarHidden(bool hidden, bool animated = false);
    StatusBarStyle statusBarStyle() const { return statusBarStyle_; }
    void setStatusBarStyle(StatusBarStyle s, bool animated = false);
    Rect statusBarFrame() const;
    bool isNetworkActivityIndicatorVisible() const { return networkActivity_; }
    void setNetworkActivityIndicatorVisible(bool v) { networkActivity_ = v; }

    // URLs go to the system: recorded here; a URL opens when its scheme is installed.
    bool openURL(const std::string& url);
    bool canOpenURL(const std::string& url) const;
    const std::vector<std::string>& openedURLs() const { return openedURLs_; }
    void registerURLScheme(const std::string& scheme);
    void unregisterURLScheme(const std::string& scheme);

    bool isIdleTimerDisabled() const { return idleTimerDisabled_; }
    void setIdleTimerDisabled(bool d) { idleTimerDisabled_ = d; }

    void beginIgnoringInteractionEvents() { ++ignoring_; }
    void endIgnoringInteractionEvents() {
        if (ignoring_ > 0) --ignoring_;
    }
    bool isIgnoringInteractionEvents() const { return ignoring_ > 0; }

    void registerForRemoteNotificationTypes(unsigned types);
    unsigned enabledRemoteNotificationTypes() const { return remoteTypes_; }

    // Window bookkeeping (called by Window).
    void windowShown(Window* w);
    void windowGone(Window* w);
    void setKeyWindow(Window* w);

private:
    void post(const char* name);
    std::shared_ptr<ApplicationDelegate> delegate_;
    ApplicationState state_ = ApplicationState::Inactive;
    std::vector<std::weak_ptr<Window>> windows_;
    Window* keyWindow_ = nullptr;
    int badge_ = 0;
    bool statusBarHidden_ = false;
    StatusBarStyle statusBarStyle_ = StatusBarStyle::Default;
    bool networkActivity_ = false;
    std::vector<std::string> openedURLs_;
    std::set<std::string> schemes_;
    bool idleTimerDisabled_ = false;
    int ignoring_ = 0;
    unsigned remoteTypes_ = 0;
};

}  // namespace ui
