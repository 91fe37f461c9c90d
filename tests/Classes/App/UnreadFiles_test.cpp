// Files of the app's own that are there but fail their reads, as a failing disk's do: neither
// missing nor empty nor damaged. A launch (or a run) that meets such a file leaves it exactly as
// it was, whatever it saves meanwhile, and a later launch that reads it finds its values.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "AppAdvisor/AppList.h"
#include "AppAdvisor/FavoritesViewController.h"
#include "AppAdvisor/FavouritesFile.h"
#include "App/main.h"
#include "AppShell/Configuration.h"
#include "AppShell/FeatureCount.h"
#include "CallIntercepter/CICallInfo.h"
#include "CallIntercepter/CISettings.h"
#include "Classes/ZadiviDav/Data/SafeBoxTestSupport.h"
#include "Device/AddressBook.h"
#include "Device/AssetsLibrary.h"
#include "DeviceCare/BounceBallViewController.h"
#include "DeviceCare/DeviceCareFiles.h"
#include "DeviceCare/WinningInfo.h"
#include "DeviceCare/WinningRecords.h"
#include "Foundation/Bundle.h"
#include "Foundation/Calendar.h"
#include "Foundation/Clock.h"
#include "Foundation/DispatchQueue.h"
#include "Foundation/FileManager.h"
#include "Foundation/Sandbox.h"
#include "Foundation/TimeZone.h"
#include "Foundation/UserDefaults.h"
#include "Kit/LoopbackService.h"
#include "Net/HTTPCookieStorage.h"
#include "Net/URLConnection.h"
#include "NetworkTraffic/IFDataMgr.h"
#include "Store/Context.h"
#include "tools/traffic/LegacyTrafficFolder.h"
#include "UI/Application.h"
#include "UI/Driver.h"
#include "UI/PopupView.h"
#include "UI/Screen.h"
#include "ZadiviDav/Data/AudioDataInfoManager.h"
#include "ZadiviDav/Data/Data+SafeBox.h"
#include "ZadiviDav/Data/SafeBoxSettings.h"

namespace {

// The one vault user in the credential row: the credential file is made for this number, and the
// earlier store's row carries it as both uid and userType, so the two compete for the same user.
constexpr std::uint16_t kVault = 2;
constexpr const char* kContact = "13800000003";  // a Beijing mobile number

// Sets only the id and a name made from it. The favourites rows tell entries apart by the id
// alone.
std::shared_ptr<AppList> app(std::int32_t id) {
    auto a = std::make_shared<AppList>();
    a->app_id = id;
    a->name = "app " + std::to_string(id);
    return a;
}

WinningInfo win(const std::string& title) {
    WinningInfo w;
    w.retCode = WinningInfo::kWon;
    w.title = title;
    return w;
}

// Fixture for the table below. It adds a fixed date and zone, a loopback HTTP service for the
// cookie row, and a way to start and quit the app inside one test.
class UnreadFiles : public SafeBoxTest {
protected:
    // The zones are set before the date is built, because the calendar takes the default zone: the
    // clock then starts at noon in Shanghai on 20 March 2014.
    void SetUp() override {
        SafeBoxTest::SetUp();
        fnd::TimeZone::setSystemTimeZone(*fnd::TimeZone::named("Asia/Shanghai"));
        fnd::TimeZone::setDefaultTimeZone(*fnd::TimeZone::named("Asia/Shanghai"));
        fnd::DateComponents c;
        c.year = 2014, c.month = 3, c.day = 20, c.hour = 12;
        fnd::Clock::useVirtual(fnd::Calendar(fnd::TimeZone::defaultTimeZone()).dateFromComponents(c));
        ui::Screen::mainScreen().configure({320, 480}, 2);
        // A fatal failure here keeps the test body from running, so no row meets a service that is
        // not up.
        ASSERT_TRUE(service.start());
    }
    void TearDown() override {
        // Goes first because a failed assertion in the test body can leave it with a fault still
        // set, and the rest of the teardown should not meet failing reads.
        fnd::clearReadFault();
        // Quits while the virtual clock and the test's zone are still in force, so that work still
        // queued does not run under the real date.
        quitApp();
        fnd::TimeZone::resetToMachineZone();
        fnd::Clock::useReal();
        SafeBoxTest::TearDown();
    }
    // Run after HalvernMain() so that the work a launch queues is done before a row checks its
    // results or quits the app.
    void settle() {
        fnd::DispatchQueue::settleSerialQueues();
        driver.wait(0);
    }
    // Puts a plain application and delegate in the place of the app's own. The traffic row needs
    // this after each HalvernMain(), or the app it started would still be there for the next step.
    void quitApp() {
        fnd::DispatchQueue::drain(10);
        ui::PopupView::dismissAllSilently();
        ui::Application::main(std::make_shared<ui::Application>(), std::make_shared<ui::ApplicationDelegate>());
    }
    // A request whose reply sets a cookie that lasts a day.
    void fetchSettingCookie(const std::string& cookie) {
        // The reply is queued before the request is sent, since the synchronous call does not
        // return until it has been answered.
        svc::Reply set = svc::Reply::text("set");
        // Max-Age makes this a persistent cookie. Without it the cookie would last only for the
        // session, and a relaunch could rightly drop it.
        set.headers.emplace_back("Set-Cookie", cookie + "; Max-Age=86400; Path=/");
        service.enqueueReply(set);
        // A fatal failure leaves only this helper: the row that called it carries on.
        ASSERT_TRUE(net::URLConnection::sendSynchronousRequest(net::URLRequest(service.baseURL() + "/login")));
    }
    // Joins the titles in the order they are returned, each closed by a semicolon. A record
    // without a title shows as "?", so it cannot pass unnoticed.
    static std::string storedTitles() {
        std::string out;
        for (const WinningInfo& w : WinningRecords::getAllWinningRecords()) out += w.title.value_or("?") + ";";
        return out;
    }
    // SetUp fixes the date once for the whole test, not for each row, so days added here carry
    // over to later rows. A row that needs today's date should ask the clock, as the traffic row
    // does.
    static void nextDay() { fnd::Clock::advance(86400); }

