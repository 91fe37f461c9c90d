#include "Foundation/FileManager.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "Foundation/CrashPoint.h"
#include "Foundation/OwnerOnly.h"
#include "Foundation/PendingFile.h"

namespace fnd {
namespace fs = std::filesystem;

namespace {
std::string xattrName(const std::string& name) {
    return name.rfind("user.", 0) == 0 ? name : "user." + name;
}

// The file whose reads fail, by its device and inode; `armed` keeps the reads of every other file
// to one atomic load.
struct ReadFault {
    std::atomic<bool> armed{false};
    std::mutex mutex;
    dev_t device = 0;
    ino_t inode = 0;
    bool everyRead = false;
    bool failedOnce = false;
};

ReadFault& readFault() {
    static ReadFault* fault = new ReadFault;
    return *fault;
}

// Whether this read of fd is to fail; errno is then EIO.
bool readFaultFor(int fd) {
    ReadFault& f = readFault();
    if (!f.armed.load(std::memory_order_acquire)) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0) return false;
    std::lock_guard lock(f.mutex);
    if (st.st_dev != f.device || st.st_ino != f.inode || (!f.everyRead && f.failedOnce)) return false;
    f.failedOnce = true;
    errno = EIO;
    return true;
}

}  // namespace

bool detail::writeAll(int fd, const void* bytes, std::size_t size) {
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= std::size_t(n);
    }
    return true;
}

bool FileManager::fileExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

bool FileManager::fileExists(const std::string& path, bool* isDirectory) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return false;
    if (isDirectory) *isDirectory = S_ISDIR(st.st_mode);
    return true;
}

bool FileManager::doesNotExist(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) != 0 && errno == ENOENT;
}

bool FileManager::isDirectory(const std::string& path) {
    bool dir = false;
    return fileExists(path, &dir) && dir;
}

// Root ignores permission bits; a file or folder nobody may write still counts as read-only.
bool FileManager::isWritable(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || ::access(path.c_str(), W_OK) != 0) return false;
    return (st.st_mode & 0222) != 0;
}

bool FileManager::createDirectory(const std::string& path, bool withIntermediates) {
    if (!withIntermediates) return ::mkdir(path.c_str(), kOwnerOnlyFolderMode) == 0;
    // Each missing folder on the way is made owner-only as well; those already there stay as they are.
    std::string partial;
    std::size_t at = 0;
    while (at != std::string::npos) {
        at = path.find('/', at + 1);
        partial = path.substr(0, at);
        if (partial.empty() || partial.back() == '/') continue;
        if (::mkdir(partial.c_str(), kOwnerOnlyFolderMode) != 0 && errno != EEXIST) break;
    }
    return isDirectory(path);
}

bool FileManager::copyItem(const std::string& from, const std::string& to) {
    crashPoint(kFileOperationStep);
    std::error_code ec;
    if (fs::exists(fs::symlink_status(to, ec))) return false;
    fs::copy(from, to, fs::copy_options::recursive, ec);
    return !ec;
}

bool FileManager::moveItem(const std::string& from, const std::string& to) {
    crashPoint(kFileOperationStep);
    std::error_code ec;
    if (fs::exists(fs::symlink_status(to, ec))) return false;
    if (!fs::exists(fs::symlink_status(from, ec))) return false;
    fs::rename(from, to, ec);
    if (!ec) return true;
    // A source the system will not rename (no right to, immutable, busy) would not be removed
    // after a copy either; only across file systems does a copy stand in for the rename.
    if (ec != std::errc::cross_device_link) return false;
    fs::copy(from, to, fs::copy_options::recursive, ec);
    if (ec) {
        fs::remove_all(to, ec);
        return false;
    }
    if (fs::remove_all(from, ec); !ec) return true;
    // The source stays, so this was no move. A file is still whole and its copy goes; of a folder
    // some files may be gone already, and the copy keeps them.
    if (!fs::is_directory(fs::symlink_status(from, ec))) fs::remove_all(to, ec);
    return false;
}

