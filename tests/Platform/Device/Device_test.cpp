#include <gtest/gtest.h>

#include <filesystem>
#include <limits>

#include "Device/AddressBook.h"
#include "Device/AudioPlayer.h"
#include "Device/Telephony.h"
#include "Foundation/Bundle.h"
#include "Foundation/FileManager.h"
#include "Foundation/PropertyList.h"
#include "Foundation/Sandbox.h"
#include "Store/Sql.h"
#include "support/KillAt.h"

using namespace dev;

namespace {
Person person(const std::string& last, std::vector<std::pair<std::string, std::string>> phones) {
    Person p;
    p.lastName = last;
    for (auto& [value, label] : phones) p.phones.addValue(value, label);
    return p;
}
}  // namespace

TEST(AddressBook, HandlesSaveRecordByRecordAndHearEachOther) {
    auto a = AddressBook::create();
    auto b = AddressBook::create();
    ASSERT_TRUE(a && b);
    int heardByA = 0, heardByB = 0;
    a->registerExternalChangeCallback([&] { ++heardByA; });
    b->registerExternalChangeCallback([&] { ++heardByB; });

    RecordID zhang = a->addPerson(person("张", {{"13912345678", kPersonPhoneMobileLabel}}));
    RecordID li = a->addPerson(person("李", {{"010-6234 5678", kWorkLabel}}));
    EXPECT_EQ(b->personCount(), 0u);  // unsaved changes stay in their handle
    ASSERT_TRUE(a->save());
    EXPECT_EQ(heardByB, 1);
    EXPECT_EQ(heardByA, 0);
    EXPECT_EQ(b->personCount(), 2u);

    // b edits 李 while a edits 张: both edits survive, whichever saves last.
    auto p = *b->personWithRecordId(li);
    p.firstName = "四";
    ASSERT_TRUE(b->updatePerson(p));
    MultiValue phones = a->personWithRecordId(zhang)->phones;
    ASSERT_TRUE(phones.replaceLabel("广东深圳移动", 0));
    ASSERT_TRUE(a->setPhones(zhang, phones));
    ASSERT_TRUE(b->save());
    ASSERT_TRUE(a->save());
    auto c = AddressBook::create();
    EXPECT_EQ(c->personWithRecordId(li)->firstName, "四");
    EXPECT_EQ(c->personWithRecordId(zhang)->phones.labelAtIndex(0), "广东深圳移动");

    // The custom label entered the label list; deleting it takes effect on save.
    auto labels = c->copyAllLabelsForPhoneProperty();
    EXPECT_NE(std::find(labels.begin(), labels.end(), "广东深圳移动"), labels.end());
    EXPECT_FALSE(c->deleteLabel(kPersonPhoneMobileLabel));
    EXPECT_TRUE(c->deleteLabel("广东深圳移动"));
    ASSERT_TRUE(c->save());
    labels = a->copyAllLabelsForPhoneProperty();
    EXPECT_EQ(std::find(labels.begin(), labels.end(), "广东深圳移动"), labels.end());

    // The book survives the process: a new sandbox session over the same root reads the file.
    fnd::Sandbox::setRoot(fnd::Sandbox::root());
    auto d = AddressBook::create();
    ASSERT_EQ(d->personCount(), 2u);
    EXPECT_EQ(d->personWithRecordId(zhang)->phones.valueAtIndex(0), "13912345678");
    EXPECT_TRUE(d->removePerson(zhang));
    EXPECT_FALSE(d->removePerson(9999));
    d->revert();
    EXPECT_EQ(d->personCount(), 2u);
}

