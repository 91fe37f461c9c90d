// The settings and bookkeeping rows: defaults, what persists, the enciphered lockout fields and the
// accessors on a store of the earlier model.
#include "AppShell/Configuration.h"
#include "AppShell/BackupPayload.h"
#include "Foundation/DateFormatter.h"
#include "Foundation/Text.h"
#include "SafeBoxTestSupport.h"
#include "ZadiviDav/Data/Data+SafeBox.h"

namespace {


// These tests set the vault's key directly, with no login, and switch it on and off, because the
// key held at the moment decides how the lockout fields are written and whether they can be read
// back.
class SafeBoxSettingsTest : public SafeBoxTest {
protected:
    // The literal is split because a hex escape takes every hex digit that follows: joined up, the
    // a, b and c would become part of \x7f. As written the key has 8 characters.
    static void open() { vault().setDefaultAudioName(std::string("k3Y\x01\x7f" "abc")); }
    static void lock() { vault().setDefaultAudioName(std::nullopt); }
    // Reads the raw column, past the getter, so a test can see the enciphered bytes. The settings
    // row must exist, since the result is dereferenced unchecked.
    static fnd::Value stored(const char* key) { return vault().getSettingInfo()->valueForKey(key); }
};

}  // namespace

TEST_F(SafeBoxSettingsTest, ANewStoreHasTheDefaults) {
    auto& v = vault();
    EXPECT_EQ(v.getAutoLockTime(), 90.f);
    EXPECT_FALSE(v.isSortedByAscending());
    EXPECT_FALSE(v.isPhotoSortedByAscending());
    EXPECT_FALSE(v.isAntiViolenceOpen());
    EXPECT_EQ(v.getMaxWrongLoginPasswordTimes(), 0);
    EXPECT_EQ(v.getWrongLoginPasswordTimes(), 0);
    EXPECT_EQ(v.getLockKeyboardTime(), fnd::Date::fromUnix(0));
    EXPECT_TRUE(v.canPerformLockKeyboardTime());
    EXPECT_TRUE(v.getUserExperienceImprovement());
    EXPECT_TRUE(v.getAutoUpdate());
    EXPECT_EQ(v.showAlertWhenLocationServiceOff(), 0);
    EXPECT_FALSE(v.getAppVersion());
    EXPECT_EQ(stored("isOpenSound"), fnd::Value(true));
    EXPECT_TRUE(v.getFirstTimeImport());
    EXPECT_TRUE(v.getVideoFirstTimeImport());
    EXPECT_FALSE(v.getInterruptOperation());
    EXPECT_FALSE(v.getVideoInterruptOperation());
    EXPECT_EQ(v.getInterruptTotalImage(), 0);
    EXPECT_EQ(v.getInterruptExecutImage(), 0);
    EXPECT_EQ(v.getInterruptTotalVideo(), 0);
    EXPECT_FALSE(v.getInterruptDirId());
    EXPECT_EQ(v.getAddFileTimes(), 0);
    EXPECT_EQ(v.getEnterAppWarningTimes(), 0);
    EXPECT_FALSE(v.getTimeOfLastPrompt());
    EXPECT_EQ(v.getPasswordErrTimes(), 0);
    EXPECT_FALSE(v.getLockInputDate());
    EXPECT_EQ(v.getTimeIntervalInOneWeek(), 0);
}

