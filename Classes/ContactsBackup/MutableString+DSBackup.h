#pragma once
// Result texts of the backup screens, built line by line.
#include <initializer_list>
#include <string>
#include <string_view>

#include "Foundation/Format.h"

// Appends the text, after a line break when the string already holds something.
void appendNewLineString(std::string& s, std::string_view text);
// The same with a format text and its arguments.
void appendNewLineFormat(std::string& s, std::string_view format, std::initializer_list<fnd::FormatArg> args);
