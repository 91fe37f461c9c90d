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

    // The buffers of the last writer on this thread are taken up again (emptied): an archive's
    // buffers run to megabytes, and memory handed back and asked for again costs a page fault per
    // page each time.
    BinaryPlistWriter() {
        if (Buffers* spare = spareBuffers(); spare && spare->bytes.capacity()) {
            b_ = std::move(*spare);
            b_.bytes.clear();
            b_.objects.clear();
            b_.refs.clear();
            for (std::uint32_t slot : b_.usedTexts) b_.texts[slot] = {0, 0};
            b_.usedTexts.clear();
            b_.uids.clear();
        }
        if (b_.texts.empty()) b_.texts.resize(256);
    }
    ~BinaryPlistWriter() {
        Buffers* spare = spareBuffers();
        if (spare && b_.bytes.capacity() <= kKeptBytes && b_.bytes.capacity() >= spare->bytes.capacity()) *spare = std::move(b_);
    }
    BinaryPlistWriter(const BinaryPlistWriter&) = delete;
    BinaryPlistWriter& operator=(const BinaryPlistWriter&) = delete;

    // A text is looked up by the bytes it is written as: written at the end, and taken back when
    // an equal one is there already. Malformed UTF-8 does not write one-to-one (its bytes all
    // become U+FFFD), so such texts are told apart by their own bytes instead.
    Ref string(std::string_view s) {
        const std::size_t start = bytes_.size();
        const bool ascii = text::isAscii(s);
        appendString(s, ascii);
        const std::string_view written(reinterpret_cast<const char*>(bytes_.data() + start), bytes_.size() - start);
        auto& texts_ = b_.texts;
        if (!ascii && !text::isValidUtf8(s)) {
            auto it = malformed_.find(s);
            if (it != malformed_.end()) return bytes_.resize(start), it->second;
            const Ref r = scalarAt(start);
            malformed_.emplace(std::string(s), r);
            return r;
        }
        const std::uint32_t hash = std::uint32_t(std::hash<std::string_view>()(written));
        std::size_t slot = hash & (texts_.size() - 1);
        for (; texts_[slot].second; slot = (slot + 1) & (texts_.size() - 1)) {
            if (texts_[slot].first != hash) continue;
            const Ref r = texts_[slot].second - 1;
            const std::size_t at = objects_[r].start;
            if (lengthOf(r, start) == written.size() && std::memcmp(bytes_.data() + at, written.data(), written.size()) == 0)
                return bytes_.resize(start), r;
        }
        const Ref r = scalarAt(start);
        texts_[slot] = {hash, r + 1};
        b_.usedTexts.push_back(std::uint32_t(slot));
        if (b_.usedTexts.size() * 2 > texts_.size()) growTexts();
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
    // UIDs are indexes of the archive's objects.
    Ref uid(std::uint32_t v) {
        auto& uids_ = b_.uids;
        if (v < uids_.size() && uids_[v] != kNone) return uids_[v];
        const Ref r = scalar([&] {
            const int n = v <= 0xFF ? 1 : v <= 0xFFFF ? 2 : 4;
            bytes_.push_back(std::uint8_t(0x80 | (n - 1)));
            appendBigEndian(v, n);
        });
        if (v >= uids_.size()) uids_.resize(std::max<std::size_t>(v + 1, 2 * uids_.size()), kNone);
        uids_[v] = r;
        return r;
    }
    Ref array(const std::vector<Ref>& items) {
        return container(0xA0, items.size(), [&] { refs_.insert(refs_.end(), items.begin(), items.end()); });
    }
    // Keys and values, pairwise.
    Ref dict(const std::vector<std::pair<Ref, Ref>>& entries) {
        return container(0xD0, entries.size(), [&] {
            for (const auto& e : entries) refs_.push_back(e.first);
            for (const auto& e : entries) refs_.push_back(e.second);
        });
    }

    Data finish(Ref top) const {
        const std::uint64_t count = objects_.size();
        const int refSize = widthOf(count ? count - 1 : 0);
        // Sized first, so that each object and its offset go straight to their place.
        std::uint64_t tableAt = 8 + bytes_.size() + refs_.size() * std::size_t(refSize);
        const int offsetSize = widthOf(tableAt);
        Data out(std::size_t(tableAt + count * std::uint64_t(offsetSize) + 32));
        std::memcpy(out.data(), "bplist00", 8);
        std::uint8_t* at = out.data() + 8;
        std::uint8_t* offset = out.data() + tableAt;
        std::size_t ref = 0;
        for (Ref r = 0; r < objects_.size(); ++r) {
            const Object& o = objects_[r];
            offset = put(offset, std::uint64_t(at - out.data()), offsetSize);
            const std::size_t length = lengthOf(r, bytes_.size());
            std::memcpy(at, bytes_.data() + o.start, length);
            at += length;
            for (std::uint32_t i = 0; i < o.refCount; ++i) at = put(at, refs_[ref++], refSize);
        }
        std::uint8_t* t = offset + 6;
        *t++ = std::uint8_t(offsetSize);
        *t++ = std::uint8_t(refSize);
        t = put(t, count, 8);
        t = put(t, top, 8);
        put(t, tableAt, 8);
        return out;
    }

private:
    static constexpr Ref kNone = 0xFFFFFFFFu;
    // Buffers are kept for archives up to this size (some ten thousand records); larger ones are
    // rare enough to be given back.
    static constexpr std::size_t kKeptBytes = std::size_t(8) << 20;
    // Objects' bytes (a container's marker and count) lie in bytes_ in their order, each up to the
    // next one's; containers' references lie in refs_ in their order too.
    struct Object {
        std::size_t start = 0;
        std::uint32_t refCount = 0;
    };
    struct Buffers {
        Data bytes;
        std::vector<Object> objects;
        std::vector<Ref> refs;
        // Texts by the hash of their written bytes: (hash, index + 1), open addressing, half full at most.
        std::vector<std::pair<std::uint32_t, Ref>> texts;
        std::vector<std::uint32_t> usedTexts;  // the slots taken
        std::vector<Ref> uids;
    };
    // Null once the thread's spare is gone (a writer destroyed as the thread or program ends).
    static Buffers* spareBuffers() {
        thread_local bool gone = false;
        struct Spare {
            Buffers buffers;
            ~Spare() { gone = true; }
        };
        thread_local Spare spare;
        return gone ? nullptr : &spare.buffers;
    }
    // Where an object's bytes end: the next object's start, or `end` for the last.
    std::size_t lengthOf(Ref r, std::size_t end) const {
        return (r + 1 < objects_.size() ? objects_[r + 1].start : end) - objects_[r].start;
    }
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    };

    // The object whose bytes run from `start` to the end.
    Ref scalarAt(std::size_t start) {
        objects_.push_back({start, 0});
        return Ref(objects_.size() - 1);
    }
    template <class Append>
    Ref scalar(Append&& append) {
        const std::size_t start = bytes_.size();
        append();
        return scalarAt(start);
    }
    template <class Fill>
    Ref container(std::uint8_t marker, std::size_t n, Fill&& fill) {
        Object o;
        o.start = bytes_.size();
        appendCount(marker, n);
        const std::size_t refStart = refs_.size();
        fill();
        o.refCount = std::uint32_t(refs_.size() - refStart);
        objects_.push_back(o);
        return Ref(objects_.size() - 1);
    }
    void growTexts() {
        auto& texts_ = b_.texts;
        std::vector<std::pair<std::uint32_t, Ref>> grown(texts_.size() * 2);
        for (std::uint32_t& used : b_.usedTexts) {
            const auto e = texts_[used];
            std::size_t slot = e.first & (grown.size() - 1);
            while (grown[slot].second) slot = (slot + 1) & (grown.size() - 1);
            grown[slot] = e;
            used = std::uint32_t(slot);
        }
        texts_.swap(grown);
    }

    static int widthOf(std::uint64_t v) { return v <= 0xFF ? 1 : v <= 0xFFFF ? 2 : v <= 0xFFFFFFFFu ? 4 : 8; }
    static std::uint8_t* put(std::uint8_t* out, std::uint64_t v, int n) {
        for (int i = n - 1; i >= 0; --i) *out++ = std::uint8_t(v >> (8 * i));
        return out;
    }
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
    void appendString(std::string_view s, bool ascii) {
        if (ascii) {
            appendCount(0x50, s.size());
            bytes_.insert(bytes_.end(), s.begin(), s.end());
            return;
        }
        const std::u16string units = text::toUtf16(s);
        appendCount(0x60, units.size());
        for (char16_t u : units) appendBigEndian(u, 2);
    }

    Buffers b_;
    Data& bytes_ = b_.bytes;
    std::vector<Object>& objects_ = b_.objects;
    std::vector<Ref>& refs_ = b_.refs;
    std::unordered_map<std::string, Ref, TextHash, std::equal_to<>> malformed_;
};
// ---- A binary property-list reader --------------------------------------------------------------
// Reads objects straight from the file's bytes, without building a tree of them. open() checks the
// whole file once (trailer, offset table, each object's extent, every reference, dictionary keys
// being texts), so afterwards any object and reference reads without checks of its own. Nothing is
// followed recursively here: a container names objects by index, and whoever walks them bounds the
// walk (references may form cycles).
class BinaryPlistReader {
public:
    using Ref = std::uint32_t;
    static constexpr Ref kNoRef = 0xFFFFFFFFu;
    enum class Kind : std::uint8_t { Null, Bool, Integer, Real, Date, Data, Ascii, Utf16, Uid, Array, Dict };
    struct Object {
        Kind kind = Kind::Null;
        std::uint8_t width = 0;  // bytes of an integer, real or UID
        bool flag = false;       // a boolean's value
        std::uint64_t count = 0; // bytes of data, units of a text, entries of a container
        std::size_t at = 0;      // where its content starts
    };

