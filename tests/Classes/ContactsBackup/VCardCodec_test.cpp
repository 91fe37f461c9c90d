// The vCard 2.1 text layer: the cards the writer makes, how the reader splits and decodes them,
// and the labels they carry.
#include <gtest/gtest.h>

#include "BackupTestKit.h"
#include "ContactsBackup/VCard.h"
#include "ContactsBackup/VCardFormatter.h"
#include "ContactsBackup/VCardItem.h"
#include "Foundation/FileManager.h"
#include "support/Fixtures.h"

using namespace backuptest;

namespace {
// Exercises the vCard text layer in both directions: people built in memory are written as cards
// and compared with exact bytes or fragments, and handwritten text is read back into people.
// Round-trip tests feed the writer's own output to the reader, so the two must agree on escapes,
// labels and the order of compound parts. The lower-level steps, such as quoted-printable, line
// splitting, label lookup and phone normalisation, are also called directly, so a failure there
// can be told from one in a whole card. Expected dates are built for Asia/Shanghai.
dev::Person named(const std::string& first, const std::string& last) {
    dev::Person p;
    p.firstName = first, p.lastName = last;
    return p;
}
// A new formatter for each call, so no reader state passes from one card to the next. The text
// needs no BEGIN or END line: some tests pass bare property lines.
dev::Person read(std::string_view card) { return VCardFormatter().formateABRecordFromVcardString(card); }
}  // namespace

TEST(VCardWriter, KnownCards) {
    // FN is the last name directly followed by the first, with no space between them.
    EXPECT_EQ(VCardFormatter::formateVcardFromABRecordRef(named("John", "Smith")),
              "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Smith;John;;;\r\nFN:SmithJohn\r\nEND:VCARD\r\n");
    dev::Person company;
    // With no personal name, N is still written with its five empty parts while FN is left out.
    // The empty part after "Acme;" is the department.
    company.organization = "Acme";
    EXPECT_EQ(VCardFormatter::formateVcardFromABRecordRef(company),
              "BEGIN:VCARD\r\nVERSION:2.1\r\nN:;;;;\r\nORG:Acme;\r\nEND:VCARD\r\n");
    dev::Person mobile = named("Li", "Wang");
    mobile.phones.addValue("138 0000 0000", dev::kPersonPhoneMobileLabel);
    const std::string card = VCardFormatter::formateVcardFromABRecordRef(mobile);
    // Each space is escaped, so "=200000" is "=20" followed by the digits 0000.
    EXPECT_NE(card.find("\r\nTEL;CELL;ENCODING=QUOTED-PRINTABLE:138=200000=200000\r\n"), std::string::npos) << card;
    EXPECT_EQ(read(card).phones.valueAtIndex(0), "138 0000 0000");
    dev::Person spaced = named("Ann Marie", "Lee");
    // An encoded N starts with a soft break right after its colon, and the ";" between its parts
    // stay literal because the reader splits on them.
    EXPECT_NE(VCardFormatter::formateVcardFromABRecordRef(spaced).find("\r\nN;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:=\r\nLee;Ann=20Marie;;;\r\n"),
              std::string::npos);
}

TEST(VCardWriter, QuotedPrintableEdges) {
    struct Case {
        const char* in;
        const char* out;
        bool escaped;
    } cases[] = {
        {"a\tb", "a\tb", false},  // a tab inside stays literal
        {"ab\t", "ab=09", true},  // at the end it is escaped
        {"x=y", "x=3Dy", true},
        {"中", "=E4=B8=AD", true},
        {"", "", false},
    };
    for (const auto& c : cases) {
        // Starts as the opposite of the expected flag, so a call that leaves it unset fails.
        bool escaped = !c.escaped;
        EXPECT_EQ(VCard::quotatedPrintableString(c.in, &escaped), c.out) << c.in;
        EXPECT_EQ(escaped, c.escaped) << c.in;
    }
    // Soft breaks once a line reaches 71 columns.
    const std::string long70(70, 'a');
    // The 70 letters stay under the limit, the escaped space brings the line to 73 columns, and
    // the soft break goes in before "b". The flag pointer may be null.
    EXPECT_EQ(VCard::quotatedPrintableString(long70 + " b", nullptr), long70 + "=20=\r\nb");
}

