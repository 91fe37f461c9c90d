// fuzz-seeds DIR: writes the binary seed files of the fuzz targets (vault formats, service replies,
// images, store metadata) into DIR/<target>/, made by the app's own writers. The text seeds are
// written by hand. Build with `cmake --build build --target fuzz-seeds`.
#include <cairo.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "AppShell/GZipUtils.h"
#include "ContactsBackup/BKCalendarFormatter.h"
#include "Device/EventStore.h"
#include "Foundation/DispatchQueue.h"
#include "Foundation/FileManager.h"
#include "Foundation/Sandbox.h"
#include "Store/ManagedObjectModel.h"
#include "Store/ValueCodec.h"
#include "UI/Image.h"
#include "ZadiviDav/Data/AudioDataInfo.h"
#include "ZadiviDav/Data/AudioDataInfoManager.h"
#include "ZadiviDav/Data/AudioEncodeFile.h"
#include "ZadiviDav/Data/Data+SafeBox.h"
#include "ZadiviDav/Data/MutableData+SafeBox.h"
#include "ZadiviDav/Data/SafeBoxCipher.h"

namespace {

// Builds the seeds in four groups that main runs in turn: keyed media and record files, service
// replies, images with gzip and metadata, and a calendar backup. A group makes its bytes in
// memory, or has a writer leave a file in the sandbox's tmp folder and reads it back, then passes
// them to put, which files them by target. The destination is the global out, which main must set
// before the first group runs.
constexpr std::string_view kKey = "fuzz-key";  // the key every vault target reads with
std::string out;

void put(const std::string& target, const std::string& name, const fnd::Data& bytes) {
    // Accepts a folder that is already there, so one target can receive several seeds.
    std::filesystem::create_directories(out + "/" + target);
    fnd::FileManager::writeFile(out + "/" + target + "/" + name, bytes, false);
}

fnd::Data pattern(std::size_t n) {
    fnd::Data d(n);
    // The cast keeps the low byte: 3, 10, 17 and so on, with index 37 giving 262, stored as 6. As
    // 7 is odd, the sequence repeats only after 256 bytes, and the same n gives the same data on
    // every run.
    for (std::size_t i = 0; i < n; ++i) d[i] = std::uint8_t(i * 7 + 3);
    return d;
}

void be32(fnd::Data& d, std::uint32_t v) {
    // High byte first: 200 becomes 0, 0, 0, 200.
    for (int i = 3; i >= 0; --i) d.push_back(std::uint8_t(v >> (8 * i)));
}
void str(fnd::Data& d, std::string_view s) {
    // The length goes ahead and no terminator follows, so "f" takes five bytes: 0, 0, 0, 1, 'f'.
    be32(d, std::uint32_t(s.size()));
    d.insert(d.end(), s.begin(), s.end());
}

ui::Image::Bytes picture(bool jpeg) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 3);
    cairo_t* cr = cairo_create(s);
    // The paint is 80% opaque, so the surface holds partly transparent pixels; JPEG has no alpha
    // channel to keep them.
    cairo_set_source_rgba(cr, 0.2, 0.6, 0.9, 0.8);
    cairo_paint(cr);
    cairo_destroy(cr);
    ui::Image image(s, 1.0);
    return jpeg ? image.jpegData(0.7) : image.pngData();
}

