#include "Store/Predicate.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "Store/ManagedObject.h"
#include "Store/ValueCompare.h"

namespace store {

// ---- text folding and LIKE ----
namespace text {
namespace {
std::u32string decode(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        char32_t cp = c;
        std::size_t n = 1;
        if (c >= 0xF0) n = 4, cp = c & 0x07;
        else if (c >= 0xE0) n = 3, cp = c & 0x0F;
        else if (c >= 0xC0) n = 2, cp = c & 0x1F;
        if (n > 1) {
            if (i + n > s.size()) { out.push_back(0xFFFD); break; }
            bool ok = true;
            for (std::size_t k = 1; k < n; ++k) {
                unsigned char cc = static_cast<unsigned char>(s[i + k]);
                if ((cc & 0xC0) != 0x80) { ok = false; break; }
                cp = (cp << 6) | (cc & 0x3F);
            }
            if (!ok) { out.push_back(0xFFFD); ++i; continue; }
        }
        out.push_back(cp);
        i += n;
    }
    return out;
}

void encode(char32_t cp, std::string& out) {
    if (cp < 0x80) out += char(cp);
    else if (cp < 0x800) { out += char(0xC0 | (cp >> 6)); out += char(0x80 | (cp & 0x3F)); }
    else if (cp < 0x10000) { out += char(0xE0 | (cp >> 12)); out += char(0x80 | ((cp >> 6) & 0x3F)); out += char(0x80 | (cp & 0x3F)); }
    else { out += char(0xF0 | (cp >> 18)); out += char(0x80 | ((cp >> 12) & 0x3F)); out += char(0x80 | ((cp >> 6) & 0x3F)); out += char(0x80 | (cp & 0x3F)); }
}

char32_t lower(char32_t c) {
    if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
    if (c >= 0x100 && c <= 0x17F) {
        if (c == 0x130) return 'i';
        if (c == 0x178) return 0xFF;
        bool oddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        if (oddUpper) return (c & 1) ? c + 1 : c;
        if (c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
        return (c & 1) ? c : c + 1;
    }
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 0x20;
    if (c >= 0x410 && c <= 0x42F) return c + 0x20;
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;
    return c;
}

// Base letters of lower-case Latin letters with marks (Latin-1 and Latin Extended-A).
char32_t stripMark(char32_t c) {
    static const char latin1[] = "aaaaaaaceeeeiiii" "dnooooo/ouuuuyty";  // U+00E0..U+00FF
    if (c >= 0xE0 && c <= 0xFF && c != 0xF7 && c != 0xE6 && c != 0xF0 && c != 0xFE) return char32_t(latin1[c - 0xE0]);
    struct Range { char32_t from, to; char base; };
    static const Range ranges[] = {
        {0x100, 0x105, 'a'}, {0x106, 0x10D, 'c'}, {0x10E, 0x111, 'd'}, {0x112, 0x11B, 'e'}, {0x11C, 0x123, 'g'},
        {0x124, 0x127, 'h'}, {0x128, 0x131, 'i'}, {0x134, 0x135, 'j'}, {0x136, 0x137, 'k'}, {0x139, 0x142, 'l'},
        {0x143, 0x148, 'n'}, {0x14C, 0x151, 'o'}, {0x154, 0x159, 'r'}, {0x15A, 0x161, 's'}, {0x162, 0x167, 't'},
        {0x168, 0x173, 'u'}, {0x174, 0x175, 'w'}, {0x176, 0x177, 'y'}, {0x179, 0x17E, 'z'},
    };
    for (const auto& r : ranges)
        if (c >= r.from && c <= r.to) return char32_t(r.base);
    return c;
}

std::u32string foldPoints(std::string_view s, unsigned options) {
    std::u32string cps = decode(s);
    std::u32string out;
    out.reserve(cps.size());
    for (char32_t c : cps) {
        if (options & Predicate::CaseInsensitive) c = lower(c);
        if (options & Predicate::DiacriticInsensitive) {
            if (c >= 0x300 && c <= 0x36F) continue;  // combining marks
            char32_t l = lower(c);
            char32_t b = stripMark(l);
            if (b != l) c = (options & Predicate::CaseInsensitive) || l == c ? b : char32_t(std::toupper(int(b)));
        }
        out.push_back(c);
    }
    return out;
}
}  // namespace

std::string fold(std::string_view s, unsigned options) {
    if (options == 0) return std::string(s);
    std::string out;
    out.reserve(s.size());
    for (char32_t c : foldPoints(s, options)) encode(c, out);
    return out;
}

bool like(std::string_view value, std::string_view pattern, unsigned options) {
    std::u32string v = foldPoints(value, options), p = foldPoints(pattern, options);
    // Iterative wildcard matching with one backtrack point for the last '*'.
    std::size_t vi = 0, pi = 0, starP = std::u32string::npos, starV = 0;
    while (vi < v.size()) {
        if (pi < p.size() && p[pi] == U'*') {
            starP = pi++;
            starV = vi;
            continue;
        }
        if (pi < p.size()) {
            char32_t pc = p[pi];
            bool escaped = false;
            if (pc == U'\\' && pi + 1 < p.size()) {
                pc = p[pi + 1];
                escaped = true;
            }
            if ((!escaped && pc == U'?') || pc == v[vi]) {
                pi += escaped ? 2 : 1;
                ++vi;
                continue;
            }
        }
        if (starP == std::u32string::npos) return false;
        pi = starP + 1;
        vi = ++starV;
    }
    while (pi < p.size() && p[pi] == U'*') ++pi;
    return pi == p.size();
}
}  // namespace text

// ---- factories ----

PredicatePtr Predicate::comparison(std::string key, Operator op, fnd::Value value, unsigned options) {
    auto p = std::make_shared<Predicate>();
    p->kind_ = Kind::Comparison;
    p->key_ = std::move(key);
    p->op_ = op;
    p->value_ = std::move(value);
    p->options_ = options;
    return p;
}

PredicatePtr Predicate::relationship(std::string key, ObjectID object, bool equal) {
    auto p = std::make_shared<Predicate>();
    p->kind_ = Kind::Comparison;
    p->key_ = std::move(key);
    p->op_ = equal ? Operator::Equal : Operator::NotEqual;
    p->object_ = object;
    p->comparesObject_ = true;
    return p;
}

PredicatePtr Predicate::andPredicate(std::vector<PredicatePtr> parts) { return makeCompound(Kind::And, std::move(parts)); }
PredicatePtr Predicate::orPredicate(std::vector<PredicatePtr> parts) { return makeCompound(Kind::Or, std::move(parts)); }
PredicatePtr Predicate::notPredicate(PredicatePtr p) { return makeCompound(Kind::Not, {std::move(p)}); }

PredicatePtr Predicate::makeCompound(Kind kind, std::vector<PredicatePtr> parts) {
    auto p = std::make_shared<Predicate>();
    p->kind_ = kind;
    p->parts_ = std::move(parts);
    return p;
}

PredicatePtr Predicate::truePredicate() { return std::make_shared<Predicate>(); }

// ---- evaluation ----

bool Predicate::evaluate(const ManagedObject& object) const {
    switch (kind_) {
        case Kind::True: return true;
        case Kind::False: return false;
        case Kind::And:
            for (const auto& p : parts_)
                if (!p->evaluate(object)) return false;
            return true;
        case Kind::Or:
            for (const auto& p : parts_)
                if (p->evaluate(object)) return true;
            return false;
        case Kind::Not: return !parts_.empty() && !parts_[0]->evaluate(object);
        case Kind::Comparison: break;
    }
    const EntityDescription& e = object.entity();
    if (comparesObject_) {
        int slot = e.relationshipSlot(key_);
        if (slot < 0) return false;
        const ObjectID& id = object.relatedIDAtSlot(slot);
        bool eq = object_.isNull() ? id.isNull() : id == object_;
        return op_ == Operator::Equal ? eq : !eq;
    }
    int slot = e.attributeSlot(key_);
    if (slot < 0) return false;
    return matchStoredValue(object.valueAtSlot(slot), e.attributes()[std::size_t(slot)]->type, op_, options_, value_);
}

std::string Predicate::description() const {
    static const char* ops[] = {"==", "!=", "<", "<=", ">", ">=", "LIKE", "IN"};
    switch (kind_) {
        case Kind::True: return "TRUEPREDICATE";
        case Kind::False: return "FALSEPREDICATE";
        case Kind::Not: return "NOT (" + (parts_.empty() ? std::string() : parts_[0]->description()) + ")";
        case Kind::And:
        case Kind::Or: {
            std::string s;
            for (const auto& p : parts_) s += (s.empty() ? "(" : (kind_ == Kind::And ? " AND (" : " OR (")) + p->description() + ")";
            return s;
        }
        case Kind::Comparison: break;
    }
    std::string flags = options_ ? std::string("[") + ((options_ & CaseInsensitive) ? "c" : "") + ((options_ & DiacriticInsensitive) ? "d" : "") + "]" : "";
    return key_ + " " + ops[int(op_)] + flags + " " + (comparesObject_ ? object_.description() : value_.description());
}

// ---- parsing ----
namespace {
enum class Tok { End, Ident, Value, LParen, RParen, LBrace, RBrace, Comma, LBracket, RBracket, Op, Not, And, Or };

struct Token {
    Tok kind = Tok::End;
    std::string text;  // identifiers, operators
    fnd::Value value;  // literal or substituted values
    bool isKeyArg = false;
};

bool iequals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

class Parser {
public:
    Parser(std::string_view fmt, const std::vector<fnd::Value>& args) : fmt_(fmt), args_(args) {}