    // False, with the reason, when the bytes are no binary property list that holds together.
    bool open(const std::uint8_t* bytes, std::size_t size, std::string& why) {
        p_ = bytes;
        constexpr std::size_t kHeader = 8, kTrailer = 32;
        if (size < kHeader + 1 + kTrailer || std::memcmp(bytes, "bplist00", kHeader) != 0)
            return failed(why, "not a binary property list");
        const std::uint8_t* t = bytes + size - kTrailer;
        offsetSize_ = t[6];
        refSize_ = t[7];
        const std::uint64_t count = bigEndian(t + 8, 8), top = bigEndian(t + 16, 8), table = bigEndian(t + 24, 8);
        if (offsetSize_ < 1 || offsetSize_ > 8 || refSize_ < 1 || refSize_ > 8) return failed(why, "bad reference widths");
        if (table <= kHeader || table > size - kTrailer) return failed(why, "offset table outside the file");
        if (count == 0 || count >= kNoRef || count > (size - kTrailer - table) / offsetSize_)
            return failed(why, "object count does not fit the file");
        if (top >= count) return failed(why, "top object past the objects");
        count_ = Ref(count);
        top_ = Ref(top);
        table_ = std::size_t(table);
        // Objects lie between the header and the offset table. An offset given twice names one
        // object, checked once (else a small file could ask for the same big check many times).
        std::vector<std::uint64_t> seen((table_ + 63) / 64);
        for (Ref i = 0; i < count_; ++i) {
            const std::uint64_t at = offsetOf(i);
            if (at < kHeader || at >= table_) return failed(why, "object offset outside the objects");
            std::uint64_t& word = seen[std::size_t(at / 64)];
            const std::uint64_t bit = std::uint64_t(1) << (at % 64);
            if (word & bit) continue;
            word |= bit;
            Object o;
            if (!decode(std::size_t(at), o)) return failed(why, "damaged object");
            if (!checkContent(o, why)) return false;
        }
        return true;
    }

