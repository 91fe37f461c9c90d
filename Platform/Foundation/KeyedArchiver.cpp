#include "Foundation/KeyedArchiver.h"

#include <plist/plist.h>

#include <algorithm>
#include <bit>
#include <initializer_list>
#include <cstring>
#include <unordered_map>

#include "Foundation/PropertyList.h"
#include "Foundation/Text.h"

namespace fnd {

namespace archive_detail {

// ---- A binary property-list writer ------------------------------------------------------------
// Objects are added bottom-up and referred to by their index; containers are laid out at the end,
// when the number of objects, and so the width of a reference, is known. Equal texts and UIDs are
// written once.
class BinaryPlistWriter {
public:
    using Ref = std::uint32_t;

    Ref string(std::string_view s) {
        auto it = strings_.find(s);
        if (it != strings_.end()) return it->second;
        const Ref r = scalar([&] { appendString(s); });
        strings_.emplace(std::string(s), r);
        return r;
    }
    Ref integer(std::int64_t v) {
        return scalar([&] { appendInteger(v); });
    }
    Ref real(double v, std::uint8_t marker = 0x23) {
        return scalar([&] {
            bytes_.push_back(marker);
            appendBigEndian(std::bit_cast<std::uint64_t>(v), 8);
        });
    }
    Ref boolean(bool v) {
        return scalar([&] { bytes_.push_back(v ? 0x09 : 0x08); });
    }
    Ref data(const Data& d) {
        return scalar([&] {
            appendCount(0x40, d.size());
            bytes_.insert(bytes_.end(), d.begin(), d.end());
        });
    }
    Ref uid(std::uint64_t v) {
        auto it = uids_.find(v);
        if (it != uids_.end()) return it->second;
        const Ref r = scalar([&] {
            const int n = v <= 0xFF ? 1 : v <= 0xFFFF ? 2 : v <= 0xFFFFFFFFu ? 4 : 8;
            bytes_.push_back(std::uint8_t(0x80 | (n - 1)));
            appendBigEndian(v, n);
        });
        uids_.emplace(v, r);
        return r;
    }
    Ref array(const std::vector<Ref>& items) { return container(0xA0, items.size(), items.data(), nullptr); }
    // Keys and values, pairwise.
    Ref dict(const std::vector<std::pair<Ref, Ref>>& entries) {
        std::vector<Ref> keys, values;
        keys.reserve(entries.size());
        values.reserve(entries.size());
        for (auto& [k, v] : entries) keys.push_back(k), values.push_back(v);
        return container(0xD0, entries.size(), keys.data(), values.data());
    }

    Data finish(Ref top) const {
        const std::uint64_t count = objects_.size();
        const int refSize = widthOf(count ? count - 1 : 0);
        Data out;
        out.reserve(bytes_.size() + refs_.size() * std::size_t(refSize) + count * 4 + 64);
        out.resize(8);
        std::memcpy(out.data(), "bplist00", 8);
        std::vector<std::uint64_t> offsets;
        offsets.reserve(count);
        for (const Object& o : objects_) {
            offsets.push_back(out.size());
            if (!o.container) {
                out.insert(out.end(), bytes_.begin() + std::ptrdiff_t(o.start), bytes_.begin() + std::ptrdiff_t(o.start + o.length));
                continue;
            }
            out.insert(out.end(), bytes_.begin() + std::ptrdiff_t(o.start), bytes_.begin() + std::ptrdiff_t(o.start + o.length));
            for (std::size_t i = 0; i < o.refCount; ++i) put(out, refs_[o.refStart + i], refSize);
        }
        const std::uint64_t tableAt = out.size();
        const int offsetSize = widthOf(tableAt);
        for (std::uint64_t at : offsets) put(out, at, offsetSize);
        for (int i = 0; i < 6; ++i) out.push_back(0);
        out.push_back(std::uint8_t(offsetSize));
        out.push_back(std::uint8_t(refSize));
        put(out, count, 8);
        put(out, top, 8);
        put(out, tableAt, 8);
        return out;
    }

private:
    struct Object {
        std::size_t start = 0, length = 0;  // its bytes (a container's marker and count) in bytes_
        bool container = false;
        std::size_t refStart = 0, refCount = 0;
    };
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    };