bool FileManager::removeItem(const std::string& path) {
    crashPoint(kFileOperationStep);
    std::error_code ec;
    auto n = fs::remove_all(path, ec);
    return !ec && n > 0;
}

std::vector<std::string> FileManager::contentsOfDirectory(const std::string& path) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<FileAttributes> FileManager::attributes(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    FileAttributes a;
    a.size = std::uint64_t(st.st_size);
    a.isDirectory = S_ISDIR(st.st_mode);
    a.modified = Date::fromUnix(double(st.st_mtim.tv_sec) + double(st.st_mtim.tv_nsec) / 1e9);
    return a;
}

std::uint64_t FileManager::fileSize(const std::string& path) {
    auto a = attributes(path);
    return a ? a->size : 0;
}

std::optional<SpaceInfo> FileManager::space(const std::string& path) {
    struct statvfs s;
    if (::statvfs(path.c_str(), &s) != 0) return std::nullopt;
    SpaceInfo info;
    info.total = std::uint64_t(s.f_blocks) * s.f_frsize;
    info.free = std::uint64_t(s.f_bavail) * s.f_frsize;
    return info;
}

std::optional<Data> FileManager::readFile(const std::string& path, std::uint64_t maxBytes, int* error) {
    auto fail = [error](int err) -> std::optional<Data> {
        if (error) *error = err;
        return std::nullopt;
    };
    auto h = FileHandle::open(path, FileHandle::Mode::Read);
    if (!h) return fail(errno);
    struct stat st;
    if (::fstat(h->fd(), &st) != 0) return fail(errno);
    if (S_ISDIR(st.st_mode)) return fail(EISDIR);
    if (std::uint64_t(st.st_size) > maxBytes) return fail(EFBIG);
    Data d;
    d.reserve(std::size_t(st.st_size));
    std::uint8_t buf[65536];
    for (;;) {
        auto n = h->read(buf, sizeof buf);
        if (!n) return fail(errno);
        if (*n == 0) break;
        if (d.size() + *n > maxBytes) return fail(EFBIG);
        d.insert(d.end(), buf, buf + *n);
    }
    if (error) *error = 0;
    return d;
}

std::optional<std::string> FileManager::readText(const std::string& path, std::uint64_t maxBytes, int* error) {
    auto d = readFile(path, maxBytes, error);
    if (!d) return std::nullopt;
    return std::string(d->begin(), d->end());
}

bool FileManager::cannotReadNow(int error) {
    switch (error) {
        case 0:
        case ENOENT:
        case ENOTDIR:
        case EFBIG:
        case EISDIR:
        case ELOOP:
            return false;
        default:
            return true;
    }
}

namespace {
bool writeFileWithMode(const std::string& path, const void* bytes, std::size_t size, bool atomically, mode_t mode);
}  // namespace

bool FileManager::writeFile(const std::string& path, const void* bytes, std::size_t size, bool atomically) {
    return writeFileWithMode(path, bytes, size, atomically, kOwnerOnlyFileMode);
}

bool FileManager::writeOwnerOnlyFile(const std::string& path, const Data& data) {
    if (!writeFileWithMode(path, data.data(), data.size(), true, kOwnerOnlyFileMode)) return false;
    // A file that was there before keeps its mode through the rename of the new one; make sure.
    return ::chmod(path.c_str(), kOwnerOnlyFileMode) == 0;
}

namespace {
bool writeFileWithMode(const std::string& path, const void* bytes, std::size_t size, bool atomically, mode_t mode) {
    if (atomically) {
        PendingFile file(path, mode);
        if (!file.isOpen()) return false;
        file.write(bytes, size);
        return file.commit();
    }
    crashPoint(kFileOperationStep);
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) return false;
    bool ok = detail::writeAll(fd, bytes, size);
    ok = (::close(fd) == 0) && ok;
    return ok;
}
}  // namespace