    PredicatePtr parse(Error* error) {
        if (!tokenize()) return failed(error);
        PredicatePtr p = parseOr();
        if (!p || peek().kind != Tok::End) return failed(error);
        if (argIndex_ != args_.size()) {
            err_ = "more arguments than the format uses";
            return failed(error);
        }
        return p;
    }

private:
    PredicatePtr failed(Error* error) {
        fail(error, ErrorCode::InvalidRequest, "bad predicate format \"" + std::string(fmt_) + "\": " + (err_.empty() ? "syntax" : err_));
        return nullptr;
    }

    bool nextArg(fnd::Value& out) {
        if (argIndex_ >= args_.size()) {
            err_ = "too few arguments";
            return false;
        }
        out = args_[argIndex_++];
        return true;
    }

    bool tokenize() {
        std::size_t i = 0;
        while (i < fmt_.size()) {
            char c = fmt_[i];
            if (std::isspace(static_cast<unsigned char>(c))) { ++i; continue; }
            Token t;
            if (std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '$') {
                std::size_t j = i;
                while (j < fmt_.size() && (std::isalnum(static_cast<unsigned char>(fmt_[j])) || fmt_[j] == '_' || fmt_[j] == '$' || fmt_[j] == '.')) ++j;
                std::string word(fmt_.substr(i, j - i));
                i = j;
                if (iequals(word, "AND")) t.kind = Tok::And;
                else if (iequals(word, "OR")) t.kind = Tok::Or;
                else if (iequals(word, "NOT")) t.kind = Tok::Not;
                else if (iequals(word, "LIKE") || iequals(word, "IN")) { t.kind = Tok::Op; t.text = word; for (char& ch : t.text) ch = char(std::toupper(static_cast<unsigned char>(ch))); }
                else if (iequals(word, "NIL") || iequals(word, "NULL")) t.kind = Tok::Value;
                else if (iequals(word, "YES") || iequals(word, "TRUE")) { t.kind = Tok::Value; t.value = true; }
                else if (iequals(word, "NO") || iequals(word, "FALSE")) { t.kind = Tok::Value; t.value = false; }
                else if (iequals(word, "TRUEPREDICATE") || iequals(word, "FALSEPREDICATE")) { t.kind = Tok::Ident; t.text = iequals(word, "TRUEPREDICATE") ? "\x01T" : "\x01F"; }
                else { t.kind = Tok::Ident; t.text = word; }
            } else if (std::isdigit(static_cast<unsigned char>(c)) || ((c == '-' || c == '+') && i + 1 < fmt_.size() && std::isdigit(static_cast<unsigned char>(fmt_[i + 1])))) {
                std::size_t j = i + 1;
                bool real = false;
                while (j < fmt_.size() && (std::isdigit(static_cast<unsigned char>(fmt_[j])) || fmt_[j] == '.' || fmt_[j] == 'e' || fmt_[j] == 'E')) {
                    if (!std::isdigit(static_cast<unsigned char>(fmt_[j]))) real = true;
                    ++j;
                }
                std::string num(fmt_.substr(i, j - i));
                i = j;
                t.kind = Tok::Value;
                if (real) t.value = std::strtod(num.c_str(), nullptr);
                else t.value = static_cast<long long>(std::strtoll(num.c_str(), nullptr, 10));
            } else if (c == '\'' || c == '"') {
                std::string s;
                std::size_t j = i + 1;
                while (j < fmt_.size() && fmt_[j] != c) {
                    if (fmt_[j] == '\\' && j + 1 < fmt_.size()) ++j;
                    s += fmt_[j++];
                }
                if (j >= fmt_.size()) { err_ = "unterminated text"; return false; }
                i = j + 1;
                t.kind = Tok::Value;
                t.value = s;
            } else if (c == '%') {
                std::size_t j = i + 1;
                while (j < fmt_.size() && (fmt_[j] == 'l' || fmt_[j] == 'h' || fmt_[j] == 'q' || fmt_[j] == 'z')) ++j;
                if (j >= fmt_.size()) { err_ = "dangling %"; return false; }
                char conversion = fmt_[j];
                i = j + 1;
                fnd::Value arg;
                if (!nextArg(arg)) return false;
                t.kind = Tok::Value;
                switch (conversion) {
                    case '@': t.value = arg; break;
                    case 'K':
                        if (!arg.isString()) { err_ = "%K needs a key text"; return false; }
                        t.kind = Tok::Ident;
                        t.text = arg.asString();
                        t.isKeyArg = true;
                        break;
                    case 'd': case 'i': case 'u': case 'x': case 'o': case 'c':
                        if (!arg.isNumber()) { err_ = "%d needs a number"; return false; }
                        t.value = static_cast<long long>(arg.asInt());
                        break;
                    case 'f': case 'g': case 'e':
                        if (!arg.isNumber()) { err_ = "%f needs a number"; return false; }
                        t.value = arg.asDouble();
                        break;
                    default:
                        err_ = std::string("unknown format %") + conversion;
                        return false;
                }
            } else {
                i += 1;
                switch (c) {
                    case '(': t.kind = Tok::LParen; break;
                    case ')': t.kind = Tok::RParen; break;
                    case '{': t.kind = Tok::LBrace; break;
                    case '}': t.kind = Tok::RBrace; break;
                    case ',': t.kind = Tok::Comma; break;
                    case '[': t.kind = Tok::LBracket; break;
                    case ']': t.kind = Tok::RBracket; break;
                    case '&':
                    case '|':
                        if (i >= fmt_.size() || fmt_[i] != c) { err_ = "single & or |"; return false; }
                        ++i;
                        t.kind = c == '&' ? Tok::And : Tok::Or;
                        break;
                    case '=': case '!': case '<': case '>': {
                        std::string op(1, c);
                        if (i < fmt_.size() && (fmt_[i] == '=' || (c == '<' && fmt_[i] == '>') || (c == '=' && (fmt_[i] == '<' || fmt_[i] == '>')))) op += fmt_[i++];
                        if (op == "!") t.kind = Tok::Not;
                        else { t.kind = Tok::Op; t.text = op; }
                        break;
                    }
                    default:
                        err_ = std::string("unexpected character '") + c + "'";
                        return false;
                }
            }
            tokens_.push_back(std::move(t));
        }
        tokens_.push_back(Token{});
        return true;
    }

