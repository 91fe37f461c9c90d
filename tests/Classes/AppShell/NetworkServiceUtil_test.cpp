/*
 * Checks the wire format of the update service from both ends. Small helpers build the expected
 * bytes by hand, so requests and replies are compared with a layout that does not come from the
 * code under test. The request tests cover the header, the primitive readers and writers and the
 * two bodies built on them. One test then sends real requests to a loopback service and inspects
 * what it decoded, and the rest feed handmade replies to the response parsers.
 */
#include <gtest/gtest.h>

#include "AppShell/Db.h"
#include "AppShell/NetworkServiceUtil.h"
#include "AppShell/ServiceResponse.h"
#include "AppShell/SysUpdateInfo.h"
#include "Net/URLResponse.h"
#include "Update/UpdateService.h"

namespace {
// Takes ints so that values such as 0xde can stand in a braced list without casts; each is cut to
// its low byte.
fnd::Data bytes(std::initializer_list<int> v) {
    fnd::Data d;
    for (int b : v) d.push_back(static_cast<std::uint8_t>(b));
    return d;
}
// The left operand is taken by value, so a chain such as h + x + y grows a copy and leaves h
// usable for the next expectation.
fnd::Data operator+(fnd::Data a, const fnd::Data& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// Converting to unsigned first makes the shifts well defined for negative values: -2 becomes ff ff
// ff fe.
fnd::Data be32(std::int32_t v) {
    auto u = static_cast<std::uint32_t>(v);
    return bytes({int(u >> 24), int((u >> 16) & 255), int((u >> 8) & 255), int(u & 255)});
}
// The prefix counts bytes and no terminator follows, so "ok" becomes 00 00 00 02 6f 6b, six bytes
// in all.
fnd::Data str(const std::string& s) { return be32(int(s.size())) + fnd::Data(s.begin(), s.end()); }

// The 32 characters here plus a four-byte length give the 36 bytes counted in the header test.
const std::string kId = "0123456789ABCDEF0123456789ABCDEF";

fnd::Data driverHeader(std::int32_t userID) {
    return NetworkServiceUtil::genericHeader(8, userID, 0, 10008, 102478, kId, "2.0", "iPhone 4S", 0);
}
}  // namespace

TEST(NetworkServiceUtil, GenericHeaderIs76BytesOfBigEndianFields) {
    fnd::Data h = driverHeader(0);
    // 5 ints, then three length-prefixed strings without terminators: 20 + 36 + 7 + 13.
    fnd::Data expected = be32(8) + be32(0) + be32(0) + be32(10008) + be32(102478) + str(kId) + str("2.0") + str("iPhone 4S");
    ASSERT_EQ(h.size(), 76u);
    EXPECT_EQ(h, expected);
    // Four bytes per int put the fourth one at offsets 12 to 15, so its two low bytes are at 14
    // and 15.
    EXPECT_EQ(h[14], 0x27);  // 10008 = 0x2718, high byte first
    EXPECT_EQ(h[15], 0x18);
}

TEST(NetworkServiceUtil, StringsWriteUtf8LengthAndDropMalformedBytes) {
    fnd::Data d;
    std::size_t used = 0;
    NetworkServiceUtil::writeString("中a", d, &used);
    // Two characters, but 3 + 1 = 4 bytes of UTF-8, plus 4 for the length.
    EXPECT_EQ(used, 8u);
    EXPECT_EQ(d, be32(4) + bytes({0xE4, 0xB8, 0xAD, 'a'}));
    d.clear();
    // The literal is split because "\xffb" would be read as one longer hex escape.
    NetworkServiceUtil::writeString(std::string("a\xff" "b", 3), d);
    // The length is taken after the bad byte is dropped, so it says 2 although 3 bytes went in.
    EXPECT_EQ(d, be32(2) + bytes({'a', 'b'}));
    d.clear();
    NetworkServiceUtil::writeString({}, d);
    EXPECT_EQ(d, be32(0));
}

TEST(NetworkServiceUtil, ReadersCheckBoundsAndReportConsumption) {
    // The int fills offsets 0 to 3, the long 4 to 11 and the string 12 to 17, which gives the
    // offsets used below.
    fnd::Data d = be32(-2) + bytes({0xde, 0xad, 0xbe, 0xef, 0xff, 0xff, 0xff, 0xfe}) + str("ok");
    // Starts at a value no read produces, so a count that was not written would show.
    std::size_t used = 99;
    EXPECT_EQ(NetworkServiceUtil::readInt(d, 0, &used), -2);
    EXPECT_EQ(used, 4u);
    // A long is 8 bytes of which only the low half is read, with its sign.
    EXPECT_EQ(NetworkServiceUtil::readLong(d, 4, &used), -2);
    EXPECT_EQ(used, 8u);
    EXPECT_EQ(NetworkServiceUtil::readString(d, 12, &used), "ok");
    EXPECT_EQ(used, 6u);
    // Starting one byte late, the length is read from 00 00 02 6f, which is 623, with a single
    // byte left after it.
    EXPECT_FALSE(NetworkServiceUtil::readString(d, 13, &used));  // length runs past the end
    EXPECT_EQ(used, 0u);
    EXPECT_FALSE(NetworkServiceUtil::readInt(d, d.size() - 3, &used));
    // Adding 4 to this offset would wrap around to 3, so a bounds check by plain addition would
    // wrongly pass.
    EXPECT_FALSE(NetworkServiceUtil::readInt(d, SIZE_MAX, &used));
    // A negative length must be refused before it is turned into a huge unsigned size.
    EXPECT_FALSE(NetworkServiceUtil::readBlock(be32(-1), 0, &used));
    EXPECT_FALSE(NetworkServiceUtil::readInt(ReplyBytes{}, 0, &used));
}

TEST(NetworkServiceUtil, CheckUpdateBodyIsHeaderThenFourZeroBytes) {
    fnd::Data h = driverHeader(77);
    fnd::Data body = NetworkServiceUtil::checkUpdateBody(h, 0, 0, nullptr, nullptr);
    // The four bytes are the two number arguments and one zero count for each null list.
    EXPECT_EQ(body, h + bytes({0, 0, 0, 0}));

    std::vector<std::string> software{"a"};
    std::vector<DbDb> dbs(2);
    dbs[0].dbid = 14;
    dbs[0].timestamp = 7;
    dbs[1].dbid = 3;
    // A timestamp can be set from a plain number or from a date; either way it goes out as a
    // four-byte int, here 7 and 1000.
    dbs[1].timestamp = fnd::Date::fromUnix(1000);
    EXPECT_EQ(NetworkServiceUtil::checkUpdateBody(h, 1, 2, &software, &dbs),
              h + bytes({1, 2, 1}) + str("a") + bytes({2, 14}) + be32(7) + bytes({3}) + be32(1000));
}

TEST(NetworkServiceUtil, RegisterBodyEndsWithStateTimeAndNone) {
    fnd::Data h = driverHeader(0);
    fnd::Data body = NetworkServiceUtil::registerBody(h, "iPhone 4S", "000000000000000", {0, 0, 0, 0}, 1360000000, "none");
    EXPECT_EQ(body, h + str("iPhone 4S") + str("000000000000000") + bytes({0, 0, 0, 0}) + be32(1360000000) + str("none"));
    // The last 16 bytes are 4 of state, 4 of time, 4 of length and the 4 letters of "none".
    fnd::Data tail(body.end() - 16, body.end());
    EXPECT_EQ(tail, bytes({0, 0, 0, 0}) + be32(1360000000) + bytes({0, 0, 0, 4, 'n', 'o', 'n', 'e'}));
}

TEST(NetworkServiceUtil, ExchangesWithTheLoopbackService) {
    svc::UpdateService service;
    ASSERT_TRUE(service.start());
    service.setRegisterReply(200, 4242, 5);
    net::Error error;
    auto reg = NetworkServiceUtil::Register(service.registerURL(), driverHeader(0), "iPhone 4S", "000000000000000",
                                            {0, 0, 0, 0}, 1360000000, "none", &error);
    ASSERT_TRUE(reg);
    EXPECT_EQ(reg->code, 200);
    EXPECT_EQ(reg->userID, 4242);
    EXPECT_EQ(reg->registerCode, 5);
    auto check = NetworkServiceUtil::CheckUpdate(service.checkUpdateURL(), driverHeader(4242), 0, 0, nullptr, nullptr, &error);
    ASSERT_TRUE(check);
    EXPECT_EQ(check->code, 200);

    // The service keeps what it decoded from each request, so these checks cover the whole path
    // from encoder to receiver.
    ASSERT_EQ(service.registrations().size(), 1u);
    const auto r = service.registrations()[0];
    EXPECT_EQ(r.header.uiType, 10008);
    EXPECT_EQ(r.header.channel, 102478);
    // The header and the body carry separate identifiers: kId travels in the header, the zeros
    // passed to Register in the body.
    EXPECT_EQ(r.header.imei, kId);
    EXPECT_EQ(r.imei, "000000000000000");
    EXPECT_EQ(r.timeFromInstall, 1360000000);
    EXPECT_EQ(r.error, "none");
    ASSERT_EQ(service.checks().size(), 1u);
    EXPECT_EQ(service.checks()[0].header.userID, 4242);
    EXPECT_EQ(service.refusedCount(), 0u);

    // A refused registration is not a decoded reply; neither is a reply code other than 200.
    service.setRegisterReply(404, 0);
    auto refused = NetworkServiceUtil::Register(service.registerURL(), driverHeader(0), "m", "i", {0, 0, 0, 0}, 0,
                                                "none", &error);
    ASSERT_TRUE(refused);
    // A 404 still yields a response object holding the code, so a caller must look at the code
    // before using the user id.
    EXPECT_EQ(refused->code, 404);
    EXPECT_EQ(refused->userID, 0);
    // Here there is no object at all, so callers have to handle an empty result as well as a code
    // other than 200.
    EXPECT_FALSE(NetworkServiceUtil::CheckUpdate(service.baseURL() + "/nowhere", driverHeader(1), 0, 0, nullptr,
                                                 nullptr, &error));
    // The port is read while the service runs, so that the last request goes to an address where
    // nothing listens any more.
    int port = service.port();
    service.stop();
    // Cleared so that the code checked below can come from the last call alone.
    error = {};
    EXPECT_FALSE(NetworkServiceUtil::CheckUpdate("http://127.0.0.1:" + std::to_string(port) + "/x", driverHeader(1), 0,
                                                 0, nullptr, nullptr, &error));
    EXPECT_EQ(error.code, net::Error::CannotConnectToHost);
}

TEST(ServiceResponse, CodeOtherThan200DecodesNothingElse) {
    // The rest of the reply would decode as a user id if the code were ignored.
    auto r = RegisterResponse::parseData(be32(404) + be32(99) + be32(1));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->code, 404);
    EXPECT_EQ(r->userID, 0);
    auto c = CheckUpdateResponse::parseData(be32(404) + bytes({5}));
    ASSERT_TRUE(c);
    EXPECT_TRUE(c->softwareUpdates.empty());
    EXPECT_FALSE(ServiceResponse::parseData(be32(200)));
}