// The writer's bytes for every field and label it knows, as the backups on the service hold them.
TEST_F(DeviceZone, EveryFieldIsWrittenAsTheBackupsHoldIt) {
    dev::Person p = named("三", "张");
    p.middleName = "小";
    p.prefix = "Dr.";
    p.suffix = "Jr";
    p.nickname = "小张";
    // This ";" belongs to the name, while an unescaped one would start the department.
    p.organization = "中国;公司";
    p.department = "研发部";
    p.jobTitle = "R&D\\lead";
    // One value for several rules: 80 plain characters run past the soft-break limit, "%" and "="
    // sit in the text, one tab is inside and one at the very end, and a newline is embedded.
    p.note = std::string(80, 'x') + " 100% sure;\tyes\nno=\t";
    // "custom" is outside the writer's known labels, here and in the lists below, so the fixture
    // also fixes what is written for such a label.
    for (const char* label : {dev::kHomeLabel, dev::kWorkLabel, dev::kPersonPhoneMobileLabel, dev::kPersonPhoneMainLabel,
                              dev::kPersonPhoneWorkFAXLabel, dev::kPersonPhonePagerLabel, dev::kPersonPhoneHomeFAXLabel,
                              dev::kOtherLabel, dev::kPersonPhoneIPhoneLabel, "custom"})
        p.phones.addValue("+86 10 1234", label);
    p.emails.addValue("zhang@example.com", dev::kHomeLabel);
    p.emails.addValue("z;w@example.com", dev::kWorkLabel);
    p.emails.addValue("张@example.com", "custom");
    p.urls.addValue("http://example.com/a?b=1", dev::kWorkLabel);
    p.urls.addValue("http://例子.com/", dev::kHomeLabel);
    p.urls.addValue("http://e.com/", "custom");
    p.addresses.addValue({{dev::kPersonAddressStreetKey, "1 Road\r\nFloor 2"}, {dev::kPersonAddressCityKey, "北京"},
                          {dev::kPersonAddressZIPKey, "100000"}},
                         dev::kHomeLabel);
    p.addresses.addValue({{dev::kPersonAddressCityKey, "Leeds"}, {dev::kPersonAddressCountryKey, "UK"}}, dev::kWorkLabel);
    p.addresses.addValue({{dev::kPersonAddressStateKey, "IL"}}, "custom");
    p.dates.addValue(at(*fnd::TimeZone::named("Asia/Shanghai"), 2013, 5, 10), dev::kPersonAnniversaryLabel);
    p.dates.addValue(at(*fnd::TimeZone::named("Asia/Shanghai"), 1999, 12, 31), "custom");
    const std::string card = VCardFormatter::formateVcardFromABRecordRef(p);
    // A missing fixture turns into a text no card can equal, so the test fails with a readable
    // reason.
    EXPECT_EQ(card, fnd::FileManager::readText(fixturePath("vcard/written-21.vcf")).value_or("<missing fixture>"));
}

// Values with ";", "%", tabs and long plain text come back as they were written, phones too.
TEST(VCardCodec, ValuesRoundTrip) {
    dev::Person p = named("三", "张");
    // Comes back in front of the first name: 小 and 三 give 小三.
    p.middleName = "小";
    p.note = "100% sure; really\tyes";
    p.jobTitle = "R&D; lead";
    p.nickname = std::string(120, 'n');  // long, nothing to escape: plain and unbroken
    p.organization = "中国;公司";
    p.department = "研发";
    p.emails.addValue("a;b@example.com", dev::kWorkLabel);
    p.phones.addValue("010 1234;56", dev::kWorkLabel);  // a phone is read whole, its ";" a pause
    p.phones.addValue("12\\34", dev::kPersonPhoneMobileLabel);  // a backslash before no ";" is itself
    const std::string card = VCardFormatter::formateVcardFromABRecordRef(p);
    EXPECT_NE(card.find("\r\nNICKNAME:" + std::string(120, 'n') + "\r\n"), std::string::npos);
    const dev::Person back = read(card);
    EXPECT_EQ(back.lastName, "张");
    EXPECT_EQ(back.firstName, "小三");  // an all-Chinese name keeps no middle name
    EXPECT_EQ(back.middleName, "");
    EXPECT_EQ(back.note, p.note);
    EXPECT_EQ(back.jobTitle, p.jobTitle);
    EXPECT_EQ(back.nickname, p.nickname);
    EXPECT_EQ(back.organization, p.organization);
    EXPECT_EQ(back.department, p.department);
    EXPECT_EQ(back.emails, p.emails);
    EXPECT_EQ(back.phones, p.phones);
}

