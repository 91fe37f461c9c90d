// The address book out to cards and back: export, matching, merging, batches; python3-vobject
// as the peer that reads the cards.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "AppShell/GZipUtils.h"
#include "AppShell/SysUtils.h"
#include "BackupTestKit.h"
#include "ContactsBackup/ABRecovery.h"
#include "ContactsBackup/BackupTempFiles.h"
#include "ContactsBackup/ContactsArchiveRestore.h"
#include "ContactsBackup/VCardFormatter.h"
#include "Foundation/FileManager.h"
#include "Foundation/Sandbox.h"

using namespace backuptest;

namespace {
dev::Person person(const std::string& first, const std::string& last, std::vector<std::string> phones = {}) {
    dev::Person p;
    p.firstName = first, p.lastName = last;
    for (auto& n : phones) p.phones.addValue(n, dev::kPersonPhoneMobileLabel);
    return p;
}

class ContactsRestore : public DeviceZone {
protected:
    std::shared_ptr<dev::AddressBook> book = dev::AddressBook::create();

    dev::RecordID add(const dev::Person& p) {
        const dev::RecordID id = book->addPerson(p);
        EXPECT_TRUE(book->save());
        return id;
    }
    std::string exported() {
        const std::string path = fnd::Sandbox::tmp() + "/contacts.vcf";
        std::remove(path.c_str());
        VCardFormatter::serializeAddressBook(path, nullptr);
        return fnd::FileManager::readText(path).value_or("");
    }
    ABRecoveryResult restore(std::string_view text, ABRecoveryDelegate* delegate = nullptr) {
        return ABRecovery().ABRecoveryFromDataString(text, delegate);
    }
    dev::Person fetch(dev::RecordID id) { return *dev::AddressBook::create()->personWithRecordId(id); }
    static std::string card(const dev::Person& p) { return VCardFormatter::formateVcardFromABRecordRef(p); }
};

struct States : ABRecoveryDelegate {
    std::vector<int> states;
    void recover(ABRecovery&, std::int32_t state) override { states.push_back(state); }
};
}  // namespace

// The exported cards are the owner's alone whatever the umask, in a new file and in one an earlier
// run left readable by others.
TEST_F(ContactsRestore, TheExportIsTheOwnersAloneWhateverTheUmask) {
    add(person("三", "张", {"138 0000 0000"}));
    for (bool leftBefore : {false, true}) {
        SCOPED_TRACE(leftBefore);
        const std::string path = fnd::Sandbox::tmp() + "/contacts.vcf";
        std::remove(path.c_str());
        if (leftBefore) {
            std::ofstream(path).put('\n');
            std::filesystem::permissions(path, std::filesystem::perms(0644));
        }
        const mode_t umaskBefore = ::umask(0);
        const std::int32_t count = VCardFormatter::serializeAddressBook(path, nullptr);
        ::umask(umaskBefore);
        EXPECT_EQ(count, 1);
        EXPECT_EQ(std::filesystem::status(path).permissions(), std::filesystem::perms(0600));
    }
}

// Restoring a backup onto the book it came from adds nothing; dates of any label count as present,
// and a phone with a dialling pause (";") matches its contact.
TEST_F(ContactsRestore, RestoringTheBooksOwnBackupChangesNothing) {
    dev::Person p = person("三", "张", {"138 0000 0000"});
    p.dates.addValue(utc(2013, 5, 10), dev::kOtherLabel);
    p.dates.addValue(utc(2012, 1, 1), dev::kPersonAnniversaryLabel);
    add(p);
    add(person("Lee", "Ann"));  // no phone: matched by name alone
    add(person("Di", "Wu", {"10086;1"}));
    const std::string text = exported();
    for (int round = 0; round < 2; ++round) {
        const ABRecoveryResult r = restore(text);
        EXPECT_EQ(r, (ABRecoveryResult{0, 0, 0, 0, 3, 3})) << round;
    }
    EXPECT_EQ(dev::AddressBook::create()->personCount(), 3u);
}

// A card that gives the contact nothing (lines the reader does not know, a name of empty parts,
// a whole text in UTF-16 without a byte-order mark, where no card end can be found) fails and adds
// no empty contact.
TEST_F(ContactsRestore, ACardThatGivesNothingAddsNoContact) {
    std::string utf16;
    for (char c : std::string("BEGIN:VCARD\r\nVERSION:2.1\r\nN:Roe;Jane;;;\r\nEND:VCARD\r\n")) utf16 += c, utf16 += '\0';
    for (const std::string& text : {std::string("BEGIN:VCARD\r\nVERSION:4.0\r\nX-FOO:bar\r\nEND:VCARD\r\n"),
                                    std::string("BEGIN:VCARD\r\nVERSION:2.1\r\nN:;;;;\r\nEND:VCARD\r\n"), utf16}) {
        EXPECT_EQ(restore(text), (ABRecoveryResult{0, 0, 0, 1, 0, 1})) << text;
        EXPECT_EQ(dev::AddressBook::create()->personCount(), 0u) << text;
    }
}