    template <class Append>
    Ref scalar(Append&& append) {
        Object o;
        o.start = bytes_.size();
        append();
        o.length = bytes_.size() - o.start;
        objects_.push_back(o);
        return Ref(objects_.size() - 1);
    }
    Ref container(std::uint8_t marker, std::size_t n, const Ref* first, const Ref* second) {
        Object o;
        o.start = bytes_.size();
        appendCount(marker, n);
        o.length = bytes_.size() - o.start;
        o.container = true;
        o.refStart = refs_.size();
        refs_.insert(refs_.end(), first, first + n);
        if (second) refs_.insert(refs_.end(), second, second + n);
        o.refCount = refs_.size() - o.refStart;
        objects_.push_back(o);
        return Ref(objects_.size() - 1);
    }

    static int widthOf(std::uint64_t v) { return v <= 0xFF ? 1 : v <= 0xFFFF ? 2 : v <= 0xFFFFFFFFu ? 4 : 8; }
    static void put(Data& out, std::uint64_t v, int n) {
        for (int i = n - 1; i >= 0; --i) out.push_back(std::uint8_t(v >> (8 * i)));
    }
    void appendBigEndian(std::uint64_t v, int n) { put(bytes_, v, n); }
    void appendInteger(std::int64_t v) {
        if (v < 0) {
            bytes_.push_back(0x13);
            appendBigEndian(std::uint64_t(v), 8);
            return;
        }
        const int n = widthOf(std::uint64_t(v));
        bytes_.push_back(std::uint8_t(0x10 | std::countr_zero(unsigned(n))));
        appendBigEndian(std::uint64_t(v), n);
    }
    void appendCount(std::uint8_t marker, std::size_t n) {
        if (n < 15) {
            bytes_.push_back(std::uint8_t(marker | n));
            return;
        }
        bytes_.push_back(std::uint8_t(marker | 0x0F));
        appendInteger(std::int64_t(n));
    }
    void appendString(std::string_view s) {
        bool ascii = true;
        for (char c : s)
            if (static_cast<unsigned char>(c) >= 0x80) {
                ascii = false;
                break;
            }
        if (ascii) {
            appendCount(0x50, s.size());
            bytes_.insert(bytes_.end(), s.begin(), s.end());
            return;
        }
        const std::u16string units = text::toUtf16(s);
        appendCount(0x60, units.size());
        for (char16_t u : units) appendBigEndian(u, 2);
    }

    Data bytes_;
    std::vector<Object> objects_;
    std::vector<Ref> refs_;
    std::unordered_map<std::string, Ref, TextHash, std::equal_to<>> strings_;
    std::unordered_map<std::uint64_t, Ref> uids_;
};

}  // namespace archive_detail

namespace {
using archive_detail::BinaryPlistWriter;
using Ref = BinaryPlistWriter::Ref;

const std::vector<std::string> kArrayClasses = {"NSMutableArray", "NSArray"};
const std::vector<std::string> kDictionaryClasses = {"NSMutableDictionary", "NSDictionary"};
const std::vector<std::string> kDateClasses = {"NSDate"};

}  // namespace

// ---- Archiving ----------------------------------------------------------------------------------

struct KeyedArchiver::Impl {
    BinaryPlistWriter w;
    // The archive's objects ("$objects"), as references into the writer; slot 0 is "$null".
    std::vector<Ref> objects;
    std::map<std::vector<std::string>, std::uint32_t> classes;
    std::unordered_map<std::string, std::uint32_t> texts;
    // A record encoded twice is one object of the archive, as the phone's archiver keeps it.
    std::unordered_map<const KeyedCoding*, std::uint32_t> records;
    // The record being encoded, innermost last; the first is "$top".
    std::vector<std::vector<std::pair<Ref, Ref>>> frames;

    Impl() {
        objects.push_back(w.string("$null"));
        frames.emplace_back();
    }

    std::uint32_t reserve() {
        objects.push_back(0);
        return std::uint32_t(objects.size() - 1);
    }
    std::uint32_t add(Ref r) {
        objects.push_back(r);
        return std::uint32_t(objects.size() - 1);
    }
    void put(std::string_view key, Ref value) { frames.back().emplace_back(w.string(key), value); }