// A contacts file whose identifiers reach the top of their range (damaged or edited by hand): a
// new person or phone never takes an identifier in use, and none is handed out past the last.
TEST(AddressBook, IdentifiersAtTheEndOfTheirRangeAreNeverHandedOutTwice) {
    constexpr std::int64_t top = std::numeric_limits<RecordID>::max();
    auto phone = [](std::int64_t id) {
        return fnd::Value(fnd::Dictionary{{"id", fnd::Value(id)}, {"label", fnd::Value(kWorkLabel)}, {"value", fnd::Value("0755")}});
    };
    auto store = [&](std::int64_t personId, std::int64_t nextRecordId) {
        fnd::Dictionary wang{{"id", fnd::Value(personId)}, {"last", fnd::Value("王")},
                             {"phones", fnd::Value(fnd::Array{phone(top)})}, {"nextPhoneId", fnd::Value(top)}};
        ASSERT_TRUE(fnd::plist::writeXmlFile(AddressBook::legacyStorePath(),
                                             fnd::Value(fnd::Dictionary{{"people", fnd::Value(fnd::Array{fnd::Value(wang)})},
                                                                        {"nextRecordId", fnd::Value(nextRecordId)}})));
        fnd::Sandbox::setRoot(fnd::Sandbox::root());  // read the file again
    };
    fnd::FileManager::createDirectory(fnd::path::deletingLastComponent(AddressBook::legacyStorePath()));

    store(top, top);
    auto book = AddressBook::create();
    ASSERT_TRUE(book);
    EXPECT_EQ(book->addPerson(person("李", {})), kRecordInvalidID);
    Person wang = *book->personWithRecordId(RecordID(top));
    EXPECT_EQ(wang.phones.addValue("13912345678", kPersonPhoneMobileLabel), kMultiValueInvalidIdentifier);
    EXPECT_EQ(wang.phones.count(), 1u);
    ASSERT_TRUE(book->save());
    fnd::Sandbox::setRoot(fnd::Sandbox::root());
    EXPECT_EQ(AddressBook::create()->personWithRecordId(RecordID(top))->lastName, "王");

    store(5, top);  // the last identifier is still free: it is given once
    book = AddressBook::create();
    EXPECT_EQ(book->addPerson(person("李", {})), RecordID(top));
    EXPECT_EQ(book->addPerson(person("张", {})), kRecordInvalidID);
}

// A book kept by an earlier version in one property list moves into the store when the book is
// first read, every field and identifier with it, and is then removed; a file that is no book
// stays where it is and changes nothing.
TEST(AddressBook, AnEarlierBookFileMovesIntoTheStore) {
    using fnd::Value;
    auto entry = [](std::int64_t id, const char* label, Value value) {
        return Value(fnd::Dictionary{{"id", Value(id)}, {"label", Value(label)}, {"value", std::move(value)}});
    };
    const fnd::Dictionary zhang{
        {"id", Value(7)}, {"first", Value("三")}, {"last", Value("张")}, {"nickname", Value("小张")},
        {"organization", Value("公司")}, {"note", Value("100% sure")}, {"modified", Value(389836800.5)},
        {"phones", Value(fnd::Array{entry(4, "广东深圳移动", Value("13912345678"))})}, {"nextPhoneId", Value(9)},
        {"emails", Value(fnd::Array{entry(0, kWorkLabel, Value("a@example.com")), entry(1, kHomeLabel, Value(5))})},
        {"dates", Value(fnd::Array{entry(2, kPersonAnniversaryLabel, Value(389836800.25))})},
        {"addresses", Value(fnd::Array{entry(0, kHomeLabel, Value(fnd::Dictionary{{kPersonAddressCityKey, Value("北京")},
                                                                                   {kPersonAddressZIPKey, Value("100000")}}))})},
        {"addresses.next", Value(3)}};
    const std::string legacy = AddressBook::legacyStorePath();
    fnd::FileManager::createDirectory(fnd::path::deletingLastComponent(legacy));
    ASSERT_TRUE(fnd::plist::writeXmlFile(legacy, Value(fnd::Dictionary{{"people", Value(fnd::Array{Value(zhang)})},
                                                                      {"labels", Value(fnd::Array{Value("广东深圳移动")})},
                                                                      {"nextRecordId", Value(12)}})));

    auto book = AddressBook::create();
    std::optional<Person> back = book->personWithRecordId(7);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->firstName, "三");
    EXPECT_EQ(back->nickname, "小张");
    EXPECT_EQ(back->note, "100% sure");
    EXPECT_EQ(back->modificationDate, fnd::Date{389836800.5});
    EXPECT_EQ(back->phones.valueAtIndex(0), "13912345678");
    EXPECT_EQ(back->phones.identifierAtIndex(0), 4);
    EXPECT_EQ(back->emails.count(), 1u);  // the value that was no text is dropped
    EXPECT_EQ(back->dates.valueAtIndex(0), fnd::Date{389836800.25});
    EXPECT_EQ(back->addresses.valueAtIndex(0).at(kPersonAddressCityKey), "北京");
    EXPECT_FALSE(fnd::FileManager::fileExists(legacy));

    // Identifiers carry on where the file left them, and the book now lives in the store alone.
    EXPECT_EQ(back->phones.addValue("010", kWorkLabel), 9);
    EXPECT_EQ(back->addresses.addValue({}, kWorkLabel), 3);
    EXPECT_EQ(book->addPerson(person("李", {})), 12);
    auto labels = book->copyAllLabelsForPhoneProperty();
    EXPECT_NE(std::find(labels.begin(), labels.end(), "广东深圳移动"), labels.end());
    ASSERT_TRUE(book->save());
    ASSERT_TRUE(fnd::FileManager::writeFile(legacy, std::string_view("<plist><dict><key>people</key>")));
    fnd::Sandbox::setRoot(fnd::Sandbox::root());
    book = AddressBook::create();
    EXPECT_EQ(book->personCount(), 2u);
    EXPECT_EQ(book->personWithRecordId(7)->lastName, "张");
    EXPECT_TRUE(fnd::FileManager::fileExists(legacy));
}

