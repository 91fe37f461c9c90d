#pragma once
// A URL as the phone's URL class makes one from a text: the text must consist of characters a URL
// may hold (ASCII letters, digits and - . _ ~ : / ? # [ ] @ ! $ & ' ( ) * + , ; = %), each "%"
// must begin a two-digit hexadecimal escape, and only one "#" may stand in it. Nothing else is
// judged: an empty text, a relative reference or an odd scheme are URLs too.
#include <optional>
#include <string>
#include <string_view>

namespace net {

class URL {
public:
    // None when the text cannot be a URL.
    static std::optional<URL> withString(std::string_view text);

    const std::string& absoluteString() const { return text_; }
    // The scheme as written ("HTTP" of "HTTP://x"), or "" for a relative reference.
    std::string scheme() const;

private:
    explicit URL(std::string text) : text_(std::move(text)) {}
    std::string text_;
};

}  // namespace net
