#include "AppShell/NetWorkUtil.h"

#include <ifaddrs.h>
#include <linux/if_link.h>
#include <net/if.h>
#include <sys/socket.h>

#include <string>

#include "Device/Telephony.h"
#include "Net/InterfaceKind.h"

int NetWorkUtil::getCarrierType() {
    auto code = dev::TelephonyCenter::defaultCenter().mobileNetworkCode();
    if (!code) return 0;
    const std::string& c = *code;
    if (c == "00" || c == "02") return 1;
    if (c == "01" || c == "06") return 2;
    if (c == "03" || c == "05") return 3;
    return 0;
}

std::optional<fnd::Value> NetWorkUtil::getWifiTrafficInfo() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return std::nullopt;
    std::uint32_t wi = 0, wo = 0, ci = 0, co = 0;
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_PACKET || !a->ifa_data) continue;
        if (!(a->ifa_flags & (IFF_UP | IFF_RUNNING))) continue;
        const auto* st = static_cast<const rtnl_link_stats*>(a->ifa_data);
        net::InterfaceKind kind = net::interfaceKind(a->ifa_name);
        if (kind == net::InterfaceKind::WiFi) {
            wi += st->rx_bytes;
            wo += st->tx_bytes;
        } else if (kind == net::InterfaceKind::Mobile) {
            ci += st->rx_bytes;
            co += st->tx_bytes;
        }
    }
    freeifaddrs(list);
    fnd::Value v;
    v.set("WIFIIBytes", std::int32_t(wi));
    v.set("WIFIOBytes", std::int32_t(wo));
    v.set("CellularIBytes", std::int32_t(ci));
    v.set("CellularOBytes", std::int32_t(co));
    return v;
}

std::int32_t NetWorkUtil::getTotalWifiTraffic() {
    auto v = getWifiTrafficInfo();
    if (!v) return 0;
    return std::int32_t(std::uint32_t((*v)["WIFIIBytes"].asInt()) + std::uint32_t((*v)["WIFIOBytes"].asInt()));
}

std::int32_t NetWorkUtil::getTotal3GTraffic() {
    auto v = getWifiTrafficInfo();
    if (!v) return 0;
    return std::int32_t(std::uint32_t((*v)["CellularIBytes"].asInt()) + std::uint32_t((*v)["CellularOBytes"].asInt()));
}

std::optional<fnd::Value> NetWorkUtil::fetchSSIDInfo() { return std::nullopt; }
