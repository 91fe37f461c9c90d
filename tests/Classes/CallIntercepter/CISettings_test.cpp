/*
 * Checks the settings kept in a property list, the switches built on them, and the forwarding
 * codes they lead to. Values are changed through CISettings and then read back either through it
 * or straight from the file, which shows that a change reached the disk. The carrier, system
 * version and address-book permission are simulated through shared device objects, so each test
 * sets the state it depends on before calling the settings code.
 */
#include <gtest/gtest.h>

#include "CallIntercepter/CISettings.h"
#include "Device/AddressBook.h"
#include "Device/SystemVersion.h"
#include "Device/Telephony.h"
#include "Foundation/Bundle.h"
#include "Foundation/FileManager.h"
#include "Foundation/PropertyList.h"

TEST(CISettings, EmptyStoreAndWriteThrough) {
    // An absent integer reads as the largest 32-bit int. The literal pins the value of kNoInt, and
    // the next line shows that the mode getter passes it on unchanged.
    EXPECT_EQ(CISettings::intForKey(kCIInterceptMode), 2147483647);
    EXPECT_EQ(CISettings::getCurrentCallIntercepterMode(), CISettings::kNoInt);
    CISettings::setObject(fnd::Value("x"), "kText");
    // A value that is present but not a number gives the same answer as an absent key, so only
    // hasKey tells the two apart.
    EXPECT_EQ(CISettings::intForKey("kText"), CISettings::kNoInt);
    EXPECT_TRUE(fnd::FileManager::isExcludedFromBackup(CISettings::filePath()));

    CISettings::setCallIntercepterModeWithType(2);
    // The file is read directly, because a getter could answer from memory and hide a missing
    // write.
    EXPECT_EQ(fnd::plist::readFile(CISettings::filePath())->operator[](kCIInterceptMode).asInt(), 2);
    // The same mode again does not rewrite the file.
    fnd::FileManager::removeItem(CISettings::filePath());
    CISettings::setCallIntercepterModeWithType(2);
    // The mode in memory is still 2 although the file is gone, so an equal value causes no write;
    // any write would have created the file again.
    EXPECT_FALSE(fnd::FileManager::fileExists(CISettings::filePath()));
    CISettings::setCallIntercepterBlackMode();
    EXPECT_EQ(CISettings::getCurrentCallIntercepterMode(), 0);

    // The file was deleted above and created anew by later changes, so the backup exclusion has to
    // be put on again when it is written, not just once at first creation.
    CISettings::removeObjectForKey("kText");
    EXPECT_TRUE(fnd::FileManager::isExcludedFromBackup(CISettings::filePath()));
    EXPECT_FALSE(CISettings::hasKey("kText"));
    // Merging adds kA and overwrites the stored mode 0 with 3; both must reach the file in the
    // same call.
    CISettings::addEntriesFromDictionary({{"kA", fnd::Value(1)}, {kCIInterceptMode, fnd::Value(3)}});
    auto onDisk = fnd::plist::readFile(CISettings::filePath());
    EXPECT_EQ((*onDisk)["kA"].asInt(), 1);
    EXPECT_EQ((*onDisk)[kCIInterceptMode].asInt(), 3);
}

TEST(CISettings, SwitchesStoreTheirDefaultsAndMigrateTheOldKey) {
    auto& s = CISettings::sharedSettings();
    CISettings::setObject(fnd::Value(false), "KeyAllowShowCallingLocation");
    // Reading the switch does the migration: the value false under the old key is returned, stored
    // under the new key, and the old key is removed.
    EXPECT_FALSE(s.shouldShowRegistrationLocation());
    EXPECT_FALSE(CISettings::hasKey("KeyAllowShowCallingLocation"));
    EXPECT_EQ(CISettings::objectForKey("KeyAllowShowRegistrationLocation"), fnd::Value(false));
    s.showRegistrationLocation(true);
    EXPECT_TRUE(s.shouldShowRegistrationLocation());

    // The getter also writes: with nothing stored it answers true and saves that default, which
    // the next line finds under the key.
    EXPECT_TRUE(s.shouldVibratePhoneWhenOutgoingCalling());
    EXPECT_EQ(CISettings::objectForKey("KeyVibratePhoneWhenOutgoingCalling"), fnd::Value(true));
    EXPECT_TRUE(s.shouldShowNoneAddressbookAuthorityAlert());
    s.showNoneAddressbookAuthorityAlert(false);
    EXPECT_FALSE(s.shouldShowNoneAddressbookAuthorityAlert());
}

TEST(CISettings, AddressBookPermissionBySystemVersion) {
    struct Case {
        const char* version;
        dev::AuthorizationStatus status;
        bool allowed;
    } cases[] = {
        {"5.1.1", dev::AuthorizationStatus::Denied, true},
        {"6.0", dev::AuthorizationStatus::Denied, false},
        {"6.1.3", dev::AuthorizationStatus::NotDetermined, false},
        {"7.0", dev::AuthorizationStatus::Authorized, true},
    };
    for (const auto& c : cases) {
        dev::setSystemVersion(c.version);
        dev::AddressBook::setAuthorizationStatus(c.status);
        EXPECT_EQ(CISettings::sharedSettings().doesAllowAcessAdressBook(), c.allowed) << c.version;
    }
}

