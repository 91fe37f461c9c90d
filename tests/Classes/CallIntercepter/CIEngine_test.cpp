/*
 * Drives CIEngine and the caller display, CICallInfo, with simulated calls. Tests build a Harness,
 * which sets up a private sandbox, clock, contacts and lists, then ring or dial through
 * TelephonyCenter, whose status changes reach the engine. Results are read where they are left:
 * disconnected calls, the history list, badge numbers, notifications, sounds and the address book.
 * Engine and telephony are shared by the whole process, so a call that is let through has to be
 * ended before the engine forgets it.
 */
#include <gtest/gtest.h>

#include "CallIntercepter/CallIntercepterKit/Model/CIDataManager.h"
#include "CallIntercepter/CICallInfo.h"
#include "CallIntercepter/CIEngine.h"
#include "CallIntercepter/CISettings.h"
#include "Device/AddressBook.h"
#include "Device/AudioPlayer.h"
#include "Device/SystemVersion.h"
#include "Device/Telephony.h"
#include "Foundation/BackgroundTaskRegistry.h"
#include "Foundation/Clock.h"
#include "Foundation/FileManager.h"
#include "Foundation/LocalNotification.h"
#include "Foundation/RunLoop.h"
#include "Foundation/Sandbox.h"
#include "Foundation/TimeZone.h"

namespace {
constexpr const char* kBlack = "13800000001";
constexpr const char* kWhite = "13800000002";
constexpr const char* kContact = "13800000003";
constexpr const char* kStranger = "13800000004";

// The starting state for one scenario. Building it replaces the sandbox, and its destructor
// unhooks it from the shared engine, so it must live as long as calls are simulated.
struct Harness {
    bool background = false;
    // Every number sent to the badge handler, in order, so a repeated update shows up as an extra
    // element.
    std::vector<int> badges;

    // nullopt leaves the mode unwritten, which differs from mode 0: an unset mode lets the black
    // list through, mode 0 blocks it.
    explicit Harness(std::optional<int> mode) {
        // Must come first: the settings and lists written below belong to this new root.
        fnd::Sandbox::setRoot(fnd::Sandbox::makeTemporaryRoot("halvern-ci"));
        fnd::LocalNotificationRegistry::reset();
        // With the zone at UTC+8, the clock's 08:00 UTC is recorded as 16:00:00, the time the
        // history rows are checked for.
        fnd::TimeZone::setDefaultTimeZone(*fnd::TimeZone::named("Asia/Shanghai"));
        fnd::Clock::useVirtual(fnd::Date::fromUnix(1368000000));  // 2013-05-08 08:00:00 UTC
        auto book = dev::AddressBook::create();
        dev::Person p;
        p.lastName = "王";
        p.firstName = "五";
        p.phones.addValue(kContact, dev::kPersonPhoneMobileLabel);
        book->addPerson(p);
        book->save();
        auto& store = CIDataManager::shareCallIntercepterData();
        store.addContatct(std::make_shared<fnd::Dictionary>(fnd::Dictionary{{"PhoneNumber", fnd::Value(kBlack)}}), kCIListTypeBlack);
        store.addContatct(std::make_shared<fnd::Dictionary>(fnd::Dictionary{{"PhoneNumber", fnd::Value(kWhite)}}), kCIListTypeWhite);
        if (mode) CISettings::setInt(*mode, kCIInterceptMode);
        CISettings::setObject(fnd::Value(true), kCIPushNotificationOpen);
        CIEngine::sharedEngine();
        // Both handlers capture this harness, while the engine outlives it; the destructor has to
        // clear them.
        CIEngine::setApplicationStateProvider([this] { return background; });
        CIEngine::setBadgeBlockServiceHandler([this](int n) { badges.push_back(n); });
    }
    ~Harness() {
        CIEngine::setApplicationStateProvider(nullptr);
        CIEngine::setBadgeBlockServiceHandler(nullptr);
        fnd::Clock::useReal();
    }
};

bool wasDisconnected(const std::shared_ptr<dev::Call>& call) {
    auto d = dev::TelephonyCenter::defaultCenter().disconnectedCalls();
    return std::find(d.begin(), d.end(), call->callId()) != d.end();
}
}  // namespace

