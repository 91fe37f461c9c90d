// What the backup leaves with the service, read by peers: openssl deciphers a request's "parae"
// and a stored item, gzip and python3-vobject read the contacts in it, sqlite3 reads the
// services' file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "BackupWire.h"
#include "ContactsBackup/DSDataManager.h"
#include "ContactsBackup/DSNetworkAPIBackup.h"
#include "Device/AddressBook.h"
#include "Foundation/Text.h"
#include "support/CloudServices.h"
#include "support/Shell.h"

using namespace wire;

namespace {

// openssl takes the key after -K as hex digits, so the bytes of the setting are written out that
// way. Reading the setting keeps the test in step with the key the app uses.
std::string hexKey(const std::string& settingKey) {
    const std::string key = fnd::Bundle::main().settingString(settingKey);
    return fnd::text::hex(reinterpret_cast<const std::uint8_t*>(key.data()), key.size());
}

class BackupPeers : public cloudtest::CloudServices {};

TEST_F(BackupPeers, OpensslGzipVobjectAndSqlite3ReadWhatTheBackupLeft) {
    signIn("alice");
    auto book = dev::AddressBook::create();
    // One name outside ASCII and one inside, so that the cards hold both an encoded and a plain
    // name.
    for (const auto& [last, first, phone] : {std::tuple{"张", "三", "13800000001"}, {"Smith", "John", "5551234"}}) {
        dev::Person p;
        p.lastName = last, p.firstName = first;
        p.phones.addValue(phone, dev::kPersonPhoneMobileLabel);
        book->addPerson(p);
    }
    // Saved before the data manager below collects the contacts through its own access to the
    // address book.
    ASSERT_TRUE(book->save());
    auto payload = DSDataManager::managerWithClassName("DSContactDataManager")->data();
    ASSERT_TRUE(payload);
    DSNetworkAPIBackup up;
    // The comment is the number of contacts, 2. It turns up again at the end of the parameter text
    // and in the service's table.
    auto result = up.backupData({fnd::Value(fnd::Dictionary{{"Type", 1}, {"Data", *payload}, {"Comments", 2}})});
    ASSERT_TRUE(result);
    ASSERT_EQ(result->code, 0);

    const std::string dir = fnd::Sandbox::tmp();
    // Single DES belongs to openssl's legacy provider. Once a provider is named the default one is
    // no longer loaded by itself, so both are given. ECB needs no initialisation vector.
    const std::string openssl = "openssl enc -d -des-ecb -provider legacy -provider default -K ";
    // The request's parameter text, deciphered from the "parae" exactly as it was sent.
    std::ofstream(dir + "/parae.b64") << backup->lastRequest()->queryValue("parae") << "\n";
    // -a undoes the Base64 and -A expects it on a single line, the way it was written. The
    // temporary stream above is closed at the end of its statement, so the file is complete before
    // openssl opens it.
    const std::string params = shell::output(openssl + hexKey("kBackupParameterKey") + " -a -A -in " + dir + "/parae.b64");
    EXPECT_THAT(params, testing::StartsWith("Action=MSBackup&Mid=888888888888888&UiVer=200&MyVer="));
    EXPECT_THAT(params, testing::EndsWith("&Comments=2"));

    // The item as the service keeps it: enciphered gzip of vCard 2.1 cards.
    shell::output("sqlite3 " + storePath + " \"SELECT writefile('" + dir + "/item.bin', data) FROM records WHERE type = 1\"");
    // The stored item is raw cipher text, so there is no -a here. Deciphering comes before gzip
    // because the backup compresses first and enciphers afterwards.
    const std::string cards = shell::output(openssl + hexKey("kBackupPayloadKey") + " -in " + dir + "/item.bin | gzip -d");
    EXPECT_THAT(cards, testing::StartsWith("BEGIN:VCARD\r\nVERSION:2.1\r\n"));
    // Binary, so the CRLF line ends the cards need are written unchanged.
    std::ofstream(dir + "/cards.vcf", std::ios::binary) << cards;
    // Opening the file as ASCII makes the script fail on any raw byte above 127, so the Chinese
    // name must arrive in quoted-printable, which allowQP lets vobject read.
    std::ofstream(dir + "/peer.py") << "import sys, vobject\n"
                                       "for card in vobject.readComponents(open(sys.argv[1], encoding='ascii').read(), allowQP=True):\n"
                                       "    print(card.n.value.family + card.n.value.given, card.tel.value)\n";
    EXPECT_EQ(shell::output("/usr/bin/python3 " + dir + "/peer.py " + dir + "/cards.vcf"),
              "张三 13800000001\nSmithJohn 5551234\n");

    // "|" is the separator sqlite3 puts between columns by default. One line of output also shows
    // that the backup left a single record.
    EXPECT_EQ(shell::output("sqlite3 " + storePath + " \"SELECT u.username, r.type, r.comment FROM records r JOIN users u ON u.id = r.user\""),
              "alice|1|2\n");
}

}  // namespace