    Ref top() const { return top_; }
    Ref count() const { return count_; }
    Object object(Ref r) const {
        Object o;
        decode(std::size_t(offsetOf(r)), o);  // checked by open()
        return o;
    }
    // A container's i-th reference: an array's elements, a dictionary's keys and then its values.
    Ref ref(const Object& o, std::uint64_t i) const { return Ref(bigEndian(p_ + o.at + i * refSize_, refSize_)); }

    // Integers of one to four bytes are unsigned; of eight, signed; a sixteen-byte one (what some
    // writers use past 2^63) is read only when its value fits the low eight as a signed number.
    std::int64_t integer(const Object& o) const { return std::int64_t(bigEndian(p_ + o.at, o.width)); }
    double real(const Object& o) const {
        const std::uint64_t bits = bigEndian(p_ + o.at, o.width);
        if (o.width == 4) return double(std::bit_cast<float>(std::uint32_t(bits)));
        return std::bit_cast<double>(bits);
    }
    std::uint64_t uid(const Object& o) const { return bigEndian(p_ + o.at, o.width); }
    const std::uint8_t* bytes(const Object& o) const { return p_ + o.at; }
    // A text: an ASCII one as it stands (into scratch, never touched, for those), a UTF-16 one
    // converted into scratch.
    std::string_view text(const Object& o, std::string& scratch) const {
        if (o.kind == Kind::Ascii) return {reinterpret_cast<const char*>(p_ + o.at), std::size_t(o.count)};
        std::u16string units(std::size_t(o.count), u'\0');
        for (std::size_t i = 0; i < units.size(); ++i) units[i] = char16_t(bigEndian(p_ + o.at + 2 * i, 2));
        scratch = text::fromUtf16(units);
        return scratch;
    }
    static bool isText(const Object& o) { return o.kind == Kind::Ascii || o.kind == Kind::Utf16; }
    // Whether an object is the text `s`; a short ASCII one (every key an archiver writes) is
    // compared where it stands.
    bool textIs(Ref r, std::string_view s, std::string& scratch) const {
        const std::size_t at = std::size_t(offsetOf(r));
        const unsigned marker = p_[at];
        if ((marker >> 4) == 0x5 && (marker & 0x0F) != 0x0F)
            return (marker & 0x0F) == s.size() && std::memcmp(p_ + at + 1, s.data(), s.size()) == 0;
        const Object o = object(r);
        return isText(o) && text(o, scratch) == s;
    }

private:
    static bool failed(std::string& why, const char* what) {
        why = what;
        return false;
    }
    static std::uint64_t bigEndian(const std::uint8_t* p, std::size_t n) {
        std::uint64_t v = 0;
        for (std::size_t i = 0; i < n; ++i) v = (v << 8) | p[i];
        return v;
    }
    std::uint64_t offsetOf(Ref i) const { return bigEndian(p_ + table_ + std::size_t(i) * offsetSize_, offsetSize_); }

