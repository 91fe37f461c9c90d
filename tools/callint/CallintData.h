/*
 * Turns readable text about phone numbers into packed binary strings and joins number|name pairs
 * into directory text. The parsers fill plain vectors of records, and the builders turn such
 * vectors into complete file contents in memory, leaving file access to the caller. Place order
 * ties the location data together: a block refers to its place by position, so both builders must
 * be given the vectors as the location parser left them. The binary builders share the small put
 * helpers, which append integers low byte first.
 */
#pragma once
// Writers of the call-interception data files (telnum.dat, locate.dat, the nuisance-number file
// and the yellow-page directories) and parsers of their readable text sources. Used by the
// callint-datagen tool, the tests and the benchmarks.
#include <algorithm>
#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "CallIntercepter/SpamFile.h"

namespace callint_data {

// Its position in the vector serves as its record number, so reordering places invalidates every
// MobileBlock already pointing at them.
struct Place {
    int areaCode = 0;
    std::string province, city;
};

struct MobileBlock {
    int prefix = 0;      // first three digits, 130..199
    int blockStart = 0;  // fourth to seventh digits, 0..9999
    int place = 0;       // record index in locate.dat
};

struct SpamEntry {
    std::string number;
    std::string label;
    std::uint32_t marks = 0;
};

// Shifting instead of copying memory keeps the output the same on any host byte order; bits above
// the written width are dropped.
inline void putU16(std::string& out, std::uint32_t v) {
    out.push_back(char(v & 0xFF));
    out.push_back(char((v >> 8) & 0xFF));
}
inline void putU24(std::string& out, std::uint32_t v) {
    putU16(out, v & 0xFFFF);
    out.push_back(char((v >> 16) & 0xFF));
}
inline void putU32(std::string& out, std::uint32_t v) {
    putU16(out, v & 0xFFFF);
    putU16(out, v >> 16);
}

// Places in the given order (callers sort them by area code, as readers expect).
inline std::string buildLocate(const std::vector<Place>& places) {
    // After the 16-bit count, every record takes 28 bytes: a 2-byte area code and 26 bytes of
    // text, so record i starts at 2 + 28 * i.
    std::string out;
    putU16(out, std::uint32_t(places.size()));
    for (const auto& p : places) {
        putU16(out, std::uint32_t(p.areaCode));
        std::string text = p.province + " " + p.city;
        // Pads short text with spaces and cuts longer text at 26 bytes, not characters, to keep
        // the record size fixed.
        text.resize(26, ' ');
        out += text;
    }
    return out;
}

// Groups by prefix in order of first appearance; entries of a group sorted by block start.
inline std::string buildTelnum(const std::vector<MobileBlock>& blocks) {
    std::vector<int> order;
    std::map<int, std::vector<MobileBlock>> groups;
    for (const auto& b : blocks) {
        if (!groups.count(b.prefix)) order.push_back(b.prefix);
        groups[b.prefix].push_back(b);
    }
    // The group table goes to out and the entries to body, because the whole table precedes the
    // first group. No offsets are stored, so both must follow the same group order.
    std::string out, body;
    putU16(out, std::uint32_t(order.size()));
    for (int prefix : order) {
        auto& g = groups[prefix];
        std::stable_sort(g.begin(), g.end(), [](auto& a, auto& b) { return a.blockStart < b.blockStart; });
        putU16(out, std::uint32_t(prefix));
        // Byte size of the group's body: a 2-byte count plus 3 bytes per entry, so 10 blocks give
        // 32.
        putU16(out, std::uint32_t(2 + 3 * g.size()));
        putU16(body, std::uint32_t(g.size()));
        // Block start takes the upper 14 bits and place the lower 10. Block 1234 with place 5
        // becomes 1234 * 1024 + 5 = 1263621. Place indexes must stay below 1024, since higher bits
        // are masked off.
        for (const auto& b : g) putU24(body, (std::uint32_t(b.blockStart) << 10) | (std::uint32_t(b.place) & 0x3FF));
    }
    return out + body;
}

// Numbers whose first key cannot be stored (above 65535) or whose second key does not fit its
// group's width are left out and listed in `skipped`.
inline std::string buildSpam(const std::vector<SpamEntry>& entries, std::vector<std::string>* skipped = nullptr) {
    std::vector<std::string> labels;
    // Returns a 1-based index, adding the label on first use, so equal labels share one table
    // entry.
    auto labelIndex = [&labels](const std::string& l) {
        auto it = std::find(labels.begin(), labels.end(), l);
        if (it != labels.end()) return std::uint32_t(it - labels.begin()) + 1;
        labels.push_back(l);
        return std::uint32_t(labels.size());
    };
    struct Rec {
        std::int64_t key2;
        std::uint32_t label, marks;
    };
    std::vector<std::int64_t> order;
    std::map<std::int64_t, std::vector<Rec>> groups;
    for (const auto& e : entries) {
        std::int64_t k1 = spamPrimaryKey(e.number), k2 = spamSecondaryKey(e.number);
        // Groups up to the limit store a 64-bit second key and accept any value; the others have
        // 32 bits, hence the range check below.
        bool wide = k1 <= kSpamWideKeyLimit;
        // An overlong label also causes a skip. This runs before labelIndex, so rejected entries
        // leave no unused label in the table.
        if (k1 < 0 || k1 > 65535 || (!wide && (k2 < 0 || k2 > 0xFFFFFFFFll)) || e.label.size() > kSpamMaxLabelBytes) {
            if (skipped) skipped->push_back(e.number);
            continue;
        }
        if (!groups.count(k1)) order.push_back(k1);
        groups[k1].push_back({k2, labelIndex(e.label), e.marks});
    }
    // Codes 0, 1 and 2 mean label indexes of 1, 2 and 4 bytes. It can be chosen only once all
    // labels are known; 255 labels still fit one byte because the highest index is 255.
    int width = labels.size() <= 0xFF ? 0 : labels.size() <= 0xFFFF ? 1 : 2;
    std::string header, body;
    putU16(header, std::uint32_t(order.size()));
    for (std::int64_t k1 : order) {
        auto& g = groups[k1];
        // Entries with the same key are all kept, in input order.
        std::stable_sort(g.begin(), g.end(), [](auto& a, auto& b) { return a.key2 < b.key2; });
        std::string grp;
        putU32(grp, std::uint32_t(g.size()));
        putU16(grp, std::uint32_t(width));
        for (const auto& r : g) {
            putU32(grp, std::uint32_t(std::uint64_t(r.key2) & 0xFFFFFFFFu));
            // Must use the same test as the range check above, or the high half of a key would be
            // lost.
            if (k1 <= kSpamWideKeyLimit) putU32(grp, std::uint32_t(std::uint64_t(r.key2) >> 32));
            if (width == 0) grp.push_back(char(r.label));
            else if (width == 1) putU16(grp, r.label);
            else putU32(grp, r.label);
            putU32(grp, r.marks);
            putU32(grp, 0);
            putU32(grp, 0);
        }
        putU16(header, std::uint32_t(k1));
        putU32(header, std::uint32_t(grp.size()));
        body += grp;
    }
    putU32(header, 0);  // the label table sits at the start of the label section
    putU32(header, 0);
    std::string section;
    // Offsets count from the start of the section, past the 4-byte offset table. Labels of 3 and 5
    // bytes get offsets 8 and 13, as each is preceded by a 2-byte length.
    std::uint32_t pos = std::uint32_t(4 * labels.size());
    for (const auto& l : labels) {
        putU32(section, pos);
        pos += std::uint32_t(2 + l.size());
    }
    for (const auto& l : labels) {
        putU16(section, std::uint32_t(l.size()));
        section += l;
    }
    return header + body + section;
}

// "number|name" lines with CR LF ends, as the directory files are shipped.
inline std::string buildYellowPage(const std::vector<std::pair<std::string, std::string>>& lines) {
    std::string out;
    for (const auto& [n, name] : lines) out += n + "|" + name + "\r\n";
    return out;
}

// Splits on any run of whitespace, which also drops the CR of a CR LF line.
inline std::vector<std::string> splitWords(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> w;
    for (std::string s; in >> s;) w.push_back(s);
    return w;
}

// Readable location source: "P <area code> <province> <city>" and
// "M <prefix> <block start> <province> <city>" lines; "#" starts a comment.
inline bool parseLocationText(const std::string& text, std::vector<Place>& places, std::vector<MobileBlock>& blocks,
                              std::string& error) {
    struct M {
        int prefix, start;
        std::string province, city;
    };
    // M lines wait here until all places are read and sorted, as indexes are final only then; an M
    // line may therefore precede its P line.
    std::vector<M> ms;
    std::istringstream in(text);
    int lineNo = 0;
    for (std::string line; std::getline(in, line);) {
        ++lineNo;
        if (auto h = line.find('#'); h != std::string::npos) line.resize(h);
        // Names are single words: a space inside one changes the word count and the line is
        // rejected.
        auto w = splitWords(line);
        if (w.empty()) continue;
        try {
            if (w[0] == "P" && w.size() == 4) places.push_back({std::stoi(w[1]), w[2], w[3]});
            else if (w[0] == "M" && w.size() == 5) ms.push_back({std::stoi(w[1]), std::stoi(w[2]), w[3], w[4]});
            else throw std::invalid_argument("line");
        } catch (const std::exception&) {
            error = "line " + std::to_string(lineNo) + ": cannot read \"" + line + "\"";
            return false;
        }
    }
    std::stable_sort(places.begin(), places.end(), [](auto& a, auto& b) { return a.areaCode < b.areaCode; });
    for (const auto& m : ms) {
        // Takes the first match, so a city listed under several area codes resolves to the lowest.
        auto it = std::find_if(places.begin(), places.end(),
                               [&m](const Place& p) { return p.province == m.province && p.city == m.city; });
        if (it == places.end()) {
            error = "no place " + m.province + " " + m.city + " for block " + std::to_string(m.prefix);
            return false;
        }
        blocks.push_back({m.prefix, m.start, int(it - places.begin())});
    }
    return true;
}

// Readable nuisance source: "number|label|marks" lines.
inline bool parseSpamText(const std::string& text, std::vector<SpamEntry>& entries, std::string& error) {
    std::istringstream in(text);
    int lineNo = 0;
    for (std::string line; std::getline(in, line);) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Unlike in the location source, "#" marks a comment only as the first character, so
        // labels may contain it.
        if (line.empty() || line[0] == '#') continue;
        // Splitting at the first and last bar lets a label hold bars itself: "123|a|b|7" gives
        // label "a|b" and 7 marks. With a single bar both positions are equal and the line is
        // refused.
        auto a = line.find('|'), b = line.rfind('|');
        if (a == std::string::npos || a == b) {
            error = "line " + std::to_string(lineNo) + ": expected number|label|marks";
            return false;
        }
        try {
            entries.push_back({line.substr(0, a), line.substr(a + 1, b - a - 1), std::uint32_t(std::stoul(line.substr(b + 1)))});
        } catch (const std::exception&) {
            // Entries from earlier lines stay in the vector on failure.
            error = "line " + std::to_string(lineNo) + ": bad mark count";
            return false;
        }
    }
    return true;
}

}  // namespace callint_data