    const Token& peek() const { return tokens_[pos_]; }
    const Token& take() { return tokens_[pos_ < tokens_.size() - 1 ? pos_++ : pos_]; }

    PredicatePtr parseOr() {
        std::vector<PredicatePtr> parts{parseAnd()};
        if (!parts.back()) return nullptr;
        while (peek().kind == Tok::Or) {
            take();
            parts.push_back(parseAnd());
            if (!parts.back()) return nullptr;
        }
        return parts.size() == 1 ? parts[0] : Predicate::orPredicate(std::move(parts));
    }

    PredicatePtr parseAnd() {
        std::vector<PredicatePtr> parts{parseUnary()};
        if (!parts.back()) return nullptr;
        while (peek().kind == Tok::And) {
            take();
            parts.push_back(parseUnary());
            if (!parts.back()) return nullptr;
        }
        return parts.size() == 1 ? parts[0] : Predicate::andPredicate(std::move(parts));
    }

    PredicatePtr parseUnary() {
        if (peek().kind == Tok::Not) {
            take();
            PredicatePtr p = parseUnary();
            return p ? Predicate::notPredicate(p) : nullptr;
        }
        if (peek().kind == Tok::LParen) {
            take();
            PredicatePtr p = parseOr();
            if (!p || take().kind != Tok::RParen) { err_ = "missing )"; return nullptr; }
            return p;
        }
        return parseComparison();
    }

