#pragma once
// Keyed archives: records coded field by field under keys, written as the phone's keyed archiver
// writes them (a binary property list with "$archiver", "$version", "$top" and "$objects", objects
// referring to one another by UID, each record naming its class chain), and read back through a
// table of the classes the reader accepts. Texts, numbers and data stand in an archive as
// themselves; dates, arrays and dictionaries as the phone's NSDate, NSMutableArray and
// NSMutableDictionary; a null as "$null".
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Foundation/Value.h"

namespace fnd {

class KeyedArchiver;
class KeyedUnarchiver;

// A record the archiver can code.
class KeyedCoding {
public:
    virtual ~KeyedCoding() = default;
    // The archived class name and its superclasses, most derived first ("AppInfoList", "AppList");
    // the archiver appends "NSObject".
    virtual std::vector<std::string> codingClasses() const = 0;
    virtual void encodeWithCoder(KeyedArchiver& coder) const = 0;
};

class KeyedArchiver {
public:
    KeyedArchiver();
    ~KeyedArchiver();
    KeyedArchiver(const KeyedArchiver&) = delete;
    KeyedArchiver& operator=(const KeyedArchiver&) = delete;

    // Each call codes a field of the record being encoded, or a root object of the archive when no
    // record is being encoded.
    void encodeObject(const Value& value, std::string_view key);
    // A record; null codes "$null".
    void encodeObject(const KeyedCoding* object, std::string_view key);
    // An array of records (an NSMutableArray); null elements code "$null".
    void encodeObjects(const std::vector<const KeyedCoding*>& objects, std::string_view key);
    template <class Ptr>
    void encodeArray(const std::vector<Ptr>& objects, std::string_view key) {
        std::vector<const KeyedCoding*> raw;
        raw.reserve(objects.size());
        for (const auto& p : objects) raw.push_back(p.get());
        encodeObjects(raw, key);
    }
    // A dictionary whose keys need not be texts (numbers, as an index of numbers), in this order.
    void encodeDictionary(const std::vector<std::pair<Value, Value>>& entries, std::string_view key);
    // Scalars stand inline in the record, as the phone's encodeInt32:forKey: and kin put them.
    void encodeInt32(std::int32_t value, std::string_view key);
    void encodeInt64(std::int64_t value, std::string_view key);
    void encodeBool(bool value, std::string_view key);
    void encodeDouble(double value, std::string_view key);

    // The archive of what was encoded at the top level.
    Data finishEncoding();

    static Data archivedData(const Value& root, std::string_view key = "root");
    static Data archivedData(const KeyedCoding& root, std::string_view key = "root");

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

class KeyedUnarchiver {
public:
    // Makes a record from the unarchiver positioned on it (its initWithCoder:).
    using Factory = std::function<std::shared_ptr<KeyedCoding>(KeyedUnarchiver&)>;
    // The classes the archive may name, by archived class name; a record of any other class, or of
    // a class only its superclass chain names, reads as nothing.
    using ClassTable = std::map<std::string, Factory, std::less<>>;

    // An archive in a binary or XML property list. One that does not read (not a property list,
    // not a keyed archive) reports an error and every decode gives nothing.
    explicit KeyedUnarchiver(const Data& archive, ClassTable classes = {});
    explicit KeyedUnarchiver(Data&& archive, ClassTable classes = {});
    ~KeyedUnarchiver();
    KeyedUnarchiver(const KeyedUnarchiver&) = delete;
    KeyedUnarchiver& operator=(const KeyedUnarchiver&) = delete;

    bool hasError() const { return !error_.empty(); }
    const std::string& errorString() const { return error_; }

    // Each call reads a field of the record being decoded (inside a factory), or a root object.
    bool containsValueForKey(std::string_view key) const;
    // A record of a class of the table; null when absent, "$null", another class or damaged.
    std::shared_ptr<KeyedCoding> decodeObject(std::string_view key);
    template <class T>
    std::shared_ptr<T> decodeObjectOf(std::string_view key) {
        return std::dynamic_pointer_cast<T>(decodeObject(key));
    }
    // An array of records: "$null" elements come as null; nothing when the key holds no array or
    // an element is neither a record of the table nor "$null".
    std::optional<std::vector<std::shared_ptr<KeyedCoding>>> decodeObjects(std::string_view key);
    // Property-list content: texts, numbers, data, dates, null, and arrays and dictionaries (with
    // text keys) of such; nothing when absent, or when it holds a record or anything else.
    std::optional<Value> decodeValue(std::string_view key);
    // The text under the key; empty when it holds none.
    std::string decodeString(std::string_view key);
    // A dictionary's entries in their archived order, keys of any property-list kind.
    std::optional<std::vector<std::pair<Value, Value>>> decodeDictionary(std::string_view key);
    // Scalars; 0 (false) when absent or not a number. A value beyond 32 bits gives 0 and an error.
    std::int32_t decodeInt32(std::string_view key);
    std::int64_t decodeInt64(std::string_view key);
    bool decodeBool(std::string_view key);
    double decodeDouble(std::string_view key);

private:
    struct Impl;
    class ValueReader;
    bool fail(std::string why);
    // The record a field or an array element (a UID) names.
    std::shared_ptr<KeyedCoding> decodeRecord(std::uint32_t node);
    std::unique_ptr<Impl> impl_;
    std::string error_;
};

}  // namespace fnd
