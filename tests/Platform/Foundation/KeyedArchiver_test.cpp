/*
 * Drives KeyedArchiver and KeyedUnarchiver against each other, against archives built by hand in
 * XML and binary, and against fixture files and outside plist tools. A record's encodeWithCoder
 * writes its fields under text keys, finishEncoding turns them into bytes, and a KeyedUnarchiver
 * made from those bytes finds the record's class name in a ClassTable, whose factory builds the
 * record and reads the same keys back. A key must therefore be spelt alike in encodeWithCoder and
 * in the factory's decode. The other half of the tests feeds in damaged archives and expects empty
 * results plus an error, with helpers that number the archive's objects by position.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "Foundation/FileManager.h"
#include "Foundation/KeyedArchiver.h"
#include "Foundation/PropertyList.h"
#include "Foundation/Sandbox.h"
#include "support/BinaryPlist.h"
#include "support/Shell.h"

using namespace fnd;

namespace {

// A small record and a subclass of it, coded as the app's records are.
struct Card : KeyedCoding {
    std::int32_t number = 0;
    std::string title;
    Value tags;
    // Names the class as the archive records it. The same spelling must be a key of the
    // ClassTable, or the reader finds no factory for the record.
    std::vector<std::string> codingClasses() const override { return {"Card"}; }
    void encodeWithCoder(KeyedArchiver& c) const override {
        c.encodeInt32(number, "number");
        c.encodeObject(Value(title), "title");
        c.encodeObject(tags, "tags");
    }
    void decode(KeyedUnarchiver& u) {
        number = u.decodeInt32("number");
        title = u.decodeString("title");
        // An absent or unreadable "tags" becomes a null Value, which is also what a Card starts
        // with, so a card without tags comes back equal.
        tags = u.decodeValue("tags").value_or(Value());
    }
};

// Inherits decode unchanged, and decode is not virtual: it reads the Card fields alone. The "when"
// field is read by the DatedCard factory in cardClasses, so a field added here needs a line there
// too.
struct DatedCard : Card {
    Date when;
    // The record's own class comes first and its base after it. The reader does not fall back on
    // the base: with "DatedCard" missing from the table, a list holding one is refused although
    // "Card" is known.
    std::vector<std::string> codingClasses() const override { return {"DatedCard", "Card"}; }
    void encodeWithCoder(KeyedArchiver& c) const override {
        // Writes the base fields into the same record, so "number", "title", "tags" and "when"
        // share one set of keys. A subclass key equal to a base key would clash.
        Card::encodeWithCoder(c);
        c.encodeObject(Value(when), "when");
    }
};

// Builds the table from class name to factory. Passing false leaves DatedCard out, to play a
// reader that does not know the subclass.
KeyedUnarchiver::ClassTable cardClasses(bool withDated = true) {
    KeyedUnarchiver::ClassTable t;
    // While a factory runs, the keys asked of u name fields of the record being read; outside a
    // factory they name the archive's top entries. That is why decode can ask for plain "number"
    // whichever record it is in.
    t["Card"] = [](KeyedUnarchiver& u) {
        auto c = std::make_shared<Card>();
        c->decode(u);
        return c;
    };
    if (withDated)
        t["DatedCard"] = [](KeyedUnarchiver& u) {
            auto c = std::make_shared<DatedCard>();
            c->decode(u);
            c->when = u.decodeValue("when").value_or(Value()).asDate();
            return c;
        };
    return t;
}

Data bytesOfText(const std::string& s) { return Data(s.begin(), s.end()); }

// An archive in the XML form, objects given as XML; references spelt as CF$UID dictionaries.
Data xmlArchive(const std::string& top, const std::string& objects) {
    // Both arguments are pasted in as raw XML without escaping. An object's UID is its position in
    // the objects text, counting from 0, and callers put "$null" first, so the first real object
    // is uid(1).
    return bytesOfText(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
        "<key>$archiver</key><string>NSKeyedArchiver</string><key>$version</key><integer>100000</integer>"
        "<key>$top</key><dict>" + top + "</dict><key>$objects</key><array>" + objects + "</array></dict></plist>");
}
std::string uid(int n) { return "<dict><key>CF$UID</key><integer>" + std::to_string(n) + "</integer></dict>"; }
// Class records are objects like the others. Wherever a test appends this one, the uid in the
// matching $class entries has to equal its position.
const std::string kArrayClass =
    "<dict><key>$classname</key><string>NSArray</string><key>$classes</key><array><string>NSArray</string></array></dict>";
const std::string kCardClass =
    "<dict><key>$classname</key><string>Card</string><key>$classes</key><array><string>Card</string></array></dict>";

}  // namespace

TEST(KeyedArchiver, RecordsComeBackAsTheirOwnClassesThroughTheTable) {
    auto plain = std::make_shared<Card>();
    plain->number = -7;
    plain->title = "地图 maps";
    plain->tags = Value(Array{"a", "", "b"});
    auto dated = std::make_shared<DatedCard>();
    dated->number = 2147483647;
    dated->title = "later";
    dated->when = Date{123456.5};
    // The null in the middle must keep its slot, so that the dated card is still found at index 2
    // on reading.
    std::vector<std::shared_ptr<Card>> list = {plain, nullptr, dated};

    KeyedArchiver a;
    a.encodeArray(list, "cards");
    a.encodeObject(plain.get(), "first");
    const Data bytes = a.finishEncoding();

    KeyedUnarchiver u(bytes, cardClasses());
    auto back = u.decodeObjects("cards");
    ASSERT_TRUE(back);
    ASSERT_EQ(back->size(), 3u);
    auto c0 = std::dynamic_pointer_cast<Card>((*back)[0]);
    ASSERT_TRUE(c0);
    EXPECT_EQ(c0->number, -7);
    EXPECT_EQ(c0->title, "地图 maps");
    EXPECT_EQ(c0->tags, plain->tags);
    EXPECT_EQ((*back)[1], nullptr);
    auto c2 = std::dynamic_pointer_cast<DatedCard>((*back)[2]);
    ASSERT_TRUE(c2) << "the subclass reads as itself";
    EXPECT_EQ(c2->number, 2147483647);
    EXPECT_EQ(c2->when, dated->when);
    // The same record under two keys is one object of the archive.
    EXPECT_EQ(u.decodeObject("first"), (*back)[0]);
    EXPECT_FALSE(u.hasError());

    // A reader that does not know a class reads none of a list holding it, and a lone record of
    // it as nothing.
    KeyedUnarchiver narrow(bytes, cardClasses(false));
    EXPECT_FALSE(narrow.decodeObjects("cards"));
    // Being refused the list does not spoil the reader: the plain card, which the narrow table
    // does know, is still read by its own key.
    EXPECT_TRUE(narrow.decodeObjectOf<Card>("first"));
    KeyedUnarchiver none(bytes);
    EXPECT_EQ(none.decodeObject("first"), nullptr);
}

TEST(KeyedArchiver, PropertyListValuesRoundTrip) {
    Dictionary dict;
    dict["k"] = Value("v");
    dict["n"] = Value(Array{});
    Array many;
    for (int i = 0; i < 300; ++i) many.push_back(Value(i * 1000));  // counts and integers past one byte
    // The values sit at the edges of the encoding: 255 and 256 part one-byte from two-byte
    // integers, -9007199254740993 is -(2^53 + 1), which a double cannot hold, and the 40-character
    // text is past the 14 that fit in a marker's low nibble.
    const Value cases[] = {
        Value(), Value(true), Value(false), Value(0), Value(-1), Value(255), Value(256), Value(-9007199254740993LL),
        Value(9223372036854775807LL), Value(0.1), Value(-0.0), Value("plain"), Value(""), Value("中文 and 😀"),
        Value(std::string(40, 'x')), Value(Data{0, 1, 2, 255}), Value(Data{}), Value(Date{-5.25}),
        Value(Array{Value(), Value("a"), Value(Array{Value(1)})}), Value(dict), Value(many),
    };
    for (const Value& v : cases) {
        KeyedUnarchiver u(KeyedArchiver::archivedData(v, "root"));
        auto back = u.decodeValue("root");
        ASSERT_TRUE(back) << v.description();
        EXPECT_EQ(*back, v) << v.description();
        // The type is compared as well, so the test does not depend on whether equality tells true
        // from 1 or 0 from 0.0.
        EXPECT_EQ(back->type(), v.type()) << v.description();
    }
}

TEST(KeyedArchiver, DictionariesWithNumberKeysKeepTheirEntries) {
    KeyedArchiver a;
    a.encodeDictionary({{Value(2), Value(4)}, {Value(-1), Value("x")}}, "root");
    KeyedUnarchiver u(a.finishEncoding());
    auto entries = u.decodeDictionary("root");
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 2u);
    // Entries come back as a list in the order written: key 2 stays ahead of key -1, which sorting
    // by key would have swapped.
    EXPECT_EQ((*entries)[0], std::make_pair(Value(2), Value(4)));
    EXPECT_EQ((*entries)[1], std::make_pair(Value(-1), Value("x")));
    // As a plain value it is no dictionary of texts.
    EXPECT_FALSE(u.decodeValue("root"));
}

// plistutil (libplist) is the peer: it reads the archive, and its XML form of it reads back the same.
TEST(KeyedArchiver, PlistutilReadsTheArchiveAndItsXmlFormReadsBack) {
    if (std::system("which plistutil >/dev/null 2>&1") != 0) GTEST_SKIP() << "no plistutil";
    auto card = std::make_shared<DatedCard>();
    card->number = 42;
    card->title = "标题";
    card->tags = Value(Array{"1", "2"});
    std::vector<std::shared_ptr<Card>> list = {card};
    KeyedArchiver a;
    a.encodeArray(list, "myfavorites");
    const std::string path = Sandbox::tmp() + "/cards.plist";
    ASSERT_TRUE(FileManager::writeFile(path, a.finishEncoding()));

    const std::string xml = shell::output("plistutil -i '" + path + "' -f xml");
    // The parts cover the archive's frame, a reference, a class name, the class given to the list,
    // and one text and one integer field. The surrounding layout is left to plistutil.
    for (const char* part : {"<string>NSKeyedArchiver</string>", "<key>myfavorites</key>", "<key>CF$UID</key>",
                             "<string>DatedCard</string>", "<string>NSMutableArray</string>", "<string>标题</string>",
                             "<integer>42</integer>"})
        EXPECT_NE(xml.find(part), std::string::npos) << part << "\n" << xml;

    KeyedUnarchiver u(bytesOfText(xml), cardClasses());
    auto back = u.decodeObjects("myfavorites");
    ASSERT_TRUE(back);
    ASSERT_EQ(back->size(), 1u);
    auto c = std::dynamic_pointer_cast<DatedCard>((*back)[0]);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->title, "标题");
    EXPECT_EQ(c->tags, card->tags);
}

// What the phone's archiver writes for texts and data it holds as mutable objects.
TEST(KeyedArchiver, ReadsMutableTextsDataAndNullObjects) {
    // Objects by position: 0 null marker, 1 the array, 2 the text and 3 its class, 4 the data and
    // 5 its class, 6 an NSNull and 7 its class, 8 the array class. Classes 3, 5 and 7 carry just
    // $classname, without the $classes list.
    const Data archive = xmlArchive(
        "<key>root</key>" + uid(1),
        "<string>$null</string>"
        "<dict><key>NS.objects</key><array>" + uid(2) + uid(4) + uid(6) + uid(0) + "</array><key>$class</key>" + uid(8) + "</dict>"
        "<dict><key>NS.string</key><string>mutable</string><key>$class</key>" + uid(3) + "</dict>"
        "<dict><key>$classname</key><string>NSMutableString</string></dict>"
        "<dict><key>NS.bytes</key><data>AAEC</data><key>$class</key>" + uid(5) + "</dict>"
        "<dict><key>$classname</key><string>NSMutableData</string></dict>"
        "<dict><key>$class</key>" + uid(7) + "</dict>"
        "<dict><key>$classname</key><string>NSNull</string></dict>" + kArrayClass);
    KeyedUnarchiver u(archive);
    auto v = u.decodeValue("root");
    ASSERT_TRUE(v) << u.errorString();
    // AAEC is base64 for the bytes 0, 1, 2. The last two elements reach null by different roads:
    // object 6 is an NSNull record, and uid(0) points at the "$null" marker.
    EXPECT_EQ(*v, Value(Array{Value("mutable"), Value(Data{0, 1, 2}), Value(), Value()}));
}

TEST(KeyedArchiver, DamagedArchivesReadAsNothingWithoutHarm) {
    // Meant for an archive of two objects, 0 and 1, so its class reference to 2 points just past
    // the end.
    const std::string cardAt1 = "<dict><key>number</key><integer>1</integer><key>$class</key>" + uid(2) + "</dict>";
    // Each level's array names the next twice: 2^40 elements from 40 objects.
    std::string doubling = "<string>$null</string>";
    // Object i holds object i + 1 twice. Object 40 therefore points at 41, the leaf, and 42 is the
    // array class; changing the depth means changing both the loop bound and the 42.
    for (int i = 1; i <= 40; ++i)
        doubling += "<dict><key>NS.objects</key><array>" + uid(i + 1) + uid(i + 1) + "</array><key>$class</key>" + uid(42) + "</dict>";
    doubling += "<string>leaf</string>" + kArrayClass;
    struct Case {
        const char* what;
        Data archive;
    } cases[] = {
        {"no property list", bytesOfText("bplist00 broken")},
        {"empty", Data{}},
        {"a property list but no archive", bytesOfText("<plist><dict><key>a</key><string>b</string></dict></plist>")},
        {"a reference past the objects", xmlArchive("<key>root</key>" + uid(9), "<string>$null</string>")},
        {"a record without its class", xmlArchive("<key>root</key>" + uid(1), "<string>$null</string><dict><key>x</key><integer>1</integer></dict>")},
        {"a class reference past the objects", xmlArchive("<key>root</key>" + uid(1), "<string>$null</string>" + cardAt1)},
        {"a record holding itself",
         xmlArchive("<key>root</key>" + uid(1), "<string>$null</string><dict><key>self</key>" + uid(1) + "<key>$class</key>" + uid(2) + "</dict>" + kCardClass)},
        {"a list holding itself",
         xmlArchive("<key>root</key>" + uid(1), "<string>$null</string><dict><key>NS.objects</key><array>" + uid(1) + "</array><key>$class</key>" + uid(2) + "</dict>" + kArrayClass)},
        {"a small archive naming a huge tree", xmlArchive("<key>root</key>" + uid(1), doubling)},
    };
    auto table = cardClasses();
    // Replaces the usual Card factory with one that also follows "self". Without that read the
    // record holding itself would never be entered a second time and the cycle would go untested.
    table["Card"] = [](KeyedUnarchiver& u) {
        auto c = std::make_shared<Card>();
        c->decode(u);
        u.decodeObject("self");
        return c;
    };
    // The same reader is asked three times, so a failed read must also leave it fit for the next
    // call. "root" is a reference or absent in these archives, which is why the integer read gives
    // 0.
    for (const auto& c : cases) {
        KeyedUnarchiver u(c.archive, table);
        EXPECT_FALSE(u.decodeValue("root")) << c.what;
        EXPECT_FALSE(u.decodeObjects("root")) << c.what;
        EXPECT_EQ(u.decodeInt32("root"), 0) << c.what;
    }
    // Index 6 is "a record holding itself", so a case put in before it shifts this. A fresh reader
    // shows that the outer card is still built while its inner read of "self" fails and leaves the
    // error.
    KeyedUnarchiver selfHolding(cases[6].archive, table);
    EXPECT_TRUE(selfHolding.decodeObject("root"));
    EXPECT_TRUE(selfHolding.hasError());
}

TEST(KeyedArchiver, ScalarsReadTheirKindAndRefuseWhatDoesNotFit) {
    KeyedArchiver a;
    a.encodeInt64(5000000000LL, "big");
    a.encodeInt32(-3, "small");
    a.encodeBool(true, "flag");
    a.encodeDouble(2.5, "ratio");
    a.encodeObject(Value("7"), "text");
    KeyedUnarchiver u(a.finishEncoding());
    EXPECT_EQ(u.decodeInt64("big"), 5000000000LL);
    EXPECT_EQ(u.decodeInt32("small"), -3);
    EXPECT_TRUE(u.decodeBool("flag"));
    EXPECT_EQ(u.decodeDouble("ratio"), 2.5);
    EXPECT_EQ(u.decodeInt32("text"), 0) << "a text is no number";
    EXPECT_EQ(u.decodeInt32("absent"), 0);
    // Checked before "big" is read as 32 bits: a wrong kind and a missing key give 0 without an
    // error, while 5000000000 is past 2147483647 and does set one. Moving that read up would break
    // this line.
    EXPECT_FALSE(u.hasError());
    EXPECT_EQ(u.decodeInt32("big"), 0);
    EXPECT_TRUE(u.hasError());
}

namespace {
std::string fixture(const std::string& name) { return std::string(HALVERN_TEST_FIXTURES) + "/archives/" + name; }

// Every kind the archiver writes: records shared and subclassed, texts ASCII and not, short and
// past a one-nibble count, integers of each width, reals, data, dates, nulls, number-keyed
// dictionaries, and enough objects that references take two bytes.
Data everyKindArchive() {
    // Whatever is changed here changes the bytes, and the fixture is compared byte for byte.
    // Values must depend on i alone, with no clock or randomness.
    std::vector<std::shared_ptr<Card>> cards;
    for (int i = 0; i < 120; ++i) {
        // Each third card, from 0 on, is a DatedCard: card 3 is dated, cards 5 and 7 are plain.
        auto c = i % 3 ? std::make_shared<Card>() : std::make_shared<DatedCard>();
        c->number = i * 40000 - 2000000;
        // Odd cards get a non-ASCII title and even ones an ASCII title padded with i % 20 letters:
        // card 2 is "card number 2xx", and card 18 reaches 32 characters.
        c->title = i % 2 ? "卡片 " + std::to_string(i) : "card number " + std::to_string(i) + std::string(i % 20, 'x');
        c->tags = Value(Array{Value(i), Value(i % 4 == 0 ? Value() : Value("tag")), Value(double(i) / 7)});
        if (auto d = std::dynamic_pointer_cast<DatedCard>(c)) d->when = Date{400000000.25 + i};
        cards.push_back(c);
    }
    cards.push_back(nullptr);
    // The same pointer as slot 5, not a copy. With 120 cards and the null before it, this is slot
    // 121 and the list has 122 entries.
    cards.push_back(cards[5]);
    KeyedArchiver a;
    a.encodeArray(cards, "cards");
    a.encodeObject(cards[7].get(), "seventh");
    // The text "$null" is spelt like the marker for a missing object, and here it is a key whose
    // value is a real null. The archive has to keep the two apart.
    a.encodeDictionary({{Value(3), Value("three")}, {Value(-70000), Value(Data{1, 2})}, {Value("$null"), Value()}}, "index");
    a.encodeObject(Value(Dictionary{{"k", Value(true)}, {"l", Value(Array(20, Value(9000000000LL)))}}), "plain");
    a.encodeInt64(-1, "minus");
    a.encodeBool(false, "off");
    a.encodeDouble(1e300, "huge");
    a.encodeObject(Value(Data(300, 0xAB)), "blob");
    // Malformed UTF-8 writes as U+FFFD, so these three are written alike yet are three texts.
    a.encodeObject(Value(Array{"\xFF" "a", "\xFE" "a", "\xEF\xBF\xBD" "a", "\xFF" "a"}), "malformed");
    return a.finishEncoding();
}
}  // namespace

// Archives already on phones must read back, and what is written now must read in earlier builds:
// the bytes are those the archiver has always written.
TEST(KeyedArchiver, WritesTheSameBytesAsBefore) {
    const Data bytes = everyKindArchive();
    const auto before = FileManager::readFile(fixture("every-kind.bplist"), 1 << 20);
    // On a mismatch or a missing fixture the new bytes are kept in the sandbox, so they can be
    // compared with the old ones after the assertion below has stopped the test.
    if (!before || bytes != *before) FileManager::writeFile(Sandbox::tmp() + "/every-kind.bplist", bytes);
    ASSERT_TRUE(before && bytes == *before) << "written now: " << Sandbox::tmp() << "/every-kind.bplist";
    // Again, by a writer that takes up the buffers another archive of some of the same texts left.
    KeyedArchiver::archivedData(Value(Array{"tag", "卡片 3", "title", "card number 2xx", "number"}));
    EXPECT_TRUE(everyKindArchive() == *before);

    KeyedUnarchiver u(*before, cardClasses());
    auto cards = u.decodeObjects("cards");
    ASSERT_TRUE(cards);
    ASSERT_EQ(cards->size(), 122u);
    auto d = std::dynamic_pointer_cast<DatedCard>((*cards)[3]);
    ASSERT_TRUE(d);
    // Card 3 traced through the builder: number -1880000, an odd title, a date of 400000000.25 +
    // 3, and "tag" in the middle because 3 is no multiple of 4.
    EXPECT_EQ(d->number, 3 * 40000 - 2000000);
    EXPECT_EQ(d->title, "卡片 3");
    EXPECT_EQ(d->when, Date{400000003.25});
    EXPECT_EQ(d->tags, Value(Array{Value(3), Value("tag"), Value(3.0 / 7)}));
    EXPECT_EQ((*cards)[120], nullptr);
    // Compares pointers: slots 121 and 5 must be one object after reading, not two equal ones.
    EXPECT_EQ((*cards)[121], (*cards)[5]);
    EXPECT_EQ(u.decodeObject("seventh"), (*cards)[7]);
    auto index = u.decodeDictionary("index");
    ASSERT_TRUE(index);
    EXPECT_EQ((*index)[1], std::make_pair(Value(-70000), Value(Data{1, 2})));
    EXPECT_EQ((*index)[2], std::make_pair(Value("$null"), Value()));
    EXPECT_EQ(u.decodeValue("plain"), Value(Dictionary{{"k", Value(true)}, {"l", Value(Array(20, Value(9000000000LL)))}}));
    EXPECT_EQ(u.decodeInt64("minus"), -1);
    EXPECT_EQ(u.decodeDouble("huge"), 1e300);
    EXPECT_EQ(u.decodeValue("blob"), Value(Data(300, 0xAB)));
    EXPECT_FALSE(u.hasError());
}

namespace {
// Nulls as the text "<null>", as the peer's expected files spell them (XML holds no null).
Value nullsSpelt(const Value& v) {
    // Works from the leaves up and builds a new Value, leaving the decoded one as it was. Map keys
    // are kept as they are.
    if (v.isNull()) return Value("<null>");
    if (v.isArray()) {
        Array out;
        for (const Value& item : v.asArray()) out.push_back(nullsSpelt(item));
        return Value(std::move(out));
    }
    if (v.isDictionary()) {
        Dictionary out;
        for (const auto& [k, item] : v.asDictionary()) out[k] = nullsSpelt(item);
        return Value(std::move(out));
    }
    return v;
}
}  // namespace

// python3's plistlib as the peer: keyed archives it wrote (make-plistlib-fixtures.py), read here
// field by field against what plistlib read out of the same files.
TEST(KeyedArchiver, ReadsArchivesPlistlibWroteAsPlistlibReadsThem) {
    struct Case {
        const char* file;
        const char* error;  // "" when the archive reads
    } cases[] = {
        {"plistlib-values", ""},
        {"plistlib-cards", ""},
        {"plistlib-plain", "not a keyed archive"},
        // 2^63 + 5, which plistlib reads; a 64-bit integer would hold it as a negative number.
        {"plistlib-wide", "damaged object"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const auto bytes = FileManager::readFile(fixture(std::string(c.file) + ".bplist"), 1 << 20);
        ASSERT_TRUE(bytes);
        KeyedUnarchiver u(*bytes, cardClasses());
        // Checked before anything is decoded: both a wrong kind of file and a damaged object are
        // found while the reader is being constructed.
        EXPECT_EQ(u.errorString(), c.error);
        if (*c.error) {
            EXPECT_FALSE(u.decodeValue("root"));
            continue;
        }
        const auto expected = plist::readFile(fixture(std::string(c.file) + ".expected.plist"));
        ASSERT_TRUE(expected && expected->isDictionary());
        for (const auto& [key, want] : expected->asDictionary()) {
            SCOPED_TRACE(key);
            if (key != "cards") {
                auto got = u.decodeValue(key);
                ASSERT_TRUE(got);
                EXPECT_EQ(nullsSpelt(*got), want);
                continue;
            }
            auto cards = u.decodeObjects(key);
            ASSERT_TRUE(cards);
            ASSERT_EQ(cards->size(), want.size());
            for (std::size_t i = 0; i < cards->size(); ++i) {
                const Value& w = want.asArray()[i];
                auto card = std::dynamic_pointer_cast<Card>((*cards)[i]);
                // A text in place of a card's dictionary stands for a null slot of the list, so
                // the reader must give a null pointer there.
                if (w.isString()) {
                    EXPECT_EQ(card, nullptr) << i;
                    continue;
                }
                ASSERT_TRUE(card) << i;
                // A DatedCard also passes the cast to Card, so the class is told by trying the
                // subclass.
                EXPECT_EQ(std::dynamic_pointer_cast<DatedCard>(card) ? "DatedCard" : "Card", w["class"].asString()) << i;
                EXPECT_EQ(card->number, w["number"].asInt()) << i;
                EXPECT_EQ(card->title, w["title"].asString()) << i;
                // Tags are compared without nullsSpelt, so the cards in the fixture need tags that
                // hold no null.
                EXPECT_EQ(card->tags, w["tags"]) << i;
            }
        }
        EXPECT_FALSE(u.hasError()) << u.errorString();
    }
}

namespace {
using testplist::binaryPlist;
// Puts the length in the marker's low nibble: "x" gives 0x51 'x'. It holds for up to 14
// characters, since 0x5F means that a separate count follows.
Data text(const std::string& s) {
    Data d{std::uint8_t(0x50 | s.size())};
    d.insert(d.end(), s.begin(), s.end());
    return d;
}
// {$top: {root: UID 1}, $objects: ["$null", "x"]}, with one object replaced.
Data smallArchive(std::size_t replaced = 99, Data with = {}) {
    // Objects 0 to 8 refer to each other by position. Object 0 maps keys 1 and 2 to 3 and 4;
    // dictionary 3 maps "root" (5) to the UID in 6; array 4 lists 7 and 8. UID 1 counts within
    // that array, so root leads to object 8, "x".
    std::vector<Data> o = {
        {0xD2, 1, 2, 3, 4}, text("$top"), text("$objects"), {0xD1, 5, 6}, {0xA2, 7, 8},
        text("root"), {0x80, 0x01}, text("$null"), text("x"),
    };
    // The default of 99 is past the nine objects and leaves the archive intact.
    if (replaced < o.size()) o[replaced] = std::move(with);
    return binaryPlist(o);
}
// Counts back from the end of the file, whose last 32 bytes are the trailer: 26 is the offset
// size, 25 the reference size, and 17, 9 and 1 the low bytes of the object count, the top object
// and the offset table's position.
Data withTrailerByte(std::size_t fromEnd, std::uint8_t value) {
    Data d = smallArchive();
    d[d.size() - fromEnd] = value;
    return d;
}
}  // namespace

// Binary archives are outside bytes: each damage to the frame of the file or to one object gives
// an error and nothing decoded, never a read outside the file.
TEST(KeyedArchiver, DamagedBinaryArchivesAreRefusedWhole) {
    {
        // The undamaged archive must read first; otherwise the refusals below could come from a
        // mistake in the helper and not from the damage.
        KeyedUnarchiver sound(smallArchive());
        ASSERT_EQ(sound.errorString(), "");
        EXPECT_EQ(sound.decodeValue("root"), Value("x"));
    }
    Data truncated = smallArchive();
    truncated.resize(truncated.size() - 1);
    // In the object cases the low nibble of a marker is a count or a size. 0x15 claims an integer
    // of 2^5 = 32 bytes, 0x21 a real of 2^1 = 2 bytes, 0x88 a UID of 8 + 1 = 9 bytes, and 0x5F
    // 0x10 0xFF a text of 255 characters with one present.
    struct Case {
        const char* what;
        Data archive;
    } cases[] = {
        {"header only", bytesOfText("bplist00")},
        {"cut short", truncated},
        {"offset size 0", withTrailerByte(26, 0)},
        {"offset size 9", withTrailerByte(26, 9)},
        {"reference size 0", withTrailerByte(25, 0)},
        {"more objects than the file holds", withTrailerByte(17, 200)},
        {"top past the objects", withTrailerByte(9, 9)},
        {"offset table inside the header", withTrailerByte(1, 4)},
        {"offset table past the trailer", withTrailerByte(1, 250)},
        {"an object's offset in the offset table", [] {
             Data d = smallArchive();
             // The byte before the trailer is the last entry of the offset table, that of object
             // 8, and the file's last byte is the table's own position. Object 8 is thus said to
             // start where the table does.
             d[d.size() - 32 - 1] = d[d.size() - 1];
             return d;
         }()},
        {"a reference past the objects", smallArchive(4, {0xA2, 7, 9})},
        {"a dictionary key that is no text", smallArchive(3, {0xD1, 6, 6})},
        {"a text holding U+0000", smallArchive(8, {0x52, 'x', 0})},
        {"a UTF-16 text holding U+0000", smallArchive(8, {0x61, 0, 0})},
        {"a text running past the objects", smallArchive(8, {0x5F, 0x10, 0xFF, 'x'})},
        {"a count of a width that does not exist", smallArchive(8, {0x5F, 0x14, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 'x'})},
        {"an array running past the objects", smallArchive(4, {0xAF, 0x10, 0x40, 7, 8})},
        {"an integer of 32 bytes", smallArchive(8, {0x15, 0, 0})},
        {"a 16-byte integer past 64 bits", smallArchive(8, {0x14, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1})},
        {"a 16-byte integer of 2^63, which reads as negative in 64 bits",
         smallArchive(8, {0x14, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0, 0, 0, 0, 0, 0, 0})},
        {"a real of 2 bytes", smallArchive(8, {0x21, 0, 0})},
        {"a UID of 9 bytes", smallArchive(6, {0x88, 0, 0, 0, 0, 0, 0, 0, 0, 1})},
        {"a set", smallArchive(4, {0xC2, 7, 8})},
        {"a fill byte", smallArchive(8, {0x0F})},
        {"an empty object", smallArchive(8, {})},
    };
    for (const auto& c : cases) {
        KeyedUnarchiver u(c.archive, cardClasses());
        // Asked before any decoding, so the damage has to be found when the reader is constructed,
        // even in an object nobody asks for.
        EXPECT_TRUE(u.hasError()) << c.what;
        EXPECT_FALSE(u.decodeValue("root")) << c.what;
        EXPECT_FALSE(u.decodeObjects("root")) << c.what;
        EXPECT_EQ(u.decodeString("root"), "") << c.what;
    }
}

namespace {
// A record of n integer fields "f0".. and one text, read back in whatever order `order` gives.
struct Wide : KeyedCoding {
    int n = 0;
    std::vector<std::string> codingClasses() const override { return {"Wide"}; }
    void encodeWithCoder(KeyedArchiver& c) const override {
        // Values step by 7 from -3, so a field mistaken for its neighbour shows up as a different
        // number: f0 is -3, f1 is 4, f2 is 11.
        for (int i = 0; i < n; ++i) c.encodeInt32(i * 7 - 3, "f" + std::to_string(i));
        c.encodeObject(Value("tail"), "text");
    }
};
}  // namespace

// Fields are found whatever the order they are asked for, in small records and in records large
// enough to be looked up by hash, and a field the record lacks reads as nothing.
TEST(KeyedArchiver, FieldsReadInAnyOrder) {
    for (int n : {3, 40}) {
        Wide w;
        w.n = n;
        std::vector<int> got;
        std::string text;
        bool lacks = false;
        KeyedUnarchiver::ClassTable table;
        // What is read leaves through the captured variables, because fields can be asked for only
        // while the factory runs. The Wide it returns is blank and just shows that the record was
        // built.
        table["Wide"] = [&](KeyedUnarchiver& u) {
            text = u.decodeString("text");
            // Walks down from the last field in steps of two, then takes the ones passed over. For
            // n = 3 that is f2, f0, f1, giving 11, -3, 4, and it follows the written order in
            // neither size.
            for (int i = n - 1; i >= 0; i -= 2) got.push_back(u.decodeInt32("f" + std::to_string(i)));
            for (int i = n - 2; i >= 0; i -= 2) got.push_back(u.decodeInt32("f" + std::to_string(i)));
            // The field f<n> is one past the last written, and the empty key was never written.
            // Both must be reported missing.
            lacks = !u.containsValueForKey("f" + std::to_string(n)) && !u.containsValueForKey("");
            return std::make_shared<Wide>();
        };
        KeyedUnarchiver u(KeyedArchiver::archivedData(w), table);
        ASSERT_TRUE(u.decodeObject("root")) << n;
        std::vector<int> want;
        // Repeats the order of the two loops in the factory; a change to one must be made in the
        // other.
        for (int i = n - 1; i >= 0; i -= 2) want.push_back(i * 7 - 3);
        for (int i = n - 2; i >= 0; i -= 2) want.push_back(i * 7 - 3);
        EXPECT_EQ(got, want) << n;
        EXPECT_EQ(text, "tail") << n;
        EXPECT_TRUE(lacks) << n;
    }
}