// Soft breaks go before the value is split: a break inside "\;" keeps the note whole.
TEST(VCardReader, SoftBreaksDoNotSplitValues) {
    // With both breaks removed the value is "a\;b=20c"; the escaped ";" stays in the text and
    // "=20" becomes the space.
    const dev::Person p = read("BEGIN:VCARD\r\nNOTE;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:=\r\na\\=\r\n;b=20c\r\nEND:VCARD\r\n");
    EXPECT_EQ(p.note, "a;b c");
}

TEST(VCardReader, DecodingIsQuotedPrintableThenUtf8) {
    // "%" starts no escape; only "=20" is decoded.
    EXPECT_EQ(VCard::utf8Decode("100%=20sure"), "100% sure");
    // The break falls between the three bytes of 张 and the three of 三 and leaves nothing behind.
    EXPECT_EQ(VCard::utf8Decode("=E5=BC=A0=\r\n=E4=B8=89"), "张三");
    // Z is no hex digit, so the text is kept as it stands.
    EXPECT_EQ(VCard::utf8Decode("=ZZ"), "=ZZ");
    // "=FF" is a valid escape, but the byte FF cannot occur in UTF-8, so the placeholder word
    // replaces the value.
    EXPECT_EQ(VCard::utf8Decode("=FF"), "unknown");
}

// The last line needs no line end, and LF alone ends lines too.
TEST(VCardReader, LinesEndAtAnyLineEnd) {
    for (const char* text : {"BEGIN:VCARD\r\nN:Smith;John;;;\r\nNOTE:last", "BEGIN:VCARD\nN:Smith;John;;;\nNOTE:last\n"}) {
        const dev::Person p = read(text);
        EXPECT_EQ(p.lastName, "Smith") << text;
        EXPECT_EQ(p.note, "last") << text;
    }
    // Empty lines and the blank before "A" vanish, and a lone CR ends a line. The soft break stays
    // inside its line, since decoding removes it later.
    EXPECT_EQ(VCardFormatter::vCardLines("\r\n A:1=\r\n2\rB:3\n\nC:4"),
              (std::vector<std::string>{"A:1=\r\n2", "B:3", "C:4"}));
}

TEST(VCardReader, LabelsFromParameters) {
    struct Case {
        const char* line;
        const char* label;
    } tels[] = {
        {"TEL;WORK;FAX:1", dev::kPersonPhoneWorkFAXLabel}, {"TEL;HOME;FAX:1", dev::kPersonPhoneHomeFAXLabel},
        {"TEL;FAX;HOME:1", dev::kPersonPhoneHomeFAXLabel}, {"TEL;FAX:1", dev::kPersonPhoneWorkFAXLabel},
        {"TEL:1", dev::kOtherLabel},                        {"TEL;CELL:1", dev::kPersonPhoneMobileLabel},
        {"TEL;X-iPhone:1", dev::kPersonPhoneIPhoneLabel},   {"TEL;PAGER:1", dev::kPersonPhonePagerLabel},
        {"TEL;PREF;CELL:1", dev::kPersonPhoneMobileLabel},  // PREF names no label: CELL does
    };
    // FAX combines with HOME in either order, and FAX alone counts as a work fax.
    for (const auto& c : tels) EXPECT_EQ(VCard::telLabelCategory(*VCardItem::itemWithString(c.line).label), c.label) << c.line;
    // Every phone label the writer knows comes back as itself.
    for (const char* label : {dev::kHomeLabel, dev::kWorkLabel, dev::kPersonPhoneMobileLabel, dev::kPersonPhoneMainLabel,
                              dev::kPersonPhoneWorkFAXLabel, dev::kPersonPhonePagerLabel, dev::kPersonPhoneHomeFAXLabel,
                              dev::kOtherLabel, dev::kPersonPhoneIPhoneLabel}) {
        dev::Person p = named("A", "B");
        p.phones.addValue("1", label);
        EXPECT_EQ(read(VCardFormatter::formateVcardFromABRecordRef(p)).phones.labelAtIndex(0), label);
    }
    // A phone is read whole, its "\;" a ";" (a dialling pause) as in any text; one with a pause is
    // written as stored and comes back as itself.
    EXPECT_EQ(read("TEL;CELL:12\\;34\r\n").phones.valueAtIndex(0), "12;34");
    dev::Person paused = named("A", "B");
    paused.phones.addValue("10086;1", dev::kPersonPhoneMobileLabel);
    const std::string card = VCardFormatter::formateVcardFromABRecordRef(paused);
    EXPECT_NE(card.find("\r\nTEL;CELL:10086;1\r\n"), std::string::npos) << card;
    EXPECT_EQ(read(card).phones.valueAtIndex(0), "10086;1");
}