// Every blocking mode against every kind of caller, in the foreground and the background.
TEST(CIEngine, ScenarioTable) {
    // Mode 0 blocks the black list, 1 lets just the white list through, 2 just the contacts, 3
    // nobody; 4, an absent mode and 7 block nothing. In modes 2 and 3 a white-list number is
    // recorded as a stranger, and so is a withheld one in modes 1 to 3.
    struct Case {
        std::optional<int> mode;
        const char* number;  // nullptr: withheld
        const char* type;    // nullptr: let through
    } cases[] = {
        {0, kBlack, kCIInterceptBlackList}, {0, kWhite, nullptr},  {0, kContact, nullptr},
        {0, kStranger, nullptr},            {0, nullptr, nullptr},
        {1, kBlack, kCIInterceptBlackList}, {1, kWhite, nullptr},  {1, kContact, kCIInterceptContact},
        {1, kStranger, kCIInterceptStranger}, {1, nullptr, kCIInterceptStranger},
        {2, kBlack, kCIInterceptBlackList}, {2, kWhite, kCIInterceptStranger}, {2, kContact, nullptr},
        {2, kStranger, kCIInterceptStranger}, {2, nullptr, kCIInterceptStranger},
        {3, kBlack, kCIInterceptBlackList}, {3, kWhite, kCIInterceptStranger}, {3, kContact, kCIInterceptContact},
        {3, kStranger, kCIInterceptStranger}, {3, nullptr, kCIInterceptStranger},
        {4, kBlack, nullptr},               {4, nullptr, nullptr},
        {std::nullopt, kBlack, nullptr},    {std::nullopt, kStranger, nullptr}, {std::nullopt, nullptr, nullptr},
        {7, kBlack, nullptr},
    };
    for (const auto& c : cases) {
        for (bool background : {false, true}) {
            std::string label = "mode " + (c.mode ? std::to_string(*c.mode) : std::string("absent")) + " number " +
                                (c.number ? c.number : "withheld") + (background ? " background" : " foreground");
            // A new harness for each round gives an empty history, hence the exact counts of one
            // below.
            Harness h(c.mode);
            h.background = background;
            auto& center = dev::TelephonyCenter::defaultCenter();
            // Taken before the ring, because the caller display may add a temporary contact that
            // has to be gone by the end.
            std::size_t people = dev::AddressBook::create()->personCount();

            auto call = center.ringIncoming(c.number ? std::optional<std::string>(c.number) : std::nullopt);
            fnd::RunLoop::main().runUntilIdle();
            auto& store = CIDataManager::shareCallIntercepterData();
            auto& history = *store.list(kCIListTypeHistory);
            auto delivered = fnd::LocalNotificationRegistry::delivered();
            if (c.type) {
                EXPECT_TRUE(wasDisconnected(call)) << label;
                ASSERT_EQ(history.size(), 1u) << label;
                const auto& row = *history.front();
                EXPECT_EQ(row.at("PhoneNumber"), fnd::Value(c.number ? c.number : kCIWithheldNumber)) << label;
                EXPECT_EQ(row.at("InterceptType"), fnd::Value(c.type)) << label;
                EXPECT_EQ(row.at("InterceptDate"), fnd::Value("2013-05-08 16:00:00")) << label;
                EXPECT_EQ(row.at("HasRead"), fnd::Value("NO")) << label;
                EXPECT_EQ(store.numberOfTotalUnreadHistoryItems(), 1) << label;
                EXPECT_EQ(h.badges, std::vector<int>{1}) << label;
                if (background) {
                    ASSERT_EQ(delivered.size(), 1u) << label;
                    // A contact is named, other callers appear by number. In mode 1 the contact's
                    // text is 拦截联系人来电：王五 （北京移动）; a withheld caller has no number to look up, so
                    // its place is 未知.
                    std::string who = c.number ? (std::string(c.type) == kCIInterceptContact ? "王五" : c.number) : kCIWithheldNumber;
                    std::string word = std::string(c.type) == kCIInterceptBlackList ? "黑名单"
                                       : std::string(c.type) == kCIInterceptContact ? "联系人" : "陌生人";
                    std::string place = c.number ? "北京移动" : "未知";
                    EXPECT_EQ(delivered[0].alertBody, "拦截" + word + "来电：" + who + " （" + place + "）") << label;
                } else {
                    EXPECT_TRUE(delivered.empty()) << label;
                }
            } else {
                EXPECT_FALSE(wasDisconnected(call)) << label;
                EXPECT_TRUE(history.empty()) << label;
                EXPECT_TRUE(h.badges.empty()) << label;
                EXPECT_TRUE(delivered.empty()) << label;
                // Nothing hung up on this caller, so the call is answered and ended here;
                // otherwise the engine would still be tracking it at the check below.
                center.setStatus(call, dev::kCTCallStatusConnected);
                center.setStatus(call, dev::kCTCallStatusEnded);
            }
            // The call is forgotten and the address book is as it was.
            EXPECT_EQ(CIEngine::sharedEngine().trackedCallCount(), 0u) << label;
            EXPECT_EQ(dev::AddressBook::create()->personCount(), people) << label;
        }
    }
}

