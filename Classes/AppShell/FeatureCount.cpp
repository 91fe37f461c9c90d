#include "AppShell/FeatureCount.h"

#include <cstring>

#include "AppShell/ServiceHosts.h"
#include "AppShell/SysUtils.h"
#include "Crypto/Base64.h"
#include "Device/SystemVersion.h"
#include "Foundation/Bundle.h"
#include "Foundation/FileManager.h"
#include "Foundation/Sandbox.h"
#include "Net/URLConnection.h"

namespace {
struct Slot {
    std::int32_t id;
    bool byQuantity;  // counted with count(id, amount) too
};

// Slot order is the file's and the upload's order.
constexpr Slot kSlots[FeatureCount::kCounterCount] = {
    {1000, false},  {2000, false},  {3000, false},  {3005, false},  {4001, false},  {5000, false},  {6000, false},
    {7000, false},  {7001, false},  {7002, false},  {7012, false},  {8000, false},  {8001, false},  {8002, false},
    {8003, false},  {8022, false},  {9000, false},  {10000, false}, {10002, false}, {10003, false}, {10004, false},
    {10006, false}, {10008, false}, {11001, false}, {11008, false}, {11000, false}, {11500, false}, {12000, false},
    {13000, false}, {14000, false}, {14500, false}, {14501, false}, {14502, false}, {14503, false}, {15000, false},
    {15001, false}, {15002, false}, {16000, false}, {17000, false}, {18000, false}, {8023, false},  {8004, false},
    {8005, false},  {8006, false},  {8007, false},  {10009, false}, {10010, false}, {10011, false}, {10012, false},
    {10013, true},  {10014, false}, {10015, true},  {10016, false}, {10017, true},  {10018, true},  {10019, true},
    {10020, false}, {10021, false}, {10022, false}, {10023, false}, {12001, true},  {12002, true},  {12003, true},
    {12004, true},  {12005, true},  {12006, true},  {12007, true},  {19000, false}, {19010, false}, {19011, false},
    {19012, false}, {19013, false}, {19014, false}, {19015, false}, {19020, false}, {19021, true},  {19022, true},
    {19023, true},  {19030, false}, {19031, true},  {19032, true},  {19033, true},  {19040, false}, {19041, true},
    {19042, true},  {19043, true},  {19044, true},  {19050, false}, {19051, false}, {20000, false}, {21000, false},
    {21001, false},
};

// Event 14501 has a slot but nothing counts it.
constexpr std::int32_t kUncountedId = 14501;

// Counters wrap like the phone's 32-bit arithmetic rather than overflow.
std::int32_t wrappingAdd(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

std::string trimmed(const std::string& s) {
    auto b = s.find_first_not_of(" \t\r\n\v\f");
    auto e = s.find_last_not_of(" \t\r\n\v\f");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}
}  // namespace

FeatureCount& FeatureCount::sharedFetureCount() {
    static FeatureCount* shared = [] {
        auto* made = new FeatureCount;
        // A new sandbox is a new device: start again from its file and identity.
        fnd::Sandbox::addResetHook([made] {
            std::lock_guard lock(made->mutex_);
            made->_initializeCounts();
            made->_loadCounts();
            made->_appVersion = fnd::Bundle::main().shortVersionString();
            made->_imei = SysUtils::uniqueIdentifier();
        });
        return made;
    }();
    return *shared;
}

FeatureCount::FeatureCount() {
    _initializeCounts();
    _loadCounts();
    _uiVersion = kUIVersion;
    _appVersion = fnd::Bundle::main().shortVersionString();
    _imei = SysUtils::uniqueIdentifier();
}

int FeatureCount::slotOf(std::int32_t eventId) {
    for (int i = 0; i < kCounterCount; ++i) {
        if (kSlots[i].id == eventId) return i;
    }
    return -1;
}

std::int32_t FeatureCount::eventIdOf(int slot) { return slot >= 0 && slot < kCounterCount ? kSlots[slot].id : 0; }

std::string FeatureCount::filePath() {
    return fnd::path::join(fnd::path::join(fnd::Sandbox::library(), "FeatureCount"), "featurecount");
}

void FeatureCount::_initializeCounts() { counts_.fill(0); }

bool FeatureCount::_loadCounts() {
    int error = 0;
    auto file = fnd::FileManager::readFile(filePath(), sizeof(Counts) + 4096, &error);
    // A file that is there but cannot be read now holds counts nobody knows: the counters keep
    // what they last held, and nothing is saved over the file until it reads again.
    if (!file && fnd::FileManager::cannotReadNow(error)) return false;
    if (!file) {
        _initializeCounts();
        return true;
    }
    // A short file covers the counters it holds; the rest keep their values in memory.
    std::size_t whole = std::min<std::size_t>(file->size() / 4, kCounterCount);
    for (std::size_t i = 0; i < whole; ++i) std::memcpy(&counts_[i], file->data() + i * 4, 4);
    return true;
}

bool FeatureCount::_saveCounts() {
    std::string folder = fnd::path::deletingLastComponent(filePath());
    if (!fnd::FileManager::isDirectory(folder) && !fnd::FileManager::createDirectory(folder, false)) return false;
    // Native (little-endian) byte order, no header.
    return fnd::FileManager::writeFile(filePath(), counts_.data(), sizeof(Counts));
}

bool FeatureCount::count(std::int32_t eventId) {
    std::lock_guard lock(mutex_);
    if (!_loadCounts()) return false;
    int slot = slotOf(eventId);
    if (slot >= 0 && eventId != kUncountedId) counts_[slot] = wrappingAdd(counts_[slot], 1);
    return _saveCounts();
}

bool FeatureCount::count(std::int32_t eventId, std::int32_t amount) {
    std::lock_guard lock(mutex_);
    if (!_loadCounts()) return false;
    int slot = slotOf(eventId);
    if (slot >= 0 && kSlots[slot].byQuantity) counts_[slot] = wrappingAdd(counts_[slot], amount);
    return _saveCounts();
}

FeatureCount::Counts FeatureCount::counts() {
    std::lock_guard lock(mutex_);
    return counts_;
}

std::optional<std::string> FeatureCount::assembledURLLocked(Counts* uploaded) {
    std::string text = "Action=log&Imei=" + _imei + "&UiVersion=" + std::to_string(_uiVersion) +
                       "&MyVersion=" + _appVersion + "&Data=";
    bool any = false;
    Counts sent{};
    for (int i = 0; i < kCounterCount; ++i) {
        if (counts_[i] > 0) {
            text += "%" + std::to_string(kSlots[i].id) + "," + std::to_string(counts_[i]);
            sent[i] = counts_[i];
            any = true;
        }
    }
    if (!any) return std::nullopt;
    text += "&OsVersion=" + dev::systemVersion();
    if (uploaded) *uploaded = sent;
    // The service reads the raw query, so the Base64 text goes in unescaped, "+" and all.
    return ServiceHosts::baseURL(ServiceHosts::Service::Statistics) + "/index.php?para=" + crypto::base64Encode(text);
}

std::optional<std::string> FeatureCount::assembledURL() {
    std::lock_guard lock(mutex_);
    return assembledURLLocked(nullptr);
}

bool FeatureCount::syncWithServer() {
    Counts uploaded{};
    std::optional<std::string> url;
    {
        std::lock_guard lock(mutex_);
        url = assembledURLLocked(&uploaded);
    }
    if (!url) return false;
    net::URLResponse response;
    auto body = net::URLConnection::sendSynchronousRequest(net::URLRequest(*url), &response);
    if (!body) return true;
    if (trimmed(std::string(body->begin(), body->end())) != "ok") return true;
    std::lock_guard lock(mutex_);
    // Events counted while the upload was under way were not part of it and are kept. A file that
    // does not read now keeps what was uploaded too, to be sent again, rather than be written over.
    if (!_loadCounts()) return true;
    for (int i = 0; i < kCounterCount; ++i) counts_[i] = wrappingAdd(counts_[i], -uploaded[i]);
    _saveCounts();
    return true;
}
