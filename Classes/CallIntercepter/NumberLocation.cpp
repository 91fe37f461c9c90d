#include "CallIntercepter/NumberLocation.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <mutex>
#include <optional>

#include "Foundation/Bundle.h"

namespace {

// A data file larger than this is not read (the real ones hold well under a megabyte).
constexpr std::uint64_t kMaxFileBytes = 64u << 20;

bool readAt(std::span<const std::uint8_t> file, std::uint64_t offset, void* out, std::size_t n) {
    if (offset > file.size() || n > file.size() - offset) return false;
    std::memcpy(out, file.data() + offset, n);
    return true;
}

bool readU16(std::span<const std::uint8_t> file, std::uint64_t offset, std::uint16_t& v) {
    unsigned char b[2];
    if (!readAt(file, offset, b, 2)) return false;
    v = std::uint16_t(b[0] | (b[1] << 8));
    return true;
}

// The whole file; none when it cannot be read.
std::optional<std::vector<std::uint8_t>> loadFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    std::optional<std::vector<std::uint8_t>> out;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && std::uint64_t(st.st_size) <= kMaxFileBytes) {
        std::vector<std::uint8_t> bytes(std::size_t(st.st_size));
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t r = ::pread(fd, bytes.data() + done, bytes.size() - done, off_t(done));
            if (r <= 0) break;
            done += std::size_t(r);
        }
        if (done == bytes.size()) out = std::move(bytes);
    }
    ::close(fd);
    return out;
}

std::vector<NumberLocationFiles::Group> groupTable(std::span<const std::uint8_t> telnum) {
    std::vector<NumberLocationFiles::Group> groups;
    std::uint16_t count = 0;
    if (!readU16(telnum, 0, count)) return groups;  // no groups: mobiles not found
    const std::uint64_t tableEnd = 2 + 4ull * count;
    if (tableEnd > telnum.size()) return groups;
    std::uint64_t start = tableEnd;
    groups.reserve(count);
    for (std::uint16_t g = 0; g < count; ++g) {
        const std::uint8_t* t = telnum.data() + 2 + 4 * std::size_t(g);
        NumberLocationFiles::Group grp;
        grp.prefix = std::uint16_t(t[0] | (t[1] << 8));
        grp.length = std::uint16_t(t[2] | (t[3] << 8));
        grp.start = start;
        groups.push_back(grp);
        start += grp.length;
    }
    return groups;
}

// The files of one folder as read, with telnum.dat's group table.
struct LocationData {
    std::string folder;
    std::vector<std::uint8_t> telnum, locate;
    std::vector<NumberLocationFiles::Group> groups;
};

std::shared_ptr<const LocationData> loadLocationData(const std::string& folder) {
    auto telnum = loadFile(folder + "/telnum.dat");
    auto locate = telnum ? loadFile(folder + "/locate.dat") : std::nullopt;
    if (!telnum || !locate) return nullptr;
    auto data = std::make_shared<LocationData>();
    data->folder = folder;
    data->telnum = std::move(*telnum);
    data->locate = std::move(*locate);
    data->groups = groupTable(data->telnum);
    return data;
}

// The last folder's files, kept while the kernel reports no change to them (a file replaced,
// written, moved or removed, or the folder itself moved): one read of a quiet notification queue
// a look-up. Without notifications every look-up reads the files.
class LocationCache {
public:
    std::shared_ptr<const LocationData> get(const std::string& folder) {
        std::lock_guard g(lock_);
        if (data_ && data_->folder == folder && watching_ && !changed()) return data_;
        watch(folder);
        data_ = loadLocationData(folder);
        return data_;
    }

private:
    void watch(const std::string& folder) {
        if (notify_ < 0) notify_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (notify_ < 0) return;
        if (watchedFolder_ != folder || !watching_) {
            if (watch_ >= 0) ::inotify_rm_watch(notify_, watch_);
            watch_ = ::inotify_add_watch(notify_, folder.c_str(),
                                         IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_FROM |
                                             IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF);
            watchedFolder_ = folder;
        }
        changed();  // what happened before this reading is in it
        watching_ = watch_ >= 0;
    }