// Where ANewStoreHasTheDefaults lists a default, the value set here differs from it, so a setter
// that stored nothing shows up as the default after the relaunch.
TEST_F(SafeBoxSettingsTest, SettersSaveAtOnce) {
    auto& v = vault();
    v.setAutoLockTime(0);  // never locks by itself
    v.setSortedByAscending(true);
    v.setPhotoSortedByAscending(true);
    v.setIsAntiViolence(true);
    v.updateMaxWrongLoginPasswordTimes(10);
    v.setUserExperienceImprovement(false);
    v.setAutoUpdate(false);
    v.setShowAlertWhenLocationServiceOff(2);
    v.setAppVersion("2.0.1");
    v.setOpenSoundStatus(false);
    v.setFirstTimeImport(false);
    v.setVideoFirstTimeImport(false);
    v.setInterruptOperation(true);
    v.setVideoInterruptOperation(true);
    v.setInterruptTotalImage(20);
    v.setInterruptExectuingImage(7);
    v.setInterruptTotalVideo(3);
    v.setInterruptDoneVideo(1);
    v.setInterruptDirId(4);
    v.setAddFileTimes(2);
    v.setEnterAppWarningTimes(3);
    v.setTimeOfLastPrompt(fnd::Date{500000000.5});
    v.setPasswordErrTimes(4);
    v.setTimeIntervalInOneWeek(604800);
    v.setTimesOfEnterPictureSafe(9);
    v.setTimesOfCreatNewAlbums(2);
    // No save is called between the setters and this point, so what w reads has to have been
    // stored by the setters themselves.
    relaunch();
    auto& w = vault();
    EXPECT_EQ(w.getAutoLockTime(), 0.f);
    EXPECT_TRUE(w.isSortedByAscending());
    EXPECT_TRUE(w.isPhotoSortedByAscending());
    EXPECT_TRUE(w.isAntiViolenceOpen());
    EXPECT_EQ(w.getMaxWrongLoginPasswordTimes(), 10);
    EXPECT_FALSE(w.getUserExperienceImprovement());
    EXPECT_FALSE(w.getAutoUpdate());
    EXPECT_EQ(w.showAlertWhenLocationServiceOff(), 2);
    EXPECT_EQ(w.getAppVersion(), "2.0.1");
    EXPECT_EQ(stored("isOpenSound"), fnd::Value(false));
    EXPECT_FALSE(w.getFirstTimeImport());
    EXPECT_FALSE(w.getVideoFirstTimeImport());
    EXPECT_TRUE(w.getInterruptOperation());
    EXPECT_TRUE(w.getVideoInterruptOperation());
    EXPECT_EQ(w.getInterruptTotalImage(), 20);
    EXPECT_EQ(w.getInterruptExecutImage(), 7);
    EXPECT_EQ(w.getInterruptTotalVideo(), 3);
    EXPECT_EQ(w.getInterruptDoneVideo(), 1);
    EXPECT_EQ(w.getInterruptDirId(), 4);
    EXPECT_EQ(w.getAddFileTimes(), 2);
    EXPECT_EQ(w.getEnterAppWarningTimes(), 3);
    EXPECT_EQ(w.getTimeOfLastPrompt(), fnd::Date{500000000.5});
    EXPECT_EQ(w.getPasswordErrTimes(), 4);
    EXPECT_EQ(w.getTimeIntervalInOneWeek(), 604800);
    EXPECT_EQ(w.getTimesOfEnterPictureSafe(), 9);
    EXPECT_EQ(w.getTimesOfCreatNewAlbums(), 2);
    // The sound switch is read from the app's settings, not the row.
    Configuration::setObject(true, "KeySoundOpen");
    // The row still holds false from setOpenSoundStatus, so true can only have come from
    // KeySoundOpen.
    EXPECT_TRUE(w.getOpenSoundStatus());
    Configuration::setObject(false, "KeySoundOpen");
    EXPECT_FALSE(w.getOpenSoundStatus());
}