    bool parseValue(fnd::Value& out) {
        const Token& t = take();
        if (t.kind == Tok::Value) { out = t.value; return true; }
        if (t.kind == Tok::LBrace) {
            fnd::Array list;
            if (peek().kind == Tok::RBrace) { take(); out = fnd::Value(std::move(list)); return true; }
            for (;;) {
                fnd::Value v;
                if (!parseValue(v)) return false;
                list.push_back(std::move(v));
                Tok k = take().kind;
                if (k == Tok::RBrace) break;
                if (k != Tok::Comma) { err_ = "bad list"; return false; }
            }
            out = fnd::Value(std::move(list));
            return true;
        }
        err_ = "a value was expected";
        return false;
    }

    PredicatePtr parseComparison() {
        Token key = take();
        if (key.kind != Tok::Ident) { err_ = "a key was expected"; return nullptr; }
        if (!key.isKeyArg && key.text == "\x01T") return Predicate::truePredicate();
        if (!key.isKeyArg && key.text == "\x01F") return Predicate::notPredicate(Predicate::truePredicate());
        const Token& opTok = take();
        if (opTok.kind != Tok::Op) { err_ = "an operator was expected after " + key.text; return nullptr; }
        Predicate::Operator op;
        const std::string& o = opTok.text;
        if (o == "=" || o == "==") op = Predicate::Operator::Equal;
        else if (o == "!=" || o == "<>") op = Predicate::Operator::NotEqual;
        else if (o == "<") op = Predicate::Operator::Less;
        else if (o == "<=" || o == "=<") op = Predicate::Operator::LessEqual;
        else if (o == ">") op = Predicate::Operator::Greater;
        else if (o == ">=" || o == "=>") op = Predicate::Operator::GreaterEqual;
        else if (o == "LIKE") op = Predicate::Operator::Like;
        else if (o == "IN") op = Predicate::Operator::In;
        else { err_ = "unknown operator " + o; return nullptr; }
        unsigned options = 0;
        if (peek().kind == Tok::LBracket) {
            take();
            const Token& f = take();
            if (f.kind != Tok::Ident || take().kind != Tok::RBracket) { err_ = "bad [flags]"; return nullptr; }
            for (char ch : f.text) {
                if (ch == 'c' || ch == 'C') options |= Predicate::CaseInsensitive;
                else if (ch == 'd' || ch == 'D') options |= Predicate::DiacriticInsensitive;
                else { err_ = "unknown flag"; return nullptr; }
            }
        }
        fnd::Value v;
        if (!parseValue(v)) return nullptr;
        if (op == Predicate::Operator::In && !v.isArray()) { err_ = "IN needs a list"; return nullptr; }
        if (op == Predicate::Operator::Like && !v.isString()) { err_ = "LIKE needs a text"; return nullptr; }
        return Predicate::comparison(key.text, op, std::move(v), options);
    }

    std::string_view fmt_;
    const std::vector<fnd::Value>& args_;
    std::size_t argIndex_ = 0;
    std::vector<Token> tokens_;
    std::size_t pos_ = 0;
    std::string err_;
};
}  // namespace

PredicatePtr Predicate::format(std::string_view fmt, const std::vector<fnd::Value>& args, Error* error) {
    return Parser(fmt, args).parse(error);
}

}  // namespace store
