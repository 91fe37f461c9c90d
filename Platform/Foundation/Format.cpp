#include "Foundation/Format.h"

#include <cstdio>
#include <vector>

namespace fnd {

FormatArg::FormatArg(const Value& v) : kind_(Text) {
    switch (v.type()) {
        case Value::Type::Bool:
        case Value::Type::Integer:
            kind_ = Int;
            i_ = v.asInt();
            break;
        case Value::Type::Real:
            kind_ = Real;
            d_ = v.asDouble();
            break;
        case Value::Type::String: s_ = v.asString(); break;
        case Value::Type::Null: s_ = "(null)"; break;
        default: s_ = v.description();
    }
}

std::int64_t FormatArg::asInt() const {
    switch (kind_) {
        case Int: return i_;
        case UInt: return std::int64_t(u_);
        case Real: return std::int64_t(d_);
        case Text: return std::strtoll(s_.c_str(), nullptr, 10);
    }
    return 0;
}

std::uint64_t FormatArg::asUInt() const {
    return kind_ == UInt ? u_ : std::uint64_t(asInt());
}

double FormatArg::asReal() const {
    switch (kind_) {
        case Int: return double(i_);
        case UInt: return double(u_);
        case Real: return d_;
        case Text: return std::strtod(s_.c_str(), nullptr);
    }
    return 0;
}

std::string FormatArg::asText() const {
    char buf[64];
    switch (kind_) {
        case Int: return std::to_string(i_);
        case UInt: return std::to_string(u_);
        case Real: snprintf(buf, sizeof buf, "%g", d_); return buf;
        case Text: return s_;
    }
    return {};
}

std::string format(std::string_view fmt, std::initializer_list<FormatArg> argList) {
    std::vector<const FormatArg*> args;
    for (const auto& a : argList) args.push_back(&a);
    std::size_t next = 0;
    auto take = [&]() -> const FormatArg* { return next < args.size() ? args[next++] : nullptr; };

    std::string out;
    for (std::size_t i = 0; i < fmt.size(); ++i) {
        char c = fmt[i];
        if (c != '%') {
            out += c;
            continue;
        }
        std::size_t start = i++;
        std::string flags;
        while (i < fmt.size() && std::string_view("-+ #0").find(fmt[i]) != std::string_view::npos) flags += fmt[i++];
        std::string width, precision;
        bool hasPrecision = false;
        if (i < fmt.size() && fmt[i] == '*') {
            const FormatArg* a = take();
            width = std::to_string(a ? a->asInt() : 0);
            ++i;
        }
        while (i < fmt.size() && fmt[i] >= '0' && fmt[i] <= '9') width += fmt[i++];
        if (i < fmt.size() && fmt[i] == '.') {
            hasPrecision = true;
            ++i;
            if (i < fmt.size() && fmt[i] == '*') {
                const FormatArg* a = take();
                precision = std::to_string(a ? a->asInt() : 0);
                ++i;
            }
            while (i < fmt.size() && fmt[i] >= '0' && fmt[i] <= '9') precision += fmt[i++];
        }
        while (i < fmt.size() && std::string_view("hlqLjzt").find(fmt[i]) != std::string_view::npos) ++i;
        if (i >= fmt.size()) {
            out += fmt.substr(start);
            break;
        }
        char conv = fmt[i];
        std::string spec = "%" + flags + width + (hasPrecision ? "." + precision : "");
        char buf[512];
        const FormatArg* a = nullptr;
        switch (conv) {
            case '%': out += '%'; break;
            case 'd':
            case 'i':
                a = take();
                snprintf(buf, sizeof buf, (spec + "lld").c_str(), (long long)(a ? a->asInt() : 0));
                out += buf;
                break;
            case 'u':
            case 'x':
            case 'X':
            case 'o':
                a = take();
                snprintf(buf, sizeof buf, (spec + "ll" + conv).c_str(), (unsigned long long)(a ? a->asUInt() : 0));
                out += buf;
                break;
            case 'f':
            case 'F':
            case 'e':
            case 'E':
            case 'g':
            case 'G':
                a = take();
                snprintf(buf, sizeof buf, (spec + conv).c_str(), a ? a->asReal() : 0.0);
                out += buf;
                break;
            case 'c':
                a = take();
                out += char(a ? a->asInt() : 0);
                break;
            case 's':
            case '@': {
                a = take();
                std::string text = a ? a->asText() : "(null)";
                if (hasPrecision && !precision.empty()) text = text.substr(0, std::stoul(precision));
                std::size_t w = width.empty() ? 0 : std::stoul(width);
                if (text.size() < w) {
                    if (flags.find('-') != std::string::npos)
                        text += std::string(w - text.size(), ' ');
                    else
                        text = std::string(w - text.size(), ' ') + text;
                }
                out += text;
                break;
            }
            default: out += fmt.substr(start, i - start + 1);
        }
    }
    return out;
}

}  // namespace fnd
