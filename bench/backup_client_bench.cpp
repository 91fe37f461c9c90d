// The backup client's costs:
// - decoding a 10 MB restore stream (its MD5, the DES of its items, the framing) beside nettle's
//   MD5 and DES alone over the same bytes, side by side;
// - 10,000 contacts backed up and restored over loopback against the loopback backup service,
//   each phase timed on its own (read and compress, encipher and upload, download and check,
//   restore into an empty address book).
#include <benchmark/benchmark.h>
#include <nettle/des.h>
#include <nettle/md5.h>

#include <chrono>
#include <string>

#include "Account/AccountService.h"
#include "AppShell/BackupPayload.h"
#include "AppShell/Configuration.h"
#include "Backup/BackupService.h"
#include "ContactsBackup/DSDataManager.h"
#include "ContactsBackup/DSNetworkAPIBackup.h"
#include "ContactsBackup/DSNetworkAPIRestore.h"
#include "ContactsBackup/RestoreStream.h"
#include "ContactsBackup/VCardFormatter.h"
#include "Crypto/Digest.h"
#include "Device/AddressBook.h"
#include "Foundation/Bundle.h"
#include "Foundation/FileManager.h"
#include "Foundation/PropertyList.h"
#include "Foundation/Sandbox.h"
#include "bench/TempFolder.h"

namespace {

// Appends the low 16 bits, low byte first: 0x1234 becomes 34 12. Higher bits are dropped.
void le16(std::string& s, std::uint32_t v) { s += char(v & 0xff), s += char(v >> 8 & 0xff); }
// The same order for four bytes: 0x00500008 becomes 08 00 50 00.
void le32(std::string& s, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s += char(v >> (8 * i) & 0xff);
}

// A restore stream of two 5 MB items, and where its enciphered items lie.
struct Stream {
    std::string bytes;
    // Where the part covered by the MD5 begins, just after the digest itself.
    std::size_t restAt = 0;
    // Offsets count from the start of bytes, not from restAt.
    std::vector<std::pair<std::size_t, std::size_t>> items;  // offset, length
};

// Built once and shared by both decoding benchmarks, so they work on identical bytes. The item
// section is put together first because the digest that precedes it in the stream is computed over
// it.
const Stream& tenMegabytes() {
    static const Stream s = [] {
        fnd::Sandbox::setBundle(HALVERN_RESOURCES_DIR);
        Stream out;
        std::string rest;
        // The number of items, which must agree with the loop below and with the count
        // BM_RestoreStreamDecode10MB checks.
        le16(rest, 2);
        std::vector<std::pair<std::size_t, std::size_t>> at;
        for (int type : {1, 8}) {
            fnd::Data plain(5u << 20);
            // A repeating byte pattern shifted by the type, so the two items differ: type 1 starts
            // 1, 32, 63 and type 8 starts 8, 39, 70.
            for (std::size_t i = 0; i < plain.size(); ++i) plain[i] = std::uint8_t(i * 31 + type);
            const fnd::Data cipher = *encryptBackupPayload(plain);
            le16(rest, std::uint32_t(type));
            le32(rest, std::uint32_t(cipher.size()));
            // Noted after the item's header and before its data, so it points at the first
            // enciphered byte. For the first item that is 2 + 2 + 4 = 8 within rest.
            at.emplace_back(rest.size(), cipher.size());
            rest.append(cipher.begin(), cipher.end());
        }
        le16(out.bytes, 0);
        le16(out.bytes, 0);
        const std::string md5 = crypto::md5Hex(rest, false);
        le16(out.bytes, std::uint32_t(md5.size()));
        out.bytes += md5;
        // With a 32-character hex digest this is 2 + 2 + 2 + 32 = 38, which puts the first item's
        // data at 38 + 8 = 46.
        out.restAt = out.bytes.size();
        out.bytes += rest;
        for (auto [offset, length] : at) out.items.emplace_back(out.restAt + offset, length);
        return out;
    }();
    return s;
}

void BM_RestoreStreamDecode10MB(benchmark::State& state) {
    const Stream& s = tenMegabytes();
    // A view of the static stream, so no copy is made and the bytes stay valid throughout the
    // loop.
    const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(s.bytes.data()), s.bytes.size());
    for (auto _ : state) {
        RestoreStream r = readRestoreStream(bytes);
        if (r.items.size() != 2) state.SkipWithError("the stream did not decode");
        benchmark::DoNotOptimize(r);
    }
    // Counts the whole stream, headers included. The nettle benchmark reports the same figure, so
    // the two rates can be compared directly.
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(s.bytes.size()));
}
BENCHMARK(BM_RestoreStreamDecode10MB)->Unit(benchmark::kMillisecond);

// nettle alone: the MD5 of the same bytes and DES-ECB deciphering of the same items.
void BM_NettleMd5AndDes10MB(benchmark::State& state) {
    const Stream& s = tenMegabytes();
    // Looked up before the loop to keep the settings out of the timing. It must hold at least the
    // 8 bytes that des_set_key reads.
    const std::string key = fnd::Bundle::main().settingString("kBackupPayloadKey");
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(s.bytes.data());
    // Both items are deciphered into this one buffer in turn, so it must hold the longer one. 6
    // MiB leaves room above the 5 MiB of plain data.
    fnd::Data out(6u << 20);
    for (auto _ : state) {
        md5_ctx md5;
        md5_init(&md5);
        // Starts at restAt because the digest covers neither itself nor the fields before it.
        md5_update(&md5, s.bytes.size() - s.restAt, bytes + s.restAt);
        std::uint8_t digest[MD5_DIGEST_SIZE];
        md5_digest(&md5, sizeof digest, digest);
        des_ctx des;
        des_set_key(&des, reinterpret_cast<const std::uint8_t*>(key.data()));
        // nettle's DES works on whole blocks, so each length must be a multiple of 8.
        for (auto [offset, length] : s.items) des_decrypt(&des, length, out.data(), bytes + offset);
        benchmark::DoNotOptimize(digest);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(s.bytes.size()));
}
BENCHMARK(BM_NettleMd5AndDes10MB)->Unit(benchmark::kMillisecond);

