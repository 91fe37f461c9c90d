#include "CallIntercepter/SpamFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace {

// Characters count as their code minus 48, digits or not, accumulated in 64 bits.
std::int64_t valueOf(std::string_view s) {
    std::uint64_t v = 0;
    for (char c : s) v = v * 10 + std::uint64_t(std::int64_t(static_cast<unsigned char>(c)) - 48);
    return std::int64_t(v);
}

bool mobileRule(std::string_view t) { return t.size() == 11 && t[0] == '1' && t[1] >= '0' && t[1] <= '9'; }

class Reader {
public:
    explicit Reader(const std::string& path) {
        fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st {};
        if (fd_ >= 0 && (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode))) {
            ::close(fd_);
            fd_ = -1;
        }
        size_ = fd_ >= 0 ? std::uint64_t(st.st_size) : 0;
    }
    ~Reader() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool ok() const { return fd_ >= 0; }
    std::uint64_t size() const { return size_; }
    bool read(std::uint64_t offset, void* out, std::size_t n) const {
        if (offset > size_ || n > size_ - offset) return false;
        std::size_t done = 0;
        while (done < n) {
            ssize_t r = ::pread(fd_, static_cast<char*>(out) + done, n - done, off_t(offset + done));
            if (r <= 0) return false;
            done += std::size_t(r);
        }
        return true;
    }
    // Little-endian unsigned of 1, 2 or 4 bytes.
    bool uint(std::uint64_t offset, std::size_t n, std::uint32_t& v) const {
        unsigned char b[4] = {};
        if (n > 4 || !read(offset, b, n)) return false;
        v = 0;
        for (std::size_t i = n; i-- > 0;) v = (v << 8) | b[i];
        return true;
    }

private:
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

}  // namespace

std::pair<std::int64_t, std::int64_t> longNumberKey(std::string_view t) {
    if (t.size() < 4) return {0, 0};
    std::size_t i = 3;
    while (i < t.size() && t[i] == '0') ++i;
    std::size_t c = t.size() - i;
    if (c < 10) return {0, 0};
    return {valueOf(t.substr(0, c - 6)), valueOf(t.substr(c - 6))};
}

std::pair<std::int64_t, std::int64_t> serviceNumberKey(std::string_view t) {
    if (!t.starts_with("400")) return {0, 0};
    std::size_t j = 3;
    while (j < t.size() && t[j] == '0' && valueOf(t.substr(0, j)) <= 65534) ++j;
    return {valueOf(t.substr(0, j)), j < t.size() ? valueOf(t.substr(j)) : 0};
}

std::int64_t spamPrimaryKey(std::string_view t) {
    if (mobileRule(t)) return valueOf(t.substr(0, 3));
    if (auto k = longNumberKey(t); k.first > 0) return k.first;
    if (auto k = serviceNumberKey(t); k.first > 0) return k.first;
    return valueOf(t.substr(0, 3));
}

std::int64_t spamSecondaryKey(std::string_view t) {
    if (mobileRule(t)) return valueOf(t.substr(3));
    if (auto k = longNumberKey(t); k.second > 0) return k.second;
    if (auto k = serviceNumberKey(t); k.second > 0) return k.second;
    return t.size() < 4 ? 0 : valueOf(t.substr(3));
}

int searchSpamFile(std::string_view number, const std::string& path, SpamRecord& result) {
    Reader f(path);
    if (!f.ok()) return -1;
    std::uint32_t groupCount = 0;
    if (!f.uint(0, 2, groupCount)) return -2;
    std::uint64_t tableEnd = 2 + 6ull * groupCount;
    std::uint32_t labelTable = 0;
    if (!f.uint(tableEnd, 4, labelTable) || tableEnd + 8 > f.size()) return -2;
    std::vector<unsigned char> table(6ull * groupCount);
    if (!f.read(2, table.data(), table.size())) return -2;

    std::int64_t key1 = spamPrimaryKey(number);
    std::int64_t key2 = spamSecondaryKey(number);

    std::uint64_t start = tableEnd + 8, groupStart = 0, groupLength = 0, allGroups = 0;
    std::uint32_t groupKey = 0;
    bool found = false;
    for (std::uint32_t g = 0; g < groupCount; ++g) {
        const unsigned char* e = &table[6ull * g];
        std::uint32_t gkey = std::uint32_t(e[0] | (e[1] << 8));
        std::uint64_t glen = std::uint64_t(e[2]) | (std::uint64_t(e[3]) << 8) | (std::uint64_t(e[4]) << 16) |
                             (std::uint64_t(e[5]) << 24);
        if (!found && std::int32_t(key1) == std::int32_t(gkey)) {
            found = true;
            groupKey = gkey;
            groupStart = start + allGroups;
            groupLength = glen;
        }
        allGroups += glen;
    }
    if (!found) return 1;
    std::uint64_t labels = start + allGroups;  // S
    if (groupStart + groupLength > f.size() || labels > f.size()) return -2;

    std::uint32_t count = 0, width = 0;
    if (groupLength < 6 || !f.uint(groupStart, 4, count) || !f.uint(groupStart + 4, 2, width) || width > 2) return -2;
    // The width of key 2 is the group's: the number's own key 1 only matched it in 32 bits.
    std::size_t keyBytes = groupKey <= kSpamWideKeyLimit ? 8 : 4;
    std::size_t indexBytes = std::size_t(1) << width;
    std::uint64_t recordSize = keyBytes + indexBytes + 12;
    if (count > (groupLength - 6) / recordSize) return -2;

    auto keyAt = [&](std::int64_t r, std::int64_t& key) {
        std::uint64_t off = groupStart + 6 + std::uint64_t(r) * recordSize;
        std::uint32_t low = 0, high = 0;
        if (!f.uint(off, 4, low)) return false;
        if (keyBytes == 8 && !f.uint(off + 4, 4, high)) return false;
        key = std::int64_t((std::uint64_t(std::int64_t(std::int32_t(high))) << 32) | low);
        return true;
    };
    std::int64_t lo = 0, hi = std::int64_t(count) - 1, mid = -1;
    while (lo <= hi) {
        std::int64_t m = lo + (hi - lo) / 2, k = 0;
        if (!keyAt(m, k)) return -2;
        if (k == key2) {
            mid = m;
            break;
        }
        if (k < key2) lo = m + 1;
        else hi = m - 1;
    }
    if (mid < 0) return 1;

    std::uint64_t rec = groupStart + 6 + std::uint64_t(mid) * recordSize + keyBytes;
    std::uint32_t labelIndex = 0, marks = 0, v2 = 0, v3 = 0;
    if (!f.uint(rec, indexBytes, labelIndex) || !f.uint(rec + indexBytes, 4, marks) ||
        !f.uint(rec + indexBytes + 4, 4, v2) || !f.uint(rec + indexBytes + 8, 4, v3))
        return -2;
    if (labelIndex == 0) return -2;
    std::uint32_t labelPos = 0, labelLength = 0;
    if (!f.uint(labels + labelTable + 4ull * (labelIndex - 1), 4, labelPos) ||
        !f.uint(labels + labelPos, 2, labelLength) || labelLength > kSpamMaxLabelBytes)
        return -2;
    std::string text(labelLength, '\0');
    if (!f.read(labels + labelPos + 2, text.data(), labelLength)) return -2;
    result.label = std::move(text);
    result.markCount = marks;
    result.value2 = v2;
    result.value3 = v3;
    return 0;
}