TEST(ServiceResponse, CheckUpdateWithSoftwareAndDescription) {
    // One software entry is three strings, two ints for size and the essential mark, and a
    // description string.
    fnd::Data info = str("app") + str("http://u") + str("1.2") + be32(1234) + be32(0) + str("new");
    fnd::Data reply = be32(200) + bytes({2}) + info + (str("b") + str("") + str("") + be32(1) + be32(1) + str("")) +
                      bytes({3}) + str("3 databases");
    auto r = CheckUpdateResponse::parseData(reply);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->softwareUpdates.size(), 2u);
    EXPECT_EQ(r->softwareUpdates[0]->name, "app");
    EXPECT_EQ(r->softwareUpdates[0]->size, 1234);
    EXPECT_TRUE(r->softwareUpdates[0]->essential);  // essential int 0
    EXPECT_FALSE(r->softwareUpdates[1]->essential);
    EXPECT_EQ(r->softwareUpdates[0]->description, "new");
    EXPECT_EQ(r->dbUpdateCount, 3);
    EXPECT_EQ(r->dbUpdateDescription, "3 databases");
    // No description follows a count of 0.
    auto none = CheckUpdateResponse::parseData(be32(200) + bytes({0, 0}));
    ASSERT_TRUE(none);
    EXPECT_EQ(none->dbUpdateDescription, "");
}