    svc::LoopbackService service;
    ui::Driver driver;
};

}  // namespace

// Each row goes through the same steps: write the file, relaunch, make its reads fail, let the app
// read and save, compare the bytes, then relaunch and look for the values. The byte comparison
// shows the file was not touched; the last step shows it is still usable.
TEST_F(UnreadFiles, AFileThatFailsItsReadsIsLeftAsItWasAndReadAgainLater) {
    // The steps are void lambdas where they use ASSERT, which returns from the function it stands
    // in. make returns a path, so it can only use EXPECT.
    struct Row {
        const char* what;
        // Writes the file through the app, with the values it keeps; the file's path.
        std::function<std::string()> make;
        // What reads the file and then saves, the first read after the relaunch being the file's.
        std::function<void()> launch;
        // After a later launch that reads the file: its values are all there.
        std::function<void()> valuesThere;
    };
    // Nothing runs while the table is built. Each row's lambdas run once in each of the two
    // passes, so they must set up all they need and keep nothing between calls.
    const Row rows[] = {
        {"the settings store",
         [] {
             // The launch saves under another key. If a failed read passed for an empty store,
             // that save would write a file holding KeyOther alone and the 7 would be gone.
             Configuration::setInt(7, "KeyCount");
             return Configuration::filePath();
         },
         [] { Configuration::setInt(8, "KeyOther"); },
         [] { EXPECT_EQ(Configuration::intForKey("KeyCount"), 7); }},
        {"the call-interception settings",
         [] {
             CISettings::setInt(3, kCIInterceptMode);
             return CISettings::filePath();
         },
         [] { CISettings::setInt(1, "KeyOther"); },
         [] { EXPECT_EQ(CISettings::intForKey(kCIInterceptMode), 3); }},
        {"the user defaults",
         [] {
             fnd::UserDefaults::standard().setObject(fnd::Value("blue"), "KeyColour");
             return fnd::UserDefaults::standard().filePath();
         },
         [] { fnd::UserDefaults::standard().setInteger(5, "KeyOther"); },
         [] { EXPECT_EQ(fnd::UserDefaults::standard().stringForKey("KeyColour"), "blue"); }},
        {"the usage counters",
         [] {
             // Counted twice so that the expected 2 differs both from a counter that was reset and
             // from one that was started afresh with a single use.
             FeatureCount::sharedFetureCount().count(1000);
             FeatureCount::sharedFetureCount().count(1000);
             return FeatureCount::filePath();
         },
         [] { FeatureCount::sharedFetureCount().count(2000); },
         [] { EXPECT_EQ(FeatureCount::sharedFetureCount().counts()[std::size_t(FeatureCount::slotOf(1000))], 2); }},
        {"the favourites",
         [] {
             // The newest favourite comes first, so the list reads back as 2, 1. App 3, added
             // while the file could not be read, must not turn up later: the size of 2 also
             // catches it in the journal, which the byte comparison of this row does not cover.
             FavoritesViewController::sharedController()->appendAppInFavoritesAndSave(app(1));
             FavoritesViewController::sharedController()->appendAppInFavoritesAndSave(app(2));  // in the journal
             return FavoritesViewController::getAppLogFilePath();
         },
         [] { FavoritesViewController::sharedController()->appendAppInFavoritesAndSave(app(3)); },
         [] {
             const auto list = FavoritesViewController::loadAppLogData();
             ASSERT_TRUE(list);
             ASSERT_EQ(list->size(), 2u);
             EXPECT_EQ((*list)[0]->app_id, 2);
             EXPECT_EQ((*list)[1]->app_id, 1);
         }},
        {"the favourites' journal",
         [] {
             FavoritesViewController::sharedController()->appendAppInFavoritesAndSave(app(1));
             FavoritesViewController::sharedController()->appendAppInFavoritesAndSave(app(2));
             // Here the main file reads well and only the journal fails. Saving from the main file
             // alone would lose app 2, whose entry is in the journal.
             return FavoritesViewController::getAppLogFilePath() + FavouritesFile::kJournalSuffix;
         },
         [] { FavoritesViewController::sharedController()->appendAppInFavoritesAndSave(app(3)); },
         [] {
             const auto list = FavoritesViewController::loadAppLogData();
             ASSERT_TRUE(list);
             ASSERT_EQ(list->size(), 2u);
             EXPECT_EQ((*list)[0]->app_id, 2);
         }},
        // An earlier release's password row is still in the store beside the credential file: it
        // must not be moved in over a file that did not read.
        {"the vault's credential file",
         [] {
             // The two sources differ on purpose: this row has password 1234 and key KEY00002, the
             // credential file 123456 and KEY00001. The key read at the end therefore tells which
             // one was used.
             writeEarlierStore([](store::Context& c) {
                 auto row = c.insertNewObject("PasswordInfos");
                 row->setValue(mediaEncodeWithFormat(fnd::bytesOf(safeBoxVerifierConstant()), "1234"), "password");
                 row->setValue(mediaEncodeWithFormat(fnd::bytesOf("KEY00002"), "1234"), "fileEncryptKey");
                 row->setValue(int(kVault), "uid");
                 row->setValue(int(kVault), "userType");
             });
             EXPECT_TRUE(AudioDataInfoManager::sharedAudioDataInfoManager().createAudio(
                 mediaSfbEncodeWithFormat(fnd::bytesOf(safeBoxVerifierConstant()), "123456"),
                 mediaSfbEncodeWithFormat(fnd::bytesOf("KEY00001"), "123456"), std::nullopt, kVault));
             return credentialPath();
         },
         [] {
             // When only the first read fails, this call uses it up, yet creating a password must
             // still be refused afterwards. A new one would replace the credentials that hold
             // KEY00001.
             EXPECT_FALSE(vault().isAudioFormat(kVault));
             EXPECT_FALSE(vault().createAudio("654321", kVault));
         },
         [] {
             // The old password is tried first and the key read after it: KEY00001 shows that
             // neither the earlier store's row nor the refused 654321 took the file's place.
             EXPECT_TRUE(vault().canPlayAudio("123456", kVault));
             EXPECT_EQ(vault().defaultAudioName(), "KEY00001");
             // Clears the name so that the rows after this one, and the second pass, do not start
             // with it set.
             vault().setDefaultAudioName(std::nullopt);
         }},
        // The app was killed during a call while a contact showed the caller's place; the next
        // start cannot read what to put back, and then another call comes and goes.
        {"a caller display cut short",
         [] {
             auto book = dev::AddressBook::create();
             dev::Person p;
             p.lastName = "王";
             p.phones.addValue(kContact, dev::kPersonPhoneMobileLabel);
             book->addPerson(p);
             EXPECT_TRUE(book->save());
             CICallInfo::shareInstance().SetCallInfoByTelnum(kContact, false);
             // Reads the book afresh, so it proves that the changed label was saved and that there
             // is something to put back.
             EXPECT_EQ(dev::AddressBook::create()->allPeople().at(0).phones.labelAtIndex(0), "北京移动");
             // checkRestoreandRelease() is left out here, so the contact keeps the changed label
             // and the restore file stays behind.
             CICallInfo::shareInstance().resetdata();
             return CICallInfo::restoreFilePath();
         },
         [] {
             CICallInfo::recoverInterruptedDisplay();
             CICallInfo::checkRestoreandRelease();
             // A different number, with no contact in the book. Showing and ending this call must
             // not replace or delete the restore file, which still holds the first contact's
             // label.
             CICallInfo::shareInstance().SetCallInfoByTelnum("18612345678", false);
             CICallInfo::checkRestoreandRelease();
         },
         [] {
             // Now that the file can be read, the label goes back to the mobile one and the file
             // is removed. If it stayed, a later start would find the same display to undo again.
             CICallInfo::recoverInterruptedDisplay();
             const auto people = dev::AddressBook::create()->allPeople();
             ASSERT_EQ(people.size(), 1u);
             EXPECT_EQ(people[0].phones.labelAtIndex(0), dev::kPersonPhoneMobileLabel);
             EXPECT_FALSE(fnd::FileManager::fileExists(CICallInfo::restoreFilePath()));
         }},
        // The earlier traffic monitor's days, taken over at the app's launch.
        {"the earlier traffic monitor's day usage",
         [] {
             LegacyTrafficFolderOptions o;
             o.library = fnd::Sandbox::library();
             o.planMB = 100;
             o.usedMB = 30;
             o.days = 10;  // the 11th to the 20th: this month's days
             o.lastDay = fnd::Clock::now();
             o.zone = fnd::TimeZone::systemTimeZone();
             std::string error;
             EXPECT_TRUE(writeLegacyTrafficFolder(o, &error)) << error;
             Configuration::setObject(fnd::Bundle::main().bundleVersion(), "KeyFirstUseOrUpdateApp");
             // The fault falls on the day file alone. The settings beside it still read, so the
             // takeover could otherwise finish with the plan and without the days.
             return fnd::path::join(fnd::Sandbox::library(), "NetworkTraffic/DataUsageDetail.plist");
         },
         [this] {
             HalvernMain();
             // The takeover has to run while the fault is set, so the queues are settled and the
             // app quit before the loop clears it.
             settle();
             quitApp();
         },
         [this] {
             HalvernMain();
             settle();
             // The build is noted once a takeover has gone through, and the ten days written by
             // make must then be in the recorder's month.
             EXPECT_EQ(Configuration::objectForKey("KeyHadMigratedToIFData"), fnd::Value(fnd::Bundle::main().bundleVersion()));
             EXPECT_GE(IFDataMgr::sharedObject().summariesForMonth(fnd::Clock::now()).size(), 10u);
             quitApp();
         }},
        {"the winning records",
         [] {
             // Two records, so that both their number and their order are checked. "third" is
             // added over the unread file and must not be in the later list.
             WinningRecords::addWinningInfo(win("first"));
             WinningRecords::addWinningInfo(win("second"));
             return WinningRecords::filePath();
         },
         [] { WinningRecords::addWinningInfo(win("third")); },
         [] { EXPECT_EQ(storedTitles(), "first;second;"); }},
        {"the days the game was played",
         [] {
             auto game = std::make_shared<BounceBallViewController>();
             game->scoreOfSecurity();
             nextDay();
             game->scoreOfSecurity();
             return devicecare::bounceBallFolder() + "/History.plist";
         },
         [] {
             // Moves to a third day and uses a new controller, so nothing held by the one in make
             // can stand in for the file.
             nextDay();
             std::make_shared<BounceBallViewController>()->scoreOfSecurity();
         },
         // The two days played and today.
         [] { EXPECT_EQ(std::make_shared<BounceBallViewController>()->scoreOfSecurity(), 3 + 9); }},
        // The phone's photo library, which the vault's exports add to. An album made first takes
        // the first number and the saved photos the second: no copy has either.
        {"the photo library's index",
         [] {
             EXPECT_TRUE(fnd::FileManager::createDirectory(dev::AssetsLibrary::folderPath()));
             EXPECT_TRUE(dev::AssetsLibrary::addToAlbum("旅行", {}));
             for (const char* name : {"one", "two"}) {
                 const std::string file = fnd::path::join(fnd::Sandbox::tmp(), name);
                 EXPECT_TRUE(fnd::FileManager::writeFile(file, std::string_view(name)));
                 EXPECT_TRUE(dev::AssetsLibrary::addToSavedPhotos(file));
             }
             return fnd::path::join(dev::AssetsLibrary::folderPath(), "Library.plist");
         },
         [] {
             const std::string file = fnd::path::join(fnd::Sandbox::tmp(), "three");
             EXPECT_TRUE(fnd::FileManager::writeFile(file, std::string_view("three")));
             // The add has to be refused: without the index the library cannot tell which numbers
             // are taken, and a new copy could land on an existing one.
             EXPECT_FALSE(dev::AssetsLibrary::addToSavedPhotos(file));
         },
         [] {
             EXPECT_EQ(dev::AssetsLibrary::numberOfAssetsInGroup("旅行"), 0);
             EXPECT_EQ(dev::AssetsLibrary::numberOfAssetsInGroup(dev::kSavedPhotosGroupName), 2);
             std::string copies;
             // Looks at the copies themselves, not just the index's count: "three" must have left
             // no file behind, and "one" and "two" must keep their contents.
             for (const std::string& name : fnd::FileManager::contentsOfDirectory(dev::AssetsLibrary::folderPath()))
                 if (name != "Library.plist")
                     copies += fnd::FileManager::readText(fnd::path::join(dev::AssetsLibrary::folderPath(), name)).value_or("?") + ";";
             EXPECT_EQ(copies, "one;two;");
         }},
        {"the kept cookies",
         [this] {
             fetchSettingCookie("kept=1");
             return net::HTTPCookieStorage::filePath();
         },
         // The jar is read as the sandbox opens: the launch itself is the first read.
         [this] {
             // The loop's own relaunch comes before the fault is set, so the jar has already been
             // read by then. This second one makes it read again with the fault in place.
             relaunch();
             fetchSettingCookie("other=2");
         },
         [this] {
             // If this request failed, lastRequest() would still give an earlier one. The exact
             // match also shows that other=2, set while the jar was unread, was not kept.
             ASSERT_TRUE(net::URLConnection::sendSynchronousRequest(net::URLRequest(service.baseURL() + "/next")));
             EXPECT_EQ(service.lastRequest()->header("Cookie"), "kept=1");
         }},
    };
    // With false only the first read fails, which catches code that starts empty and then saves
    // because a later read works. With true the file stays unreadable until the fault is cleared.
    for (const bool every : {false, true})
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.what) + (every ? ", every read failing" : ", its first read failing"));
            // A new root for each row and pass, so no row finds files that another one left.
            fnd::Sandbox::setRoot(fnd::Sandbox::makeTemporaryRoot("unread"));
            const std::string path = row.make();
            const auto before = fnd::FileManager::readFile(path);
            // Needed for the comparison below: if make had written nothing, both reads would come
            // back empty and count as equal.
            ASSERT_TRUE(before);
            // Drops what make left in memory, as the launch step would otherwise not need to read
            // the file. It precedes the fault so that a single failing read is not spent on the
            // relaunch itself.
            relaunch();
            ASSERT_TRUE(fnd::setReadFault(path, every));
            row.launch();
            // Cleared before the comparison, which reads the same path and would otherwise fail
            // too when every read does.
            fnd::clearReadFault();
            EXPECT_EQ(fnd::FileManager::readFile(path), before);
            // Another fresh start, so the values must come from the file and not from what the
            // faulty run held in memory.
            relaunch();
            row.valuesThere();
        }
}