TEST(CIEngine, ContactsModeWithoutAddressBookFallsBackToTheBlackList) {
    Harness h(2);
    // iOS 6 introduced the address book permission, so the version is set to one where a refusal
    // counts.
    dev::setSystemVersion("6.1");
    dev::AddressBook::setAuthorizationStatus(dev::AuthorizationStatus::Denied);
    auto& center = dev::TelephonyCenter::defaultCenter();
    auto stranger = center.ringIncoming(std::string(kStranger));
    // In mode 2 a stranger would be cut off. Without contacts to compare with, the mode drops to 0
    // before the call is judged, so this one gets through.
    EXPECT_FALSE(wasDisconnected(stranger));
    EXPECT_EQ(CISettings::intForKey(kCIInterceptMode), 0);
    CISettings::setInt(2, kCIInterceptMode);
    auto black = center.ringIncoming(std::string(kBlack));
    EXPECT_TRUE(wasDisconnected(black));
    EXPECT_EQ(CISettings::intForKey(kCIInterceptMode), 0);
    EXPECT_EQ(CIDataManager::shareCallIntercepterData().timesOfCIBlackHistroyList(), 1);
}

TEST(CIEngine, VibratesOnlyWhenAnOutgoingCallIsAnswered) {
    Harness h(4);
    auto& center = dev::TelephonyCenter::defaultCenter();
    dev::SystemSound::clearLog();
    auto in = center.ringIncoming(std::string(kStranger));
    center.answer(in);
    center.setStatus(in, dev::kCTCallStatusEnded);
    EXPECT_TRUE(dev::SystemSound::played().empty());
    auto out = center.dialOutgoing(kStranger);
    center.setStatus(out, dev::kCTCallStatusConnected);
    center.setStatus(out, dev::kCTCallStatusEnded);
    // One entry after both Connected and Ended: the answer triggers the vibration and the hang-up
    // adds none.
    EXPECT_EQ(dev::SystemSound::played(), std::vector<std::uint32_t>{dev::kSystemSoundID_Vibrate});
    CISettings::sharedSettings().vibratePhoneWhenOutgoingCalling(false);
    auto quiet = center.dialOutgoing(kStranger);
    center.setStatus(quiet, dev::kCTCallStatusConnected);
    // Still the single entry of the earlier call, so the switched-off setting kept this one
    // silent.
    EXPECT_EQ(dev::SystemSound::played().size(), 1u);
    center.setStatus(quiet, dev::kCTCallStatusEnded);
    EXPECT_EQ(CIEngine::sharedEngine().trackedCallCount(), 0u);
}

TEST(CIEngine, KeepAliveLoop) {
    Harness h(0);
    auto& engine = CIEngine::sharedEngine();
    dev::AudioPlayer::clearLog();
    engine.start();
    // A second start while playing must not play again, so the log stays at one entry.
    engine.start();
    EXPECT_TRUE(engine.isPlayingKeepAlive());
    EXPECT_EQ(dev::AudioPlayer::playLog().size(), 1u);
    dev::AudioPlayer::simulateInterruptionBegin();
    EXPECT_TRUE(engine.isPlayingKeepAlive());  // played again at once, inside a background task
    EXPECT_TRUE(fnd::BackgroundTaskRegistry::isOpen(engine.oldTaskId));
    engine.stop();
    // Playback was stopped first, so silence after the next start shows that the flag holds it
    // back, although the harness reports the foreground.
    engine.setCanStartEngineInBg(false);
    engine.start();
    EXPECT_FALSE(engine.isPlayingKeepAlive());
    engine.setCanStartEngineInBg(true);
    engine.start();
    EXPECT_TRUE(engine.isPlayingKeepAlive());
    engine.stop();
}

