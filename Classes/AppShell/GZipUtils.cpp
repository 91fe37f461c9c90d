#include "AppShell/GZipUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>

#include "Foundation/CrashPoint.h"
#include "Foundation/FileManager.h"

namespace {

constexpr std::size_t kStep = 1024;

// A file written beside its target under a unique name, renamed over the target only once all of
// it is on disk; removed again when the writer gives up.
class PendingFile {
public:
    explicit PendingFile(const std::string& target)
        : target_(target), temp_(fnd::FileManager::temporaryPathBeside(target)) {
        // What is packed or unpacked here is the user's contacts and calendars: the owner's alone.
        fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    }
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;
    ~PendingFile() {
        if (fd_ >= 0) ::close(fd_);
        if (!committed_) ::unlink(temp_.c_str());
    }
    bool isOpen() const { return fd_ >= 0; }
    // Hands the descriptor over (to zlib, which closes it).
    int release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }
    bool write(const void* p, std::size_t n) {
        const char* c = static_cast<const char*>(p);
        while (n) {
            ssize_t w = ::write(fd_, c, n);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) return false;
            c += w;
            n -= std::size_t(w);
        }
        return true;
    }
    bool commit() {
        if (fd_ >= 0) {
            if (::fsync(fd_) != 0) return false;
            if (::close(fd_) != 0) {
                fd_ = -1;
                return false;
            }
            fd_ = -1;
        } else {
            // Written through another descriptor that is closed now: sync by name.
            int fd = ::open(temp_.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0) return false;
            const bool synced = ::fsync(fd) == 0;
            ::close(fd);
            if (!synced) return false;
        }
        fnd::crashPoint("gzip.before-rename");
        if (::rename(temp_.c_str(), target_.c_str()) != 0) return false;
        committed_ = true;
        return true;
    }

private:
    std::string target_, temp_;
    int fd_ = -1;
    bool committed_ = false;
};

bool isRegularReadable(int fd) {
    struct stat st {};
    return fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

bool GZipUtils::GZipCompressFile(const std::string& sourcePath, const std::string& targetPath) {
    int in = ::open(sourcePath.c_str(), O_RDONLY | O_CLOEXEC);
    if (!isRegularReadable(in)) {
        if (in >= 0) ::close(in);
        return false;
    }
    PendingFile out(targetPath);
    gzFile gz = nullptr;
    if (out.isOpen()) {
        const int fd = out.release();
        gz = gzdopen(fd, "wb");
        if (!gz) ::close(fd);
    }
    bool ok = gz != nullptr;
    char buf[64 * 1024];
    while (ok) {
        ssize_t n = ::read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        ok = gzwrite(gz, buf, unsigned(n)) == int(n);
    }
    ::close(in);
    if (gz && gzclose_w(gz) != Z_OK) ok = false;
    return ok && out.commit();
}

bool GZipUtils::GZipUnCompressFile(const std::string& gzipPath, const std::string& targetPath, std::size_t maxBytes) {
    int in = ::open(gzipPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (!isRegularReadable(in)) {
        if (in >= 0) ::close(in);
        return false;
    }
    gzFile gz = gzdopen(in, "rb");
    if (!gz) {
        ::close(in);
        return false;
    }
    PendingFile out(targetPath);
    bool ok = out.isOpen();
    char buf[kStep];
    std::size_t written = 0;
    while (ok) {
        int n = gzread(gz, buf, sizeof buf);
        if (n < 0) ok = false;
        if (n <= 0) break;
        // Past the cap the file is no archive the caller takes: nothing of it is kept.
        if (std::size_t(n) > maxBytes - written) ok = false;
        else ok = out.write(buf, std::size_t(n));
        written += std::size_t(n);
    }
    // A stream cut short reads as a short end of data; only closing tells (Z_BUF_ERROR).
    if (gzclose_r(gz) != Z_OK) ok = false;
    return ok && out.commit();
}

std::optional<GZipUtils::Bytes> GZipUtils::GZipUnCompressData(const Bytes& data, std::size_t maxBytes) {
    if (data.empty()) return data;
    z_stream zs{};
    if (inflateInit2(&zs, 15 + 32) != Z_OK) return std::nullopt;  // 32: detect gzip or zlib
    Bytes out;
    out.reserve(std::min(maxBytes, data.size() * 2 + 64));
    std::size_t fed = 0;
    int status = Z_OK;
    while (status == Z_OK) {
        if (zs.avail_in == 0 && fed < data.size()) {
            const std::size_t n = std::min<std::size_t>(data.size() - fed, UINT_MAX);
            zs.next_in = const_cast<Bytef*>(data.data() + fed);
            zs.avail_in = uInt(n);
            fed += n;
        }
        if (out.size() == out.capacity()) {
            if (out.size() >= maxBytes) break;
            out.reserve(std::min(maxBytes, out.capacity() * 2 + 1024));
        }
        const std::size_t room = std::min<std::size_t>(out.capacity() - out.size(), UINT_MAX);
        const std::size_t before = out.size();
        out.resize(before + room);
        zs.next_out = out.data() + before;
        zs.avail_out = uInt(room);
        status = inflate(&zs, Z_NO_FLUSH);
        out.resize(before + room - zs.avail_out);
        // No progress with all input given means the stream stops short of its end.
        if (status == Z_BUF_ERROR && zs.avail_in == 0 && fed == data.size()) break;
        if (status == Z_BUF_ERROR) status = Z_OK;
    }
    inflateEnd(&zs);
    if (status != Z_STREAM_END) return std::nullopt;
    return out;
}

GZipUtils::Bytes GZipUtils::GZipCompressData(const Bytes& data) {
    z_stream zs{};
    // 16: gzip wrapper instead of zlib's. Only running out of memory makes it fail.
    if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) return {};
    Bytes out(deflateBound(&zs, uLong(data.size())) + 32);
    zs.next_in = const_cast<Bytef*>(data.data());
    std::size_t fed = 0;
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        if (zs.avail_in == 0 && fed < data.size()) {
            const std::size_t n = std::min<std::size_t>(data.size() - fed, UINT_MAX);
            zs.next_in = const_cast<Bytef*>(data.data() + fed);
            zs.avail_in = uInt(n);
            fed += n;
        }
        if (zs.total_out == out.size()) out.resize(out.size() * 2);
        zs.next_out = out.data() + zs.total_out;
        zs.avail_out = uInt(std::min<std::size_t>(out.size() - zs.total_out, UINT_MAX));
        status = deflate(&zs, fed == data.size() ? Z_FINISH : Z_NO_FLUSH);
    }
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}
