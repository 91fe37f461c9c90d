// The backup client's readers of outside bytes: the restore streams, the XML replies, and the
// request texts it builds, read back by the service's own decoder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Backup/BackupService.h"
#include "BackupWire.h"
#include "ContactsBackup/AddressStreamParser.h"
#include "ContactsBackup/BackupTempFiles.h"
#include "ContactsBackup/RequestURL.h"
#include "ContactsBackup/ResponseParser.h"
#include "ContactsBackup/RestoreStream.h"
#include "Crypto/Base64.h"
#include "Foundation/Bundle.h"
#include "Foundation/FileManager.h"
#include "Foundation/Sandbox.h"

using namespace wire;
using State = RestoreStream::State;

namespace {

TEST(RestoreStreamReader, ReadsItemsAndRefusesWhatDoesNotCheckOut) {
    const std::string two = items({{1, "cards"}, {8, "events of the calendar"}});
    std::string refused;
    // The head of a reply: the code, then the length of the text in bytes. The three characters of
    // "无记录" take three bytes each in UTF-8, hence 9.
    le16(refused, 5);
    le16(refused, 9);
    refused += "无记录";
    std::string flipped = okStream(two);
    // The third byte from the end lies in the last item's cipher text, so all lengths stay right
    // and only the MD5 can tell.
    flipped[flipped.size() - 3] ^= 1;  // one wrong byte after the MD5 text
    std::string longer = items({{1, "cards"}});
    // The body begins with two bytes of count and two of type, so the first item's length fills
    // bytes 4 to 7 with the lowest byte first. Changing byte 7 sets the highest one and makes the
    // length more than two thousand million.
    longer[7] = 0x7f;  // the item claims more bytes than follow
    // Eight bytes that are no cipher text of the payload key, between two items that are.
    std::string odd;
    // Written field by field, because `items` enciphers whatever it is given: the count, then for
    // each item its type, its length and its bytes. The middle one is a whole cipher block with a
    // correct length, so nothing but the deciphering can fail.
    le16(odd, 3);
    const std::string good1 = enciphered("cards"), good8 = enciphered("events");
    le16(odd, 1);
    le32(odd, std::uint32_t(good1.size()));
    odd += good1;
    le16(odd, 1);
    le32(odd, 8);
    odd += "12345678";
    le16(odd, 8);
    le32(odd, std::uint32_t(good8.size()));
    odd += good8;
    std::string none;
    le16(none, 0);
    // A damaged stream gives no items at all, while an item that does not decipher costs only
    // itself and stays in the list as nullopt. A refusal keeps its code and text, and nothing
    // after them is read. Three bytes are too few even for the two leading 16-bit fields, so they
    // are unreadable and not damaged.
    const struct {
        const char* name;
        std::string stream;
        State state;
        int code;
        std::string desc;
        std::vector<std::optional<std::string>> items;
    } cases[] = {
        {"two items", okStream(two), State::Items, 0, "", {"cards", "events of the calendar"}},
        {"a refusal, whatever follows", refused + okStream(two), State::Refused, 5, "无记录", {}},
        {"a wrong byte", flipped, State::Damaged, 0, "", {}},
        {"the MD5 in upper case", okStream(two, crypto::md5Hex(two, true)), State::Damaged, 0, "", {}},
        {"a length past the end", okStream(longer), State::Damaged, 0, "", {}},
        {"bytes after the last item are not read", okStream(two + "x"), State::Items, 0, "", {"cards", "events of the calendar"}},
        {"an item that does not decipher stands alone", okStream(odd), State::Items, 0, "", {"cards", std::nullopt, "events"}},
        {"no items", okStream(none), State::Empty, 0, "", {}},
        {"no items, then bytes", okStream(none + "xyz"), State::Empty, 0, "", {}},
        {"three bytes", std::string("\0\0\0", 3), State::Unreadable, 0, "", {}},
    };
    for (const auto& c : cases) {
        const RestoreStream r = readRestoreStream(bytes(c.stream));
        EXPECT_EQ(r.state, c.state) << c.name;
        EXPECT_EQ(r.code, c.code) << c.name;
        EXPECT_EQ(r.desc, c.desc) << c.name;
        std::vector<std::optional<std::string>> got;
        // An item without data becomes nullopt and not an empty text, so the two cannot be
        // mistaken for each other.
        for (const auto& item : r.items) got.push_back(item.data ? std::optional<std::string>(text(*item.data)) : std::nullopt);
        EXPECT_EQ(got, c.items) << c.name;
    }
    // The item that did not decipher keeps its place and its type, so that its failure can be
    // reported under the right title.
    const RestoreStream ok = readRestoreStream(bytes(okStream(odd)));
    ASSERT_EQ(ok.items.size(), 3u);
    EXPECT_EQ(ok.items[0].type, 1);
    EXPECT_EQ(ok.items[1].type, 1);
    EXPECT_EQ(ok.items[2].type, 8);
}

TEST(SingleRestoreStream, CodesDescAndThePayloadInATemporaryFile) {
    // Builds the reply of a single record: the code, the text with its length and, only for code
    // 0, the MD5 text, the payload's length and the payload. Unlike the stream above it has no
    // count and no type. `length` is passed apart from the payload so that a case can claim more
    // than it sends.
    auto single = [](int code, const std::string& desc, const std::string& md5, const std::string& payload, int length) {
        std::string s;
        le16(s, std::uint32_t(code));
        le16(s, std::uint32_t(desc.size()));
        s += desc;
        if (code != 0) return s;
        le16(s, std::uint32_t(md5.size()));
        s += md5;
        le32(s, std::uint32_t(length));
        return s + payload;
    };
    // The one parser reads all the replies below, so each parse must also clear what the one
    // before it left.
    AddressStreamParser p;
    // Code 10000 gives no result at all, while a refusal such as 3 gives one with its code and
    // text.
    p.parse(bytes(single(10000, "x", "", "", 0)));
    EXPECT_FALSE(p.getResult());

    p.parse(bytes(single(3, "登录已失效", "", "", 0)));
    ASSERT_TRUE(p.getResult());
    EXPECT_EQ(p.getResult()->retcode, 3);
    EXPECT_EQ(p.getResult()->desc, "登录已失效");

    const std::string cipher = enciphered("BEGIN:VCARD");
    // The deciphered payload is handed over twice: in memory, and as a new file in the backup
    // folder.
    p.parse(bytes(single(0, "", "abc", cipher, int(cipher.size()))));
    ASSERT_TRUE(p.getResult());
    EXPECT_EQ(p.getResult()->retcode, 0);
    EXPECT_EQ(p.getResult()->md5, "abc");
    EXPECT_EQ(text(p.getResult()->decrypted), "BEGIN:VCARD");
    EXPECT_EQ(fnd::FileManager::readText(p.getResult()->tmpPath), "BEGIN:VCARD");
    EXPECT_EQ(fnd::path::deletingLastComponent(p.getResult()->tmpPath), backupTempDirectory());

    // One byte more is claimed than follows. The service's code was 0, but the client's own code
    // replaces it, and neither a path nor data remains from the good reply before.
    p.parse(bytes(single(0, "", "abc", cipher, int(cipher.size()) + 1)));  // runs past the end
    ASSERT_TRUE(p.getResult());
    EXPECT_EQ(p.getResult()->retcode, backupcode::kDamagedStream);
    EXPECT_TRUE(p.getResult()->tmpPath.empty());
    EXPECT_TRUE(p.getResult()->decrypted.empty());
}

TEST(XmlReplies, CodesTextsAndRecords) {
    ResponseParser plain;
    plain.parse(bytes("<r><desc>before</desc><retcode>7</retcode></r>"));
    ASSERT_TRUE(plain.getResult());
    EXPECT_EQ(plain.getResult()->retcode, 7);
    EXPECT_EQ(plain.getResult()->desc, "");  // a desc before the code is not kept

    // A new parser, so that neither the code nor the text of the reply above can carry over.
    plain = ResponseParser();
    // The later of two desc elements counts, even when it is empty: "x" is replaced.
    plain.parse(bytes("<r><retcode>0</retcode><desc>x</desc><desc/></r>"));
    EXPECT_EQ(plain.getResult()->desc, "");  // an empty element is the empty text

    plain = ResponseParser();
    plain.parse(bytes("<r><desc>no code</desc></r>"));
    // The code is what makes a reply. A text alone gives no result.
    EXPECT_FALSE(plain.getResult());

    RecordsResponseParser list;
    // The three records differ on purpose: the first has every field, the second lacks timestamp
    // and size, the third lacks the type as well. The open element at the end makes the document
    // end in an error.
    list.parse(bytes("<?xml version=\"1.0\"?><response><retcode>0</retcode><desc>成功</desc><rcdnum>3</rcdnum>"
                     "<record><id>11</id><type>1</type><timestamp>1400000000</timestamp><comment>100001</comment>"
                     "<size>2048</size></record><record><id>12</id><type>8</type><comment>100000</comment></record>"
                     "<record><id>13</id><comment>12</comment></record><broken>"));
    ASSERT_TRUE(list.getResult());  // what came before the error stands
    EXPECT_EQ(list.getResult()->desc, "成功");
    EXPECT_EQ(list.recordNum(), "3");
    ASSERT_EQ(list.records().size(), 3u);
    // A comment of 100001 is dropped and the rest of the record kept, while 100000 in the next
    // record still passes. The largest count accepted is therefore 100000.
    EXPECT_EQ(list.records()[0], (Record{"11", "1", "1400000000", "", "2048"}));
    EXPECT_EQ(list.records()[1].comment, "100000");
    EXPECT_EQ(list.records()[2].comment, "12");
}

// Takes a request URL apart again: the path from "/service" up to the query, and all that follows
// "?parae=", which is 7 characters long. The service's own decoder deciphers the text, so client
// and service are checked against each other. A URL the client refused to build gives nullopt.
std::optional<svc::BackupService::Request> sent(const RequestURL& url) {
    if (!url) return std::nullopt;
    const auto at = url->find("?parae=");
    const auto slash = url->find("/service");
    return svc::BackupService::decode(url->substr(slash, at - slash), url->substr(at + 7));
}

TEST(RequestUrls, TheParameterTextOfEachAction) {
    const std::string v = fnd::Bundle::main().shortVersionString();
    const std::string h = "0123456789abcdef0123456789abcdef";
    // `first` is the generation the service recognises. In these cases first-generation texts
    // carry Imei, User and Password, and second-generation ones Mid and PdtId. A restore given no
    // record asks for RecordId -1, and with several types there is one id for each, as in "-1,-1".
    const struct {
        RequestURL url;
        bool first;
        std::string text;
    } cases[] = {
        {multiServiceBackupRequestURL("13900000001", h, "1,8", h, "523,40"), true,
         "Action=MultiServiceBackup&Imei=888888888888888&UiVer=200&MyVer=" + v + "&User=13900000001&Password=" + h +
             "&AppType=1,8&Md5=" + h + "&Comments=523,40"},
        {restoreV2RequestURL("1,8", "-1,-1"), false,
         "Action=MSRestore&Mid=888888888888888&UiVer=200&MyVer=" + v + "&PdtId=1&AppType=1,8&RecordId=-1,-1"},
        {restoreRequestURL("u", h), true,
         "Action=Restore&Imei=888888888888888&UiVer=200&MyVer=" + v + "&User=u&Password=" + h + "&RecordId=-1"},
        {batchBackupV2RequestURL("1", "5", "i386", "机型"), false,
         "Action=MSBatchBackup&Mid=888888888888888&UiVer=200&MyVer=" + v + "&PdtId=1&AppType=1&RecordId=5&Model=i386&Comment=机型"},
        {inventoryV2RequestURL("8"), false,
         "Action=MSInventory&Mid=888888888888888&UiVer=200&MyVer=" + v + "&PdtId=1&AppType=8&Limit=10"},
    };
    for (const auto& c : cases) {
        auto q = sent(c.url);
        ASSERT_TRUE(q) << c.text;
        // The whole text is compared, so the order of the parameters counts as well as their
        // values.
        EXPECT_EQ(q->text, c.text);
        EXPECT_EQ(q->firstGeneration, c.first) << c.text;
    }
    // Kept out of the table because the text ends in a signature. Its beginning is compared, and
    // the service's check decides on the rest.
    auto reg = sent(registerRequestURL("13900000001", h));
    ASSERT_TRUE(reg);
    EXPECT_TRUE(reg->signatureValid);
    EXPECT_THAT(reg->text, testing::StartsWith("Action=Register&Imei=888888888888888&UiVer=200&MyVer=" + v +
                                               "&User=13900000001&Password=" + h + "&Sign="));
    // The Base64 goes into the query raw: "+", "/" and "=" as they are.
    const std::string url = *loginRequestURL("13900000001", h);
    const std::string b64 = url.substr(url.find("?parae=") + 7);
    // The text decodes as it stands and holds no "%", so nothing was percent-encoded on the way
    // into the URL.
    EXPECT_TRUE(crypto::base64Decode(b64));
    EXPECT_EQ(b64.find('%'), std::string::npos);
}

// Values that would change what the text says, or that an ASCII action cannot carry, are refused.
TEST(RequestUrls, RefuseValuesTheTextCannotCarry) {
    // A well-formed password text throughout, so that each refusal can only come from the other
    // value.
    const std::string h = "0123456789abcdef0123456789abcdef";
    // In the text this would read as a second Password parameter.
    EXPECT_FALSE(loginRequestURL("bob&Password=x", h));
    EXPECT_FALSE(loginRequestURL("bob=1", h));
    EXPECT_FALSE(loginRequestURL("张三", h));  // an ASCII action
    EXPECT_FALSE(batchBackupV2RequestURL("1", "5", "i386", "a&b"));
    EXPECT_TRUE(batchBackupV2RequestURL("1", "5", "i386", "张三的手机"));  // a UTF-8 one
    // The rule covers the list of types as well as names and comments: this value would bring in a
    // Limit of its own.
    EXPECT_FALSE(multiServiceInventoryRequestURL("13900000001", h, "1&Limit=1000"));
}

TEST(TemporaryFiles, NewNamesInTheBackupFolderAndOnlyItIsEmptied) {
    const fnd::Data data = bytes("payload");
    // Collects the names from both functions below, so that they must differ from each other and
    // not only from call to call.
    std::set<std::string> names;
    for (int i = 0; i < 5; ++i) {
        auto path = writeTempArchive(data);
        ASSERT_TRUE(path);
        EXPECT_EQ(fnd::FileManager::readFile(*path), data);
        EXPECT_TRUE(names.insert(*path).second);
        // The file exists as soon as its path is returned. That reserves the name, so a later call
        // cannot hand it out again.
        const std::string reserved = tempArchivePath("_cloud_recovery.vcf");
        EXPECT_TRUE(fnd::FileManager::fileExists(reserved));
        EXPECT_TRUE(names.insert(reserved).second);
        EXPECT_EQ(fnd::path::deletingLastComponent(reserved), fnd::Sandbox::tmp() + "/backup");
    }
    // Lies beside the backup folder and not in it, so the reset must leave it alone. Emptying all
    // of the temporary directory would take it away.
    const std::string other = fnd::Sandbox::tmp() + "/advisor-cache.json";
    ASSERT_TRUE(fnd::FileManager::writeFile(other, std::string_view("{}")));
    EXPECT_TRUE(resetTempDirectory());
    EXPECT_TRUE(fnd::FileManager::contentsOfDirectory(backupTempDirectory()).empty());
    EXPECT_TRUE(fnd::FileManager::fileExists(other));
}

}  // namespace
