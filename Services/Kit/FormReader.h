#pragma once
// The services' readers of form bodies: "application/x-www-form-urlencoded" and
// "multipart/form-data", each refusing what does not hold together.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace svc {

// Fields by name, values percent-decoded ("+" a space); nothing on a broken escape or a repeated name.
std::optional<std::map<std::string, std::string>> parseUrlEncodedForm(std::string_view body);

struct FormPart {
    std::string name, fileName, contentType, data;
};
// The parts of a multipart body with the boundary of its Content-Type header, in order.
std::optional<std::vector<FormPart>> parseMultipartForm(std::string_view body, std::string_view contentType);

}  // namespace svc
