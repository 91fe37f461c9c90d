#include "Store/ValueCodec.h"

#include <cstring>

namespace store::codec {
namespace {
enum Tag : std::uint8_t { Null, False, True, Int, Real, Text, DateTag, Bytes, List, Dict };

void put64(fnd::Data& out, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(std::uint8_t(v >> (8 * i)));
}
void put32(fnd::Data& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(v >> (8 * i)));
}
void putDouble(fnd::Data& out, double d) {
    std::uint64_t bits;
    std::memcpy(&bits, &d, 8);
    put64(out, bits);
}
void putBytes(fnd::Data& out, const void* p, std::size_t n) {
    put32(out, std::uint32_t(n));
    const auto* b = static_cast<const std::uint8_t*>(p);
    out.insert(out.end(), b, b + n);
}

void write(fnd::Data& out, const fnd::Value& v) {
    switch (v.type()) {
        case fnd::Value::Type::Null: out.push_back(Null); break;
        case fnd::Value::Type::Bool: out.push_back(v.asBool() ? True : False); break;
        case fnd::Value::Type::Integer: out.push_back(Int); put64(out, std::uint64_t(v.asInt())); break;
        case fnd::Value::Type::Real: out.push_back(Real); putDouble(out, v.asDouble()); break;
        case fnd::Value::Type::String: out.push_back(Text); putBytes(out, v.asString().data(), v.asString().size()); break;
        case fnd::Value::Type::Date: out.push_back(DateTag); putDouble(out, v.asDate().secondsSinceReference); break;
        case fnd::Value::Type::Data: out.push_back(Bytes); putBytes(out, v.asData().data(), v.asData().size()); break;
        case fnd::Value::Type::Array:
            out.push_back(List);
            put32(out, std::uint32_t(v.asArray().size()));
            for (const auto& e : v.asArray()) write(out, e);
            break;
        case fnd::Value::Type::Dictionary:
            out.push_back(Dict);
            put32(out, std::uint32_t(v.asDictionary().size()));
            for (const auto& [k, e] : v.asDictionary()) {
                putBytes(out, k.data(), k.size());
                write(out, e);
            }
            break;
    }
}

struct Reader {
    const fnd::Data& d;
    std::size_t pos = 0;

    bool need(std::size_t n) const { return n <= d.size() - pos; }
    bool get64(std::uint64_t& v) {
        if (!need(8)) return false;
        v = 0;
        for (int i = 0; i < 8; ++i) v |= std::uint64_t(d[pos + i]) << (8 * i);
        pos += 8;
        return true;
    }
    bool get32(std::uint32_t& v) {
        if (!need(4)) return false;
        v = 0;
        for (int i = 0; i < 4; ++i) v |= std::uint32_t(d[pos + i]) << (8 * i);
        pos += 4;
        return true;
    }
    bool getDouble(double& x) {
        std::uint64_t bits;
        if (!get64(bits)) return false;
        std::memcpy(&x, &bits, 8);
        return true;
    }
    bool getString(std::string& s) {
        std::uint32_t n;
        if (!get32(n) || !need(n)) return false;
        s.assign(reinterpret_cast<const char*>(d.data() + pos), n);
        pos += n;
        return true;
    }

    bool read(fnd::Value& out, int depth) {
        if (depth > 32 || !need(1)) return false;
        std::uint8_t tag = d[pos++];
        switch (tag) {
            case Null: out = fnd::Value(); return true;
            case False: out = false; return true;
            case True: out = true; return true;
            case Int: {
                std::uint64_t v;
                if (!get64(v)) return false;
                out = static_cast<long long>(v);
                return true;
            }
            case Real:
            case DateTag: {
                double x;
                if (!getDouble(x)) return false;
                out = tag == Real ? fnd::Value(x) : fnd::Value(fnd::Date{x});
                return true;
            }
            case Text: {
                std::string s;
                if (!getString(s)) return false;
                out = std::move(s);
                return true;
            }
            case Bytes: {
                std::uint32_t n;
                if (!get32(n) || !need(n)) return false;
                out = fnd::Data(d.begin() + std::ptrdiff_t(pos), d.begin() + std::ptrdiff_t(pos + n));
                pos += n;
                return true;
            }
            case List: {
                std::uint32_t n;
                if (!get32(n) || n > d.size() - pos) return false;  // every element takes a byte at least
                fnd::Array a;
                for (std::uint32_t i = 0; i < n; ++i) {
                    fnd::Value e;
                    if (!read(e, depth + 1)) return false;
                    a.push_back(std::move(e));
                }
                out = std::move(a);
                return true;
            }
            case Dict: {
                std::uint32_t n;
                if (!get32(n) || n > d.size() - pos) return false;
                fnd::Dictionary m;
                for (std::uint32_t i = 0; i < n; ++i) {
                    std::string k;
                    fnd::Value e;
                    if (!getString(k) || !read(e, depth + 1)) return false;
                    m[std::move(k)] = std::move(e);
                }
                out = std::move(m);
                return true;
            }
            default: return false;
        }
    }
};
}  // namespace

fnd::Data encode(const fnd::Value& v) {
    fnd::Data out;
    write(out, v);
    return out;
}

std::optional<fnd::Value> decode(const fnd::Data& bytes) {
    Reader r{bytes};
    fnd::Value v;
    if (!r.read(v, 0) || r.pos != bytes.size()) return std::nullopt;
    return v;
}

}  // namespace store::codec