    std::uint32_t classIndex(std::vector<std::string> chain) {
        auto it = classes.find(chain);
        if (it != classes.end()) return it->second;
        std::vector<Ref> names;
        for (const auto& c : chain) names.push_back(w.string(c));
        names.push_back(w.string("NSObject"));
        const Ref dict = w.dict({{w.string("$classes"), w.array(names)}, {w.string("$classname"), w.string(chain.front())}});
        const std::uint32_t index = add(dict);
        classes.emplace(std::move(chain), index);
        return index;
    }

    // A container object: its fields go into a frame of their own, then "$class".
    template <class Fill>
    std::uint32_t object(const std::vector<std::string>& chain, Fill&& fill) {
        const std::uint32_t index = reserve();
        frames.emplace_back();
        fill();
        put("$class", w.uid(classIndex(chain)));
        objects[index] = w.dict(frames.back());
        frames.pop_back();
        return index;
    }

    std::uint32_t value(const Value& v) {
        switch (v.type()) {
            case Value::Type::Null: return 0;
            case Value::Type::Bool: return add(w.boolean(v.asBool()));
            case Value::Type::Integer: return add(w.integer(v.asInt()));
            case Value::Type::Real: return add(w.real(v.asDouble()));
            case Value::Type::String: {
                auto it = texts.find(v.asString());
                if (it != texts.end()) return it->second;
                const std::uint32_t index = add(w.string(v.asString()));
                texts.emplace(v.asString(), index);
                return index;
            }
            case Value::Type::Data: return add(w.data(v.asData()));
            case Value::Type::Date:
                return object(kDateClasses, [&] { put("NS.time", w.real(v.asDate().secondsSinceReference)); });
            case Value::Type::Array:
                return object(kArrayClasses, [&] {
                    std::vector<Ref> items;
                    items.reserve(v.size());
                    for (const Value& item : v.asArray()) items.push_back(w.uid(value(item)));
                    put("NS.objects", w.array(items));
                });
            case Value::Type::Dictionary:
                return object(kDictionaryClasses, [&] {
                    std::vector<Ref> keys, values;
                    for (const auto& [k, item] : v.asDictionary()) {
                        keys.push_back(w.uid(value(Value(k))));
                        values.push_back(w.uid(value(item)));
                    }
                    put("NS.keys", w.array(keys));
                    put("NS.objects", w.array(values));
                });
        }
        return 0;
    }

    std::uint32_t record(const KeyedCoding* r, KeyedArchiver& self) {
        if (!r) return 0;
        if (auto it = records.find(r); it != records.end()) return it->second;
        const std::uint32_t index = reserve();
        records.emplace(r, index);
        frames.emplace_back();
        r->encodeWithCoder(self);
        put("$class", w.uid(classIndex(r->codingClasses())));
        objects[index] = w.dict(frames.back());
        frames.pop_back();
        return index;
    }
};

KeyedArchiver::KeyedArchiver() : impl_(std::make_unique<Impl>()) {}
KeyedArchiver::~KeyedArchiver() = default;

void KeyedArchiver::encodeObject(const Value& value, std::string_view key) {
    const std::uint32_t index = impl_->value(value);
    impl_->put(key, impl_->w.uid(index));
}

void KeyedArchiver::encodeObject(const KeyedCoding* object, std::string_view key) {
    const std::uint32_t index = impl_->record(object, *this);
    impl_->put(key, impl_->w.uid(index));
}

void KeyedArchiver::encodeObjects(const std::vector<const KeyedCoding*>& objects, std::string_view key) {
    Impl& m = *impl_;
    const std::uint32_t index = m.object(kArrayClasses, [&] {
        std::vector<Ref> items;
        items.reserve(objects.size());
        for (const KeyedCoding* o : objects) items.push_back(m.w.uid(m.record(o, *this)));
        m.put("NS.objects", m.w.array(items));
    });
    m.put(key, m.w.uid(index));
}

