#include "Net/InterfaceKind.h"

namespace net {

InterfaceKind interfaceKind(std::string_view name) {
    struct Prefix {
        std::string_view prefix;
        InterfaceKind kind;
    };
    static constexpr Prefix table[] = {
        {"en", InterfaceKind::WiFi},     {"wl", InterfaceKind::WiFi},  {"eth", InterfaceKind::WiFi},
        {"pdp", InterfaceKind::Mobile},  {"ww", InterfaceKind::Mobile}, {"ppp", InterfaceKind::Mobile},
        {"rmnet", InterfaceKind::Mobile},
    };
    if (name == "lo") return InterfaceKind::Loopback;
    for (const Prefix& p : table)
        if (name.substr(0, p.prefix.size()) == p.prefix) return p.kind;
    return InterfaceKind::Other;
}

}  // namespace net
