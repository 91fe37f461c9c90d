/*
 * Checks the update of the nuisance-number file, first in pieces (query, area, reply, install) and
 * then as a whole against a loopback service. In a full update downloadBlockList sends the query,
 * an acceptable reply leads to the confirmation presenter, and a confirmed download is unpacked,
 * checked and installed before the delegate hears the outcome. The service address, the presenter
 * and the local file are shared by all clients, so tests set them before starting one. Most begin
 * with the factory file, which gives the checksum sent to the server a known value.
 */
#include <gtest/gtest.h>

#include "AppShell/Configuration.h"
#include "AppShell/Data+md5.h"
#include "AppShell/GZipUtils.h"
#include "AppShell/String+MD5.h"
#include "AppShell/SysUtils.h"
#include "CallIntercepter/CISettings.h"
#include "CallIntercepter/DownloadBlockList.h"
#include "Crypto/Base64.h"
#include "Crypto/Cipher.h"
#include "Device/Telephony.h"
#include "Foundation/Bundle.h"
#include "Foundation/FileManager.h"
#include "Foundation/PropertyList.h"

namespace {
fnd::Data bytes(std::string_view s) { return fnd::Data(s.begin(), s.end()); }
std::string lower(std::string s) {
    // The cast matters because tolower is undefined for negative values, which a plain char may
    // hold.
    for (auto& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
}  // namespace

TEST(DownloadBlockList, QueryCarriesTheEncipheredAreaChecksumAndToken) {
    auto& center = dev::TelephonyCenter::defaultCenter();
    center.setSmsServiceCenterNumber(std::string("+8613800755500"));
    // Types 0 and 1 become "default" and "harass" in the query; 2 is not a known type and gives no
    // query at all.
    EXPECT_FALSE(DownloadBlockList::requestQuery(2));
    std::string q = *DownloadBlockList::requestQuery(0);
    // No local file: an empty checksum.
    std::string area = DownloadBlockList::encipheredArea();
    std::string head = "Id=" + SysUtils::uniqueIdentifier() + "&UiVer=10008&MyVer=" +
                       fnd::Bundle::main().shortVersionString() + "&Area=" + area + "&CheckSum=&Type=default";
    // Asserted, because the substr below throws when the query is shorter than the expected head.
    ASSERT_EQ(q.substr(0, head.size()), head);
    // The token covers everything before it: the head is hashed, lowercased, wrapped in two fixed
    // strings and hashed again. Changing, adding or reordering a parameter therefore changes the
    // token, and it has to come last.
    std::string token = lower(md5String("Zd#blkList" + lower(md5String(head)) + "@v2013"));
    EXPECT_EQ(q.substr(head.size()), "&Token=" + token);
    // The area deciphers back to the service-centre number.
    const char key[] = "kelp*-ra";
    auto sealed = crypto::base64Decode(area);
    ASSERT_TRUE(sealed);
    // The length is given as 8 because the array also holds the terminating zero, which is not
    // part of the DES key. ECB uses no initialisation vector, hence the empty argument.
    auto plain = crypto::decrypt(crypto::Algorithm::DES, crypto::Mode::ECB, crypto::Padding::PKCS7,
                                 std::span(reinterpret_cast<const std::uint8_t*>(key), 8), {}, *sealed);
    ASSERT_TRUE(plain);
    EXPECT_EQ(std::string(plain->begin(), plain->end()), "+8613800755500");

    // Once a local file exists, its MD5 fills the checksum that was empty in the first query.
    CISettings::sharedSettings().replaceFileWithPredefinedSpamPhonesFile();
    std::string harass = *DownloadBlockList::requestQuery(1);
    auto sum = md5(*fnd::FileManager::readFile(DownloadBlockList::_filePathForLocalSpamList()));
    EXPECT_NE(harass.find("&CheckSum=" + sum + "&Type=harass&Token="), std::string::npos);

    // Without a service-centre number the area is an empty string, so the query can still be
    // built.
    center.setSmsServiceCenterNumber(std::nullopt);
    EXPECT_EQ(DownloadBlockList::encipheredArea(), "");
}

// The region table of the bundle names every province the balance query offers: the province
// chosen there gives its capital's area code; without a choice, the service centre's number.
TEST(DownloadBlockList, TheRegionTableGivesTheChosenProvincesAreaCode) {
    dev::TelephonyCenter::defaultCenter().setSmsServiceCenterNumber(std::string("+8613800755500"));
    auto provinces = fnd::plist::readFile(fnd::Bundle::main().pathForResource("YD_code", "plist"));
    ASSERT_TRUE(provinces && provinces->isArray());
    for (std::size_t i = 0; i < provinces->size(); ++i) {
        // The stored choice is the position in the region table, not a province name or code.
        Configuration::setObject(fnd::Value(std::int64_t(i)), "KeySendSMSProvince");
        auto area = DownloadBlockList::areaText();
        ASSERT_TRUE(area) << (*provinces)[i]["ProvinceName"].asString("");
        // The leading 0 tells an area code from the fallback, which would begin with +86; a
        // province missing from the table would be caught here.
        EXPECT_EQ(area->front(), '0') << *area;
    }
    Configuration::setObject(fnd::Value(std::int64_t(18)), "KeySendSMSProvince");  // 广东
    EXPECT_EQ(DownloadBlockList::areaText(), std::optional<std::string>("020"));
    // Removing the choice, rather than storing some neutral index, is what brings the service
    // centre's number back, since 0 is itself a province.
    Configuration::removeObjectForKey("KeySendSMSProvince");
    EXPECT_EQ(DownloadBlockList::areaText(), std::optional<std::string>("+8613800755500"));
}

// A reply is offered only with status 200, retcode 0 and a checksum that is present and differs
// from the local file's. The retcode may be a number or the text "0". The accepted reply comes
// last because its address and checksum are what the rest of the test works with.
TEST(DownloadBlockList, RepliesAndDownloadsReplaceTheFileOnlyWhenSound) {
    CISettings::sharedSettings().replaceFileWithPredefinedSpamPhonesFile();
    auto old = *fnd::FileManager::readFile(DownloadBlockList::_filePathForLocalSpamList());
    fnd::Data fresh = bytes("a newer nuisance file");
    std::string freshSum = md5(fresh);
    DownloadBlockList client;
    struct Reply {
        int status;
        std::string body;
        bool offered;
    } replies[] = {
        {200, R"({"retcode":0,"checksum":")" + md5(old) + R"(","url":"http://127.0.0.1/x.gz"})", false},
        {200, R"({"retcode":1,"checksum":")" + freshSum + R"(","url":"http://127.0.0.1/x.gz"})", false},
        {200, R"({"retcode":0,"url":"http://127.0.0.1/x.gz"})", false},
        {500, R"({"retcode":0,"checksum":")" + freshSum + R"(","url":"http://127.0.0.1/x.gz"})", false},
        {200, "not json", false},
        {200, R"({"retcode":"0","checksum":")" + freshSum + R"(","url":"http://127.0.0.1/x.gz"})", true},
    };
    for (const auto& r : replies) EXPECT_EQ(client.acceptReply(r.status, bytes(r.body)), r.offered) << r.body;
    EXPECT_EQ(client.offeredAddress(), "http://127.0.0.1/x.gz");

    // Four ways to fail: no bytes, bytes that are not gzip, sound gzip whose content does not
    // match the announced checksum, and gzip of nothing. Each must leave the old file untouched.
    for (const fnd::Data& bad : {fnd::Data{}, bytes("not gzip at all"), GZipUtils::GZipCompressData(bytes("substituted")),
                                 GZipUtils::GZipCompressData(fnd::Data{})}) {
        EXPECT_FALSE(client.installDownload(bad));
        EXPECT_EQ(*fnd::FileManager::readFile(DownloadBlockList::_filePathForLocalSpamList()), old);
    }
    // The announced checksum is that of the unpacked file, so the compressed body is accepted
    // although its own MD5 differs.
    EXPECT_TRUE(client.installDownload(GZipUtils::GZipCompressData(fresh)));
    EXPECT_EQ(*fnd::FileManager::readFile(DownloadBlockList::_filePathForLocalSpamList()), fresh);
    // No temporary file may stay beside the installed one.
    EXPECT_FALSE(fnd::FileManager::fileExists(DownloadBlockList::_filePathForLocalSpamList() + ".tmp"));
}

#include <mutex>

#include "BlockList/BlockListService.h"
#include "CallIntercepter/SearchSpam.h"
#include "Foundation/DispatchQueue.h"
#include "Foundation/RunLoop.h"
#include "support/Fixtures.h"

namespace {
// Keeps the outcome for the test to read: a count of successes and the domain of each failure,
// without its code.
struct Recorder : DownloadBlockListDelegate {
    std::mutex m;
    int finished = 0;
    std::vector<std::string> failures;
    void downloadFinished() override { ++finished; }
    void downloadFailedWithError(const std::string& domain, int) override { failures.push_back(domain); }
    // Either outcome counts, so a failed update ends the wait at once instead of running into the
    // time limit.
    bool done() { return finished + int(failures.size()) > 0; }
};
}  // namespace

// The whole update against the loopback feed: check, confirmation, download, install.
TEST(DownloadBlockList, UpdateAgainstTheLoopbackFeed) {
    auto fixture = *fnd::FileManager::readFile(fixturePath("callint/spam.dat"));
    auto factory = *fnd::FileManager::readFile(fnd::Bundle::main().pathForResource("spam", "dat"));
    struct Case {
        // served is the plain file the service announces, and downloadOverride replaces the body
        // it sends. The two can thus disagree, as in the last case, where valid gzip carries three
        // other bytes.
        const char* name;
        fnd::Data served;
        std::optional<std::string> downloadOverride;
        bool useTestServer;
        bool offered;
        const char* failure;  // nullptr: installed
    } cases[] = {
        {"new file", fixture, std::nullopt, false, true, nullptr},
        {"new file, test server", fixture, std::nullopt, true, true, nullptr},
        {"equal checksum", factory, std::nullopt, false, false, "Request download error"},
        {"zero-length download", fixture, std::string(), false, true, "Create file failed"},
        {"corrupt download", fixture, std::string("\x1f\x8b garbage"), false, true, "Create file failed"},
        {"other file than announced", fixture, [] {
             auto gz = GZipUtils::GZipCompressData(fnd::Data{1, 2, 3});
             return std::string(gz.begin(), gz.end());
         }(), false, true, "Create file failed"},
    };
    for (const auto& c : cases) {
        // Every case starts from the factory file again; otherwise an earlier install would change
        // the checksum sent and could make the new file look already present.
        CISettings::sharedSettings().replaceFileWithPredefinedSpamPhonesFile();
        Configuration::setObject(fnd::Value(c.useTestServer), "KeyUseTestServer");
        svc::BlockListService service;
        ASSERT_TRUE(service.start());
        service.setFile(std::string(c.served.begin(), c.served.end()));
        service.setDownloadOverride(c.downloadOverride);
        DownloadBlockList::setServiceBaseURL(service.baseURL());
        int shown = 0;
        // Stands in for the user, answering at once with button 1, which goes ahead with the
        // download. It captures shown by reference, so it must be removed before this round's
        // variables go.
        DownloadBlockList::setConfirmationPresenter([&shown](const std::shared_ptr<DownloadBlockList>& client) {
            ++shown;
            client->alertViewClickedButtonAtIndex(1);
        });
        // Declared before the client so that it is destroyed after it, since the client's delegate
        // points to it.
        Recorder recorder;
        auto client = std::make_shared<DownloadBlockList>();
        client->delegate = &recorder;
        client->downloadBlockList(0);
        ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return recorder.done(); }, 20)) << c.name;
        // Runs whatever is still queued, so a second prompt or a second callback would show in the
        // counts below.
        fnd::RunLoop::main().runUntilIdle();

        auto query = service.lastQuery();
        ASSERT_TRUE(query) << c.name;
        EXPECT_TRUE(query->tokenValid) << c.name;
        EXPECT_EQ(query->checkSum, md5(factory)) << c.name;
        EXPECT_EQ(service.requests().front().path, c.useTestServer ? "/updateBlockList.php" : "/updateBlockList") << c.name;
        EXPECT_EQ(shown, c.offered ? 1 : 0) << c.name;
        auto local = *fnd::FileManager::readFile(DownloadBlockList::_filePathForLocalSpamList());
        if (c.failure) {
            EXPECT_EQ(recorder.failures, std::vector<std::string>{c.failure}) << c.name;
            EXPECT_EQ(local, factory) << c.name;
        } else {
            EXPECT_EQ(recorder.finished, 1) << c.name;
            EXPECT_EQ(local, fixture) << c.name;
            // The lookup must use the file just installed. The two numbers also cover both
            // wordings: an exact count of 9999, and "more than ten thousand" for the larger one.
            EXPECT_EQ(SearchSpam::searchSpamData("13912345678"), std::optional<std::string>("已被9999人标记为骚扰电话"));
            EXPECT_EQ(SearchSpam::searchSpamData("13900000001"), std::optional<std::string>("超过1万人标记为诈骗电话"));
        }
        DownloadBlockList::setConfirmationPresenter(nullptr);
    }
}

// The check runs on a thread the app's background work counts: waiting for that work waits for
// the check and its answer, so nothing of it outlives the app's end.
TEST(DownloadBlockList, TheCheckIsBackgroundWorkTheAppWaitsFor) {
    svc::LoopbackService service;
    service.on("GET", "/updateBlockList", [](const svc::RecordedRequest&) {
        svc::Reply slow = svc::Reply::text("{\"retcode\":1}");
        // The delay keeps the check in flight when draining starts; with an instant reply it could
        // be over already and the test would prove nothing about waiting.
        slow.delay = std::chrono::milliseconds(300);
        return slow;
    });
    ASSERT_TRUE(service.start());
    DownloadBlockList::setServiceBaseURL(service.baseURL());
    Recorder recorder;
    auto client = std::make_shared<DownloadBlockList>();
    client->delegate = &recorder;
    client->downloadBlockList(0);
    // The test does not run the main loop itself, so the delegate must have its answer by the time
    // drain returns. The service's retcode 1 makes that answer a failure.
    ASSERT_TRUE(fnd::DispatchQueue::drain(20));
    EXPECT_EQ(recorder.failures, std::vector<std::string>{"Request download error"});
}