void KeyedArchiver::encodeDictionary(const std::vector<std::pair<Value, Value>>& entries, std::string_view key) {
    Impl& m = *impl_;
    const std::uint32_t index = m.object(kDictionaryClasses, [&] {
        std::vector<Ref> keys, values;
        for (const auto& [k, v] : entries) {
            keys.push_back(m.w.uid(m.value(k)));
            values.push_back(m.w.uid(m.value(v)));
        }
        m.put("NS.keys", m.w.array(keys));
        m.put("NS.objects", m.w.array(values));
    });
    m.put(key, m.w.uid(index));
}

void KeyedArchiver::encodeInt32(std::int32_t value, std::string_view key) { impl_->put(key, impl_->w.integer(value)); }
void KeyedArchiver::encodeInt64(std::int64_t value, std::string_view key) { impl_->put(key, impl_->w.integer(value)); }
void KeyedArchiver::encodeBool(bool value, std::string_view key) { impl_->put(key, impl_->w.boolean(value)); }
void KeyedArchiver::encodeDouble(double value, std::string_view key) { impl_->put(key, impl_->w.real(value)); }

Data KeyedArchiver::finishEncoding() {
    Impl& m = *impl_;
    BinaryPlistWriter& w = m.w;
    const Ref top = w.dict(m.frames.front());
    const Ref objects = w.array(m.objects);
    const Ref root = w.dict({{w.string("$version"), w.integer(100000)},
                             {w.string("$archiver"), w.string("NSKeyedArchiver")},
                             {w.string("$top"), top},
                             {w.string("$objects"), objects}});
    Data out = w.finish(root);
    impl_ = std::make_unique<Impl>();
    return out;
}

Data KeyedArchiver::archivedData(const Value& root, std::string_view key) {
    KeyedArchiver a;
    a.encodeObject(root, key);
    return a.finishEncoding();
}

Data KeyedArchiver::archivedData(const KeyedCoding& root, std::string_view key) {
    KeyedArchiver a;
    a.encodeObject(&root, key);
    return a.finishEncoding();
}

// ---- Unarchiving --------------------------------------------------------------------------------

namespace {
constexpr int kMaxArchiveDepth = 64;
constexpr std::uint64_t kNullUid = 0;

bool isType(plist_t node, plist_type type) { return node && plist_get_node_type(node) == type; }

// The elements of an array, in order (found in one walk: the library walks to an element by index).
std::vector<plist_t> elementsOf(plist_t array) {
    std::vector<plist_t> out;
    if (!isType(array, PLIST_ARRAY)) return out;
    out.reserve(plist_array_get_size(array));
    plist_array_iter it = nullptr;
    plist_array_new_iter(array, &it);
    for (plist_t item = nullptr;;) {
        plist_array_next_item(array, it, &item);
        if (!item) break;
        out.push_back(item);
    }
    free(it);
    return out;
}

// A reference: a UID, or its XML spelling, a dictionary of the one key "CF$UID".
std::optional<std::uint64_t> uidOf(plist_t node) {
    std::uint64_t uid = 0;
    if (isType(node, PLIST_UID)) {
        plist_get_uid_val(node, &uid);
        return uid;
    }
    if (!isType(node, PLIST_DICT) || plist_dict_get_size(node) != 1) return std::nullopt;
    plist_t n = plist_dict_get_item(node, "CF$UID");
    if (!isType(n, PLIST_UINT)) return std::nullopt;
    plist_get_uint_val(n, &uid);
    return uid;
}

std::optional<std::string> textOf(plist_t node) {
    if (!isType(node, PLIST_STRING)) return std::nullopt;
    std::uint64_t length = 0;
    const char* s = plist_get_string_ptr(node, &length);
    if (!s) return std::nullopt;
    return std::string(s, std::size_t(length));
}

std::optional<Value> scalarOf(plist_t node) {
    switch (plist_get_node_type(node)) {
        case PLIST_BOOLEAN: {
            std::uint8_t b = 0;
            plist_get_bool_val(node, &b);
            return Value(b != 0);
        }
        case PLIST_UINT: {
            std::uint64_t u = 0;
            plist_get_uint_val(node, &u);
            return Value(static_cast<long long>(static_cast<std::int64_t>(u)));
        }
        case PLIST_REAL: {
            double d = 0;
            plist_get_real_val(node, &d);
            return Value(d);
        }
        case PLIST_STRING: {
            auto s = textOf(node);
            if (!s) return std::nullopt;
            return Value(std::move(*s));
        }
        case PLIST_DATA: {
            std::uint64_t length = 0;
            const char* bytes = plist_get_data_ptr(node, &length);
            const auto* p = reinterpret_cast<const std::uint8_t*>(bytes);
            return Value(p ? Data(p, p + length) : Data());
        }
        case PLIST_DATE: {
            std::int32_t sec = 0, usec = 0;
            plist_get_date_val(node, &sec, &usec);
            return Value(Date{double(sec) + double(usec) / 1e6});
        }
        default: return std::nullopt;
    }
}
}  // namespace