// Codes 03 and 05 take the *90 prefix with no closing #, the others **67* with one. Modes 4, 5 and
// 6 pick the number ending in that digit, so "02" with mode 5 dials **67*13800138005#, while modes
// 0 and 2 dial nothing.
TEST(CISettings, ForwardingCodesByCarrierAndMode) {
    auto& center = dev::TelephonyCenter::defaultCenter();
    struct Case {
        const char* mnc;
        int mode;
        const char* code;  // nullptr: nothing dialled
    } cases[] = {
        {"00", 4, "**67*13800138004#"}, {"02", 5, "**67*13800138005#"}, {"01", 6, "**67*13800138006#"},
        {"03", 5, "*9013800138005"},    {"05", 4, "*9013800138004"},    {"03", 2, nullptr},
        {"00", 0, nullptr},
    };
    for (const auto& c : cases) {
        // Clears the codes dialled by the previous case, which would otherwise be counted in this
        // one.
        center.resetSimulation();
        center.setMobileNetworkCode(std::string(c.mnc));
        CISettings::activeCallTransferWithAction(c.mode);
        auto dialled = center.dialledCodes();
        if (c.code) EXPECT_EQ(dialled, std::vector<std::string>{c.code}) << c.mnc << " " << c.mode;
        else EXPECT_TRUE(dialled.empty()) << c.mnc << " " << c.mode;
    }
    center.resetSimulation();
    // Cancelling follows the same split: ##67# before a network code is set, *900 once it is 03. A
    // missing network code counts as not telecom.
    CISettings::deActiveCallTransfer();
    center.setMobileNetworkCode(std::string("03"));
    CISettings::deActiveCallTransfer();
    center.setMobileNetworkCode(std::nullopt);
    EXPECT_FALSE(CISettings::isTelecom());
    EXPECT_EQ(center.dialledCodes(), (std::vector<std::string>{"##67#", "*900"}));
}

TEST(CISettings, HangUpModeIsStoredOnlyWhenTheCarrierConfirms) {
    auto& center = dev::TelephonyCenter::defaultCenter();
    std::vector<bool> answers;
    // A true result only means the request went out. The mode is stored, and the callback called,
    // when the carrier answers; a refusal calls back with false and stores nothing.
    ASSERT_TRUE(CISettings::applyHangUpMode(5, [&](bool saved) { answers.push_back(saved); }));
    EXPECT_FALSE(CISettings::hasKey(kCIHangUpMode));
    center.confirmSetting(false);
    EXPECT_FALSE(CISettings::hasKey(kCIHangUpMode));
    // Mode 0 asks for no forwarding, so it dials the cancelling code and still waits for
    // confirmation before being stored.
    ASSERT_TRUE(CISettings::applyHangUpMode(0, [&](bool saved) { answers.push_back(saved); }));
    center.confirmSetting(true);
    center.confirmSetting(false);  // a later answer belongs to no request
    EXPECT_EQ(CISettings::intForKey(kCIHangUpMode), 0);
    EXPECT_EQ(answers, (std::vector<bool>{false, true}));
    EXPECT_EQ(center.dialledCodes(), (std::vector<std::string>{"**67*13800138005#", "##67#"}));

    // With telephony unavailable the call returns false at once and the callback is not run, so
    // answers keeps its two entries.
    center.setAvailable(false);
    EXPECT_FALSE(CISettings::applyHangUpMode(4, [&](bool saved) { answers.push_back(saved); }));
    EXPECT_FALSE(CISettings::applyHangUpMode(2, nullptr));
    EXPECT_EQ(answers.size(), 2u);
}

// The factory copy replaces the local one only once it has read whole: while its reads fail (the
// first one, or every one) the list downloaded stays.
TEST(CISettings, PredefinedSpamFileReplacesTheLocalOne) {
    auto& s = CISettings::sharedSettings();
    fnd::FileManager::createDirectory(fnd::path::deletingLastComponent(s.filePathForLocalSpamList()));
    fnd::FileManager::writeFile(s.filePathForLocalSpamList(), std::string_view("old"));
    for (const bool every : {false, true}) {
        ASSERT_TRUE(fnd::setReadFault(fnd::Bundle::main().pathForResource("spam", "dat"), every));
        s.replaceFileWithPredefinedSpamPhonesFile();
        // Lifted in each round, because the last replacement below must be able to read the
        // factory copy.
        fnd::clearReadFault();
        EXPECT_EQ(fnd::FileManager::readText(s.filePathForLocalSpamList()), "old") << (every ? "every read failing" : "the first read failing");
    }
    s.replaceFileWithPredefinedSpamPhonesFile();
    EXPECT_EQ(*fnd::FileManager::readFile(s.filePathForLocalSpamList()),
              *fnd::FileManager::readFile(fnd::Bundle::main().pathForResource("spam", "dat")));
}
