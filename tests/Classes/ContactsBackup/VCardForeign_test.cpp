// Cards other programs write, read as the vCard 2.1 and 3.0 standards say: folded and grouped
// lines, names in any case, TYPE lists and several bare parameters, quoted-printable without
// ENCODING=, other character sets (double-byte ones whose characters may end in the byte of "\"),
// vCard 3.0 and 4.0 escapes, base64 photos, quoted parameter values and short cards. Each
// fixture of tests/fixtures/vcard is restored into the book and compared field by field with what
// python3-vobject reads of the same file; cards another program left with the backup service go
// through a restore and the next backup, read by the peer at both ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "AppShell/GZipUtils.h"
#include "BackupTestKit.h"
#include "ContactsBackup/ABRecovery.h"
#include "ContactsBackup/DSDataManager.h"
#include "ContactsBackup/DSNetworkAPIBackup.h"
#include "ContactsBackup/DSNetworkAPIRestore.h"
#include "ContactsBackup/VCard.h"
#include "ContactsBackup/VCardFormatter.h"
#include "ContactsBackup/VCardItem.h"
#include "Foundation/Charset.h"
#include "Foundation/FileManager.h"
#include "Foundation/Sandbox.h"
#include "Foundation/Text.h"
#include "support/CloudServices.h"
#include "support/Fixtures.h"
#include "support/Shell.h"

using namespace backuptest;
using namespace std::string_literals;

namespace {

std::string fixtureText(const std::string& name) {
    return fnd::FileManager::readText(fixturePath("vcard/" + name)).value_or("<missing fixture>");
}

// A line break inside a value, shown so that one field stays one line of the peer's output.
std::string oneLine(std::string v) {
    for (std::size_t at; (at = v.find('\n')) != std::string::npos;) v.replace(at, 1, "\u00b6");
    return v;
}

// A person's fields as "NAME=value" lines, values only, in the peer script's form.
std::vector<std::string> fieldLines(const dev::Person& p) {
    std::vector<std::string> out;
    if (!p.firstName.empty() || !p.lastName.empty() || !p.middleName.empty())
        out.push_back("N=" + p.lastName + ";" + p.firstName + ";" + p.middleName + ";" + p.prefix + ";" + p.suffix);
    auto single = [&](const char* name, const std::string& v) {
        if (!v.empty()) out.push_back(std::string(name) + "=" + v);
    };
    single("ORG", p.department.empty() ? p.organization : p.organization + "|" + p.department);
    single("NOTE", p.note);
    single("TITLE", p.jobTitle);
    single("NICKNAME", p.nickname);
    for (const auto& e : p.phones.entries()) out.push_back("TEL=" + e.value);
    for (const auto& e : p.emails.entries()) out.push_back("EMAIL=" + e.value);
    for (const auto& e : p.urls.entries()) out.push_back("URL=" + e.value);
    for (const auto& e : p.addresses.entries()) {
        auto part = [&](const char* k) {
            auto it = e.value.find(k);
            return it == e.value.end() ? std::string() : it->second;
        };
        out.push_back("ADR=" + part(dev::kPersonAddressStreetKey) + "|" + part(dev::kPersonAddressCityKey) + "|" +
                      part(dev::kPersonAddressStateKey) + "|" + part(dev::kPersonAddressZIPKey) + "|" +
                      part(dev::kPersonAddressCountryKey));
    }
    for (auto& line : out) line = oneLine(std::move(line));
    return out;
}

// A copy of a card file whose CHARSET parameters name their sets as the reader takes the labels,
// so that the peer, which knows sets by Python's names, converts with the same tables.
std::string withLabelsMapped(const std::string& path) {
    std::string text = fnd::FileManager::readText(path).value_or("");
    for (std::size_t at = 0; (at = text.find("CHARSET=", at)) != std::string::npos;) {
        at += 8;
        const std::size_t end = text.find_first_of(";:", at);
        if (end == std::string::npos) break;
        if (const auto encoding = fnd::text::encodingForLabel(std::string_view(text).substr(at, end - at)))
            text.replace(at, end - at, *encoding);
    }
    const std::string copy = fnd::Sandbox::tmp() + "/peer-input.vcf";
    std::ofstream(copy, std::ios::binary) << text;
    return copy;
}

// What python3-vobject reads of a file: the fields the contact model holds, as fieldLines writes
// them. The file's text is in `encoding` (Python's name); CHARSET labels are mapped as the reader
// takes them unless `mapLabels` is false.
std::vector<std::string> peerLines(const std::string& path, const std::string& encoding = "ascii", bool mapLabels = true) {
    const std::string script = fnd::Sandbox::tmp() + "/peer.py";
    std::ofstream(script) << R"(import sys, vobject
held = ('N', 'ORG', 'NOTE', 'TITLE', 'NICKNAME', 'TEL', 'EMAIL', 'URL', 'ADR')
for card in vobject.readComponents(open(sys.argv[1], encoding=sys.argv[2]).read(), allowQP=True):
    for line in card.lines():
        if line.name not in held: continue
        v = line.value
        if line.name == 'N': v = ';'.join([v.family, v.given, v.additional, v.prefix, v.suffix])
        if line.name == 'ADR': v = '|'.join([v.street, v.city, v.region, v.code, v.country])
        if isinstance(v, list): v = '|'.join(x for x in v if x)
        print(line.name + '=' + v.replace('\n', '\u00b6'))
)";
    std::vector<std::string> out;
    const std::string input = mapLabels ? withLabelsMapped(path) : path;
    for (const std::string& l : fnd::text::split(shell::output("/usr/bin/python3 " + script + " " + input + " " + encoding), "\n"))
        if (!l.empty()) out.push_back(l);
    return out;
}