TEST_F(ContactsRestore, CardsMatchByNameKeyAndPhone) {
    const dev::RecordID zhang = add(person("三", "张", {"13800000000"}));
    // Same name, other number: a new contact. The same number written with spaces: a match, whose
    // card adds its e-mail address; a second card for that contact becomes a new one.
    dev::Person other = person("三", "张", {"13911111111"});
    dev::Person same = person("三", "张", {"138 0000 0000"});
    same.emails.addValue("zhang@example.com", dev::kWorkLabel);
    const ABRecoveryResult r = restore(card(other) + card(same) + card(same));
    EXPECT_EQ(r, (ABRecoveryResult{1, 2, 0, 0, 0, 3}));
    const dev::Person merged = fetch(zhang);
    EXPECT_EQ(merged.emails.valueAtIndex(0), "zhang@example.com");
    EXPECT_EQ(merged.phones.count(), 1u);  // the spaced number is the same number
    EXPECT_EQ(dev::AddressBook::create()->personCount(), 3u);
}

TEST_F(ContactsRestore, MergeAddsWhatTheContactLacksAndKeepsWhatItHas) {
    dev::Person mine = person("Ann", "Lee", {"1"});
    mine.note = "mine";
    mine.dates.addValue(utc(2013, 5, 10), dev::kOtherLabel);
    const dev::RecordID id = add(mine);
    dev::Person theirs = person("Ann", "Lee", {"1", "2"});
    theirs.note = "theirs";
    theirs.organization = "100% Co";
    theirs.jobTitle = "Boss";
    theirs.dates.addValue(utc(2013, 5, 10), dev::kPersonAnniversaryLabel);  // same day, other label: new
    theirs.dates.addValue(utc(2013, 5, 10), dev::kOtherLabel);              // already there
    theirs.addresses.addValue({{dev::kPersonAddressStreetKey, "1 Road"}}, dev::kHomeLabel);
    EXPECT_EQ(restore(card(theirs)).merged, 1);
    const dev::Person p = fetch(id);
    EXPECT_EQ(p.note, "mine");
    EXPECT_EQ(p.organization, "100% Co");  // a plain "%" is the name's own
    EXPECT_EQ(p.jobTitle, "Boss");
    EXPECT_EQ(p.phones.count(), 2u);
    EXPECT_EQ(p.dates.count(), 2u);
    EXPECT_EQ(p.addresses.count(), 1u);  // a contact without addresses takes the card's
    EXPECT_EQ(restore(card(theirs)).unchanged, 1);
}