// An earlier book file that cannot be read now keeps the book closed for the launch: a contact
// whose save was reported done is still there once the file reads and moves into the store.
TEST(AddressBook, AnEarlierBookFileThatCannotBeReadNowLosesNoContactAddedMeanwhile) {
    const fnd::Dictionary zhang{{"id", fnd::Value(7)}, {"last", fnd::Value("张")}};
    for (const bool every : {false, true}) {
        SCOPED_TRACE(every ? "every read failing" : "its first read failing");
        fnd::Sandbox::setRoot(fnd::Sandbox::makeTemporaryRoot("book"));
        const std::string legacy = AddressBook::legacyStorePath();
        fnd::FileManager::createDirectory(fnd::path::deletingLastComponent(legacy));
        ASSERT_TRUE(fnd::plist::writeXmlFile(legacy, fnd::Value(fnd::Dictionary{{"people", fnd::Value(fnd::Array{fnd::Value(zhang)})},
                                                                               {"nextRecordId", fnd::Value(8)}})));
        const auto before = fnd::FileManager::readFile(legacy);
        ASSERT_TRUE(fnd::setReadFault(legacy, every));
        auto book = AddressBook::create();
        ASSERT_TRUE(book);
        EXPECT_EQ(book->personCount(), 0u);
        const RecordID li = book->addPerson(person("李", {{"13912345678", kPersonPhoneMobileLabel}}));
        const bool saved = book->save();
        fnd::clearReadFault();
        EXPECT_EQ(fnd::FileManager::readFile(legacy), before);

        fnd::Sandbox::setRoot(fnd::Sandbox::root());  // the next launch reads the file
        book = AddressBook::create();
        ASSERT_TRUE(book->personWithRecordId(7));
        EXPECT_EQ(book->personWithRecordId(7)->lastName, "张");
        if (saved) {
            ASSERT_TRUE(book->personWithRecordId(li)) << "a contact reported saved is gone";
            EXPECT_EQ(book->personWithRecordId(li)->lastName, "李");
        }
        EXPECT_FALSE(fnd::FileManager::fileExists(legacy));
    }
}