TEST_F(DeviceZone, DatesAndAddresses) {
    const dev::Person p = read(
        "X-ANNIVERSARY:20130510\r\nDATE;ANNIVERSARY:20120101\r\nDATE;OTHER:2013-05-10\r\n"
        "ADR;WORK:PO 1;Suite 2;1 Road;City;State;100000;China\r\nADR;HOME:;\r\n");
    // Three date lines leave two entries: a single anniversary, placed after the other date
    // although that one stands last in the text.
    ASSERT_EQ(p.dates.count(), 2u);
    EXPECT_EQ(p.dates.labelAtIndex(0), dev::kOtherLabel);
    // The hyphenated form names the same day as 20130510 would.
    EXPECT_EQ(p.dates.valueAtIndex(0), at(*fnd::TimeZone::named("Asia/Shanghai"), 2013, 5, 10));
    EXPECT_EQ(p.dates.labelAtIndex(1), dev::kPersonAnniversaryLabel);
    ASSERT_EQ(p.addresses.count(), 2u);  // the post-office box and extended address are dropped
    EXPECT_EQ(p.addresses.valueAtIndex(0),
              (dev::AddressValue{{dev::kPersonAddressStreetKey, "1 Road"}, {dev::kPersonAddressCityKey, "City"},
                                 {dev::kPersonAddressStateKey, "State"}, {dev::kPersonAddressZIPKey, "100000"},
                                 {dev::kPersonAddressCountryKey, "China"}}));
    // An address with only empty parts still makes an entry, but one without keys rather than with
    // empty strings.
    EXPECT_TRUE(p.addresses.valueAtIndex(1).empty());

    dev::Person q = named("A", "B");
    q.dates.addValue(at(*fnd::TimeZone::named("Asia/Shanghai"), 2013, 5, 10), dev::kPersonAnniversaryLabel);
    q.addresses.addValue({{dev::kPersonAddressStreetKey, "1 Road\r\nFloor 2"}}, dev::kHomeLabel);
    const std::string card = VCardFormatter::formateVcardFromABRecordRef(q);
    EXPECT_NE(card.find("DATE;ANNIVERSARY:20130510\r\n"), std::string::npos);
    // The line break in the street becomes one space. Two empty parts come before the street and
    // four after it, seven in all, so each part keeps its position.
    EXPECT_NE(card.find("ADR;HOME;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:=\r\n;;1=20Road=20Floor=202;;;;\r\n"), std::string::npos) << card;
}

TEST(VCardReader, PhoneNumbersCompareNormalised) {
    EXPECT_EQ(VCardFormatter::PhoneNumberFormat("+86 (138) 0000-0000"), "+8613800000000");
    // "*", "#", "?" and "x" are kept along with digits and "+", while 号 is dropped.
    EXPECT_EQ(VCardFormatter::PhoneNumberFormat("*#06#?x号"), "*#06#?x");
    // The result is cut at 63 characters, so longer numbers that differ only after that normalise
    // to the same text.
    EXPECT_EQ(VCardFormatter::PhoneNumberFormat(std::string(80, '1')).size(), 63u);
}
