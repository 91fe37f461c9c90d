/*
 * Reads lenient JSON text in one pass, character by character, into a tree of nodes and then
 * copies the tree into fnd values. Two text buffers, key and value, collect the current entry;
 * separators and closing brackets move it into the current node and empty them. A stack of the
 * enclosing nodes leads back out when a container closes. Array elements gather in the key buffer,
 * as no colon comes before them.
 */
#include "NetworkTraffic/MTJSON.h"

#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "Foundation/Text.h"

namespace {

// The tree while it is read: containers stay where they are while their parents grow.
struct Node;
using Item = std::variant<std::string, std::unique_ptr<Node>>;
// isDictionary picks the part that counts: members for a dictionary, elements for an array.
struct Node {
    bool isDictionary = false;
    std::vector<Item> elements;
    std::map<std::string, Item> members;
};

fnd::Value toValue(const Item& item);

// Recurses once per nesting level; the depth limit kept while reading bounds it.
fnd::Value toValue(const Node& node) {
    if (node.isDictionary) {
        fnd::Dictionary d;
        for (const auto& [key, item] : node.members) d.emplace(key, toValue(item));
        return fnd::Value(std::move(d));
    }
    fnd::Array a;
    a.reserve(node.elements.size());
    for (const Item& item : node.elements) a.push_back(toValue(item));
    return fnd::Value(std::move(a));
}

fnd::Value toValue(const Item& item) {
    if (const auto* text = std::get_if<std::string>(&item)) return fnd::Value(*text);
    return toValue(*std::get<std::unique_ptr<Node>>(item));
}

// The UTF-16 unit of "\uXXXX" starting at `at` (the backslash), or -1.
long unitAt(std::string_view text, std::size_t at) {
    if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') return -1;
    long unit = 0;
    for (std::size_t k = at + 2; k < at + 6; ++k) {
        const int d = fnd::text::hexDigitValue(text[k]);
        if (d < 0) return -1;
        unit = unit * 16 + d;
    }
    return unit;
}

// Digits, signs, the point, the exponent and the letters of true, false and null. Their order is
// not checked, so a run such as "1-2" is kept as text.
bool isWordOrNumberCharacter(char c) {
    if (c >= '0' && c <= '9') return true;
    switch (c) {
    case '+': case '-': case '.': case 'E':
    case 'a': case 'e': case 'f': case 'l': case 'n': case 'r': case 's': case 't': case 'u':
        return true;
    default:
        return false;
    }
}

}  // namespace

std::optional<fnd::Value> MTJSON::MTJSONStringToObject(std::string_view text) {
    // Characters outside strings are ASCII or rejected, and strings copy whole characters, so
    // valid text in gives valid text out.
    if (!fnd::text::isValidUtf8(text)) return std::nullopt;

    // An array by default, so top-level values become its elements.
    Node root;
    Node* current = &root;
    std::vector<Node*> stack;
    std::string key, value;
    bool toValueBuffer = false, inString = false;
    auto receiving = [&]() -> std::string& { return toValueBuffer ? value : key; };
    // "," and the closing brackets end an entry.
    auto endEntry = [&](bool pairs, bool elements) {
        if (current->isDictionary) {
            // A repeated key keeps its last value. After a nested container both buffers are
            // empty, so the separator behind it adds nothing.
            if (pairs && !key.empty() && !value.empty()) current->members[key] = value;
        } else if (elements && !key.empty()) {
            current->elements.emplace_back(key);
        }
        key.clear();
        value.clear();
        toValueBuffer = false;
    };

    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n; ++i) {
        const char c = text[i];
        if (c == '"' && !inString && i + 1 < n && text[i + 1] == '"') {
            // An empty string never becomes a value: the pair of quotes separates instead.
            ++i;
            // In {"a":""} the quotes come on the value side, so the entry ends with an empty value
            // and is left out.
            if (!toValueBuffer) toValueBuffer = true;
            else endEntry(true, true);
            continue;
        }
        if (c == '"') {
            inString = !inString;
            continue;
        }
        if (inString) {
            if (c != '\\') {
                receiving() += c;
                continue;
            }
            if (i + 1 >= n) return std::nullopt;
            const char e = text[i + 1];
            switch (e) {
            case 'b': receiving() += '\b'; break;
            case 'f': receiving() += '\f'; break;
            case 'n': receiving() += '\n'; break;
            case 'r': receiving() += '\r'; break;
            case 't': receiving() += '\t'; break;
            case 'u': {
                const long unit = unitAt(text, i);
                if (unit < 0) return std::nullopt;
                // Lands on the last digit; the loop's own step moves past it.
                i += 5;
                char32_t ch = char32_t(unit);
                if (unit >= 0xD800 && unit <= 0xDBFF) {
                    const long low = unitAt(text, i + 1);
                    if (low >= 0xDC00 && low <= 0xDFFF) {
                        // For D83D and DE00, 0x10000 + (0x3D << 10) + 0x200 gives U+1F600.
                        ch = 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(low) - 0xDC00);
                        i += 6;
                    } else {
                        // What follows is not consumed here and is read in its own right.
                        ch = 0xFFFD;
                    }
                } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
                    ch = 0xFFFD;
                }
                receiving() += fnd::text::fromCodePoint(ch);
                continue;
            }
            default: receiving() += e; break;  // the rest of a longer character follows as it is
            }
            ++i;
            continue;
        }
        switch (c) {
        case '\b': case '\t': case '\n': case '\f': case '\r': case ' ':
            break;
        case '{':
        case '[': {
            // The stack holds the enclosing nodes: 256 nested containers pass and the next is
            // refused.
            if (stack.size() >= std::size_t(kMaxDepth)) return std::nullopt;
            auto made = std::make_unique<Node>();
            made->isDictionary = c == '{';
            Node* child = made.get();
            if (current->isDictionary) {
                current->members[key] = std::move(made);
                // The child's entries use the same buffer, so the name must not stay in it.
                key.clear();
            } else {
                current->elements.emplace_back(std::move(made));
            }
            stack.push_back(current);
            current = child;
            toValueBuffer = false;
            break;
        }
        case ':': toValueBuffer = true; break;
        case ',': endEntry(true, true); break;
        case '}':
        case ']':
            if (stack.empty()) return std::nullopt;
            // Ends the last entry, which has no comma behind it, and must run before current moves
            // to the parent. A bracket of the other kind still closes the container, but a pending
            // entry is dropped.
            endEntry(c == '}', c == ']');
            current = stack.back();
            stack.pop_back();
            break;
        default:
            if (!isWordOrNumberCharacter(c)) return std::nullopt;
            receiving() += c;
        }
    }
    // "1,2" gives only "1", as nothing ended the entry holding 2.
    return toValue(root);
}