// The earlier book file's move into the store killed before each of its file operations: the
// next launch finds every contact it held, and the file is gone once the store holds them.
TEST(AddressBook, AKillWhileAnEarlierBookFileMovesInLosesNoContact) {
    const std::string base = fnd::Sandbox::makeTemporaryRoot("book-base");
    fnd::Sandbox::setRoot(base);
    std::string legacy = AddressBook::legacyStorePath();
    fnd::FileManager::createDirectory(fnd::path::deletingLastComponent(legacy));
    fnd::Array people;
    for (auto [id, last] : {std::pair{7, "张"}, std::pair{8, "李"}})
        people.push_back(fnd::Value(fnd::Dictionary{{"id", fnd::Value(id)}, {"last", fnd::Value(last)}}));
    ASSERT_TRUE(fnd::plist::writeXmlFile(legacy, fnd::Value(fnd::Dictionary{{"people", fnd::Value(people)}})));
    const int operations = kill_test::killAtEveryFileOperation(
        base, [] {}, [] { AddressBook::create()->personCount(); },
        [](int) {
            fnd::Sandbox::setRoot(fnd::Sandbox::root());
            auto book = AddressBook::create();
            EXPECT_EQ(book->personCount(), 2u);
            EXPECT_TRUE(book->personWithRecordId(7) && book->personWithRecordId(8));
            EXPECT_FALSE(fnd::FileManager::fileExists(AddressBook::legacyStorePath()));
        });
    EXPECT_GT(operations, 0);

    // A removal that failed leaves the file beside the store that took it in: it is removed at the
    // next launch, not taken in again over a contact added since.
    const std::string root = fnd::Sandbox::makeTemporaryRoot("book");
    std::filesystem::copy(base, root, std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    fnd::Sandbox::setRoot(root);
    legacy = AddressBook::legacyStorePath();
    const auto file = fnd::FileManager::readFile(legacy);
    ASSERT_TRUE(file);
    auto book = AddressBook::create();
    const RecordID wang = book->addPerson(person("王", {}));
    ASSERT_TRUE(book->save());
    ASSERT_TRUE(fnd::FileManager::writeFile(legacy, *file));
    fnd::Sandbox::setRoot(root);
    book = AddressBook::create();
    EXPECT_EQ(book->personCount(), 3u);
    EXPECT_TRUE(book->personWithRecordId(wang));
    EXPECT_FALSE(fnd::FileManager::fileExists(legacy));
    std::filesystem::remove_all(base);
}

// A row the store refuses in the middle of a save: the save fails and keeps none of its people,
// on disk either, and the next save writes all of its own.
TEST(AddressBook, ASaveTheStoreRefusesKeepsNothingAndTheNextSaveWritesInFull) {
    auto book = AddressBook::create();
    ASSERT_TRUE(book);
    book->personCount();  // the store is made
    {
        store::sql::Connection db;
        ASSERT_TRUE(db.open(AddressBook::storePath(), store::sql::OpenMode::ReadWrite));
        ASSERT_TRUE(db.exec("CREATE TRIGGER refuse BEFORE INSERT ON address_parts WHEN NEW.value = 'refused'"
                            " BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    }
    auto living = [](const std::string& last, const std::string& city) {
        Person p = person(last, {{"13912345678", kPersonPhoneMobileLabel}, {"010-6234 5678", kWorkLabel}});
        p.addresses.addValue({{kPersonAddressCityKey, city}, {kPersonAddressZIPKey, "100000"}}, kHomeLabel);
        return p;
    };
    book->addPerson(living("张", "北京"));
    book->addPerson(living("李", "refused"));
    book->addPerson(living("王", "上海"));
    EXPECT_FALSE(book->save());
    EXPECT_EQ(book->personCount(), 0u);

    const RecordID zhao = book->addPerson(living("赵", "广州"));
    const RecordID sun = book->addPerson(living("孙", "深圳"));
    ASSERT_TRUE(book->save());
    fnd::Sandbox::setRoot(fnd::Sandbox::root());  // read the store again
    book = AddressBook::create();
    ASSERT_EQ(book->personCount(), 2u);
    for (auto [id, city] : {std::pair{zhao, "广州"}, std::pair{sun, "深圳"}}) {
        const std::optional<Person> p = book->personWithRecordId(id);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->phones.count(), 2u);
        EXPECT_EQ(p->addresses.valueAtIndex(0).at(kPersonAddressCityKey), city);
        EXPECT_EQ(p->addresses.valueAtIndex(0).at(kPersonAddressZIPKey), "100000");
    }
}

TEST(AddressBook, AuthorisationDecidesWhetherHandlesOpen) {
    AddressBook::setAuthorizationStatus(AuthorizationStatus::NotDetermined);
    EXPECT_EQ(AddressBook::create(), nullptr);
    AddressBook::setAccessRequestAnswer(false);
    bool answer = true;
    AddressBook::requestAccess([&](bool granted) { answer = granted; });
    EXPECT_FALSE(answer);
    EXPECT_EQ(AddressBook::authorizationStatus(), AuthorizationStatus::Denied);
    AddressBook::setAuthorizationStatus(AuthorizationStatus::Authorized);
    EXPECT_NE(AddressBook::create(), nullptr);
}

TEST(Telephony, CallsPostStatusAndIdentificationAndQueueNestedPosts) {
    auto& center = TelephonyCenter::defaultCenter();
    std::vector<std::string> seen;
    auto onCall = [&](const std::string& name, const std::shared_ptr<Call>& call, const fnd::Dictionary& info) {
        int status = int(info.at(kCTCallStatus).asInt());
        seen.push_back(name.substr(7, 6) + ":" + std::to_string(status) + ":" + call->address().value_or("-"));
        // Hanging up inside the callback: the end arrives after this delivery returns.
        if (status == kCTCallStatusIncoming && name == kCTCallStatusChangeNotification) center.disconnect(call);
    };
    int t1 = center.addObserver(kCTCallStatusChangeNotification, onCall);
    int t2 = center.addObserver(kCTCallIdentificationChangeNotification, onCall);
    auto call = center.ringIncoming(std::nullopt);
    center.removeObserver(t1);
    center.removeObserver(t2);
    EXPECT_EQ(seen, (std::vector<std::string>{"Status:4:-", "Identi:4:-", "Status:5:-"}));
    EXPECT_EQ(center.disconnectedCalls(), std::vector<std::int64_t>{call->callId()});
    EXPECT_FALSE(center.disconnect(call));  // already ended
}

TEST(Telephony, DialsCodesAndAnswersSettings) {
    auto& center = TelephonyCenter::defaultCenter();
    int saved = 0;
    int t = center.addObserver(kCTSettingSaveSuccessNotification, [&](auto&, auto& call, auto&) {
        EXPECT_EQ(call, nullptr);
        ++saved;
    });
    EXPECT_TRUE(center.dial("##67#", -1));
    center.confirmSetting(true);
    center.confirmSetting(false);
    center.setAvailable(false);
    EXPECT_FALSE(center.dial("*900", -1));
    EXPECT_EQ(center.smsServiceCenterNumber(), std::nullopt);
    center.removeObserver(t);
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(center.dialledCodes(), std::vector<std::string>{"##67#"});
}

namespace {
struct Listener : AudioPlayerDelegate {
    int began = 0, ended = 0;
    void audioPlayerBeginInterruption(AudioPlayer&) override { ++began; }
    void audioPlayerEndInterruption(AudioPlayer&) override { ++ended; }
};
}  // namespace

TEST(AudioPlayer, PlaysRecordsAndIsInterrupted) {
    EXPECT_EQ(AudioPlayer::create(fnd::Sandbox::tmp() + "/missing.wav"), nullptr);
    EXPECT_EQ(AudioPlayer::create(fnd::Bundle::main().pathForResource("spam", "dat")), nullptr);
    auto player = AudioPlayer::create(fnd::Bundle::main().pathForResource("mute", "wav"));
    ASSERT_NE(player, nullptr);
    Listener l;
    player->setDelegate(&l);
    player->setNumberOfLoops(-1);
    EXPECT_TRUE(player->play());
    EXPECT_TRUE(player->play());  // already playing: one entry in the log
    EXPECT_EQ(AudioPlayer::playLog().size(), 1u);
    AudioPlayer::simulateInterruptionBegin();
    EXPECT_FALSE(player->isPlaying());
    AudioPlayer::simulateInterruptionEnd();
    AudioPlayer::simulateInterruptionEnd();
    EXPECT_EQ(l.began, 1);
    EXPECT_EQ(l.ended, 1);
    SystemSound::play(kSystemSoundID_Vibrate);
    EXPECT_EQ(SystemSound::played(), std::vector<std::uint32_t>{kSystemSoundID_Vibrate});
}

TEST(SystemSound, SoundsMadeFromFilesPlayUntilDisposedOf) {
    SystemSound::clearLog();
    EXPECT_EQ(SystemSound::createWithFile(fnd::Sandbox::tmp() + "/missing.wav"), 0u);
    EXPECT_EQ(SystemSound::createWithFile(fnd::Bundle::main().pathForResource("spam", "dat")), 0u);
    const std::string path = fnd::Bundle::main().pathForResource("button_click", "wav");
    std::uint32_t click = SystemSound::createWithFile(path);
    ASSERT_NE(click, 0u);
    EXPECT_NE(click, 1104u);
    EXPECT_EQ(SystemSound::pathOf(click), path);
    SystemSound::play(click);
    SystemSound::play(1104);
    SystemSound::dispose(click);
    SystemSound::play(click);
    EXPECT_EQ(SystemSound::played(), (std::vector<std::uint32_t>{click, 1104}));
    EXPECT_EQ(SystemSound::pathOf(click), "");
}
