#pragma once
// Property lists: XML and binary read, XML written (the settings files are XML on the phone).
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "Foundation/Value.h"

namespace fnd::plist {

// Parses XML or binary property-list bytes; null on any malformed input, a date that is not one
// of isPropertyListDate included. Dates keep every bit of their seconds.
std::optional<Value> parse(const Data& bytes);
// Whether the seconds since 2001-01-01 are a date a property list can hold as one: a time from
// 0001-01-01T00:00:00Z up to 10000-01-01T00:00:00Z, the years of four digits its XML form writes
// (and Python's plistlib reads). The binary form's dates are doubles, which may also hold times
// beyond these, infinities or NaN.
bool isPropertyListDate(double secondsSinceReference);
// libplist aborts the process on some inputs it accepts (a text or key holding U+0000), and reads
// some integers as other numbers; every reader that hands outside bytes to libplist asks this
// first. False for such input, for binary input whose object table does not hold together, and
// for an integer beyond 64 signed bits (2^63 to 2^64-1, as Python's plistlib and others write
// unsigned numbers), which no value holds: such a file is refused rather than read with another
// number. In XML, an integer's text must spell the number plainly (a sign, decimal digits without
// a leading zero, or "0x" and hexadecimal ones).
bool safeToParse(const Data& bytes);
// The file's property list; none when it cannot be read whole (`error` then as
// FileManager::readFile gives it) or does not parse (`error` 0).
std::optional<Value> readFile(const std::string& path, int* error = nullptr);
// Calls `visit` with the offset of each object the object table of a binary property list names
// (each within the bytes before the trailer), in table order; false when the table does not hold
// together or `visit` answers false.
bool forEachBinaryObject(const Data& bytes, const std::function<bool(std::size_t offset)>& visit);

// XML form with tab indentation. Dates are written to whole seconds, as the XML format allows.
// Fails (empty optional) on a null value or a date that is not isPropertyListDate anywhere, which
// the format cannot hold.
std::optional<std::string> toXml(const Value& v);
// Writes the XML form atomically; false when the value cannot be written or the write fails.
bool writeXmlFile(const std::string& path, const Value& v);

}  // namespace fnd::plist