struct KeyedUnarchiver::Impl {
    plist_t root = nullptr;
    plist_t objects = nullptr;
    std::uint32_t count = 0;
    // "$objects" by index: the library finds an array's element by walking to it.
    std::vector<plist_t> table;
    ClassTable classes;
    // The dictionaries of the records being decoded, innermost last; the first is "$top".
    std::vector<plist_t> frames;
    std::map<std::uint64_t, std::shared_ptr<KeyedCoding>> records;
    std::vector<std::uint64_t> decoding;
    // Objects may be shared, so a small archive could name a huge tree; decoding stops after a
    // few visits of each object.
    std::uint64_t budget = 0;

    ~Impl() {
        if (root) plist_free(root);
    }

    plist_t field(std::string_view key) const {
        if (frames.empty()) return nullptr;
        return plist_dict_get_item(frames.back(), std::string(key).c_str());
    }
    // The object a UID names (its index too), or the node itself when it stands inline.
    plist_t resolve(plist_t node, std::optional<std::uint64_t>* uidOut = nullptr) const {
        const auto uid = uidOf(node);
        if (!uid) return node;
        if (uidOut) *uidOut = *uid;
        return *uid < count ? table[std::size_t(*uid)] : nullptr;
    }
    static std::optional<std::string> className(const Impl& m, plist_t object, std::vector<std::string>* chain = nullptr) {
        if (!isType(object, PLIST_DICT)) return std::nullopt;
        plist_t cls = m.resolve(plist_dict_get_item(object, "$class"));
        if (!isType(cls, PLIST_DICT) || !uidOf(plist_dict_get_item(object, "$class"))) return std::nullopt;
        if (chain) {
            for (plist_t name : elementsOf(plist_dict_get_item(cls, "$classes")))
                if (auto s = textOf(name)) chain->push_back(*s);
        }
        return textOf(plist_dict_get_item(cls, "$classname"));
    }
    bool spend() {
        if (budget == 0) return false;
        --budget;
        return true;
    }
};

KeyedUnarchiver::KeyedUnarchiver(const Data& archive, ClassTable classes) : impl_(std::make_unique<Impl>()) {
    Impl& m = *impl_;
    m.classes = std::move(classes);
    if (!plist::safeToParse(archive)) {
        fail("not a property list");
        return;
    }
    plist_from_memory(reinterpret_cast<const char*>(archive.data()), std::uint32_t(archive.size()), &m.root);
    if (!isType(m.root, PLIST_DICT)) {
        fail("not a property list");
        return;
    }
    m.objects = plist_dict_get_item(m.root, "$objects");
    plist_t top = plist_dict_get_item(m.root, "$top");
    if (!isType(m.objects, PLIST_ARRAY) || !isType(top, PLIST_DICT)) {
        fail("not a keyed archive");
        return;
    }
    m.table = elementsOf(m.objects);
    m.count = std::uint32_t(m.table.size());
    m.budget = 8 * std::uint64_t(m.count) + 1024;
    m.frames.push_back(top);
}

KeyedUnarchiver::~KeyedUnarchiver() = default;

bool KeyedUnarchiver::fail(std::string why) {
    if (error_.empty()) error_ = std::move(why);
    return false;
}

bool KeyedUnarchiver::containsValueForKey(std::string_view key) const { return impl_->field(key) != nullptr; }