std::vector<std::string> sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

class VCardForeign : public DeviceZone {
protected:
    // The file restored into an empty book: the result and every field of every contact.
    std::pair<ABRecoveryResult, std::vector<std::string>> restored(const std::string& text) {
        auto book = dev::AddressBook::create();
        for (const auto& p : book->allPeople()) book->removePerson(p.recordId);
        EXPECT_TRUE(book->save());
        const ABRecoveryResult r = ABRecovery().ABRecoveryFromDataString(text, nullptr);
        std::vector<std::string> lines;
        for (const auto& p : dev::AddressBook::create()->allPeople())
            for (auto& l : fieldLines(p)) lines.push_back(std::move(l));
        return {r, lines};
    }
};

}  // namespace

TEST_F(VCardForeign, EveryFieldOfForeignCardsAsThePeerReadsIt) {
    const struct {
        const char* file;
        ABRecoveryResult result;
        std::vector<std::string> fields;
    } cases[] = {
        {"folded-30.vcf", {0, 2, 0, 0, 0, 2},
         {"N=Doe;John;;;", "TEL=905-555-1234", "TEL=+1 416 5550000", "TEL=555-0102", "EMAIL=john.doe@ibm.com",
          "EMAIL=home@example.com", "ORG=IBM|Research", "NOTE=Folded notes go on", "N=Roe;Jane;;;", "TEL=555-0199"}},
        {"params-21.vcf", {0, 1, 0, 0, 0, 1},
         {"N=Smith;Anna;;;", "TEL=+44 7700 900123", "TEL=+44 20 7946 0000", "TEL=+44 20 7946 0001",
          "EMAIL=anna@work.example", "NOTE=Café au lait", "TITLE=Chemist", "ADR=1 Main St|Leeds||LS1 1AA|UK",
          "URL=http://anna.example/"}},
        {"charsets-21.vcf", {0, 3, 0, 0, 0, 3},
         {"N=山田;太郎;;;", "NOTE=café crème € 5", "TEL=090-1234-5678", "N=张;三;;;", "ADR=长安街|北京||100000|中国",
          "TEL=010-12345678", "N=Müller;Jürgen;;;", "ORG=Bäckerei"}},
        // The empty card is counted, as failed; the short one is a person.
        {"short-21.vcf", {0, 2, 0, 1, 0, 3}, {"N=Li;Bo;;;", "N=Wu;Di;;;", "TEL=13800000000"}},
        // Shift_JIS, Big5 and GBK names whose first part ends in a character with the trail byte
        // 0x5C (the byte of "\") right before ";", and a Shift_JIS note with an escaped ";".
        {"doublebyte-21.vcf", {0, 4, 0, 0, 0, 4},
         {"N=伊能;十三;;;", "TEL=090-1111-2222", "N=許;功成;;;", "TEL=02-2345-6789", "N=乗;一郎;;;", "TEL=010-8888-9999",
          "N=Ito;Ken;;;", "NOTE=ソ表;~"}},
        // Every value of a declared set converted, 7-bit ones too (ISO-2022-JP, UTF-16 with ASCII
        // letters), and labels as other programs write them: ks_c_5601-1987 and EUC-KR over CP949
        // bytes, x-gbk and GB2312 over GBK, Big5 over HKSCS, UTF-16 aliases, a UTF-8 alias with
        // blanks around it.
        {"declared-sets-21.vcf", {0, 6, 0, 0, 0, 6},
         {"N=山田;太郎;;;", "NOTE=こんにちは", "TEL=090-2222-3333", "N=Smith;John;;;", "ORG=Смит", "TEL=555-0142",
          "N=김;똠;;;", "ORG=똠", "TEL=010-3333-4444", "N=李;镕;;;", "NOTE=镕", "ADR=镕|广州|||", "TEL=138-0000-1111",
          "N=陳;㗎;;;", "ADR=㗎|香港|||", "TEL=2345-6789", "N=王;小;;;", "TITLE=小", "TEL=010-5555-6666"}},
        // Sets of older Korean and Chinese mail programs, 7-bit with shifts: ISO-2022-KR under
        // both its labels and HZ-GB-2312, whose "~{" and "~}" are plain ASCII.
        {"mail-sets-21.vcf", {0, 3, 0, 0, 0, 3},
         {"N=김;민수;;;", "ORG=서울", "TEL=010-1234-5678", "N=박;지성;;;", "NOTE=안녕하세요", "TEL=010-2345-6789",
          "N=李;华;;;", "ADR=长安街|北京|||", "TEL=138-0000-2222"}},
        // vCard 3.0 and 4.0 escapes in names, notes, addresses, organisations and titles.
        {"escapes-30.vcf", {0, 2, 0, 0, 0, 2},
         {"N=O,Brien;Mary;Ann;;;", "NOTE=Line one¶Line two¶Three, with commas\\backslash",
          "ADR=1 Main St, Apt 2|Springfield|IL|62701|USA", "ORG=Smith, Jones & Co|R\\D", "TITLE=Head, Sales; East",
          "TEL=555-0100", "N=Lee;Ann;;;", "NOTE=a¶b,c;d", "EMAIL=ann@example.com"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const auto [result, fields] = restored(fixtureText(c.file));
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(sorted(fields), sorted(c.fields));
        EXPECT_EQ(sorted(peerLines(fixturePath(std::string("vcard/") + c.file))), sorted(c.fields));
    }
    // Raw Shift_JIS bytes (the peer reads only text), and ISO-2022-CN and -CN-EXT (sets the peer
    // does not know): converted from the named set all the same. The third card is traditional
    // text as glibc's iconv writes it, designating CNS 11643 inside a shifted run after a
    // character GB2312 also has (中華民國, 重慶南路).
    const auto [result, fields] = restored(fixtureText("raw-sjis-21.vcf"));
    EXPECT_EQ(fields, (std::vector<std::string>{"N=山田;太郎;;;", "TEL=090-0000-0000"}));
    const auto [chinese, chineseFields] = restored(fixtureText("mail-sets-cn-21.vcf"));
    EXPECT_EQ(chinese, (ABRecoveryResult{0, 3, 0, 0, 0, 3}));
    EXPECT_EQ(sorted(chineseFields), sorted({"N=王;小明;;;", "TITLE=经理", "TEL=139-0000-3333", "N=陈;静;;;", "NOTE=你好", "TEL=137-0000-4444",
                                             "N=陳;信義;;;", "ORG=中華民國", "ADR=重慶南路一段122號|台北市||100|臺灣", "TEL=0912-000-555"}));
}

// A value is decoded and converted to UTF-8 before it is split and its escapes are read: a
// double-byte character whose trail byte is 0x5C escapes nothing, in 8-bit text as in
// quoted-printable (which the peer cannot read: its test reads text only). vCard 3.0 and 4.0
// read "\n", "\N", "\,", "\;" and "\\"; vCard 2.1, with or without its VERSION line, only "\;".
TEST(VCardDecoding, ValuesAreDecodedBeforeTheyAreSplit) {
    const struct {
        const char* what;
        std::string lines;
        std::vector<std::string> fields;
    } cases[] = {
        {"Shift_JIS 8-bit", "VERSION:2.1\r\nN;CHARSET=SHIFT_JIS:\x88\xC9\x94\x5C;\x8F\x5C\x8E\x4F;;;\r\n", {"N=伊能;十三;;;"}},
        {"Big5 8-bit", "VERSION:2.1\r\nN;CHARSET=BIG5:\xB3\x5C;\xA5\x5C\xA6\xA8;;;\r\n", {"N=許;功成;;;"}},
        {"GBK 8-bit", "VERSION:2.1\r\nN;CHARSET=GBK:\x81\x5C;\xD2\xBB\xC0\xC9;;;\r\n", {"N=乗;一郎;;;"}},
        {"Shift_JIS quoted-printable, every byte escaped",
         "VERSION:2.1\r\nN;CHARSET=SHIFT_JIS;ENCODING=QUOTED-PRINTABLE:=88=C9=94=5C;=8F=5C=8E=4F;;;\r\n", {"N=伊能;十三;;;"}},
        {"Big5 address and organisation",
         "VERSION:2.1\r\nN:Hsu;Kung;;;\r\nADR;HOME;CHARSET=BIG5:;;\xA5\x5C;\xB3\x5C;;;\r\nORG;CHARSET=BIG5:\xB3\x5C;\xA5\x5C\r\n",
         {"N=Hsu;Kung;;;", "ORG=許|功", "ADR=功|許|||"}},
        // 7-bit bytes of a declared set: JIS codes hold ";" and ":", UTF-16 a NUL beside each letter.
        {"ISO-2022-JP 7-bit", "VERSION:2.1\r\nN;CHARSET=ISO-2022-JP:\x1b$B;3ED\x1b(B;\x1b$BB@O:\x1b(B;;;\r\n", {"N=山田;太郎;;;"}},
        {"UTF-16 8-bit", "VERSION:2.1\r\nN;CHARSET=UTF-16:S\0m\0i\0t\0h\0;\0J\0o\0\r\n"s, {"N=Smith;Jo;;;"}},
        {"UTF-16 with a big-endian mark", "VERSION:2.1\r\nNOTE;CHARSET=utf-16;QUOTED-PRINTABLE:=FE=FF=00A=00b\r\n",
         {"NOTE=Ab"}},
        // Without a mark "UTF-16" is big-endian, unless ASCII characters show the other order; a
        // label of no order the standard reads little-endian turns big-endian the same way.
        {"UTF-16 big-endian without a mark",
         "VERSION:2.1\r\nN;CHARSET=UTF-16;ENCODING=QUOTED-PRINTABLE:=5F=20=00;=4E=09=00;=00;=00;\r\nNOTE;CHARSET=UTF-16;QUOTED-PRINTABLE:=4E=00=4E=8C\r\n",
         {"N=张;三;;;", "NOTE=一二"}},
        {"ucs-2 big-endian without a mark", "VERSION:2.1\r\nTITLE;CHARSET=ucs-2;QUOTED-PRINTABLE:=00B=00o=00s=00s\r\n", {"TITLE=Boss"}},
        // A set no table knows: ASCII text is kept, other bytes cannot be read.
        {"unknown set", "VERSION:2.1\r\nN;CHARSET=X-NONE:Roe;Jo;;;\r\nNOTE;CHARSET=X-NONE:caf\xe9\r\n",
         {"N=Roe;Jo;;;", "NOTE=unknown"}},
        // No set named: 8-bit bytes that are no UTF-8 cannot be read either, in plain text as in
        // quoted-printable, and never reach the book as they are.
        {"8-bit bytes without a set",
         "VERSION:2.1\r\nN:Roe;J\xf6;;;\r\nTEL;CELL:090-\xb0" "000\r\nNOTE;QUOTED-PRINTABLE:caf=E9\r\nTITLE:caf\xc3\xa9\r\n",
         {"N=Roe;unknown;;;", "NOTE=unknown", "TITLE=café", "TEL=unknown"}},
        {"3.0 note", "VERSION:3.0\r\nNOTE:a\\nb\\Nc\\,d\\;e\\\\f\\\\ng\r\n", {"NOTE=a¶b¶c,d;e\\f\\ng"}},
        {"3.0 name and address",
         "VERSION:3.0\r\nN:O\\,Brien;Ann\\;Mary;;;\r\nADR:;;1 Main St\\, Apt 2\\nRear;Town\\\\;;;\r\n",
         {"N=O,Brien;Ann;Mary;;;", "ADR=1 Main St, Apt 2¶Rear|Town\\|||"}},
        {"3.0 unknown escape kept", "VERSION:3.0\r\nNOTE:a\\:b\\\r\n", {"NOTE=a\\:b\\"}},
        {"4.0 title", "VERSION:4.0\r\nTITLE:Head\\, Sales\\nEast\r\n", {"TITLE=Head, Sales¶East"}},
        {"2.1 keeps backslashes", "VERSION:2.1\r\nN:A\\;B;C;;;\r\nNOTE:a\\nb\\,c\\\\d\r\n",
         {"N=A;B;C;;;", "NOTE=a\\nb\\,c\\\\d"}},
        {"no VERSION reads as 2.1", "NOTE:a\\nb\\,c\r\n", {"NOTE=a\\nb\\,c"}},
        // A single-valued text is all that follows the colon, its escapes read: vCard 2.1 splits
        // only compound values (N, ADR, ORG) at a ";" left unescaped, as other phones write them.
        {"2.1 single values holding \";\"",
         "VERSION:2.1\r\nN:Wu;Di;;;\r\nNOTE:Office hours: Mon-Fri 9-17; Sat 10-13\r\n"
         "TITLE;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:Caf=C3=A9 owner; chef=3B host\r\nNICKNAME:Di\\; Didi; Wu\r\n"
         "TEL;CELL:13800000001;5\r\nTEL;HOME:010\\;2\r\nEMAIL;INTERNET:\"Wu; Di\"@example.com\r\n"
         "URL:http://example.com/shop;jsessionid=7\r\n",
         {"N=Wu;Di;;;", "NOTE=Office hours: Mon-Fri 9-17; Sat 10-13", "TITLE=Café owner; chef; host", "NICKNAME=Di; Didi; Wu",
          "TEL=13800000001;5", "TEL=010;2", "EMAIL=\"Wu; Di\"@example.com", "URL=http://example.com/shop;jsessionid=7"}},
        {"3.0 single values holding \";\"", "VERSION:3.0\r\nNOTE:a;b\\;c\r\nTEL:1;2\r\n", {"NOTE=a;b;c", "TEL=1;2"}},
    };
    for (const auto& c : cases) {
        const dev::Person p = VCardFormatter().formateABRecordFromVcardString("BEGIN:VCARD\r\n" + c.lines + "END:VCARD\r\n");
        EXPECT_EQ(fieldLines(p), c.fields) << c.what;
    }
}

// Labels from several bare parameters and from TYPE lists, in any case.
TEST(VCardLabels, TypeWordsInAnyFormNameTheLabel) {
    const struct {
        const char* line;
        const char* tel;
        const char* other;
    } cases[] = {
        {"TEL;VOICE;CELL:1", dev::kPersonPhoneMobileLabel, dev::kOtherLabel},
        {"TEL;PREF;CELL:1", dev::kPersonPhoneMobileLabel, dev::kOtherLabel},
        {"TEL;PREF;WORK;VOICE:1", dev::kWorkLabel, dev::kWorkLabel},
        {"TEL;TYPE=cell:1", dev::kPersonPhoneMobileLabel, dev::kOtherLabel},
        {"TEL;TYPE=VOICE,HOME:1", dev::kHomeLabel, dev::kHomeLabel},
        {"TEL;type=WORK;type=FAX:1", dev::kPersonPhoneWorkFAXLabel, dev::kWorkLabel},
        {"TEL;TYPE=\"home,fax\":1", dev::kPersonPhoneHomeFAXLabel, dev::kHomeLabel},
        {"TEL;x-iphone:1", dev::kPersonPhoneIPhoneLabel, dev::kOtherLabel},
        {"TEL;VOICE:1", dev::kOtherLabel, dev::kOtherLabel},
        {"EMAIL;INTERNET;TYPE=work:1", dev::kWorkLabel, dev::kWorkLabel},
    };
    for (const auto& c : cases) {
        const VCardLabel label = *VCardItem::itemWithString(c.line).label;
        EXPECT_EQ(VCard::telLabelCategory(label), c.tel) << c.line;
        EXPECT_EQ(VCard::labelCategory(label), c.other) << c.line;
    }
    EXPECT_TRUE(VCard::isQuatedPrintable(*VCardItem::itemWithString("NOTE;quoted-printable:x").label));
    EXPECT_TRUE(VCard::isQuatedPrintable(*VCardItem::itemWithString("NOTE;encoding=Quoted-Printable:x").label));
    EXPECT_FALSE(VCard::isQuatedPrintable(*VCardItem::itemWithString("NOTE;ENCODING=BASE64:x").label));
    // A quoted parameter value keeps its ":" and ";" out of the value.
    const VCardItem geo = VCardItem::itemWithString("ADR;GEO=\"geo:12.3,45.6\";TYPE=work:;;1 Main St;Town;ST;12345;USA");
    ASSERT_TRUE(geo.value);
    EXPECT_EQ(geo.value->components(), (std::vector<std::string>{"", "", "1 Main St", "Town", "ST", "12345", "USA"}));
    EXPECT_EQ(VCard::labelCategory(*geo.label), dev::kWorkLabel);
}

// Lines: a blank after a line end folds it; "=" at a line's end is a soft break only where
// quoted-printable can stand (not in base64, not in vCard 3.0 plain text).
TEST(VCardLines, FoldsAndSoftBreaks) {
    EXPECT_EQ(VCardFormatter::vCardLines("TEL:905-555-\r\n 1234\r\nNOTE:a\r\n\t b\r\n"),
              (std::vector<std::string>{"TEL:905-555-1234", "NOTE:a b"}));
    EXPECT_EQ(VCardFormatter::vCardLines("PHOTO;ENCODING=BASE64:AAA=\r\nTEL:1\r\nNOTE;QUOTED-PRINTABLE:a=\r\nb\r\n"),
              (std::vector<std::string>{"PHOTO;ENCODING=BASE64:AAA=", "TEL:1", "NOTE;QUOTED-PRINTABLE:a=\r\nb"}));
    EXPECT_EQ(VCardFormatter::vCardLines("VERSION:3.0\r\nNOTE:x=\r\nTEL:1\r\n"),
              (std::vector<std::string>{"VERSION:3.0", "NOTE:x=", "TEL:1"}));
    EXPECT_EQ(VCardFormatter::vCardLines("VERSION:2.1\r\nNOTE:x=\r\ny\r\n"), (std::vector<std::string>{"VERSION:2.1", "NOTE:x=\r\ny"}));
}

// A quoted-printable value whose soft break is followed by an empty line ends without "=".
TEST(VCardDecoding, ASoftBreakBeforeAnEmptyLineLeavesNoEquals) {
    const dev::Person p = VCardFormatter().formateABRecordFromVcardString(
        "BEGIN:VCARD\r\nVERSION:2.1\r\nNOTE;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:=\r\nab=\r\n\r\nTITLE:T\r\nEND:VCARD\r\n");
    EXPECT_EQ(p.note, "ab");
    EXPECT_EQ(p.jobTitle, "T");
    EXPECT_EQ(VCard::utf8Decode("=E4=B8=AD="), "中");
}

// Text in another character set is read into UTF-8, so the card written from it is UTF-8 that
// the reader and the peer read back as the same names.
TEST_F(VCardForeign, OtherCharacterSetsComeBackAsTheyWereAfterAnExport) {
    const std::string text = fixtureText("charsets-21.vcf") + fixtureText("raw-sjis-21.vcf") + fixtureText("doublebyte-21.vcf") +
                             fixtureText("declared-sets-21.vcf") + fixtureText("mail-sets-21.vcf") + fixtureText("mail-sets-cn-21.vcf");
    restored(text);
    std::string exported;
    std::vector<std::string> before;
    for (const auto& p : dev::AddressBook::create()->allPeople()) {
        exported += VCardFormatter::formateVcardFromABRecordRef(p);
        for (auto& l : fieldLines(p)) before.push_back(std::move(l));
    }
    EXPECT_TRUE(fnd::text::isAscii(exported));
    // Every name was read, so none goes back to the service as "unknown", nor with the escapes
    // or NULs of the set it came in.
    EXPECT_EQ(exported.find("unknown"), std::string::npos) << exported;
    EXPECT_EQ(exported.find("=1B"), std::string::npos) << exported;
    EXPECT_EQ(exported.find("=00"), std::string::npos) << exported;
    const auto [again, after] = restored(exported);
    EXPECT_EQ(again.added, 20);
    EXPECT_EQ(sorted(after), sorted(before));
    const std::string path = fnd::Sandbox::tmp() + "/exported.vcf";
    std::ofstream(path, std::ios::binary) << exported;
    EXPECT_EQ(sorted(peerLines(path)), sorted(before));
}

// A card in a declared set names the contact it came from, so its restore merges into that contact
// rather than adding a second one under the set's raw bytes.
TEST_F(VCardForeign, CardsInDeclaredSetsMergeIntoTheContactTheyName) {
    const struct {
        const char* set;
        const char* last;
        const char* first;
        const char* name;  // the N value, quoted-printable in the set
        const char* note;  // the NOTE value, the same way
        const char* noteText;
    } cases[] = {
        {"ISO-2022-JP", "山田", "太郎", "=1B$B;3ED=1B(B;=1B$BB@O:=1B(B;;;", "=1B$B$3$s$K$A$O=1B(B", "こんにちは"},
        {"ks_c_5601-1987", "김", "똠", "=B1=E8;=8C=63;;;", "=8C=63", "똠"},
        {"x-gbk", "李", "镕", "=C0=EE;=E9=46;;;", "=E9=46", "镕"},
        {"UTF-16", "Smith", "John", "S=00m=00i=00t=00h=00;=00J=00o=00h=00n=00;=00;=00;=00", "H=00i=00", "Hi"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        restored("");
        dev::Person p;
        p.lastName = c.last, p.firstName = c.first;
        p.phones.addValue("090-2222-3333", dev::kPersonPhoneMobileLabel);
        auto book = dev::AddressBook::create();
        const dev::RecordID id = book->addPerson(p);
        ASSERT_TRUE(book->save());
        const std::string qp = std::string(";CHARSET=") + c.set + ";ENCODING=QUOTED-PRINTABLE:";
        const ABRecoveryResult r = ABRecovery().ABRecoveryFromDataString(
            "BEGIN:VCARD\r\nVERSION:2.1\r\nN" + qp + c.name + "\r\nNOTE" + qp + c.note + "\r\nTEL;CELL:090-2222-3333\r\nEND:VCARD\r\n",
            nullptr);
        EXPECT_EQ(r, (ABRecoveryResult{1, 0, 0, 0, 0, 1}));
        const auto merged = dev::AddressBook::create()->personWithRecordId(id);
        ASSERT_TRUE(merged);
        EXPECT_EQ(merged->note, c.noteText);
    }
}

// A restore of cards written as "END:vCard" in other case counts each person once.
TEST_F(VCardForeign, CardEndsInAnyCaseSeparatePeople) {
    const auto [r, fields] = restored("BEGIN:VCARD\nVERSION:3.0\nN:A;B;;;\nEND:vcard\nBEGIN:vcard\nVERSION:3.0\nN:C;D;;;\nend:VCARD\n");
    EXPECT_EQ(r, (ABRecoveryResult{0, 2, 0, 0, 0, 2}));
    EXPECT_EQ(fields, (std::vector<std::string>{"N=A;B;;;", "N=C;D;;;"}));
}

// Values in UTF-16 without a byte-order mark, big-endian as "UTF-16" is without one, read as the
// peer reads them when told the order (Python reads such bytes little-endian): names split at
// their ";" rather than coming out empty, and a title whose first ideograph 一 is 4E 00 stays
// Chinese.
TEST_F(VCardForeign, Utf16ValuesWithoutAMarkAreBigEndian) {
    const std::vector<std::string> fields = {"N=王;小明;;;", "NOTE=你好 World", "TITLE=一级经理", "TEL=139-0000-7777",
                                             "N=陈;静;;;", "ORG=中华书局|编辑部", "ADR=王府井大街36号|北京||100006|中国",
                                             "TEL=137-0000-8888"};
    const auto [result, restoredFields] = restored(fixtureText("utf16-values-21.vcf"));
    EXPECT_EQ(result, (ABRecoveryResult{0, 2, 0, 0, 0, 2}));
    EXPECT_EQ(sorted(restoredFields), sorted(fields));
    std::string told = fixtureText("utf16-values-21.vcf");
    for (std::size_t at; (at = told.find("CHARSET=UTF-16;")) != std::string::npos;) told.replace(at, 15, "CHARSET=UTF-16BE;");
    const std::string copy = fnd::Sandbox::tmp() + "/told.vcf";
    std::ofstream(copy, std::ios::binary) << told;
    EXPECT_EQ(sorted(peerLines(copy, "ascii", false)), sorted(fields));
}

namespace {
// The cards python3-vobject writes (vCard 3.0, every ";" and "," of a text escaped) followed by
// cards as other phones write vCard 2.1, whose single-valued texts leave ";" unescaped.
std::string foreignCards() {
    const std::string script = fnd::Sandbox::tmp() + "/write.py";
    std::ofstream(script) << R"(import sys, vobject
c = vobject.vCard()
c.add('n').value = vobject.vcard.Name(family='Roe', given='Jane')
c.add('fn').value = 'Jane Roe'
c.add('note').value = 'Office hours: Mon-Fri 9-17; Sat 10-13\nClosed on holidays'
c.add('title').value = 'Head; Sales'
c.add('nickname').value = 'Jay; JR'
c.add('org').value = ['Acme; Ltd', 'R&D']
c.add('tel').value = '+1 555 0100;22'
c.add('email').value = 'jane@example.com'
c.add('url').value = 'http://example.com/a;b=1'
sys.stdout.write(c.serialize())
)";
    return shell::output("/usr/bin/python3 " + script) +
           "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Wu;Di;;;\r\nNOTE:Office hours: Mon-Fri 9-17; Sat 10-13\r\nTITLE:Buyer; Imports\r\n"
           "NICKNAME:Di; Didi\r\nTEL;CELL:13800000001;5\r\nEMAIL;INTERNET:\"Wu; Di\"@example.com\r\n"
           "URL:http://example.com/shop;jsessionid=7\r\nEND:VCARD\r\n"
           "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=E6=9D=8E;=E5=9B=9B;;;\r\n"
           "NOTE;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=E5=91=A8=E4=B8=80=E8=87=B3=E5=91=A8=E4=BA=94; =E5=91=A8=E5=85=AD=E4=BC=91\r\n"
           "TITLE:Manager\\; East\r\nTEL;WORK:010-12345678\r\nEND:VCARD\r\n";
}

class ForeignCardsThroughTheService : public cloudtest::CloudServices {
protected:
    std::shared_ptr<DSDataManager> contacts() {
        auto m = DSDataManager::managerWithClassName("DSContactDataManager");
        m->setTypeID(1);
        return m;
    }
    // Every field of every contact in the book, as fieldLines writes them.
    static std::vector<std::string> bookLines() {
        std::vector<std::string> lines;
        for (const auto& p : dev::AddressBook::create()->allPeople())
            for (auto& l : fieldLines(p)) lines.push_back(std::move(l));
        std::sort(lines.begin(), lines.end());
        return lines;
    }
    // The newest contacts item the service keeps, deciphered by openssl and unpacked by gzip.
    std::string lastStoredCards() {
        const std::string dir = fnd::Sandbox::tmp();
        const std::string key = fnd::Bundle::main().settingString("kBackupPayloadKey");
        shell::output("sqlite3 " + storePath + " \"SELECT writefile('" + dir + "/item.bin', data) FROM records WHERE type = 1 ORDER BY id DESC LIMIT 1\"");
        const std::string cards = dir + "/stored.vcf";
        shell::output("openssl enc -d -des-ecb -provider legacy -provider default -K " +
                      fnd::text::hex(reinterpret_cast<const std::uint8_t*>(key.data()), key.size()) + " -in " + dir + "/item.bin | gzip -d > " + cards);
        return cards;
    }
};
}  // namespace

// Cards another program left with the service come back whole from a restore: a note, title,
// nickname, phone, e-mail or web address holding ";" (escaped by vCard 3.0, bare in vCard 2.1)
// is the whole value, not an empty field on a contact counted as added. The next backup sends
// them on as they came: python3-vobject reads every field of what the service keeps as it reads
// the cards first left there.
TEST_F(ForeignCardsThroughTheService, EveryValueComesBackAndGoesOutAgainAsThePeerReadsIt) {
    signIn("alice");
    const std::string file = fnd::Sandbox::tmp() + "/foreign.vcf";
    std::ofstream(file, std::ios::binary) << foreignCards();
    const std::vector<std::string> fields = sorted({
        "N=Roe;Jane;;;", "ORG=Acme; Ltd|R&D", "NOTE=Office hours: Mon-Fri 9-17; Sat 10-13¶Closed on holidays", "TITLE=Head; Sales",
        "NICKNAME=Jay; JR", "TEL=+1 555 0100;22", "EMAIL=jane@example.com", "URL=http://example.com/a;b=1",
        "N=Wu;Di;;;", "NOTE=Office hours: Mon-Fri 9-17; Sat 10-13", "TITLE=Buyer; Imports", "NICKNAME=Di; Didi", "TEL=13800000001;5",
        "EMAIL=\"Wu; Di\"@example.com", "URL=http://example.com/shop;jsessionid=7",
        "N=李;四;;;", "NOTE=周一至周五; 周六休", "TITLE=Manager; East", "TEL=010-12345678"});
    ASSERT_EQ(sorted(peerLines(file)), fields);

    const std::string text = foreignCards();
    DSNetworkAPIBackup up;
    const auto left = up.backupData({fnd::Value(fnd::Dictionary{
        {"Type", 1}, {"Data", GZipUtils::GZipCompressData(fnd::Data(text.begin(), text.end()))}, {"Comments", 3}})});
    ASSERT_TRUE(left && left->code == 0);

    const auto down = DSNetworkAPIRestore().downloadDataWithInfo({fnd::Value(fnd::Dictionary{{"Type", 1}, {"RecordID", -1}})});
    ASSERT_TRUE(down && down->items() && down->items()->size() == 1u);
    const auto restoredResult = contacts()->restoreData((*down->items())[0]["Data"].asData());
    ASSERT_TRUE(restoredResult);
    EXPECT_EQ(restoredResult->code, 0);
    EXPECT_EQ(restoredResult->description, "联系人：新增3");
    EXPECT_EQ(bookLines(), fields);

    const auto payload = contacts()->data();
    ASSERT_TRUE(payload);
    const auto again = up.backupData({fnd::Value(fnd::Dictionary{{"Type", 1}, {"Data", *payload}, {"Comments", 3}})});
    ASSERT_TRUE(again && again->code == 0);
    EXPECT_EQ(sorted(peerLines(lastStoredCards())), fields);
}

// A whole card file in UTF-16, as some programs save one, restores as the cards it holds when a
// byte-order mark names its order (either), field by field as the peer reads the file. Without a
// mark (here of ASCII text, whose zero bytes pass for ASCII) no card can be found in it, and the
// restore that took nothing adds no contact and fails.
TEST_F(ForeignCardsThroughTheService, AWholeCardFileInUtf16RestoresAsTheCardsItHolds) {
    const std::string chinese = "BEGIN:VCARD\r\nVERSION:3.0\r\nN:王;小明;;;\r\nFN:王小明\r\nNOTE:周一; 周二\r\nTEL:139-0000-7777\r\nEND:VCARD\r\n";
    const std::string latin = "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Roe;Jane;;;\r\nTITLE:Head\\; Sales\r\nEND:VCARD\r\n";
    const std::vector<std::string> fields =
        sorted({"N=王;小明;;;", "NOTE=周一; 周二", "TEL=139-0000-7777", "N=Roe;Jane;;;", "TITLE=Head; Sales"});
    const struct {
        const char* what;
        std::string cards;
        bool bigEndian, mark;
        const char* added;
        int code;
        std::vector<std::string> fields;
    } cases[] = {
        {"little-endian with a mark", chinese + latin, false, true, "联系人：新增2", 0, fields},
        {"big-endian with a mark", chinese + latin, true, true, "联系人：新增2", 0, fields},
        {"little-endian without a mark", latin, false, false, "联系人：新增0", 2, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(VCardFormatter::purgeAddressBook());
        std::u16string units = fnd::text::toUtf16(c.cards);
        std::string bytes = c.mark ? (c.bigEndian ? "\xFE\xFF" : "\xFF\xFE") : "";
        for (char16_t u : units) {
            const char high = char(u >> 8), low = char(u & 0xFF);
            bytes += c.bigEndian ? std::string{high, low} : std::string{low, high};
        }
        if (c.mark) {
            const std::string file = fnd::Sandbox::tmp() + "/utf16.vcf";
            std::ofstream(file, std::ios::binary) << bytes;
            EXPECT_EQ(sorted(peerLines(file, "utf-16")), c.fields);
        }
        const auto r = contacts()->restoreData(GZipUtils::GZipCompressData(fnd::Data(bytes.begin(), bytes.end())));
        ASSERT_TRUE(r);
        EXPECT_EQ(r->description, c.added);
        EXPECT_EQ(r->code, c.code);
        EXPECT_EQ(bookLines(), c.fields);
    }
}