void vault() {
    // Reports a fixed 2^34 bytes (16 GiB) free, in place of whatever the machine's disk has.
    setFreeSpaceProbe([]() -> std::optional<std::uint64_t> { return UINT64_C(1) << 34; });
    const std::string tmp = fnd::Sandbox::tmp();
    for (std::size_t n : {std::size_t(5), std::size_t(700)}) {
        std::string path = tmp + "/head";
        int code = 0;
        // Both sizes go through the same path, so each file has to be read back and put before the
        // next is written.
        storeMediaWithFormat(pattern(n), kKey, path, &code);
        put("vault_head", "head-" + std::to_string(n), *fnd::FileManager::readFile(path));
    }
    put("vault_head", "buffer", mediaEncodeWithFormat(pattern(40), kKey));

    for (auto [n, type] : {std::pair{std::size_t(300), 2u}, std::pair{std::size_t(1500), 3u}}) {
        std::string path = tmp + "/container";
        AudioEncodeFile::convertAudioData(pattern(n), path, kKey, type);
        put("vault_container", "type" + std::to_string(type) + "-" + std::to_string(n), *fnd::FileManager::readFile(path));
    }
    ui::Image::Bytes jpeg = picture(true);
    std::string thumb = tmp + "/thumb";
    AudioEncodeFile::convertAudioData(fnd::Data(jpeg.begin(), jpeg.end()), thumb, kKey, 1, 64);
    put("vault_container", "thumbnail", *fnd::FileManager::readFile(thumb));

    using namespace AudioDataRecord;
    // The version and user type come first and the serialized info is appended behind them. The
    // same bytes serve twice: as they are for typed_record, and through mixer for
    // credential_store.
    fnd::Data plain;
    appendString(plain, "1.0.1", kVersion);
    appendUInt16(plain, 2, kUserType);
    AudioDataInfo info;
    info.uid = 2;
    info.formatID = 2;
    info.formatData = pattern(32);
    info.audioFileData = pattern(16);
    info.audioFileName = "question";
    info.audioSampleRate = pattern(16);
    info.audioBitRate = true;
    fnd::Data records = info.serialize();
    plain.insert(plain.end(), records.begin(), records.end());
    put("typed_record", "credential", plain);
    // With the string and 16-bit records in plain, these four bring in the remaining append
    // helpers used here: 8, 32 and 64-bit numbers and raw data.
    fnd::Data small;
    appendUInt8(small, 1, kAudioBitRate);
    appendUInt32(small, 7, 0x1234);
    appendUInt64(small, 9, 0x1235);
    appendData(small, pattern(3), kFormatData);
    put("typed_record", "kinds", small);
    put("credential_store", "store", AudioDataInfoManager::mixer(plain, 3));
    put("credential_store", "rotation0", AudioDataInfoManager::mixer(small, 0));
}

void replies() {
    // A V8 update with a keyword block and a number block (selector 6), a check-update reply
    // (selector 1) and a URL reply (selector 3).
    fnd::Data kw = {1, 0, 2, 0, 'h', 'i'};
    fnd::Data num;
    be32(num, 1);
    str(num, "f");
    be32(num, 1);
    num.push_back(9);
    fnd::Data v8 = {6};
    be32(v8, 200);
    be32(v8, 0);
    be32(v8, 5);
    // Has to match the number of blocks the loop below appends.
    v8.push_back(2);
    for (auto [type, block] : {std::pair{14, kw}, std::pair{1, num}}) {
        v8.push_back(std::uint8_t(type));
        be32(v8, 1);
        be32(v8, 0);
        // Taken from the block itself, so a changed block keeps a true length. Here it is 6 for kw
        // and 14 for num (4 + 5 + 4 + 1); with 13 bytes of header each, the whole seed comes to 60
        // bytes.
        be32(v8, std::uint32_t(block.size()));
        v8.insert(v8.end(), block.begin(), block.end());
    }
    put("service_reply", "update-v8", v8);
    fnd::Data check = {1};
    be32(check, 200);
    check.push_back(1);
    for (auto s : {"n", "u", "v"}) str(check, s);
    be32(check, 10);
    be32(check, 0);
    str(check, "desc");
    check.push_back(1);
    str(check, "db");
    put("service_reply", "check-update", check);
    fnd::Data url = {3};
    be32(url, 200);
    str(url, "http://127.0.0.1/x");
    put("service_reply", "get-url", url);
    // The first byte, 13, selects the DbKeyword record in the service_reply target. The two-byte
    // numbers after it run low byte first, unlike those of be32: 2, then 3 before "abc" and 1
    // before "d".
    fnd::Data keyword = {13, 2, 0, 3, 0, 'a', 'b', 'c', 1, 0, 'd'};
    put("service_reply", "keyword-record", keyword);
}

