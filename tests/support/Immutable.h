#pragma once
// Files that nobody may change, rename or remove while they carry the immutable attribute, which
// only a privileged process sets: a store that can be neither written nor set aside.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <string>

namespace immutable {

inline bool set(const std::string& path, bool on) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}

// The file is immutable while the guard lives, when this process may make it so (made()).
class Guard {
public:
    explicit Guard(std::string path) : path_(std::move(path)), made_(set(path_, true)) {}
    ~Guard() {
        if (made_) set(path_, false);
    }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    bool made() const { return made_; }

private:
    std::string path_;
    bool made_;
};

}  // namespace immutable