// The count and the lock date are kept as enciphered text. The getters decipher with the key held
// at the time of reading and fall back to 0 or to the Unix epoch when that fails, so a value shows
// only in the state, locked or open, in which it was written.
TEST_F(SafeBoxSettingsTest, TheWrongEntryCountIsEncipheredUnderTheKeyHeldThen) {
    auto& v = vault();
    // Counted on the login screen, with the vault locked: under the empty key text.
    v.updateWrongLoginPasswordTimes(3);
    EXPECT_EQ(v.getWrongLoginPasswordTimes(), 3);
    EXPECT_EQ(mediaDecodeWithFormat(stored("wrongInputTime").asData(), ""), fnd::bytesOf("3"));
    // The zero a login writes under the file key reads as 0 while locked too.
    open();
    v.updateWrongLoginPasswordTimes(0);
    EXPECT_EQ(v.getWrongLoginPasswordTimes(), 0);
    // A zero cannot tell a good read from the fallback. 7 can: it reads as 7 under the same key
    // and as 0 once locked, although the row has not changed.
    v.updateWrongLoginPasswordTimes(7);
    EXPECT_EQ(v.getWrongLoginPasswordTimes(), 7);
    lock();
    EXPECT_EQ(v.getWrongLoginPasswordTimes(), 0);

    v.setLockKeyboardTimeWithDate(std::nullopt);
    EXPECT_EQ(v.getLockKeyboardTime(), fnd::Date::fromUnix(0));
    // A quarter second is exact both in binary and in the six decimals of the stored text, so the
    // date can be compared for equality after the round trip.
    v.setLockKeyboardTimeWithDate(fnd::Date::fromUnix(1700000000.25));
    EXPECT_EQ(v.getLockKeyboardTime(), fnd::Date::fromUnix(1700000000.25));
    EXPECT_EQ(mediaDecodeWithFormat(stored("lockKeyboardTime").asData(), ""), fnd::bytesOf("1700000000.250000"));
    open();
    EXPECT_EQ(v.getLockKeyboardTime(), fnd::Date::fromUnix(0));  // does not decipher under the file key
}

// The zero a good login writes under the file key, read back on the locked login screen under the
// empty key: for about one file key in 3,900 its count byte checks out and the text starts with a
// number of 9 or more, which one typo would have turned into the 24-hour lock. The whole pad keeps
// it at 0.
TEST_F(SafeBoxSettingsTest, AZeroWrittenUnderTheFileKeyReadsAsZeroWhileLocked) {
    // The fixed seed and the plain remainder below, in place of a library distribution, give the
    // same keys on every run and platform.
    std::mt19937 g(35);
    std::string unlucky;
    // At about one hit in 3,900 keys, 400,000 tries would give around 100, so the search
    // practically cannot come up empty; it stops at the first.
    for (int i = 0; i < 400000 && unlucky.empty(); ++i) {
        std::string key(8, ' ');
        // Gives 1 to 127, so the key never contains a zero byte.
        for (char& c : key) c = char(1 + g() % 127);
        auto underEmpty = mediaDecodeWithFormat(mediaEncodeWithFormat(fnd::bytesOf("0"), key), "");
        // A key qualifies only if mediaDecodeWithFormat accepts the wrongly deciphered bytes. The
        // getters therefore have to be stricter than that function for the checks below to hold.
        if (underEmpty && fnd::text::integerValue(std::string(underEmpty->begin(), underEmpty->end())) >= 9) unlucky = key;
    }
    // Without such a key the checks below would pass without trying the case.
    ASSERT_FALSE(unlucky.empty());
    auto& v = vault();
    v.setDefaultAudioName(unlucky);
    v.updateWrongLoginPasswordTimes(0);
    v.setLockKeyboardTimeWithDate(fnd::Date::fromUnix(1700000000));
    lock();
    EXPECT_EQ(v.getWrongLoginPasswordTimes(), 0);
    EXPECT_EQ(v.getLockKeyboardTime(), fnd::Date::fromUnix(0));
    // What was written under the empty key still reads back.
    for (int times : {0, 1, 9, 10}) {
        // The vault is still locked here. One-digit and two-digit counts leave pads of different
        // lengths, so the pad check is tried on both.
        v.updateWrongLoginPasswordTimes(times);
        EXPECT_EQ(v.getWrongLoginPasswordTimes(), times);
    }
}

