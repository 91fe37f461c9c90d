#pragma once
// Property lists: XML and binary read, XML written (the settings files are XML on the phone).
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "Foundation/Value.h"

namespace fnd::plist {

// Parses XML or binary property-list bytes; null on any malformed input.
std::optional<Value> parse(const Data& bytes);
// libplist aborts the process on some inputs it accepts (a text or key holding U+0000); every
// reader that hands outside bytes to libplist asks this first. False for such input and for
// binary input whose object table does not hold together.
bool safeToParse(const Data& bytes);
std::optional<Value> readFile(const std::string& path);
// Calls `visit` with the offset of each object the object table of a binary property list names
// (each within the bytes before the trailer), in table order; false when the table does not hold
// together or `visit` answers false.
bool forEachBinaryObject(const Data& bytes, const std::function<bool(std::size_t offset)>& visit);

// XML form with tab indentation. Dates are written to whole seconds, as the XML format allows.
// Fails (empty optional) on a null value anywhere, which the format cannot hold.
std::optional<std::string> toXml(const Value& v);
// Writes the XML form atomically; false when the value cannot be written or the write fails.
bool writeXmlFile(const std::string& path, const Value& v);

}  // namespace fnd::plist
