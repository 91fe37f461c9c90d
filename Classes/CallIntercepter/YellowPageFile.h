#pragma once
// The yellow-page files ("piao", "finance", "life", "operator", "hotel", type "idx"): UTF-8 text,
// one entry a line, "NUMBER|NAME". Lines end in CR LF or LF alone; only a carriage return before
// the line feed is dropped, and a line without "|" (such as the empty rest after a final line
// end) is no entry.
#include <string>
#include <string_view>
#include <vector>

struct YellowPageEntry {
    std::string number;  // the text before the first "|"
    std::string name;    // the text after it
    bool operator==(const YellowPageEntry&) const = default;
};

class YellowPageFile {
public:
    static std::vector<YellowPageEntry> parse(std::string_view text);
    // The bundle's file of that name; empty when it is missing or unreadable.
    static std::vector<YellowPageEntry> read(const std::string& name);
};
