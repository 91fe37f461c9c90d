// The two single rows: SettingInfos (the user's vault settings) and ConfigInfos (bookkeeping).
// Every setter saves at once. On a store still on the earlier model the lockout, sound and prompt
// fields do not exist; their accessors look first.
#include <cstdio>

#include "AppShell/Configuration.h"
#include "AppShell/BackupPayload.h"
#include "Foundation/DateFormatter.h"
#include "Foundation/Text.h"
#include "ZadiviDav/Data/Data+SafeBox.h"
#include "ZadiviDav/Data/SafeBoxCipher.h"
#include "ZadiviDav/Data/SafeBoxDataProvider.h"

namespace {

constexpr int kEarlierModelLockout = 10;   // the wrong-entry limit the earlier release implied
constexpr int kEarlierModelLockedAt = 5;   // its reset-screen count that meant "locked"


fnd::Value boolValue(bool b) { return fnd::Value(b); }
// A missing date becomes a null value, so setting std::nullopt clears the stored field;
// optionalDate turns that null back into std::nullopt.
fnd::Value dateValue(std::optional<fnd::Date> d) { return d ? fnd::Value(*d) : fnd::Value(); }
std::optional<fnd::Date> optionalDate(const fnd::Value& v) { return v.isDate() ? std::optional(v.asDate()) : std::nullopt; }

// The text of a lockout field enciphered under `key`, or nothing when it was enciphered under
// another: the whole pad must check out, since a count read under the wrong key could lock the
// vault for a day.
std::optional<std::string> lockoutField(const fnd::Value& stored, std::string_view key) {
    // Deciphering works in place, so it runs on this copy of the stored bytes. The result n is the
    // length of the plain text, or negative on failure; for a count of 12 it is 2, and what
    // follows those two characters must be the whole pad before the text is believed.
    fnd::Data copy = stored.asData();
    const std::int64_t n = decryptWithPassKey(copy.data(), copy.size(), key);
    if (n < 0 || !hasWholePad(copy.data(), copy.size(), std::size_t(n))) return std::nullopt;
    return std::string(copy.begin(), copy.begin() + n);
}

}  // namespace

SafeBoxDataProvider::Object SafeBoxDataProvider::getSettingInfo() {
    return inStore(Object(), [&](store::Context& c) { return singleRow(c, "SettingInfos", settingInfo_); });
}

SafeBoxDataProvider::Object SafeBoxDataProvider::getConfigInfo() {
    return inStore(Object(), [&](store::Context& c) { return singleRow(c, "ConfigInfos", configInfo_); });
}

// The row may be missing, in which case the result is a null value. A caller that must tell "never
// set" from zero has to test the value itself, as getInterruptDirId and getAppVersion do, before
// converting it.
fnd::Value SafeBoxDataProvider::rowValue(Row row, const char* key) {
    return inStore(fnd::Value(), [&](store::Context& c) {
        Object o = row == Row::Setting ? singleRow(c, "SettingInfos", settingInfo_) : singleRow(c, "ConfigInfos", configInfo_);
        return o ? o->valueForKey(key) : fnd::Value();
    });
}

void SafeBoxDataProvider::setRowValue(Row row, const char* key, fnd::Value value) {
    inStore(0, [&](store::Context& c) {
        Object o = row == Row::Setting ? singleRow(c, "SettingInfos", settingInfo_) : singleRow(c, "ConfigInfos", configInfo_);
        // The save happens only when the row exists and setValue reports success. The outcome
        // stays here: the lambda returns a dummy 0 and the setters return nothing, so a caller
        // that must know whether a write took has to read the value back.
        if (o && o->setValue(value, key)) saveOrDiscard(c, {}, {o});
        return 0;
    });
}

// Asks whether the row's model has the field, not whether a value is stored in it. It is also
// false when there is no row, and the lockout getters then take their earlier-model path.
bool SafeBoxDataProvider::rowHas(Row row, const char* key) {
    return inStore(false, [&](store::Context& c) {
        Object o = row == Row::Setting ? singleRow(c, "SettingInfos", settingInfo_) : singleRow(c, "ConfigInfos", configInfo_);
        return o && o->hasAttribute(key);
    });
}

// ---- Settings ----