bool FileManager::writeFile(const std::string& path, const Data& data, bool atomically) {
    return writeFile(path, data.data(), data.size(), atomically);
}

bool FileManager::writeFile(const std::string& path, std::string_view text, bool atomically) {
    return writeFile(path, text.data(), text.size(), atomically);
}

std::string FileManager::temporaryPathBeside(const std::string& target) {
    static std::atomic<unsigned> counter{0};
    const std::string suffix = ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    // A name is at most 255 bytes: a target whose own name leaves no room for the suffix lends
    // the temporary file as much of it as fits, cut between characters (nothing reads the target
    // back out of a temporary name).
    constexpr std::size_t kLongestName = 255;
    const std::size_t slash = target.rfind('/'), start = slash == std::string::npos ? 0 : slash + 1;
    std::size_t keep = target.size() - start;
    if (keep + suffix.size() <= kLongestName) return target + suffix;
    keep = kLongestName - suffix.size();
    while (keep > 0 && (static_cast<unsigned char>(target[start + keep]) & 0xC0) == 0x80) --keep;
    return target.substr(0, start + keep) + suffix;
}

namespace {

bool allDigits(std::string_view s) {
    return !s.empty() && s.size() <= 18 && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The writer's process id in "<name>.tmp-<pid>-<n>" or "<name>.part-<pid>-<n>"; 0 for any other name.
int temporaryWriterOf(std::string_view name) {
    auto lastDash = name.rfind('-');
    if (lastDash == std::string_view::npos || !allDigits(name.substr(lastDash + 1))) return 0;
    auto pidDash = name.rfind('-', lastDash - 1);
    if (pidDash == std::string_view::npos || lastDash == 0) return 0;
    std::string_view pid = name.substr(pidDash + 1, lastDash - pidDash - 1);
    std::string_view stem = name.substr(0, pidDash);
    bool kind = false;
    for (std::string_view k : {".tmp", ".part"})
        if (stem.size() > k.size() && stem.substr(stem.size() - k.size()) == k) kind = true;
    if (!kind || !allDigits(pid)) return 0;
    long long v = std::stoll(std::string(pid));
    return v > 0 && v <= INT32_MAX ? int(v) : 0;
}

// When process pid started, in seconds since 1970 (never later than the true start), from
// /proc/<pid>/stat (ticks since boot) and /proc/stat (boot time); nothing when unreadable.
std::optional<double> processStartUnix(int pid) {
    std::ifstream statFile("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(statFile, line)) return std::nullopt;
    auto close = line.rfind(')');  // the command name may hold spaces and brackets
    if (close == std::string::npos) return std::nullopt;
    std::istringstream fields(line.substr(close + 1));
    std::string field;
    unsigned long long ticks = 0;
    for (int i = 0; i < 20 && fields >> field; ++i)  // state is field 3, start time field 22
        if (i == 19) ticks = std::strtoull(field.c_str(), nullptr, 10);
    if (ticks == 0) return std::nullopt;
    std::ifstream procStat("/proc/stat");
    unsigned long long boot = 0;
    while (std::getline(procStat, line))
        if (line.rfind("btime ", 0) == 0) boot = std::strtoull(line.c_str() + 6, nullptr, 10);
    long hz = ::sysconf(_SC_CLK_TCK);
    if (boot == 0 || hz <= 0) return std::nullopt;
    return double(boot) + double(ticks) / double(hz);
}

}  // namespace

bool isWriterAlive(int pid, Date lastWritten) {
    if (pid <= 0) return false;
    if (::kill(pid, 0) != 0 && errno == ESRCH) return false;
    auto start = processStartUnix(pid);
    // A second of slack: the start figure is rounded down, and a doubt keeps the file.
    return !start || *start <= lastWritten.unixTime() + 1.0;
}

bool FileManager::isTemporaryName(std::string_view name) { return temporaryWriterOf(name) != 0; }

int FileManager::removeStaleTemporaryFiles(const std::string& folder) {
    int removed = 0;
    std::error_code ec;
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        int pid = temporaryWriterOf(it->path().filename().string());
        if (pid == 0) continue;
        struct stat st;
        if (::lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        Date written = Date::fromUnix(double(st.st_mtim.tv_sec) + double(st.st_mtim.tv_nsec) / 1e9);
        if (isWriterAlive(pid, written)) continue;
        if (::unlink(it->path().c_str()) == 0) ++removed;
    }
    return removed;
}

bool FileManager::setExtendedAttribute(const std::string& path, const std::string& name, const Data& value) {
    return ::setxattr(path.c_str(), xattrName(name).c_str(), value.data(), value.size(), 0) == 0;
}

std::optional<Data> FileManager::extendedAttribute(const std::string& path, const std::string& name) {
    std::string n = xattrName(name);
    ssize_t len = ::getxattr(path.c_str(), n.c_str(), nullptr, 0);
    if (len < 0) return std::nullopt;
    Data d(static_cast<std::size_t>(len));
    len = ::getxattr(path.c_str(), n.c_str(), d.data(), d.size());
    if (len < 0) return std::nullopt;
    d.resize(std::size_t(len));
    return d;
}

bool FileManager::removeExtendedAttribute(const std::string& path, const std::string& name) {
    return ::removexattr(path.c_str(), xattrName(name).c_str()) == 0;
}

bool FileManager::setExcludedFromBackup(const std::string& path) {
    return setExtendedAttribute(path, "com.apple.MobileBackup", Data{1});
}

bool FileManager::isExcludedFromBackup(const std::string& path) {
    auto v = extendedAttribute(path, "com.apple.MobileBackup");
    return v && *v == Data{1};
}

namespace path {
std::string join(std::string_view base, std::string_view component) {
    if (base.empty()) return std::string(component);
    if (component.empty()) return std::string(base);
    std::string out(base);
    while (out.size() > 1 && out.back() == '/') out.pop_back();
    while (!component.empty() && component.front() == '/') component.remove_prefix(1);
    if (out != "/") out += '/';
    out += component;
    return out;
}

std::string lastComponent(std::string_view p) {
    while (p.size() > 1 && p.back() == '/') p.remove_suffix(1);
    auto slash = p.rfind('/');
    if (slash == std::string_view::npos || p == "/") return std::string(p);
    return std::string(p.substr(slash + 1));
}

std::string deletingLastComponent(std::string_view p) {
    while (p.size() > 1 && p.back() == '/') p.remove_suffix(1);
    auto slash = p.rfind('/');
    if (slash == std::string_view::npos) return {};
    if (slash == 0) return "/";
    return std::string(p.substr(0, slash));
}

std::string extension(std::string_view p) {
    std::string last = lastComponent(p);
    auto dot = last.rfind('.');
    if (dot == std::string::npos || dot == 0) return {};
    return last.substr(dot + 1);
}

std::string deletingExtension(std::string_view p) {
    std::string ext = extension(p);
    std::string s(p);
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    if (ext.empty()) return s;
    return s.substr(0, s.size() - ext.size() - 1);
}

std::string appendingExtension(std::string_view p, std::string_view ext) {
    std::string s(p);
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    if (ext.empty()) return s;
    return s + "." + std::string(ext);
}

bool isSafeComponent(std::string_view name) {
    if (name.empty() || name == "." || name == ".." || name.size() > 255) return false;
    return name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}
}  // namespace path

std::optional<FileHandle> FileHandle::open(const std::string& path, Mode mode, bool create) {
    int flags = O_CLOEXEC;
    switch (mode) {
        case Mode::Read: flags |= O_RDONLY; break;
        case Mode::Write: flags |= O_WRONLY; break;
        case Mode::Update: flags |= O_RDWR; break;
        case Mode::Append: flags |= O_WRONLY | O_APPEND; break;
    }
    if (create && mode != Mode::Read) flags |= O_CREAT;
    if (mode != Mode::Read) crashPoint(kFileOperationStep);
    int fd = ::open(path.c_str(), flags, kOwnerOnlyFileMode);
    if (fd < 0) return std::nullopt;
    return FileHandle(fd);
}

FileHandle::FileHandle(FileHandle&& o) noexcept : fd_(o.fd_), readFailed_(o.readFailed_) { o.fd_ = -1; }

FileHandle& FileHandle::operator=(FileHandle&& o) noexcept {
    if (this != &o) {
        close();
        fd_ = o.fd_;
        readFailed_ = o.readFailed_;
        o.fd_ = -1;
    }
    return *this;
}

FileHandle::~FileHandle() { close(); }

std::optional<std::size_t> FileHandle::read(void* buffer, std::size_t n) {
    auto* p = static_cast<std::uint8_t*>(buffer);
    std::size_t got = 0;
    while (got < n) {
        ssize_t r = readFaultFor(fd_) ? -1 : ::read(fd_, p + got, n - got);
        if (r < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            readFailed_ = true;
            errno = err;
            return std::nullopt;
        }
        if (r == 0) break;
        got += std::size_t(r);
    }
    return got;
}

std::optional<Data> FileHandle::read(std::size_t n) {
    // Never allocate more than the file can still give.
    std::uint64_t left = length() > offset() ? length() - offset() : 0;
    Data d(static_cast<std::size_t>(std::min<std::uint64_t>(n, left)));
    auto got = read(d.data(), d.size());
    if (!got) return std::nullopt;
    d.resize(*got);
    return d;
}

std::optional<Data> FileHandle::readToEnd() {
    Data d;
    std::uint8_t buf[65536];
    for (;;) {
        auto n = read(buf, sizeof buf);
        if (!n) return std::nullopt;
        if (*n == 0) break;
        d.insert(d.end(), buf, buf + *n);
    }
    return d;
}

bool FileHandle::write(const void* bytes, std::size_t n) {
    crashPoint(kFileOperationStep);
    return detail::writeAll(fd_, bytes, n);
}

bool FileHandle::seek(std::uint64_t off) { return ::lseek(fd_, off_t(off), SEEK_SET) != off_t(-1); }

std::uint64_t FileHandle::seekToEnd() {
    off_t r = ::lseek(fd_, 0, SEEK_END);
    return r < 0 ? 0 : std::uint64_t(r);
}

std::uint64_t FileHandle::offset() const {
    off_t r = ::lseek(fd_, 0, SEEK_CUR);
    return r < 0 ? 0 : std::uint64_t(r);
}

std::uint64_t FileHandle::length() const {
    struct stat st;
    return ::fstat(fd_, &st) == 0 ? std::uint64_t(st.st_size) : 0;
}

bool FileHandle::truncate(std::uint64_t len) {
    crashPoint(kFileOperationStep);
    return ::ftruncate(fd_, off_t(len)) == 0;
}
bool FileHandle::sync() {
    crashPoint(kFileOperationStep);
    return ::fsync(fd_) == 0;
}

void FileHandle::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool setReadFault(const std::string& path, bool everyRead) {
    struct stat st {};
    ReadFault& f = readFault();
    std::lock_guard lock(f.mutex);
    f.armed = false;
    if (::stat(path.c_str(), &st) != 0) return false;
    f.device = st.st_dev;
    f.inode = st.st_ino;
    f.everyRead = everyRead;
    f.failedOnce = false;
    f.armed = true;
    return true;
}

void clearReadFault() {
    ReadFault& f = readFault();
    std::lock_guard lock(f.mutex);
    f.armed = false;
}

}  // namespace fnd