void others() {
    // No selector byte in front: the image target decodes its input from the first byte, as
    // store_metadata does below.
    put("image", "small.png", picture(false));
    put("image", "small.jpg", picture(true));
    const std::string plainText = "13912345678|skip\n10086|operator\n";
    auto gz = GZipUtils::GZipCompressData(fnd::Data(plainText.begin(), plainText.end()));
    put("gzip", "list.gz", gz);
    // Mixes value kinds so that one seed reaches many branches of the codec: text, array, integer,
    // date, data, boolean and fraction. Count is 2^40, which does not fit in 32 bits.
    fnd::Dictionary md{{store::kStoreTypeKey, fnd::Value("SQLite")},
                       {store::kStoreUUIDKey, fnd::Value("0F6A1C2E-1111-4222-8333-444455556666")},
                       {store::kStoreModelVersionIdentifiersKey, fnd::Value(fnd::Array{fnd::Value("1.0")})},
                       {"Count", fnd::Value(std::int64_t(1) << 40)},
                       {"Saved", fnd::Value(fnd::Date{7.25e8})},
                       {"Blob", fnd::Value(pattern(5))},
                       {"Flag", fnd::Value(true)},
                       {"Ratio", fnd::Value(0.5)}};
    put("store_metadata", "metadata", store::codec::encode(fnd::Value(md)));
    // A container with no elements, the smallest array the codec can be given.
    put("store_metadata", "empty-array", store::codec::encode(fnd::Value(fnd::Array{})));
}

// Calendar backups: two calendars, a repeating event with an alarm, an all-day one, an invitation.
void calendars() {
    dev::EventStore::setAuthorizationStatus(dev::CalendarAuthorizationStatus::Authorized);
    auto store = dev::EventStore::create();
    dev::Calendar work;
    work.title = "工作";
    // Saved before weekly copies its calendarIdentifier further down, so the event refers to a
    // calendar the store has been given.
    store->saveCalendar(work);
    dev::Event weekly;
    weekly.title = "例会";
    weekly.notes = "周一";
    weekly.startDate = fnd::Date{4.2e8};
    weekly.endDate = weekly.startDate.adding(3600);
    weekly.timeZone = "Asia/Shanghai";
    // Despite the variable's name the rule is monthly: the last Monday of the month, five times in
    // all.
    weekly.recurrenceRules = {*dev::RecurrenceRule::fromRRule("FREQ=MONTHLY;BYDAY=-1MO;COUNT=5")};
    weekly.alarms = {{std::nullopt, -900}};
    weekly.calendarIdentifier = work.calendarIdentifier;
    dev::EventStore::addDeviceEvent(weekly);
    dev::Event day;
    day.title = "生日";
    day.allDay = true;
    day.startDate = fnd::Date{4.3e8};
    // One second short of 24 hours (86400 - 1), so the event ends before a full day has passed.
    day.endDate = day.startDate.adding(86399);
    day.attendees = {{"王五", "mailto:w@example.com", dev::ParticipantStatus::Pending, dev::ParticipantRole::Chair}};
    dev::EventStore::addDeviceEvent(day);
    put("calendar_payload", "two-calendars", BKCalendarFormatter::sharedBKCalendarFormatter().serialize());
    // Lets queued work finish while the sandbox still exists; main removes it right after this
    // group.
    fnd::DispatchQueue::drain();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz-seeds DIR\n");
        return 2;
    }
    out = argv[1];
    std::string root = fnd::Sandbox::makeTemporaryRoot("halvern-seeds");
    fnd::Sandbox::setBundle(HALVERN_RESOURCES_DIR);
    // Must precede the groups, since vault asks the sandbox for its tmp folder. The seeds
    // themselves go to out, so removing root at the end leaves them in place.
    fnd::Sandbox::setRoot(root);
    vault();
    replies();
    others();
    calendars();
    std::error_code ec;
    // With an error_code, a failed removal does not throw, and the program still returns 0.
    std::filesystem::remove_all(root, ec);
    return 0;
}