// The property-list content of one archived object.
class KeyedUnarchiver::ValueReader {
public:
    explicit ValueReader(KeyedUnarchiver::Impl& m) : m_(m) {}
    std::optional<Value> read(plist_t node, int depth);

private:
    std::optional<Value> readClassed(plist_t object, const std::string& cls, int depth);
    KeyedUnarchiver::Impl& m_;
};

namespace {
bool isOneOf(const std::string& s, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (s == n) return true;
    return false;
}
}  // namespace

std::optional<Value> KeyedUnarchiver::ValueReader::read(plist_t node, int depth) {
    if (!node || depth > kMaxArchiveDepth || !m_.spend()) return std::nullopt;
    std::optional<std::uint64_t> uid;
    plist_t object = m_.resolve(node, &uid);
    if (uid && *uid == kNullUid) return Value();
    if (!object) return std::nullopt;
    if (isType(object, PLIST_DICT)) {
        auto cls = KeyedUnarchiver::Impl::className(m_, object);
        if (!cls) return std::nullopt;
        return readClassed(object, *cls, depth);
    }
    return scalarOf(object);
}

std::optional<Value> KeyedUnarchiver::ValueReader::readClassed(plist_t object, const std::string& cls, int depth) {
    if (isOneOf(cls, {"NSArray", "NSMutableArray"})) {
        plist_t items = plist_dict_get_item(object, "NS.objects");
        if (!isType(items, PLIST_ARRAY)) return std::nullopt;
        Array out;
        const auto elements = elementsOf(items);
        out.reserve(elements.size());
        for (plist_t element : elements) {
            auto item = read(element, depth + 1);
            if (!item) return std::nullopt;
            out.push_back(std::move(*item));
        }
        return Value(std::move(out));
    }
    if (isOneOf(cls, {"NSDictionary", "NSMutableDictionary"})) {
        plist_t keys = plist_dict_get_item(object, "NS.keys");
        plist_t values = plist_dict_get_item(object, "NS.objects");
        if (!isType(keys, PLIST_ARRAY) || !isType(values, PLIST_ARRAY) || plist_array_get_size(keys) != plist_array_get_size(values))
            return std::nullopt;
        Dictionary out;
        const auto ks = elementsOf(keys), vs = elementsOf(values);
        for (std::size_t i = 0; i < ks.size(); ++i) {
            auto k = read(ks[i], depth + 1);
            auto v = read(vs[i], depth + 1);
            if (!k || !v || !k->isString()) return std::nullopt;
            out.insert_or_assign(k->asString(), std::move(*v));
        }
        return Value(std::move(out));
    }
    if (cls == "NSDate") {
        plist_t time = plist_dict_get_item(object, "NS.time");
        if (!isType(time, PLIST_REAL) && !isType(time, PLIST_UINT)) return std::nullopt;
        return Value(Date{scalarOf(time)->asDouble()});
    }
    if (isOneOf(cls, {"NSString", "NSMutableString"})) {
        auto s = textOf(plist_dict_get_item(object, "NS.string"));
        if (!s) return std::nullopt;
        return Value(std::move(*s));
    }
    if (isOneOf(cls, {"NSData", "NSMutableData"})) {
        plist_t bytes = plist_dict_get_item(object, "NS.bytes");
        if (!isType(bytes, PLIST_DATA)) return std::nullopt;
        return scalarOf(bytes);
    }
    if (cls == "NSNull") return Value();
    return std::nullopt;
}

std::shared_ptr<KeyedCoding> KeyedUnarchiver::decodeObject(std::string_view key) { return decodeRecord(impl_->field(key)); }

std::shared_ptr<KeyedCoding> KeyedUnarchiver::decodeRecord(void* node) {
    Impl& m = *impl_;
    if (!uidOf(node) || m.frames.size() > std::size_t(kMaxArchiveDepth) || !m.spend()) return nullptr;
    std::optional<std::uint64_t> uid;
    plist_t object = m.resolve(node, &uid);
    if (!uid || *uid == kNullUid || !object) return nullptr;
    if (auto done = m.records.find(*uid); done != m.records.end()) return done->second;
    if (std::find(m.decoding.begin(), m.decoding.end(), *uid) != m.decoding.end()) {
        fail("an object contains itself");
        return nullptr;
    }
    auto cls = Impl::className(m, object);
    if (!cls) return nullptr;
    auto factory = m.classes.find(*cls);
    if (factory == m.classes.end()) return nullptr;
    m.decoding.push_back(*uid);
    m.frames.push_back(object);
    std::shared_ptr<KeyedCoding> made = factory->second(*this);
    m.frames.pop_back();
    m.decoding.pop_back();
    m.records[*uid] = made;
    return made;
}