float SafeBoxDataProvider::getAutoLockTime() { return float(rowValue(Row::Setting, "autoLockTime").asDouble()); }
// Narrowed to float before storing, and the getter returns float too. Whole seconds stay exact up
// to 16,777,216; fractions may be rounded.
void SafeBoxDataProvider::setAutoLockTime(double seconds) { setRowValue(Row::Setting, "autoLockTime", float(seconds)); }
bool SafeBoxDataProvider::isSortedByAscending() { return rowValue(Row::Setting, "ascending").asBool(); }
void SafeBoxDataProvider::setSortedByAscending(bool a) { setRowValue(Row::Setting, "ascending", boolValue(a)); }
bool SafeBoxDataProvider::isPhotoSortedByAscending() { return rowValue(Row::Setting, "photoAscending").asBool(); }
void SafeBoxDataProvider::setPhotoSortedByAscending(bool a) { setRowValue(Row::Setting, "photoAscending", boolValue(a)); }
bool SafeBoxDataProvider::isAntiViolenceOpen() { return rowValue(Row::Setting, "isAntiViolence").asBool(); }
void SafeBoxDataProvider::setIsAntiViolence(bool on) { setRowValue(Row::Setting, "isAntiViolence", boolValue(on)); }

int SafeBoxDataProvider::getMaxWrongLoginPasswordTimes() {
    // Without the field the limit is worked out from the old error count: 0 gives a limit of 0,
    // while any other count, say 3, gives 10.
    if (!rowHas(Row::Setting, "maxWrongInputTime")) return getPasswordErrTimes() != 0 ? kEarlierModelLockout : 0;
    return int(rowValue(Row::Setting, "maxWrongInputTime").asInt());
}

void SafeBoxDataProvider::updateMaxWrongLoginPasswordTimes(int times) { setRowValue(Row::Setting, "maxWrongInputTime", times); }

// The count and the lock moment are enciphered under the key text held at that moment: the file key
// while the vault is open, the empty text while it is locked. A value that does not decipher under
// the key held now reads as 0 (1970 for the moment): the zero a successful login writes under the
// file key relies on that.
int SafeBoxDataProvider::getWrongLoginPasswordTimes() {
    // On the earlier model only the locked state can be recovered, not the exact count. An old
    // count of 5 yields 10 wrong entries, which equals the limit reported by
    // getMaxWrongLoginPasswordTimes; an old count of 3 yields 0 against that same limit of 10.
    if (!rowHas(Row::Setting, "wrongInputTime"))
        return getPasswordErrTimes() == kEarlierModelLockedAt ? kEarlierModelLockout : 0;
    // Three wrong entries made while locked are stored as "3" under the empty text and read back
    // as 3 only while no key is held. Once the file key is held the same bytes fail the pad check
    // and read as 0.
    auto plain = lockoutField(rowValue(Row::Setting, "wrongInputTime"), keyCopy().value_or(""));
    return plain ? int(fnd::text::integerValue(*plain)) : 0;
}

void SafeBoxDataProvider::updateWrongLoginPasswordTimes(int times) {
    if (!rowHas(Row::Setting, "wrongInputTime")) return;
    // The key is taken at the moment of writing, so resetting the count after a login matters even
    // though it already reads as 0 by then. Left alone, the old count under the empty text would
    // show again as soon as the vault is locked.
    const std::string key = keyCopy().value_or("");
    setRowValue(Row::Setting, "wrongInputTime", mediaEncodeWithFormat(fnd::bytesOf(std::to_string(times)), key));
}

fnd::Date SafeBoxDataProvider::getLockKeyboardTime() {
    // The earlier model keeps the moment in the ConfigInfos row, as enciphered date text. With
    // none there, the answer is 1970, the same as for a cleared field.
    if (!rowHas(Row::Setting, "lockKeyboardTime")) return getLockInputDate().value_or(fnd::Date::fromUnix(0));
    auto plain = lockoutField(rowValue(Row::Setting, "lockKeyboardTime"), keyCopy().value_or(""));
    return fnd::Date::fromUnix(plain ? fnd::text::doubleValue(*plain) : 0);
}

void SafeBoxDataProvider::setLockKeyboardTimeWithDate(std::optional<fnd::Date> date) {
    if (!rowHas(Row::Setting, "lockKeyboardTime")) return;
    char text[64];
    // Seconds since 1970 as text with six decimals, such as "1700000000.500000", which is 17
    // characters and fits the buffer easily. No date is written as "0.000000", so a cleared moment
    // and 1970 itself cannot be told apart on reading.
    std::snprintf(text, sizeof text, "%f", date ? date->unixTime() : 0.0);
    const std::string key = keyCopy().value_or("");
    setRowValue(Row::Setting, "lockKeyboardTime", mediaEncodeWithFormat(fnd::bytesOf(text), key));
}