    // An object's marker, size and extent, all within the objects' part of the file.
    bool decode(std::size_t at, Object& o) const {
        const std::size_t end = table_;
        const std::uint8_t marker = p_[at];
        const unsigned low = marker & 0x0F;
        std::size_t q = at + 1;
        auto fixed = [&](Kind kind, std::size_t width) {
            if (width > end - q) return false;
            o.kind = kind;
            o.width = std::uint8_t(width);
            o.at = q;
            return true;
        };
        // A count in the marker, or after it as an integer object of up to eight bytes.
        auto counted = [&](Kind kind, std::uint64_t unit) {
            std::uint64_t n = low;
            if (low == 0x0F) {
                if (q >= end || (p_[q] & 0xF0) != 0x10 || (p_[q] & 0x0F) > 3) return false;
                const std::size_t width = std::size_t(1) << (p_[q] & 0x0F);
                if (width > end - q - 1) return false;
                n = bigEndian(p_ + q + 1, width);
                q += 1 + width;
            }
            if (n > (end - q) / unit) return false;
            o.kind = kind;
            o.count = n;
            o.at = q;
            return true;
        };
        switch (marker >> 4) {
            case 0x0:
                if (marker == 0x00) return o.kind = Kind::Null, o.at = q, true;
                if (marker == 0x08 || marker == 0x09) return o.kind = Kind::Bool, o.flag = marker == 0x09, o.at = q, true;
                return false;
            case 0x1:
                if (low <= 3) return fixed(Kind::Integer, std::size_t(1) << low);
                if (low == 4 && fixed(Kind::Integer, 16)) {
                    // Only values an integer holds, 64 signed bits: one from 2^63 on would read
                    // as a negative number.
                    for (int i = 0; i < 8; ++i)
                        if (p_[q + std::size_t(i)] != 0) return false;
                    if (p_[q + 8] & 0x80) return false;
                    o.at = q + 8;
                    o.width = 8;
                    return true;
                }
                return false;
            case 0x2:
                if (low == 2 || low == 3) return fixed(Kind::Real, std::size_t(1) << low);
                return false;
            case 0x3: return marker == 0x33 && fixed(Kind::Date, 8);
            case 0x4: return counted(Kind::Data, 1);
            case 0x5: return counted(Kind::Ascii, 1);
            case 0x6: return counted(Kind::Utf16, 2);
            case 0x8: return low < 8 && fixed(Kind::Uid, low + 1u);
            case 0xA: return counted(Kind::Array, refSize_);
            case 0xD: return counted(Kind::Dict, 2u * refSize_);
            default: return false;  // sets, UTF-8 texts and fills are not in this version of the format
        }
    }

    bool checkContent(const Object& o, std::string& why) const {
        switch (o.kind) {
            case Kind::Ascii:
                // A text holding U+0000 is refused whole, as every reader of these files here does.
                if (std::memchr(p_ + o.at, 0, std::size_t(o.count))) return failed(why, "a text holds U+0000");
                return true;
            case Kind::Utf16:
                for (std::uint64_t i = 0; i < o.count; ++i)
                    if (p_[o.at + 2 * i] == 0 && p_[o.at + 2 * i + 1] == 0) return failed(why, "a text holds U+0000");
                return true;
            case Kind::Array:
            case Kind::Dict: {
                const std::uint64_t refs = o.kind == Kind::Dict ? 2 * o.count : o.count;
                for (std::uint64_t i = 0; i < refs; ++i) {
                    const Ref r = ref(o, i);
                    if (r >= count_) return failed(why, "reference past the objects");
                    if (o.kind == Kind::Dict && i < o.count) {
                        const std::uint64_t keyAt = offsetOf(r);
                        if (keyAt < 8 || keyAt >= table_) return failed(why, "object offset outside the objects");
                        const unsigned kind = p_[keyAt] >> 4;
                        if (kind != 0x5 && kind != 0x6) return failed(why, "a dictionary key is no text");
                    }
                }
                return true;
            }
            default: return true;
        }
    }