    // Empties the queue; true when something happened to the two files or the folder.
    bool changed() {
        bool any = false;
        alignas(inotify_event) char buffer[4096];
        for (ssize_t n; (n = ::read(notify_, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                const std::string_view name = e->len ? std::string_view(e->name) : std::string_view();
                if (e->mask & (IN_Q_OVERFLOW | IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF)) watching_ = false;
                if (e->wd != watch_ || !e->len || name == "telnum.dat" || name == "locate.dat") any = true;
                at += ssize_t(sizeof(inotify_event) + e->len);
            }
        }
        return any;
    }

    std::mutex lock_;
    std::shared_ptr<const LocationData> data_;
    int notify_ = -1, watch_ = -1;
    bool watching_ = false;
    std::string watchedFolder_;
};

std::shared_ptr<const LocationData> locationData(const std::string& folder) {
    static LocationCache cache;
    return cache.get(folder);
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

int digitsValue(std::string_view s) {
    int v = 0;
    for (char c : s) v = v * 10 + (c - '0');
    return v;
}

bool allDigits(std::string_view s) {
    for (char c : s)
        if (!isDigit(c)) return false;
    return true;
}

// Reads record k of locate.dat: its area code and its place field.
bool readPlace(const NumberLocationFiles& f, std::uint32_t k, std::uint16_t& code, char place[26]) {
    return readU16(f.locate, 2 + 28ull * k, code) && readAt(f.locate, 4 + 28ull * k, place, 26);
}

// The record count of locate.dat, 0 when the file cannot hold the records it announces.
std::uint32_t placeCount(const NumberLocationFiles& f) {
    std::uint16_t r = 0;
    if (!readU16(f.locate, 0, r) || 2 + 28ull * r > f.locate.size()) return 0;
    return r;
}

constexpr std::array<std::string_view, 2> kCountryPrefixes{"+86", "0086"};
constexpr std::array<std::string_view, 13> kCarrierPrefixes{"10131", "10193", "12583", "12593", "17900",
                                                            "17901", "17909", "17910", "17911", "17951",
                                                            "193",   "11808", "96531"};

bool trunkZero(std::string_view n) { return n.size() >= 12 && n[0] == '0' && n[1] == '1' && n[2] >= '3' && n[2] <= '8'; }

}  // namespace

std::string_view normalizeNumberPrefix(std::string_view n, bool countryPrefixesOnly) {
    auto strip = [&n](const auto& prefixes, std::string_view& out) {
        for (std::string_view p : prefixes) {
            std::size_t len = n.size();
            if (len > p.size() && n.substr(0, p.size()) == p) {
                std::string_view rest = n.substr(p.size());
                out = (rest == "*" || rest == "?") ? n : rest;
                return true;
            }
            // A mobile number dialled with a trunk zero ("013912345678") loses the zero.
            if (trunkZero(n)) n.remove_prefix(1);
        }
        return false;
    };
    std::string_view out;
    if (strip(kCountryPrefixes, out)) return out;
    if (countryPrefixesOnly) return n;
    if (strip(kCarrierPrefixes, out)) return out;
    if (n == "12520") return n;
    if (n.size() >= 9) {
        if (n.starts_with("12520025")) return n;
        if (n.starts_with("12520026")) return n.substr(8);
    } else if (n.size() < 6) {
        return n;
    }
    if (n.starts_with("12520")) {
        std::string_view rest = n.substr(5);
        if (rest.size() == 11 && rest[0] == '1' && rest[1] >= '3' && rest[1] <= '8') return rest;
    }
    return n;
}

bool openLocationFiles(NumberLocationFiles& f, const std::string& folder) {
    closeLocationFiles(f);
    auto data = locationData(folder);
    if (!data) return false;
    f.telnum = data->telnum;
    f.locate = data->locate;
    f.groups = data->groups;
    f.owner = std::move(data);
    return true;
}

void closeLocationFiles(NumberLocationFiles& f) { f = NumberLocationFiles{}; }

void splitPlaceText(const char place[26], std::string& province, std::string& city) {
    std::string_view field(place, 26);
    std::size_t space = field.find(' ');
    province.assign(field.substr(0, space));
    city.clear();
    if (space == std::string_view::npos) return;
    for (char c : field.substr(space + 1))
        if (c != ' ') city.push_back(c);
}

void operatorNameForPrefix(std::string_view number, std::string& operatorName) {
    operatorName.clear();
    if (number.size() < 3 || !allDigits(number.substr(0, 3))) return;
    static constexpr int mobile[] = {134, 135, 136, 137, 138, 139, 147, 150, 151, 152, 157, 158, 159, 182, 183, 187, 188};
    static constexpr int unicom[] = {130, 131, 132, 145, 155, 156, 186};
    static constexpr int telecom[] = {133, 153, 180, 189};
    int p = digitsValue(number.substr(0, 3));
    for (int x : mobile)
        if (x == p) operatorName = "移动";
    for (int x : unicom)
        if (x == p) operatorName = "联通";
    for (int x : telecom)
        if (x == p) operatorName = "电信";
}

int findMobileLocation(NumberLocationFiles& f, std::string_view n, std::string& province, std::string& city,
                       std::string& operatorName, int* areaCode) {
    if (n.size() < 7 || !allDigits(n.substr(0, 7))) return -1;
    int prefix = digitsValue(n.substr(0, 3));
    int block = digitsValue(n.substr(3, 4));
    const NumberLocationFiles::Group* group = nullptr;
    for (const auto& g : f.groups)
        if (g.prefix == prefix) {
            group = &g;
            break;
        }
    if (!group) return -1;
    // The group must lie inside the file, and its entries inside the group.
    if (group->length < 2 || group->start > f.telnum.size() || group->length > f.telnum.size() - group->start) return -1;
    const std::uint8_t* bytes = f.telnum.data() + group->start;
    std::uint16_t count = std::uint16_t(bytes[0] | (bytes[1] << 8));
    if (count < 3 || 2 + 3ull * count > group->length) return -1;
    auto entry = [bytes](long i, std::uint32_t& v) {
        const unsigned char* e = bytes + 2 + 3 * std::size_t(i);
        v = std::uint32_t(e[0]) | (std::uint32_t(e[1]) << 8) | (std::uint32_t(e[2]) << 16);
        return true;
    };

    long lo = 0, hi = long(count) - 2;
    std::int64_t record = -1;
    while (true) {
        long mid = std::max(lo, (lo + hi) / 2);
        std::uint32_t a = 0, c = 0;
        if (!entry(mid, a) || !entry(mid + 1, c)) return -1;
        long aStart = long(a >> 10), cStart = long(c >> 10);
        if (cStart == block) {
            record = c & 0x3FF;
            break;
        }
        if (aStart <= block && block < cStart) {
            record = a & 0x3FF;
            break;
        }
        if (aStart > block) {
            if (lo < hi) {
                hi = mid - 1;
                if (hi < lo) return -1;
                continue;
            }
            record = a & 0x3FF;
            break;
        }
        // cStart < block
        if (lo < hi) {
            lo = mid + 1;
            continue;
        }
        record = c & 0x3FF;
        break;
    }
    if (record < 0 || std::uint32_t(record) >= placeCount(f)) return -1;
    std::uint16_t code = 0;
    char place[26];
    if (!readPlace(f, std::uint32_t(record), code, place)) return -1;
    if (areaCode) *areaCode = code;
    splitPlaceText(place, province, city);
    operatorNameForPrefix(n, operatorName);
    return 0;
}

int findLandlineLocation(NumberLocationFiles& f, std::string_view n, std::string& province, std::string& city,
                         int* areaCode) {
    int key;
    if (n.size() >= 2 && (n[1] == '1' || n[1] == '2')) {
        if (n.size() < 3 || !allDigits(n.substr(1, 2))) return -1;
        key = digitsValue(n.substr(1, 2));
    } else {
        if (n.size() < 4 || !allDigits(n.substr(1, 3))) return -1;
        key = digitsValue(n.substr(1, 3));
    }
    long count = long(placeCount(f));
    if (count < 2) return -1;
    long lo = 0, hi = count - 1, mid = 0;
    std::uint16_t code = 0;
    while (true) {
        mid = (lo + hi) / 2;
        if (mid < 0 || mid >= count || !readU16(f.locate, 2 + 28ull * std::uint64_t(mid), code)) return -1;
        if (code == key) break;
        if (lo >= hi) return -1;
        if (key > code) lo = mid + 1;
        else hi = mid - 1;
    }
    while (mid > 0) {
        std::uint16_t before = 0;
        if (!readU16(f.locate, 2 + 28ull * std::uint64_t(mid - 1), before) || before != key) break;
        --mid;
    }
    char place[26];
    if (!readPlace(f, std::uint32_t(mid), code, place)) return -1;
    if (areaCode) *areaCode = code;
    splitPlaceText(place, province, city);
    return 0;
}

int findNumberLocation(NumberLocationFiles& f, std::string_view n, std::string& province, std::string& city,
                       std::string& operatorName, int* areaCode) {
    if (n.empty()) return -1;
    if (n[0] == '0') return findLandlineLocation(f, n, province, city, areaCode);
    if (n[0] == '1') return findMobileLocation(f, n, province, city, operatorName, areaCode);
    return -1;
}

int lookupNumberLocation(std::string_view number, std::string* province, std::string* city, std::string* operatorName,
                         const std::string& folder) {
    if (!province || !city || !operatorName || number.size() < 3) return 0;
    std::string_view n = normalizeNumberPrefix(number, false);
    NumberLocationFiles files;
    if (!openLocationFiles(files, folder)) return 0;
    std::string p, c, o;
    int code = 0;
    bool found = findNumberLocation(files, n, p, c, o, &code) == 0;
    closeLocationFiles(files);
    if (!found) return 0;
    *province = std::move(p);
    *city = std::move(c);
    *operatorName = std::move(o);
    return 1;
}

int lookupNumberLocation(std::string_view number, std::string* province, std::string* city, std::string* operatorName) {
    return lookupNumberLocation(number, province, city, operatorName, fnd::Bundle::main().path());
}