// Tells a caller whether setLockKeyboardTimeWithDate can store anything: where this is false that
// setter returns without writing, though getLockKeyboardTime still answers from the older field.
bool SafeBoxDataProvider::canPerformLockKeyboardTime() { return rowHas(Row::Setting, "lockKeyboardTime"); }
bool SafeBoxDataProvider::getUserExperienceImprovement() { return rowValue(Row::Setting, "userImprovement").asInt() != 0; }
// Stored as the number 1 or 0 rather than as a boolean; the getter takes every non-zero number as
// joined.
void SafeBoxDataProvider::setUserExperienceImprovement(bool join) { setRowValue(Row::Setting, "userImprovement", join ? 1 : 0); }
bool SafeBoxDataProvider::getAutoUpdate() { return rowValue(Row::Setting, "autoUpdate").asBool(); }
void SafeBoxDataProvider::setAutoUpdate(bool on) { setRowValue(Row::Setting, "autoUpdate", boolValue(on)); }
int SafeBoxDataProvider::showAlertWhenLocationServiceOff() { return int(rowValue(Row::Setting, "showAlertWhenLocationOff").asInt()); }
void SafeBoxDataProvider::setShowAlertWhenLocationServiceOff(int times) { setRowValue(Row::Setting, "showAlertWhenLocationOff", times); }

std::optional<std::string> SafeBoxDataProvider::getAppVersion() {
    fnd::Value v = rowValue(Row::Setting, "appVersion");
    // A version never stored comes back as std::nullopt, not as an empty string.
    return v.isString() ? std::optional(v.asString()) : std::nullopt;
}

void SafeBoxDataProvider::setAppVersion(const std::string& version) { setRowValue(Row::Setting, "appVersion", version); }

// The sound switch lives in the app's settings; the row keeps a copy the home panel refreshes.
bool SafeBoxDataProvider::getOpenSoundStatus() { return Configuration::objectForKey("KeySoundOpen").truth(); }
// Writes only the row's copy. getOpenSoundStatus does not read it, so this call does not turn the
// switch itself.
void SafeBoxDataProvider::setOpenSoundStatus(bool open) { setRowValue(Row::Setting, "isOpenSound", boolValue(open)); }

// ---- Bookkeeping ----

bool SafeBoxDataProvider::getFirstTimeImport() { return rowValue(Row::Config, "isFirstTimeImport").asBool(); }
void SafeBoxDataProvider::setFirstTimeImport(bool b) { setRowValue(Row::Config, "isFirstTimeImport", boolValue(b)); }
bool SafeBoxDataProvider::getVideoFirstTimeImport() { return rowValue(Row::Config, "isVideoFirstTimeImport").asBool(); }
void SafeBoxDataProvider::setVideoFirstTimeImport(bool b) { setRowValue(Row::Config, "isVideoFirstTimeImport", boolValue(b)); }
bool SafeBoxDataProvider::getInterruptOperation() { return rowValue(Row::Config, "isInterrupt").asBool(); }
// The flag, totals, progress and dirId of an interrupted operation are each saved by a separate
// call. A stop between two calls leaves the earlier fields new and the later ones old, so whoever
// resumes must not assume they were written together.
void SafeBoxDataProvider::setInterruptOperation(bool b) { setRowValue(Row::Config, "isInterrupt", boolValue(b)); }
bool SafeBoxDataProvider::getVideoInterruptOperation() { return rowValue(Row::Config, "isVideoOperationInterrupt").asBool(); }
void SafeBoxDataProvider::setVideoInterruptOperation(bool b) { setRowValue(Row::Config, "isVideoOperationInterrupt", boolValue(b)); }
int SafeBoxDataProvider::getInterruptTotalImage() { return int(rowValue(Row::Config, "totalImage").asInt()); }
void SafeBoxDataProvider::setInterruptTotalImage(int n) { setRowValue(Row::Config, "totalImage", n); }
int SafeBoxDataProvider::getInterruptExecutImage() { return int(rowValue(Row::Config, "executingImage").asInt()); }
void SafeBoxDataProvider::setInterruptExectuingImage(int n) { setRowValue(Row::Config, "executingImage", n); }
int SafeBoxDataProvider::getInterruptTotalVideo() { return int(rowValue(Row::Config, "totalVideo").asInt()); }
void SafeBoxDataProvider::setInterruptTotalVideo(int n) { setRowValue(Row::Config, "totalVideo", n); }
int SafeBoxDataProvider::getInterruptDoneVideo() { return int(rowValue(Row::Config, "doneVideo").asInt()); }
void SafeBoxDataProvider::setInterruptDoneVideo(int n) { setRowValue(Row::Config, "doneVideo", n); }

