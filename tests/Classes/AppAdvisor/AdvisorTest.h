#pragma once
// The advisor's screens on a 320 x 480 screen at scale 1, in the app's navigation controller, at
// ten in the morning of 2013-05-31 in Shanghai, with the network up and the loopback feed and
// microblog service; a feed of programmed replies for the cases the catalogue does not show.
#include <gtest/gtest.h>

#include "AppAdvisor/FavoritesViewController.h"
#include "AppAdvisor/SharedDictionary.h"
#include "AppFeed/AppFeedService.h"
#include "AppShell/ServiceHosts.h"
#include "Foundation/Clock.h"
#include "Foundation/DispatchQueue.h"
#include "Foundation/FileManager.h"
#include "Foundation/ISO8601.h"
#include "Foundation/Sandbox.h"
#include "Foundation/TimeZone.h"
#include "Microblog/MicroblogService.h"
#include "Net/Reachability.h"
#include "UI/Application.h"
#include "UI/Driver.h"
#include "UI/Image.h"
#include "support/AppScreens.h"
#include "support/Popups.h"
#include "Platform/UI/Touches.h"

class AdvisorTest : public testing::Test {
protected:
    void SetUp() override {
        fnd::Clock::useVirtual(fnd::Date{0});
        fnd::TimeZone::setSystemTimeZone(*fnd::TimeZone::named("Asia/Shanghai"));
        at("2013-05-31T10:00:00");
        ASSERT_TRUE(feed.start());
        feed.setToday("2013-05-31");
        ASSERT_TRUE(microblog.start());
        ASSERT_TRUE(programmed.start());
        ServiceHosts::setBaseURL(ServiceHosts::Service::AppFeed, feed.baseURL());
        ServiceHosts::setBaseURL(ServiceHosts::Service::Microblog, microblog.baseURL());
        net::Reachability::setTestStatus(net::Reachability::ReachableViaWiFi);
        FavoritesViewController::releasInstance();
        SharedDictionary::releaseDictionary();
        ui::Image::resetPlaceholderCount();
        appscreens::show(window, nav, driver);
    }
    void TearDown() override {
        appscreens::close(window, nav, driver);
        settle();
        FavoritesViewController::releasInstance();
        ServiceHosts::setBaseURL(ServiceHosts::Service::AppFeed, "");
        ServiceHosts::setBaseURL(ServiceHosts::Service::Microblog, "");
        net::Reachability::setTestStatus(std::nullopt);
        // The next test starts on the real clock in the machine's zone: a network wait on a
        // stopped clock would only end when its peer answers.
        fnd::TimeZone::resetToMachineZone();
        fnd::Clock::useReal();
    }
    static void at(const char* local) { fnd::Clock::setWallTime(*fnd::parseISO8601(local, fnd::TimeZone::systemTimeZone())); }
    // Lets every request answer and every picture come.
    void settle() {
        for (int i = 0; i < 3; ++i) {
            fnd::DispatchQueue::drain();
            driver.wait(0);
        }
    }
    template <class Screen>
    std::shared_ptr<Screen> push(std::shared_ptr<Screen> screen) {
        nav->pushViewController(screen, false);
        settle();
        return screen;
    }
    // The feed's requests point at the programmed service from now on.
    void useProgrammedFeed() { ServiceHosts::setBaseURL(ServiceHosts::Service::AppFeed, programmed.baseURL()); }
    // The query of the programmed service's last request.
    std::string lastQuery() const {
        auto r = programmed.lastRequest();
        return r ? r->rawQuery : std::string();
    }
    void render() { ASSERT_TRUE(driver.shot(fnd::Sandbox::tmp() + "/screen.png")); }

    svc::AppFeedService feed;
    svc::MicroblogService microblog{fnd::Bundle::main().settingString("MicroblogAppKey"), fnd::Bundle::main().settingString("MicroblogAppSecret"),
                                    fnd::Bundle::main().settingString("MicroblogRedirectURI")};
    svc::LoopbackService programmed;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<NavigationController> nav;
    ui::Driver driver;
};