TEST_F(SafeBoxSettingsTest, TheResetScreenCountAndTheOldLockDateUseThePayloadCipher) {
    auto& v = vault();
    v.setPasswordErrTimes(5);
    const fnd::Value raw = vault().getConfigInfo()->valueForKey("passwordErrTimes");
    EXPECT_EQ(decryptBackupPayload(raw.asData()), fnd::bytesOf("5"));
    // Three raw bytes put in past the setter are no valid payload; the getter answers 0 instead of
    // failing.
    v.getConfigInfo()->setValue(fnd::Data{1, 2, 3}, "passwordErrTimes");
    EXPECT_EQ(v.getPasswordErrTimes(), 0);

    // Unlike setPasswordErrTimes, which takes the plain number and enciphers it, this setter
    // expects bytes that are enciphered already.
    v.setLockInputDate(*encryptBackupPayload(fnd::bytesOf("2013-05-01 10:20:30")));
    fnd::DateFormatter f;
    f.setDateFormat("yyyy-MM-dd HH:mm:ss");
    EXPECT_EQ(v.getLockInputDate(), f.dateFromString("2013-05-01 10:20:30"));
    // This payload deciphers but its text is no date, while the next one fails at the deciphering;
    // both end in no value.
    v.setLockInputDate(*encryptBackupPayload(fnd::bytesOf("yesterday")));
    EXPECT_FALSE(v.getLockInputDate());
    v.setLockInputDate(fnd::bytesOf("not enciphered"));
    EXPECT_FALSE(v.getLockInputDate());
}

// This model has no lockout fields of its own, so the getters work them out from passwordErrTimes
// and lockInputDate in the ConfigInfos row.
TEST_F(SafeBoxSettingsTest, OnTheEarlierModelTheLockoutFieldsComeFromTheResetCounter) {
    writeEarlierStore([](store::Context& c) {
        c.insertNewObject("SettingInfos");
        auto config = c.insertNewObject("ConfigInfos");
        config->setValue(*encryptBackupPayload(fnd::bytesOf("5")), "passwordErrTimes");
        config->setValue(*encryptBackupPayload(fnd::bytesOf("2013-05-01 10:20:30")), "lockInputDate");
    });
    auto& v = vault();
    // Makes sure the store is still on the earlier model; on a migrated one the expectations below
    // would not apply.
    ASSERT_EQ(v.checkFileVersion(), 1);
    EXPECT_FALSE(v.canPerformLockKeyboardTime());
    EXPECT_EQ(v.getWrongLoginPasswordTimes(), 10);
    EXPECT_EQ(v.getMaxWrongLoginPasswordTimes(), 10);
    // From here to setOpenSoundStatus the setters aim at values this model does not keep, and they
    // must pass without effect: the maximum stays 10 rather than 0, the warning count 0 rather
    // than 3.
    v.updateWrongLoginPasswordTimes(2);
    v.updateMaxWrongLoginPasswordTimes(0);
    v.setLockKeyboardTimeWithDate(fnd::Date{1});
    v.setTimeOfLastPrompt(fnd::Date{1});
    v.setEnterAppWarningTimes(3);
    v.setOpenSoundStatus(false);
    EXPECT_EQ(v.getMaxWrongLoginPasswordTimes(), 10);
    EXPECT_EQ(v.getEnterAppWarningTimes(), 0);
    EXPECT_FALSE(v.getTimeOfLastPrompt());
    // The answer is the old lock date, not the Date{1} passed to the setter above.
    EXPECT_EQ(v.getLockKeyboardTime(), *v.getLockInputDate());

    // The wrong count is 10 at a reset count of exactly 5 and 0 otherwise, so 6 gives 0 again: it
    // is a match, not a threshold. The maximum is 0 at a reset count of 0 and 10 for the others,
    // so only 5 brings the count up to the maximum.
    struct Case {
        int resetCount, wrong, max;
    } cases[] = {{0, 0, 0}, {1, 0, 10}, {4, 0, 10}, {5, 10, 10}, {6, 0, 10}};
    for (const auto& c : cases) {
        v.setPasswordErrTimes(c.resetCount);
        EXPECT_EQ(v.getWrongLoginPasswordTimes(), c.wrong) << c.resetCount;
        EXPECT_EQ(v.getMaxWrongLoginPasswordTimes(), c.max) << c.resetCount;
    }
}
