// Cards other programs write, read as the vCard 2.1 and 3.0 standards say: folded and grouped
// lines, names in any case, TYPE lists and several bare parameters, quoted-printable without
// ENCODING=, other character sets (double-byte ones whose characters may end in the byte of "\"),
// vCard 3.0 and 4.0 escapes, base64 photos, quoted parameter values and short cards. Each
// fixture of tests/fixtures/vcard is restored into the book and compared field by field with what
// python3-vobject reads of the same file.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "BackupTestKit.h"
#include "ContactsBackup/ABRecovery.h"
#include "ContactsBackup/VCard.h"
#include "ContactsBackup/VCardFormatter.h"
#include "ContactsBackup/VCardItem.h"
#include "Foundation/Charset.h"
#include "Foundation/FileManager.h"
#include "Foundation/Sandbox.h"
#include "Foundation/Text.h"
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

// What python3-vobject reads of a file: the fields the contact model holds, as fieldLines writes them.
std::vector<std::string> peerLines(const std::string& path) {
    const std::string script = fnd::Sandbox::tmp() + "/peer.py";
    std::ofstream(script) << R"(import sys, vobject
held = ('N', 'ORG', 'NOTE', 'TITLE', 'NICKNAME', 'TEL', 'EMAIL', 'URL', 'ADR')
for card in vobject.readComponents(open(sys.argv[1], encoding='ascii').read(), allowQP=True):
    for line in card.lines():
        if line.name not in held: continue
        v = line.value
        if line.name == 'N': v = ';'.join([v.family, v.given, v.additional, v.prefix, v.suffix])
        if line.name == 'ADR': v = '|'.join([v.street, v.city, v.region, v.code, v.country])
        if isinstance(v, list): v = '|'.join(x for x in v if x)
        print(line.name + '=' + v.replace('\n', '\u00b6'))
)";
    std::vector<std::string> out;
    for (const std::string& l : fnd::text::split(shell::output("/usr/bin/python3 " + script + " " + withLabelsMapped(path)), "\n"))
        if (!l.empty()) out.push_back(l);
    return out;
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
    static std::vector<std::string> sorted(std::vector<std::string> v) {
        std::sort(v.begin(), v.end());
        return v;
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