TEST_F(ContactsRestore, TotalsCountCards) {
    const std::string one = card(person("A", "B"));
    struct Case {
        std::string text;
        std::int32_t total;
    } cases[] = {
        {one + one + one, 3},
        {one + one + "\r\n", 2},
        {"BEGIN:VCARD\r\nVERSION:2.1\r\nN:Smith;John;;;\r\nFN:SmithJohn", 1},  // no END at all
        {"", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(restore(c.text).total, c.total) << c.text;
    EXPECT_EQ(ABRecovery().ABRecoveryFromFile(fnd::Sandbox::tmp() + "/missing.vcf", nullptr).total, -1);
}

// 2,500 cards, saved every 1,000: after cards 1000 and 2000 and at the end; a failing save counts
// the cards it would have kept as failed.
TEST_F(ContactsRestore, BatchesAreSavedAndTheirFailuresCounted) {
    SysUtils::setPlatform("iPhone4,1");
    std::string text;
    for (int i = 0; i < 2500; ++i) text += card(person("P" + std::to_string(i), "Q", {std::to_string(10000 + i)}));
    States states;
    EXPECT_EQ(restore(text, &states), (ABRecoveryResult{0, 2500, 0, 0, 0, 2500}));
    EXPECT_EQ(states.states, (std::vector<int>{0, 1, 1, 1, 2}));
    EXPECT_EQ(dev::AddressBook::create()->personCount(), 2500u);

    dev::AddressBook::setSaveFailure(true);
    const ABRecoveryResult r = restore(card(person("New", "One")) + card(person("P1", "Q", {"10001"})));
    dev::AddressBook::setSaveFailure(false);
    EXPECT_EQ(r, (ABRecoveryResult{0, 0, 0, 1, 1, 2}));
    EXPECT_EQ(dev::AddressBook::create()->personCount(), 2500u);
    SysUtils::setPlatform("");
}

// python3-vobject reads every card of a book that uses every field and label the writer knows.
TEST_F(ContactsRestore, VobjectReadsTheCards) {
    dev::Person a = person("三", "张", {"138 0000 0000"});
    a.middleName = "小";
    a.prefix = "Dr.";
    a.note = std::string(200, 'x') + " 100% sure; yes\tno 注释";
    a.organization = "中国;公司";
    a.department = "研发部";
    a.jobTitle = "工程师";
    a.nickname = "小张";
    for (const char* label : {dev::kHomeLabel, dev::kWorkLabel, dev::kPersonPhoneMainLabel, dev::kPersonPhoneWorkFAXLabel,
                              dev::kPersonPhonePagerLabel, dev::kPersonPhoneHomeFAXLabel, dev::kOtherLabel,
                              dev::kPersonPhoneIPhoneLabel})
        a.phones.addValue("+86 10 1234", label);
    a.emails.addValue("zhang@example.com", dev::kHomeLabel);
    a.emails.addValue("z;w@example.com", "custom");
    a.urls.addValue("http://example.com/a?b=1", dev::kWorkLabel);
    a.addresses.addValue({{dev::kPersonAddressStreetKey, "1 Road\r\nFloor 2"}, {dev::kPersonAddressCityKey, "北京"},
                          {dev::kPersonAddressZIPKey, "100000"}},
                         dev::kHomeLabel);
    add(a);
    add(person("John", "Smith", {"5551234"}));
    const std::string path = fnd::Sandbox::tmp() + "/book.vcf";
    std::ofstream(path, std::ios::binary) << exported();
    const std::string script = R"(import sys, vobject
for card in vobject.readComponents(open(sys.argv[1], encoding='ascii').read(), allowQP=True):
    for line in card.lines():
        if line.name in ('BEGIN', 'END', 'VERSION'): continue
        value = line.value
        if line.name == 'N': value = ';'.join([value.family, value.given, value.additional, value.prefix, value.suffix])
        if line.name == 'ADR': value = '|'.join([value.street, value.city, value.region, value.code, value.country])
        if isinstance(value, list): value = '|'.join(value)
        params = ','.join(sorted(p for p in line.singletonparams))
        print(line.name + '[' + params + ']=' + repr(value))
)";
    std::ofstream(fnd::Sandbox::tmp() + "/peer.py") << script;
    const std::string out = fnd::Sandbox::tmp() + "/peer.txt";
    ASSERT_EQ(std::system(("/usr/bin/python3 " + fnd::Sandbox::tmp() + "/peer.py " + path + " > " + out).c_str()), 0);
    const std::string seen = fnd::FileManager::readText(out).value_or("");
    const std::string expected[] = {
        "N[]='张;三;小;Dr.;'",
        "NOTE[]=" + std::string("'") + std::string(200, 'x') + " 100% sure; yes\\tno 注释'",
        "FN[]='Dr.张小三'",
        "ORG[]='中国;公司|研发部'",  // vobject drops the empty last component
        "TITLE[]='工程师'",
        "NICKNAME[]='小张'",
        "TEL[CELL]='138 0000 0000'",
        "TEL[HOME]='+86 10 1234'",
        "TEL[WORK]='+86 10 1234'",
        "TEL[FAX,WORK]='+86 10 1234'",
        "TEL[FAX,HOME]='+86 10 1234'",
        "TEL[PAGER]='+86 10 1234'",
        "TEL[MAIN]='+86 10 1234'",
        "TEL[OTHER]='+86 10 1234'",
        "TEL[X-iPhone]='+86 10 1234'",
        "EMAIL[HOME,INTERNET]='zhang@example.com'",
        "EMAIL[INTERNET]='z;w@example.com'",
        "URL[WORK]='http://example.com/a?b=1'",
        "ADR[HOME]='1 Road Floor 2|北京||100000|'",
        "N[]='Smith;John;;;'",
        "FN[]='SmithJohn'",
        "TEL[CELL]='5551234'",
    };
    for (const auto& line : expected) EXPECT_NE(seen.find(line + "\n"), std::string::npos) << line << "\nin:\n" << seen;
}

// An archive that unpacks past its cap (a card, then blank lines to well over 64 MiB, packed into
// a few dozen KiB) is no card text: nothing of it is restored, from the file or from the bytes.
TEST_F(ContactsRestore, AnArchiveThatUnpacksPastItsCapIsRefused) {
    std::string text = card(person("Lei", "Li", {"13912345678"}));
    ASSERT_EQ(text.rfind("BEGIN:VCARD\r\nVERSION:2.1", 0), 0u);
    for (const std::size_t size : {text.size(), kMaxUnpackedArchiveBytes + 1}) {
        SCOPED_TRACE(size);
        GZipUtils::Bytes plain(text.begin(), text.end());
        plain.resize(std::max(size, plain.size()), '\n');
        const GZipUtils::Bytes packed = GZipUtils::GZipCompressData(plain);
        const std::string path = fnd::Sandbox::tmp() + "/archive.gz";
        ASSERT_TRUE(fnd::FileManager::writeFile(path, packed));
        const ContactsArchiveRestore outcome = restoreContactsArchive(path, packed, nullptr);
        const bool whole = size == text.size();
        EXPECT_EQ(outcome.readable, whole);
        auto people = dev::AddressBook::create()->allPeople();
        EXPECT_EQ(people.size(), whole ? 1u : 0u);
        auto cleared = dev::AddressBook::create();
        for (auto& p : people) cleared->removePerson(p.recordId);
        ASSERT_TRUE(cleared->save());
    }
}