TEST(ServiceResponse, KeywordCountsAndLengthsAreLittleEndian) {
    // Count 2 as little-endian 02 00; lengths whose second byte does not count.
    fnd::Data block = bytes({2, 0, 3, 0x7f, 'a', 'b', 'c', 2, 0, 0xff, 0xfe});
    std::size_t used = 0;
    auto k = DbKeyword::parseData(block, 0, &used, 14, 9);
    ASSERT_TRUE(k);
    // The count includes the skipped text: 2 for the count, 2 + 3 for "abc" and 2 + 2 for the bad
    // one make 11. A smaller figure would put a following reader in the wrong place.
    EXPECT_EQ(used, block.size());
    EXPECT_EQ(k->keywords, std::vector<std::string>{"abc"});  // the undecodable second text is skipped
    EXPECT_EQ(k->version, 9);
    // The text claims nine bytes and one is there, so the whole block is refused instead of being
    // cut short.
    EXPECT_FALSE(DbKeyword::parseData(bytes({1, 0, 9, 0, 'x'}), 0, &used));

    // Inside a V8 update: type 14 block as keywords, type 1 as number files, a long session id.
    fnd::Data numbers = be32(1) + str("telnum.dat") + be32(2) + bytes({1, 2});
    // After the code come the eight bytes of the session id, with -7 in the low half, and a
    // one-byte count. Each database is then a type byte, two ints, a byte length and that many
    // bytes.
    fnd::Data v8 = be32(200) + be32(0) + be32(-7) + bytes({2}) + bytes({14}) + be32(3) + be32(0) + be32(int(block.size())) +
                   block + bytes({1}) + be32(4) + be32(0) + be32(int(numbers.size())) + numbers;
    auto u = DbUpdateResponseV8::parseData(v8);
    ASSERT_TRUE(u);
    EXPECT_EQ(u->sessionId, -7);
    EXPECT_EQ(u->dbCount, 2);
    EXPECT_EQ(u->dbTypes[0], 14);
    EXPECT_EQ(u->dbTypes[1], 1);
    ASSERT_EQ(u->dbs.size(), 2u);
    // The list holds pointers to a common base, so the cast also proves that type 1 was parsed
    // into the number-file class.
    auto files = std::dynamic_pointer_cast<DbNumberDb>(u->dbs[1]);
    ASSERT_TRUE(files);
    EXPECT_EQ(files->files.at("telnum.dat"), bytes({1, 2}));
    // With two databases in the reply, data holds the bytes of the last one.
    EXPECT_EQ(u->data, numbers);
}

TEST(ServiceResponse, MoreThan128DatabasesIsRefused) {
    // All 129 entries are well formed, 1 + 4 + 4 + 4 = 13 bytes with an empty payload, so the
    // count is the one reason left for refusing.
    fnd::Data v8 = be32(200) + be32(0) + be32(1) + bytes({129});
    for (int i = 0; i < 129; ++i) v8 = v8 + bytes({50}) + be32(0) + be32(0) + be32(0);
    EXPECT_FALSE(DbUpdateResponseV8::parseData(v8));
}