namespace {
// Opens the book afresh, so it sees saved changes and not a test's unsaved copy. at(0) throws when
// the book is empty.
dev::Person onlyPerson() { return dev::AddressBook::create()->allPeople().at(0); }
}  // namespace

TEST(CICallInfo, TemporaryContactForANuisanceCallerIsRemovedAfterTheCall) {
    Harness h(4);
    auto& center = dev::TelephonyCenter::defaultCenter();
    auto call = center.ringIncoming(std::string("13912340000"));  // listed in Resources/spam.dat
    auto book = dev::AddressBook::create();
    auto people = book->allPeople();
    ASSERT_EQ(people.size(), 2u);
    const auto& temp = people.back();
    EXPECT_EQ(temp.lastName, "13912340000(广东深圳移动)");
    EXPECT_EQ(temp.phones.labelAtIndex(0), "已被1820人标记为广告推销");
    auto labels = book->copyAllLabelsForPhoneProperty();
    EXPECT_NE(std::find(labels.begin(), labels.end(), "已被1820人标记为广告推销"), labels.end());
    center.setStatus(call, dev::kCTCallStatusEnded);
    EXPECT_EQ(book->personCount(), 1u);
    // Custom labels are listed apart from the people, so removing the contact is not enough; its
    // label has to go from this list as well.
    labels = book->copyAllLabelsForPhoneProperty();
    EXPECT_EQ(std::find(labels.begin(), labels.end(), "已被1820人标记为广告推销"), labels.end());
}

TEST(CICallInfo, RelabelledContactGetsItsLabelBackAndKeepsEditsMadeDuringTheCall) {
    Harness h(4);
    auto& center = dev::TelephonyCenter::defaultCenter();
    auto call = center.ringIncoming(std::string(kContact));
    dev::Person during = onlyPerson();
    EXPECT_EQ(during.phones.labelAtIndex(0), "北京移动");
    // The user adds a number to the contact while the call lasts.
    auto book = dev::AddressBook::create();
    // Made between the relabelling and its undoing. Writing back the whole old record would lose
    // this number, so the undo has to restore just the label.
    during.phones.addValue("010-12345678", dev::kWorkLabel);
    ASSERT_TRUE(book->updatePerson(during));
    ASSERT_TRUE(book->save());
    center.setStatus(call, dev::kCTCallStatusEnded);
    dev::Person after = onlyPerson();
    ASSERT_EQ(after.phones.count(), 2u);
    EXPECT_EQ(after.phones.labelAtIndex(0), dev::kPersonPhoneMobileLabel);
    EXPECT_EQ(after.phones.valueAtIndex(1), "010-12345678");
    EXPECT_FALSE(fnd::FileManager::fileExists(CICallInfo::restoreFilePath()));
}

TEST(CICallInfo, AnInterruptedDisplayIsUndoneAtTheNextStart) {
    Harness h(4);
    for (const char* number : {kContact, "18612345678"}) {  // a relabelled contact, a temporary one
        CICallInfo::shareInstance().SetCallInfoByTelnum(number, false);
        ASSERT_TRUE(fnd::FileManager::fileExists(CICallInfo::restoreFilePath()));
        // The process dies here: only the restore file knows what changed.
        CICallInfo::shareInstance().resetdata();
        // Works from the restore file alone, since resetdata has cleared what was held in memory.
        CICallInfo::recoverInterruptedDisplay();
        auto people = dev::AddressBook::create()->allPeople();
        // One person is right in both rounds: the relabelled contact stays and the temporary one
        // is deleted.
        ASSERT_EQ(people.size(), 1u) << number;
        EXPECT_EQ(people[0].phones.labelAtIndex(0), dev::kPersonPhoneMobileLabel) << number;
        auto labels = dev::AddressBook::create()->copyAllLabelsForPhoneProperty();
        EXPECT_EQ(std::find(labels.begin(), labels.end(), "北京移动"), labels.end()) << number;
        EXPECT_FALSE(fnd::FileManager::fileExists(CICallInfo::restoreFilePath()));
    }
}
