#include "UI/Application.h"

#include <algorithm>
#include <cctype>
#include <mutex>

#include "Foundation/NotificationCenter.h"
#include "Foundation/Sandbox.h"
#include "UI/MenuController.h"
#include "UI/Responder.h"
#include "UI/Screen.h"
#include "UI/View.h"
#include "UI/Window.h"

namespace ui {

const char* const ApplicationDidFinishLaunchingNotification = "UIApplicationDidFinishLaunchingNotification";
const char* const ApplicationWillResignActiveNotification = "UIApplicationWillResignActiveNotification";
const char* const ApplicationDidEnterBackgroundNotification = "UIApplicationDidEnterBackgroundNotification";
const char* const ApplicationWillEnterForegroundNotification = "UIApplicationWillEnterForegroundNotification";
const char* const ApplicationDidBecomeActiveNotification = "UIApplicationDidBecomeActiveNotification";
const char* const ApplicationWillTerminateNotification = "UIApplicationWillTerminateNotification";
const char* const ApplicationDidReceiveMemoryWarningNotification = "UIApplicationDidReceiveMemoryWarningNotification";
const char* const ApplicationSignificantTimeChangeNotification = "UIApplicationSignificantTimeChangeNotification";

namespace {
std::shared_ptr<Application>& installed() {
    static std::shared_ptr<Application> app = [] {
        // A new sandbox is a new run: it starts with a plain application and no windows.
        fnd::Sandbox::addResetHook([] { installed() = std::make_shared<Application>(); });
        return std::make_shared<Application>();
    }();
    return app;
}

std::string schemeOf(const std::string& url) {
    auto colon = url.find(':');
    if (colon == std::string::npos || colon == 0) return {};
    std::string s = url.substr(0, colon);
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return {};
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}
}  // namespace

Application::Application() : schemes_{"http", "https", "mailto", "tel", "sms", "itms", "itms-apps"} {}

Application::~Application() = default;

Application& Application::sharedApplication() { return *installed(); }

Application& Application::main(std::shared_ptr<Application> app, std::shared_ptr<ApplicationDelegate> delegate,
                               const fnd::Value& launchOptions) {
    if (!app) app = std::make_shared<Application>();
    // Windows made before the application was installed stay known to it.
    app->windows_ = installed()->windows_;
    app->keyWindow_ = installed()->keyWindow_;
    installed() = app;
    app->delegate_ = std::move(delegate);
    app->finishLaunching(launchOptions);
    app->becomeActive();
    return *app;
}

void Application::post(const char* name) { fnd::NotificationCenter::defaultCenter().post(name, this); }

void Application::finishLaunching(const fnd::Value& launchOptions) {
    if (delegate_) delegate_->didFinishLaunching(*this, launchOptions);
    post(ApplicationDidFinishLaunchingNotification);
}

void Application::resignActive() {
    if (state_ != ApplicationState::Active) return;
    state_ = ApplicationState::Inactive;
    if (delegate_) delegate_->applicationWillResignActive(*this);
    post(ApplicationWillResignActiveNotification);
}

void Application::enterBackground() {
    if (state_ == ApplicationState::Background) return;
    resignActive();
    state_ = ApplicationState::Background;
    if (delegate_) delegate_->applicationDidEnterBackground(*this);
    post(ApplicationDidEnterBackgroundNotification);
}

void Application::enterForeground() {
    if (state_ != ApplicationState::Background) return;
    state_ = ApplicationState::Inactive;
    if (delegate_) delegate_->applicationWillEnterForeground(*this);
    post(ApplicationWillEnterForegroundNotification);
}

void Application::becomeActive() {
    if (state_ == ApplicationState::Active) return;
    if (state_ == ApplicationState::Background) enterForeground();
    state_ = ApplicationState::Active;
    if (delegate_) delegate_->applicationDidBecomeActive(*this);
    post(ApplicationDidBecomeActiveNotification);
}

void Application::terminate() {
    if (delegate_) delegate_->applicationWillTerminate(*this);
    post(ApplicationWillTerminateNotification);
}

void Application::receiveMemoryWarning() {
    if (delegate_) delegate_->applicationDidReceiveMemoryWarning(*this);
    post(ApplicationDidReceiveMemoryWarningNotification);
}

void Application::significantTimeChange() {
    if (delegate_) delegate_->applicationSignificantTimeChange(*this);
    post(ApplicationSignificantTimeChangeNotification);
}

void Application::sendEvent(Event& event) {
    if (isIgnoringInteractionEvents()) return;
    if (event.type == EventType::Motion) {
        Responder* r = Responder::firstResponder();
        if (!r) r = keyWindow_;
        if (!r) return;
        switch (event.motionPhase) {
        case TouchPhase::Began: r->motionBegan(event.subtype, event); break;
        case TouchPhase::Cancelled: r->motionCancelled(event.subtype, event); break;
        default: r->motionEnded(event.subtype, event); break;
        }
        return;
    }
    if (event.type != EventType::Touches) return;
    // Touches that began find their window; later phases go to the window they began in.
    std::vector<Window*> targets;
    for (auto& t : event.touches) {
        // A window that went away while a finger was down takes nothing more.
        if (t->window && std::none_of(windows_.begin(), windows_.end(), [&](auto& w) { return w.lock().get() == t->window; }))
            t->window = nullptr;
        if (!t->window && t->phase != TouchPhase::Began) continue;
        if (!t->window) {
            Window* w = windowAtPoint(t->windowLocation);
            if (!w) continue;
            Rect f = w->frame();
            t->windowLocation = {t->windowLocation.x - f.x(), t->windowLocation.y - f.y()};
            t->previousWindowLocation = t->windowLocation;
            t->window = w;
            // A finger anywhere but on the edit menu takes the menu away.
            MenuController::sharedMenuController().touchBegan(w);
        }
        if (std::find(targets.begin(), targets.end(), t->window) == targets.end()) targets.push_back(t->window);
    }
    for (Window* w : targets) {
        Event sub = event;
        sub.touches.clear();
        for (auto& t : event.touches)
            if (t->window == w) sub.touches.push_back(t);
        w->sendEvent(sub);
    }
}

std::vector<std::shared_ptr<Window>> Application::windows() const {
    std::vector<std::shared_ptr<Window>> out;
    for (auto& w : windows_)
        if (auto s = w.lock(); s && !s->isHidden()) out.push_back(s);
    std::stable_sort(out.begin(), out.end(), [](auto& a, auto& b) { return a->windowLevel() < b->windowLevel(); });
    return out;
}

Window* Application::windowAtPoint(Point p) const {
    auto list = windows();
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        Window* w = it->get();
        Rect f = w->frame();
        Point inWindow{p.x - f.x(), p.y - f.y()};
        if (w->hitTest(inWindow, nullptr)) return w;
    }
    return nullptr;
}

