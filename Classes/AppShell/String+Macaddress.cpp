#include "String+Macaddress.h"

#include <array>
#include <climits>
#include <cstdio>
#include <mutex>

#include "Foundation/FileManager.h"
#include "Foundation/Sandbox.h"
#include "Foundation/Text.h"

namespace {

constexpr const char* kDefaultNetFolder = "/sys/class/net";
constexpr unsigned kArphrdLoopback = 772;  // linux/if_arp.h

struct Source {
    std::mutex lock;
    std::string interfaceName;
    std::string netFolder = kDefaultNetFolder;
};

Source& source() {
    static Source* s = [] {
        auto* src = new Source;
        fnd::Sandbox::addResetHook([src] {
            std::lock_guard g(src->lock);
            src->interfaceName.clear();
            src->netFolder = kDefaultNetFolder;
        });
        return src;
    }();
    return *s;
}

std::string attribute(const std::string& folder, const std::string& name) {
    return fnd::text::trim(fnd::FileManager::readText(fnd::path::join(folder, name), 4096).value_or(""));
}

// "52:54:00:ab:cd:ef" as six bytes; nothing for other lengths or forms.
std::optional<std::array<unsigned, 6>> parseAddress(const std::string& text) {
    std::array<unsigned, 6> b{};
    int used = 0;
    if (text.size() != 17 ||
        std::sscanf(text.c_str(), "%2x:%2x:%2x:%2x:%2x:%2x%n", &b[0], &b[1], &b[2], &b[3], &b[4], &b[5], &used) != 6 ||
        used != 17)
        return std::nullopt;
    return b;
}

std::string format(const std::array<unsigned, 6>& b) {
    char out[18];
    std::snprintf(out, sizeof out, "%02X:%02X:%02X:%02X:%02X:%02X", b[0], b[1], b[2], b[3], b[4], b[5]);
    return out;
}

}  // namespace

void setMacAddressSource(const std::string& interfaceName, const std::string& netFolder) {
    Source& s = source();
    std::lock_guard g(s.lock);
    s.interfaceName = interfaceName;
    s.netFolder = netFolder;
}

std::optional<std::string> getMacAddress() {
    std::string name, folder;
    {
        Source& s = source();
        std::lock_guard g(s.lock);
        name = s.interfaceName;
        folder = s.netFolder;
    }
    if (!name.empty()) {
        if (!fnd::path::isSafeComponent(name)) return std::nullopt;
        auto addr = parseAddress(attribute(fnd::path::join(folder, name), "address"));
        return addr ? std::optional(format(*addr)) : std::nullopt;
    }
    std::optional<std::array<unsigned, 6>> best;
    long bestIndex = LONG_MAX;
    for (const std::string& entry : fnd::FileManager::contentsOfDirectory(folder)) {
        const std::string dir = fnd::path::join(folder, entry);
        if (entry == "lo" || attribute(dir, "type") == std::to_string(kArphrdLoopback)) continue;
        auto addr = parseAddress(attribute(dir, "address"));
        if (!addr || *addr == std::array<unsigned, 6>{}) continue;
        const std::string indexText = attribute(dir, "ifindex");
        const long index = indexText.empty() ? LONG_MAX - 1 : std::strtol(indexText.c_str(), nullptr, 10);
        if (index < bestIndex) {
            bestIndex = index;
            best = addr;
        }
    }
    return best ? std::optional(format(*best)) : std::nullopt;
}
