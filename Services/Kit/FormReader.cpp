#include "Kit/FormReader.h"

namespace svc {

namespace {
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::string> formDecode(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') {
            out.push_back(' ');
        } else if (s[i] == '%') {
            if (i + 2 >= s.size()) return std::nullopt;
            const int hi = hexValue(s[i + 1]), lo = hexValue(s[i + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            out.push_back(char(hi * 16 + lo));
            i += 2;
        } else {
            out.push_back(s[i]);
        }
    }
    return out;
}

// The value of a header parameter such as name="x" in `line`.
std::optional<std::string> quotedParameter(std::string_view line, std::string_view key) {
    const std::string mark = "; " + std::string(key) + "=\"";
    const auto at = line.find(mark);
    if (at == std::string_view::npos) return std::nullopt;
    const auto start = at + mark.size();
    const auto end = line.find('"', start);
    if (end == std::string_view::npos) return std::nullopt;
    return std::string(line.substr(start, end - start));
}
}  // namespace

std::optional<std::map<std::string, std::string>> parseUrlEncodedForm(std::string_view body) {
    std::map<std::string, std::string> out;
    while (!body.empty()) {
        const auto amp = body.find('&');
        const std::string_view pair = body.substr(0, amp);
        body = amp == std::string_view::npos ? std::string_view() : body.substr(amp + 1);
        if (pair.empty()) continue;
        const auto eq = pair.find('=');
        auto name = formDecode(pair.substr(0, eq));
        auto value = formDecode(eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1));
        if (!name || !value || !out.emplace(std::move(*name), std::move(*value)).second) return std::nullopt;
    }
    return out;
}

std::optional<std::vector<FormPart>> parseMultipartForm(std::string_view body, std::string_view contentType) {
    const std::string_view key = "boundary=";
    const auto at = contentType.find(key);
    if (at == std::string_view::npos) return std::nullopt;
    std::string_view boundary = contentType.substr(at + key.size());
    boundary = boundary.substr(0, boundary.find(';'));
    if (boundary.empty()) return std::nullopt;
    const std::string delimiter = "--" + std::string(boundary);
    if (body.substr(0, delimiter.size() + 2) != delimiter + "\r\n") return std::nullopt;
    body.remove_prefix(delimiter.size() + 2);
    std::vector<FormPart> parts;
    for (;;) {
        const auto headersEnd = body.find("\r\n\r\n");
        if (headersEnd == std::string_view::npos) return std::nullopt;
        FormPart part;
        bool named = false;
        std::string_view headers = body.substr(0, headersEnd);
        while (!headers.empty()) {
            const auto eol = headers.find("\r\n");
            const std::string_view line = headers.substr(0, eol);
            headers = eol == std::string_view::npos ? std::string_view() : headers.substr(eol + 2);
            if (line.substr(0, 31) == "Content-Disposition: form-data;") {
                auto name = quotedParameter(line, "name");
                if (!name) return std::nullopt;
                part.name = *name;
                part.fileName = quotedParameter(line, "filename").value_or("");
                named = true;
            } else if (line.substr(0, 14) == "Content-Type: ") {
                part.contentType = std::string(line.substr(14));
            }
        }
        if (!named) return std::nullopt;
        body.remove_prefix(headersEnd + 4);
        const auto end = body.find("\r\n" + delimiter);
        if (end == std::string_view::npos) return std::nullopt;
        part.data = std::string(body.substr(0, end));
        parts.push_back(std::move(part));
        body.remove_prefix(end + 2 + delimiter.size());
        if (body == "--\r\n" || body == "--") return parts;
        if (body.substr(0, 2) != "\r\n") return std::nullopt;
        body.remove_prefix(2);
    }
}

}  // namespace svc