void Application::setStatusBarHidden(bool hidden, bool) { statusBarHidden_ = hidden; }
void Application::setStatusBarStyle(StatusBarStyle s, bool) { statusBarStyle_ = s; }
Rect Application::statusBarFrame() const {
    if (statusBarHidden_) return Rect();
    return Rect(0, 0, Screen::mainScreen().bounds().width(), 20);
}

bool Application::openURL(const std::string& url) {
    openedURLs_.push_back(url);
    return canOpenURL(url);
}

bool Application::canOpenURL(const std::string& url) const {
    std::string s = schemeOf(url);
    return !s.empty() && schemes_.count(s) > 0;
}

void Application::registerURLScheme(const std::string& scheme) { schemes_.insert(schemeOf(scheme + ":")); }
void Application::unregisterURLScheme(const std::string& scheme) { schemes_.erase(schemeOf(scheme + ":")); }

void Application::registerForRemoteNotificationTypes(unsigned types) { remoteTypes_ = types; }

void Application::windowShown(Window* w) {
    windows_.erase(std::remove_if(windows_.begin(), windows_.end(), [](auto& x) { return x.expired(); }),
                   windows_.end());
    for (auto& x : windows_)
        if (x.lock().get() == w) return;
    auto self = w->weak_from_this();
    if (self.expired()) return;  // a window not held by a shared_ptr cannot be listed
    windows_.push_back(std::static_pointer_cast<Window>(self.lock()));
}

void Application::windowGone(Window* w) {
    if (keyWindow_ == w) keyWindow_ = nullptr;
    windows_.erase(std::remove_if(windows_.begin(), windows_.end(), [](auto& x) { return x.expired(); }),
                   windows_.end());
}

void Application::setKeyWindow(Window* w) {
    if (w) windowShown(w);
    keyWindow_ = w;
}

}  // namespace ui