std::optional<std::int64_t> SafeBoxDataProvider::getInterruptDirId() {
    fnd::Value v = rowValue(Row::Config, "dirId");
    // Null is kept apart from a number, so an id of 0 is still a real answer.
    return v.isNull() ? std::nullopt : std::optional(v.asInt());
}

void SafeBoxDataProvider::setInterruptDirId(std::optional<std::int64_t> dirId) {
    // The cast fixes one integer type for the value, whichever built-in type std::int64_t is on
    // the platform. std::nullopt writes null and so clears the id.
    setRowValue(Row::Config, "dirId", dirId ? fnd::Value(static_cast<long long>(*dirId)) : fnd::Value());
}

int SafeBoxDataProvider::getAddFileTimes() { return int(rowValue(Row::Config, "addFileTimes").asInt()); }
// Stores the count as given and adds nothing. To count up, a caller reads, adds one and writes,
// which takes two separate visits to the store.
void SafeBoxDataProvider::setAddFileTimes(int n) { setRowValue(Row::Config, "addFileTimes", n); }
// On the earlier model the row has no such field: the value reads null, hence 0.
int SafeBoxDataProvider::getEnterAppWarningTimes() { return int(rowValue(Row::Config, "warningTimes").asInt()); }
void SafeBoxDataProvider::setEnterAppWarningTimes(int n) { setRowValue(Row::Config, "warningTimes", n); }
std::optional<fnd::Date> SafeBoxDataProvider::getTimeOfLastPrompt() { return optionalDate(rowValue(Row::Config, "timeOfLastPrompt")); }
void SafeBoxDataProvider::setTimeOfLastPrompt(std::optional<fnd::Date> d) { setRowValue(Row::Config, "timeOfLastPrompt", dateValue(d)); }

int SafeBoxDataProvider::getPasswordErrTimes() {
    const fnd::Value v = rowValue(Row::Config, "passwordErrTimes");
    // A field that is absent, empty or does not decipher counts as 0. The held file key is not
    // passed to this cipher, unlike for wrongInputTime.
    if (!v.isData() || v.asData().empty()) return 0;
    auto plain = decryptBackupPayload(v.asData());
    return plain ? int(fnd::text::integerValue(fnd::textOf(*plain))) : 0;
}

void SafeBoxDataProvider::setPasswordErrTimes(int times) {
    auto cipher = encryptBackupPayload(fnd::bytesOf(std::to_string(times)));
    // If enciphering fails nothing is written and the previous count stays.
    if (cipher) setRowValue(Row::Config, "passwordErrTimes", *cipher);
}

std::optional<fnd::Date> SafeBoxDataProvider::getLockInputDate() {
    const fnd::Value v = rowValue(Row::Config, "lockInputDate");
    if (!v.isData() || v.asData().empty()) return std::nullopt;
    auto plain = decryptBackupPayload(v.asData());
    if (!plain) return std::nullopt;
    fnd::DateFormatter f;
    f.setDateFormat("yyyy-MM-dd HH:mm:ss");
    // The plain text must look like "2020-01-02 03:04:05", so this moment is kept to whole seconds
    // only.
    return f.dateFromString(fnd::textOf(*plain));
}

// Unlike setPasswordErrTimes, this stores the bytes untouched. The caller must already have
// enciphered the date text, in the format getLockInputDate parses, in the form
// decryptBackupPayload can open.
void SafeBoxDataProvider::setLockInputDate(const fnd::Data& enciphered) { setRowValue(Row::Config, "lockInputDate", enciphered); }
double SafeBoxDataProvider::getTimeIntervalInOneWeek() { return rowValue(Row::Config, "timeIntervalInOneWeek").asDouble(); }
void SafeBoxDataProvider::setTimeIntervalInOneWeek(double s) { setRowValue(Row::Config, "timeIntervalInOneWeek", s); }
int SafeBoxDataProvider::getTimesOfEnterPictureSafe() { return int(rowValue(Row::Config, "timesOfEnterPictureSafe").asInt()); }
void SafeBoxDataProvider::setTimesOfEnterPictureSafe(int n) { setRowValue(Row::Config, "timesOfEnterPictureSafe", n); }
int SafeBoxDataProvider::getTimesOfCreatNewAlbums() { return int(rowValue(Row::Config, "timesOfCreatNewAlbums").asInt()); }
void SafeBoxDataProvider::setTimesOfCreatNewAlbums(int n) { setRowValue(Row::Config, "timesOfCreatNewAlbums", n); }