std::optional<std::vector<std::shared_ptr<KeyedCoding>>> KeyedUnarchiver::decodeObjects(std::string_view key) {
    Impl& m = *impl_;
    plist_t object = m.resolve(m.field(key));
    auto cls = Impl::className(m, object);
    if (!cls || !isOneOf(*cls, {"NSArray", "NSMutableArray"})) return std::nullopt;
    plist_t items = plist_dict_get_item(object, "NS.objects");
    if (!isType(items, PLIST_ARRAY)) return std::nullopt;
    std::vector<std::shared_ptr<KeyedCoding>> out;
    const auto elements = elementsOf(items);
    out.reserve(elements.size());
    for (plist_t item : elements) {
        std::optional<std::uint64_t> uid;
        if (!uidOf(item)) return std::nullopt;
        m.resolve(item, &uid);
        if (uid && *uid == kNullUid) {
            out.push_back(nullptr);
            continue;
        }
        auto record = decodeRecord(item);
        if (!record) return std::nullopt;
        out.push_back(std::move(record));
    }
    return out;
}

std::optional<Value> KeyedUnarchiver::decodeValue(std::string_view key) {
    plist_t node = impl_->field(key);
    if (!node) return std::nullopt;
    return ValueReader(*impl_).read(node, int(impl_->frames.size()));
}

std::string KeyedUnarchiver::decodeString(std::string_view key) {
    auto v = decodeValue(key);
    return v && v->isString() ? v->asString() : std::string();
}

std::optional<std::vector<std::pair<Value, Value>>> KeyedUnarchiver::decodeDictionary(std::string_view key) {
    Impl& m = *impl_;
    plist_t object = m.resolve(m.field(key));
    auto cls = Impl::className(m, object);
    if (!cls || !isOneOf(*cls, {"NSDictionary", "NSMutableDictionary"})) return std::nullopt;
    plist_t keys = plist_dict_get_item(object, "NS.keys");
    plist_t values = plist_dict_get_item(object, "NS.objects");
    if (!isType(keys, PLIST_ARRAY) || !isType(values, PLIST_ARRAY) || plist_array_get_size(keys) != plist_array_get_size(values))
        return std::nullopt;
    std::vector<std::pair<Value, Value>> out;
    ValueReader reader(m);
    const int depth = int(m.frames.size());
    const auto ks = elementsOf(keys), vs = elementsOf(values);
    for (std::size_t i = 0; i < ks.size(); ++i) {
        auto k = reader.read(ks[i], depth);
        auto v = reader.read(vs[i], depth);
        if (!k || !v) return std::nullopt;
        out.emplace_back(std::move(*k), std::move(*v));
    }
    return out;
}

std::int64_t KeyedUnarchiver::decodeInt64(std::string_view key) {
    plist_t node = impl_->resolve(impl_->field(key));
    if (!node) return 0;
    auto v = scalarOf(node);
    return v && v->isNumber() ? v->asInt() : 0;
}

std::int32_t KeyedUnarchiver::decodeInt32(std::string_view key) {
    const std::int64_t v = decodeInt64(key);
    if (v < INT32_MIN || v > INT32_MAX) {
        fail("value for \"" + std::string(key) + "\" too large for 32 bits");
        return 0;
    }
    return std::int32_t(v);
}

bool KeyedUnarchiver::decodeBool(std::string_view key) {
    plist_t node = impl_->resolve(impl_->field(key));
    auto v = node ? scalarOf(node) : std::nullopt;
    return v && v->isNumber() && v->asBool();
}

double KeyedUnarchiver::decodeDouble(std::string_view key) {
    plist_t node = impl_->resolve(impl_->field(key));
    auto v = node ? scalarOf(node) : std::nullopt;
    return v && v->isNumber() ? v->asDouble() : 0;
}

}  // namespace fnd
