#pragma once
// The one table that tells what a network interface is from its name, shared by reachability and
// every traffic counter. The phone's own names ("en", "pdp_ip") sit beside Linux's.
#include <string_view>

namespace net {

enum class InterfaceKind {
    Other,     // bridges, tunnels, virtual links: neither counted nor taken as a network
    Loopback,
    WiFi,      // "en*", "wl*", "eth*": the local network (wired ones count as Wi-Fi here)
    Mobile,    // "pdp*", "ww*", "ppp*", "rmnet*": mobile data
};

InterfaceKind interfaceKind(std::string_view name);

}  // namespace net
