/*
 * Joins texts with line breaks: "a" then "b" gives two lines, with no break before "a".
 */
#include "ContactsBackup/MutableString+DSBackup.h"

void appendNewLineString(std::string& s, std::string_view text) {
    if (!s.empty()) s += '\n';
    s += text;
}

void appendNewLineFormat(std::string& s, std::string_view format, std::initializer_list<fnd::FormatArg> args) {
    appendNewLineString(s, fnd::format(format, args));
}