// 10,000 contacts through the whole backup and back, per phase.
void BM_Backup10000ContactsOverLoopback(benchmark::State& state) {
    const std::string root = bench::freshFolder();
    fnd::Sandbox::setBundle(HALVERN_RESOURCES_DIR);
    fnd::Sandbox::setRoot(root);
    // Both services are given the same database file, which is how the account added below and the
    // backup service come together.
    svc::AccountService account(root + "/Cloud.sqlite");
    svc::BackupService backup(root + "/Cloud.sqlite");
    backup.start();
    account.addLegacyAccount("13900000001", "benchpass");
    // The app's bundle pointed at the service.
    const std::string bundle = root + "/Bundle";
    // A private copy of the bundle is made because Info.plist is about to be changed, and the
    // resources themselves must stay as they are.
    fnd::FileManager::createDirectory(bundle);
    for (const char* file : {"Settings.plist", "TransferTypeConfigration.plist"})
        fnd::FileManager::copyItem(std::string(HALVERN_RESOURCES_DIR) + "/" + file, bundle + "/" + file);
    auto info = *fnd::plist::readFile(std::string(HALVERN_RESOURCES_DIR) + "/Info.plist");
    info.set("ServerURL", backup.baseURL());
    fnd::plist::writeXmlFile(bundle + "/Info.plist", info);
    // The edited Info.plist has to be on disk before the bundle is switched to this folder and
    // reloaded.
    fnd::Sandbox::setBundle(bundle);
    fnd::Bundle::main().reload();
    // The login must match the account added to the service above. The password is stored as its
    // MD5 in hex, not as plain text.
    Configuration::setObject(fnd::Value("13900000001"), "KeyLoginAccount");
    Configuration::setObject(fnd::Value(crypto::md5Hex(std::string_view("benchpass"), false)), "KeyLoginPassWord");
    Configuration::setObject(fnd::Value("1"), "KeyNotActivated");

    // Every third contact, from 0 on, has a Chinese name, which makes 3,334 of the 10,000. The
    // index in the first name, phone number and address keeps the contacts distinct.
    auto fill = [] {
        auto book = dev::AddressBook::create();
        for (int i = 0; i < 10000; ++i) {
            dev::Person p;
            p.lastName = i % 3 ? "Smith" : "张";
            p.firstName = (i % 3 ? "John" : "三") + std::to_string(i);
            p.phones.addValue("138" + std::to_string(10000000 + i), dev::kPersonPhoneMobileLabel);
            p.emails.addValue("user" + std::to_string(i) + "@example.com", dev::kHomeLabel);
            book->addPerson(p);
        }
        book->save();
    };
    using Clock = std::chrono::steady_clock;
    auto ms = [](Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); };
    // Milliseconds summed over the iterations and divided by their number at the end.
    double read = 0, up = 0, down = 0, restore = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The previous iteration leaves its restored contacts behind, so the book is emptied
        // before it is filled again. Neither step is timed.
        VCardFormatter::purgeAddressBook();
        fill();
        state.ResumeTiming();
        const auto t0 = Clock::now();
        // The payload may be absent, in which case empty data is sent instead of reading a missing
        // value.
        auto payload = DSDataManager::managerWithClassName("DSContactDataManager")->data();
        const auto t1 = Clock::now();
        auto sent = DSNetworkAPIBackup().backupData(
            {fnd::Value(fnd::Dictionary{{"Type", 1}, {"Data", payload.value_or(fnd::Data{})}, {"Comments", 10000}})});
        const auto t2 = Clock::now();
        auto got = DSNetworkAPIRestore().downloadDataWithInfo({fnd::Value(fnd::Dictionary{{"Type", 1}, {"RecordID", -1}})});
        const auto t3 = Clock::now();
        state.PauseTiming();
        // Emptied so that the restore adds every contact anew, as the result text checked below
        // requires.
        VCardFormatter::purgeAddressBook();
        state.ResumeTiming();
        // A new starting point, since t3 would count the emptying of the book as part of the
        // restore.
        const auto t4 = Clock::now();
        // Stays empty when the download brought nothing, which the check below treats as a
        // failure.
        std::optional<DSDataManagerResult> result;
        if (got && got->items())
            result = DSDataManager::managerWithClassName("DSContactDataManager")->restoreData((*got->items())[0]["Data"].asData());
        const auto t5 = Clock::now();
        // The text says that 10,000 contacts were added. It is compared whole, so any other count
        // or wording fails the run.
        if (!sent || sent->code != 0 || !result || result->description != "联系人：新增10000")
            state.SkipWithError("the backup did not go round");
        read += ms(t0, t1), up += ms(t1, t2), down += ms(t2, t3), restore += ms(t4, t5);
    }
    const double n = double(state.iterations());
    state.counters["read_ms"] = read / n;
    state.counters["upload_ms"] = up / n;
    state.counters["download_ms"] = down / n;
    state.counters["restore_ms"] = restore / n;
    backup.stop();
}
// The number of iterations is fixed because one round takes in 10,000 contacts and its untimed
// setup. The counters are therefore averages of three rounds.
BENCHMARK(BM_Backup10000ContactsOverLoopback)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