    const std::uint8_t* p_ = nullptr;
    std::size_t table_ = 0;
    std::size_t offsetSize_ = 0, refSize_ = 0;
    Ref count_ = 0, top_ = 0;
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
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    BinaryPlistWriter w;
    // The archive's objects ("$objects"), as references into the writer; slot 0 is "$null".
    std::vector<Ref> objects;
    std::map<std::vector<std::string>, std::uint32_t> classes;
    // The slot of each text value, by the writer's reference to the text (kNone when it has none).
    std::vector<std::uint32_t> texts;
    // A record encoded twice is one object of the archive, as the phone's archiver keeps it.
    std::unordered_map<const KeyedCoding*, std::uint32_t> records;
    // The fields of the records being encoded, innermost at depth - 1; the first is "$top". Frames
    // are kept for the next record at their depth, with what they hold.
    std::vector<std::vector<std::pair<Ref, Ref>>> frames;
    std::size_t depth = 0;

    Impl() {
        objects.push_back(w.string("$null"));
        open();
    }

    std::uint32_t reserve() {
        objects.push_back(0);
        return std::uint32_t(objects.size() - 1);
    }
    std::uint32_t add(Ref r) {
        objects.push_back(r);
        return std::uint32_t(objects.size() - 1);
    }
    void open() {
        if (depth == frames.size()) frames.emplace_back();
        frames[depth++].clear();
    }
    // The dictionary of the innermost frame's fields, which closes it.
    Ref close() {
        const Ref dict = w.dict(frames[depth - 1]);
        --depth;
        return dict;
    }
    void put(std::string_view key, Ref value) {
        const Ref k = w.string(key);
        frames[depth - 1].emplace_back(k, value);
    }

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
        open();
        fill();
        put("$class", w.uid(classIndex(chain)));
        objects[index] = close();
        return index;
    }

    std::uint32_t value(const Value& v) {
        switch (v.type()) {
            case Value::Type::Null: return 0;
            case Value::Type::Bool: return add(w.boolean(v.asBool()));
            case Value::Type::Integer: return add(w.integer(v.asInt()));
            case Value::Type::Real: return add(w.real(v.asDouble()));
            case Value::Type::String: {
                const Ref text = w.string(v.asString());
                if (text < texts.size() && texts[text] != kNone) return texts[text];
                if (text >= texts.size()) texts.resize(std::max<std::size_t>(text + 1, 2 * texts.size()), kNone);
                return texts[text] = add(text);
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
        open();
        r->encodeWithCoder(self);
        put("$class", w.uid(classIndex(r->codingClasses())));
        objects[index] = close();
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
    m.records.reserve(m.records.size() + objects.size());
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
    const Ref top = m.close();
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
using archive_detail::BinaryPlistReader;
using Node = BinaryPlistReader::Ref;
using Kind = BinaryPlistReader::Kind;
constexpr Node kNoNode = BinaryPlistReader::kNoRef;
constexpr int kMaxArchiveDepth = 64;
constexpr std::uint64_t kNullUid = 0;
// A dictionary this large is looked up through an index of its keys' hashes rather than walked.
constexpr std::uint64_t kIndexedDictionary = 32;

bool isOneOf(std::string_view s, std::initializer_list<std::string_view> names) {
    return std::find(names.begin(), names.end(), s) != names.end();
}

// A file in the XML form read through libplist and written again in the binary form, which is
// the one the unarchiver reads.
std::optional<Data> binaryFormOfXml(const Data& xml) {
    if (!plist::safeToParse(xml)) return std::nullopt;
    plist_t root = nullptr;
    plist_from_xml(reinterpret_cast<const char*>(xml.data()), std::uint32_t(xml.size()), &root);
    if (!root) return std::nullopt;
    char* bin = nullptr;
    std::uint32_t length = 0;
    plist_to_bin(root, &bin, &length);
    plist_free(root);
    if (!bin) return std::nullopt;
    Data out(reinterpret_cast<std::uint8_t*>(bin), reinterpret_cast<std::uint8_t*>(bin) + length);
    plist_to_bin_free(bin);
    return out;
}
}  // namespace

struct KeyedUnarchiver::Impl {
    Data bytes;
    BinaryPlistReader file;
    BinaryPlistReader::Object objects;  // "$objects"
    std::uint64_t count = 0;
    ClassTable classes;
    // The dictionaries of the records being decoded, innermost last; the first is "$top". A record
    // is mostly read in the order its fields were written, so a look-up starts after the last hit.
    struct Frame {
        Node dict;
        std::uint64_t next = 0;
    };
    std::vector<Frame> frames;
    std::unordered_map<std::uint64_t, std::shared_ptr<KeyedCoding>> records;
    std::vector<std::uint64_t> decoding;
    // Large dictionaries' keys by hash (hash, entry), in entry order within a hash.
    std::unordered_map<Node, std::vector<std::pair<std::size_t, std::uint32_t>>> indexes;
    // Objects may be shared, so a small archive could name a huge tree; decoding stops after a
    // few visits of each object.
    std::uint64_t budget = 0;
    std::string scratch;

    bool open(std::string& why) {
        if (!file.open(bytes.data(), bytes.size(), why)) return false;
        const Node root = file.top();
        const Node list = get(root, "$objects");
        if (file.object(root).kind != Kind::Dict || list == kNoNode || !isDict(get(root, "$top")))
            return why = "not a keyed archive", false;
        objects = file.object(list);
        if (objects.kind != Kind::Array) return why = "not a keyed archive", false;
        count = objects.count;
        budget = 8 * count + 1024;
        frames.push_back({get(root, "$top")});
        return true;
    }

    Kind kind(Node n) const { return n == kNoNode ? Kind::Null : file.object(n).kind; }
    bool isDict(Node n) const { return n != kNoNode && kind(n) == Kind::Dict; }
    bool isArray(Node n) const { return n != kNoNode && kind(n) == Kind::Array; }

    bool keyIs(Node key, std::string_view name) { return file.textIs(key, name, scratch); }
    // The value under a key of a dictionary, or nothing. `hint` is where to start looking.
    Node get(Node dict, std::string_view name, std::uint64_t* hint = nullptr) {
        if (dict == kNoNode) return kNoNode;
        const auto d = file.object(dict);
        if (d.kind != Kind::Dict) return kNoNode;
        if (d.count >= kIndexedDictionary) return getIndexed(dict, d, name);
        const std::uint64_t start = hint && *hint < d.count ? *hint : 0;
        for (std::uint64_t k = 0; k < d.count; ++k) {
            const std::uint64_t i = (start + k) % d.count;
            if (keyIs(file.ref(d, i), name)) {
                if (hint) *hint = i + 1;
                return file.ref(d, d.count + i);
            }
        }
        return kNoNode;
    }
    Node getIndexed(Node dict, const BinaryPlistReader::Object& d, std::string_view name) {
        auto [it, made] = indexes.try_emplace(dict);
        auto& index = it->second;
        if (made) {
            index.reserve(std::size_t(d.count));
            for (std::uint64_t i = 0; i < d.count; ++i)
                index.emplace_back(std::hash<std::string_view>()(file.text(file.object(file.ref(d, i)), scratch)), std::uint32_t(i));
            std::stable_sort(index.begin(), index.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        }
        const std::size_t h = std::hash<std::string_view>()(name);
        auto at = std::lower_bound(index.begin(), index.end(), h, [](const auto& e, std::size_t v) { return e.first < v; });
        for (; at != index.end() && at->first == h; ++at)
            if (keyIs(file.ref(d, at->second), name)) return file.ref(d, d.count + at->second);
        return kNoNode;
    }
    Node field(std::string_view key) {
        if (frames.empty()) return kNoNode;
        return get(frames.back().dict, key, &frames.back().next);
    }

    // A reference: a UID, or its XML spelling, a dictionary of the one key "CF$UID".
    std::optional<std::uint64_t> uidOf(Node n) {
        if (n == kNoNode) return std::nullopt;
        const auto o = file.object(n);
        if (o.kind == Kind::Uid) return file.uid(o);
        if (o.kind != Kind::Dict || o.count != 1 || !keyIs(file.ref(o, 0), "CF$UID")) return std::nullopt;
        const auto v = file.object(file.ref(o, 1));
        if (v.kind != Kind::Integer) return std::nullopt;
        return std::uint64_t(file.integer(v));
    }
    // The object a UID names (its index too), or the node itself when it stands inline.
    Node resolve(Node n, std::optional<std::uint64_t>* uidOut = nullptr) {
        const auto uid = uidOf(n);
        if (!uid) return n;
        if (uidOut) *uidOut = *uid;
        return *uid < count ? file.ref(objects, *uid) : kNoNode;
    }
    // The class an object names; a view into scratch or the file.
    std::optional<std::string_view> className(Node object) {
        if (!isDict(object)) return std::nullopt;
        const Node ref = get(object, "$class");
        if (!uidOf(ref)) return std::nullopt;
        const Node cls = resolve(ref);
        if (!isDict(cls)) return std::nullopt;
        return textOf(get(cls, "$classname"));
    }
    std::optional<std::string_view> textOf(Node n) {
        if (n == kNoNode) return std::nullopt;
        const auto o = file.object(n);
        if (!BinaryPlistReader::isText(o)) return std::nullopt;
        return file.text(o, scratch);
    }
    std::optional<Value> scalarOf(Node n) {
        if (n == kNoNode) return std::nullopt;
        const auto o = file.object(n);
        switch (o.kind) {
            case Kind::Bool: return Value(o.flag);
            case Kind::Integer: return Value(static_cast<long long>(file.integer(o)));
            case Kind::Real: return Value(file.real(o));
            case Kind::Ascii:
            case Kind::Utf16: return Value(std::string(file.text(o, scratch)));
            case Kind::Data: return Value(Data(file.bytes(o), file.bytes(o) + o.count));
            case Kind::Date: return Value(Date{file.real(o)});
            default: return std::nullopt;
        }
    }
    // An NSArray's or NSDictionary's arrays.
    std::optional<BinaryPlistReader::Object> arrayUnder(Node object, std::string_view key) {
        const Node n = get(object, key);
        if (!isArray(n)) return std::nullopt;
        return file.object(n);
    }
    bool spend() {
        if (budget == 0) return false;
        --budget;
        return true;
    }
};

KeyedUnarchiver::KeyedUnarchiver(const Data& archive, ClassTable classes) : KeyedUnarchiver(Data(archive), std::move(classes)) {}

KeyedUnarchiver::KeyedUnarchiver(Data&& archive, ClassTable classes) : impl_(std::make_unique<Impl>()) {
    Impl& m = *impl_;
    m.classes = std::move(classes);
    if (archive.size() > 8 && std::memcmp(archive.data(), "bplist00", 8) == 0) {
        m.bytes = std::move(archive);
    } else {
        auto binary = binaryFormOfXml(archive);
        if (!binary) {
            fail("not a property list");
            return;
        }
        m.bytes = std::move(*binary);
    }
    std::string why;
    if (!m.open(why)) {
        m.frames.clear();
        fail(why);
    }
}

KeyedUnarchiver::~KeyedUnarchiver() = default;

bool KeyedUnarchiver::fail(std::string why) {
    if (error_.empty()) error_ = std::move(why);
    return false;
}

bool KeyedUnarchiver::containsValueForKey(std::string_view key) const { return impl_->field(key) != kNoNode; }

// The property-list content of one archived object.
class KeyedUnarchiver::ValueReader {
public:
    explicit ValueReader(KeyedUnarchiver::Impl& m) : m_(m) {}
    std::optional<Value> read(Node node, int depth);

private:
    std::optional<Value> readClassed(Node object, std::string_view cls, int depth);
    KeyedUnarchiver::Impl& m_;
};

std::optional<Value> KeyedUnarchiver::ValueReader::read(Node node, int depth) {
    if (node == kNoNode || depth > kMaxArchiveDepth || !m_.spend()) return std::nullopt;
    std::optional<std::uint64_t> uid;
    const Node object = m_.resolve(node, &uid);
    if (uid && *uid == kNullUid) return Value();
    if (object == kNoNode) return std::nullopt;
    if (m_.isDict(object)) {
        auto cls = m_.className(object);
        if (!cls) return std::nullopt;
        return readClassed(object, std::string(*cls), depth);
    }
    return m_.scalarOf(object);
}

std::optional<Value> KeyedUnarchiver::ValueReader::readClassed(Node object, std::string_view cls, int depth) {
    if (isOneOf(cls, {"NSArray", "NSMutableArray"})) {
        const auto items = m_.arrayUnder(object, "NS.objects");
        if (!items) return std::nullopt;
        Array out;
        out.reserve(std::size_t(items->count));
        for (std::uint64_t i = 0; i < items->count; ++i) {
            auto item = read(m_.file.ref(*items, i), depth + 1);
            if (!item) return std::nullopt;
            out.push_back(std::move(*item));
        }
        return Value(std::move(out));
    }
    if (isOneOf(cls, {"NSDictionary", "NSMutableDictionary"})) {
        const auto keys = m_.arrayUnder(object, "NS.keys"), values = m_.arrayUnder(object, "NS.objects");
        if (!keys || !values || keys->count != values->count) return std::nullopt;
        Dictionary out;
        for (std::uint64_t i = 0; i < keys->count; ++i) {
            auto k = read(m_.file.ref(*keys, i), depth + 1);
            auto v = read(m_.file.ref(*values, i), depth + 1);
            if (!k || !v || !k->isString()) return std::nullopt;
            out.insert_or_assign(k->asString(), std::move(*v));
        }
        return Value(std::move(out));
    }
    if (cls == "NSDate") {
        const Node time = m_.get(object, "NS.time");
        const Kind k = m_.kind(time);
        if (time == kNoNode || (k != Kind::Real && k != Kind::Integer)) return std::nullopt;
        return Value(Date{m_.scalarOf(time)->asDouble()});
    }
    if (isOneOf(cls, {"NSString", "NSMutableString"})) {
        auto s = m_.textOf(m_.get(object, "NS.string"));
        if (!s) return std::nullopt;
        return Value(std::string(*s));
    }
    if (isOneOf(cls, {"NSData", "NSMutableData"})) {
        const Node bytes = m_.get(object, "NS.bytes");
        if (m_.kind(bytes) != Kind::Data || bytes == kNoNode) return std::nullopt;
        return m_.scalarOf(bytes);
    }
    if (cls == "NSNull") return Value();
    return std::nullopt;
}

std::shared_ptr<KeyedCoding> KeyedUnarchiver::decodeObject(std::string_view key) { return decodeRecord(impl_->field(key)); }

std::shared_ptr<KeyedCoding> KeyedUnarchiver::decodeRecord(std::uint32_t node) {
    Impl& m = *impl_;
    if (!m.uidOf(node) || m.frames.size() > std::size_t(kMaxArchiveDepth) || !m.spend()) return nullptr;
    std::optional<std::uint64_t> uid;
    const Node object = m.resolve(node, &uid);
    if (!uid || *uid == kNullUid || object == kNoNode) return nullptr;
    if (auto done = m.records.find(*uid); done != m.records.end()) return done->second;
    if (std::find(m.decoding.begin(), m.decoding.end(), *uid) != m.decoding.end()) {
        fail("an object contains itself");
        return nullptr;
    }
    auto cls = m.className(object);
    if (!cls) return nullptr;
    auto factory = m.classes.find(*cls);
    if (factory == m.classes.end()) return nullptr;
    m.decoding.push_back(*uid);
    m.frames.push_back({object});
    std::shared_ptr<KeyedCoding> made = factory->second(*this);
    m.frames.pop_back();
    m.decoding.pop_back();
    m.records[*uid] = made;
    return made;
}

std::optional<std::vector<std::shared_ptr<KeyedCoding>>> KeyedUnarchiver::decodeObjects(std::string_view key) {
    Impl& m = *impl_;
    const Node object = m.resolve(m.field(key));
    auto cls = m.className(object);
    if (!cls || !isOneOf(*cls, {"NSArray", "NSMutableArray"})) return std::nullopt;
    const auto items = m.arrayUnder(object, "NS.objects");
    if (!items) return std::nullopt;
    std::vector<std::shared_ptr<KeyedCoding>> out;
    out.reserve(std::size_t(items->count));
    if (m.records.empty()) m.records.reserve(std::size_t(items->count));
    for (std::uint64_t i = 0; i < items->count; ++i) {
        const Node item = m.file.ref(*items, i);
        std::optional<std::uint64_t> uid;
        if (!m.uidOf(item)) return std::nullopt;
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
    const Node node = impl_->field(key);
    if (node == kNoNode) return std::nullopt;
    return ValueReader(*impl_).read(node, int(impl_->frames.size()));
}

std::string KeyedUnarchiver::decodeString(std::string_view key) {
    // A text standing as itself, the common case, read without making a Value of it first.
    Impl& m = *impl_;
    const Node node = m.field(key);
    if (node == kNoNode || int(m.frames.size()) > kMaxArchiveDepth || !m.spend()) return {};
    std::optional<std::uint64_t> uid;
    const Node object = m.resolve(node, &uid);
    if (object != kNoNode && !(uid && *uid == kNullUid))
        if (auto s = m.textOf(object)) return std::string(*s);
    ++m.budget;  // not spent: decodeValue spends it
    auto v = decodeValue(key);
    return v && v->isString() ? v->asString() : std::string();
}

std::optional<std::vector<std::pair<Value, Value>>> KeyedUnarchiver::decodeDictionary(std::string_view key) {
    Impl& m = *impl_;
    const Node object = m.resolve(m.field(key));
    auto cls = m.className(object);
    if (!cls || !isOneOf(*cls, {"NSDictionary", "NSMutableDictionary"})) return std::nullopt;
    const auto keys = m.arrayUnder(object, "NS.keys"), values = m.arrayUnder(object, "NS.objects");
    if (!keys || !values || keys->count != values->count) return std::nullopt;
    std::vector<std::pair<Value, Value>> out;
    ValueReader reader(m);
    const int depth = int(m.frames.size());
    for (std::uint64_t i = 0; i < keys->count; ++i) {
        auto k = reader.read(m.file.ref(*keys, i), depth);
        auto v = reader.read(m.file.ref(*values, i), depth);
        if (!k || !v) return std::nullopt;
        out.emplace_back(std::move(*k), std::move(*v));
    }
    return out;
}

std::int64_t KeyedUnarchiver::decodeInt64(std::string_view key) {
    auto v = impl_->scalarOf(impl_->resolve(impl_->field(key)));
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
    auto v = impl_->scalarOf(impl_->resolve(impl_->field(key)));
    return v && v->isNumber() && v->asBool();
}

double KeyedUnarchiver::decodeDouble(std::string_view key) {
    auto v = impl_->scalarOf(impl_->resolve(impl_->field(key)));
    return v && v->isNumber() ? v->asDouble() : 0;
}

}  // namespace fnd
