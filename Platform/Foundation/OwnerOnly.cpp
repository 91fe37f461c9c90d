#include "Foundation/OwnerOnly.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace fnd {
namespace {

// Each level of folders holds a descriptor open while its contents are walked; deeper than this,
// a folder's contents are left as they are (and counted as failed).
constexpr int kMaxDepth = 64;

bool hasRights(const struct stat& st) { return S_ISREG(st.st_mode) || S_ISDIR(st.st_mode); }
bool wider(const struct stat& st) { return (st.st_mode & 077) != 0; }
// The owner keeps what they had; the group and others lose everything.
mode_t ownerOnly(const struct stat& st) { return st.st_mode & 07700; }

enum class Outcome {
    Unchanged,  // owner-only already
    Narrowed,
    Failed,
    PassedOver,  // gone, a symbolic link, neither file nor folder, or a file a walk leaves alone
};

// What a walk of the app's folders may change: a file with another name as well may be one outside
// them, hard-linked in, whose mode is not the app's to set. The app's own files have one name at
// rest (a migrated store's second name lasts only until the new store is renamed over the first).
enum class Links { Any, OnlyOne };

// Narrows the entry open as `fd`. The mode read is that of the entry changed, whatever a writer
// renamed over its name in the meantime.
Outcome narrowOpen(int fd, bool pathOnly, Links links) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return Outcome::Failed;
    if (!hasRights(st)) return Outcome::PassedOver;
    if (links == Links::OnlyOne && S_ISREG(st.st_mode) && st.st_nlink > 1) return Outcome::PassedOver;
    if (!wider(st)) return Outcome::Unchanged;
    int changed;
    if (pathOnly) {
        // A descriptor that only names its entry takes no fchmod; its name under /proc leads to
        // the same entry, without following it when it is a link.
        char name[40];
        std::snprintf(name, sizeof name, "/proc/self/fd/%d", fd);
        changed = ::chmod(name, ownerOnly(st));
    } else {
        changed = ::fchmod(fd, ownerOnly(st));
    }
    return changed == 0 ? Outcome::Narrowed : Outcome::Failed;
}

// Narrows the entry `name` of the folder `dir`; `seen` is what it was a moment ago, when known.
// Only an entry seen wider is opened, and the opening never follows a link that a writer may
// have put under the name since.
Outcome narrowAt(int dir, const char* name, const struct stat* seen, Links links) {
    struct stat st {};
    if (!seen) {
        if (::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            return errno == ENOENT ? Outcome::PassedOver : Outcome::Failed;
        seen = &st;
    }
    if (!hasRights(*seen)) return Outcome::PassedOver;
    if (!wider(*seen)) return Outcome::Unchanged;
    bool pathOnly = false;
    int fd = ::openat(dir, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0 && errno == EACCES) {  // its owner has no right to read it
        fd = ::openat(dir, name, O_PATH | O_NOFOLLOW | O_CLOEXEC);
        pathOnly = true;
    }
    if (fd < 0) return errno == ENOENT || errno == ELOOP || errno == ENXIO ? Outcome::PassedOver : Outcome::Failed;
    const Outcome outcome = narrowOpen(fd, pathOnly, links);
    ::close(fd);
    return outcome;
}

class Walk {
public:
    OwnerOnlyPass pass;

    void folder(int parent, const char* name, int depth) {
        const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            if (errno == ENOENT) return;
            // No longer a folder (a writer put a file or a link there): as any entry. A folder its
            // owner cannot read is narrowed all the same, but what it holds stays unseen.
            const bool unreadable = errno == EACCES;
            count(narrowAt(parent, name, nullptr, Links::OnlyOne));
            if (unreadable) ++pass.failed;
            return;
        }
        count(narrowOpen(fd, false, Links::OnlyOne));
        DIR* listing = depth < kMaxDepth ? ::fdopendir(fd) : nullptr;
        if (!listing) {
            ::close(fd);
            ++pass.failed;
            return;
        }
        const int at = ::dirfd(listing);
        while (true) {
            errno = 0;
            const dirent* e = ::readdir(listing);
            if (!e) {
                if (errno != 0) ++pass.failed;
                break;
            }
            if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0 || e->d_type == DT_LNK) continue;
            if (e->d_type == DT_DIR) {
                folder(at, e->d_name, depth + 1);
                continue;
            }
            struct stat st {};
            if (::fstatat(at, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
                if (errno != ENOENT) ++pass.failed;
            } else if (S_ISDIR(st.st_mode)) {
                folder(at, e->d_name, depth + 1);
            } else {
                count(narrowAt(at, e->d_name, &st, Links::OnlyOne));
            }
        }
        ::closedir(listing);
    }

private:
    void count(Outcome outcome) {
        if (outcome == Outcome::PassedOver) return;
        ++pass.entries;
        if (outcome == Outcome::Narrowed) ++pass.narrowed;
        if (outcome == Outcome::Failed) ++pass.failed;
    }
};

}  // namespace

bool makeOwnerOnly(const std::string& path) {
    const Outcome outcome = narrowAt(AT_FDCWD, path.c_str(), nullptr, Links::Any);
    return outcome == Outcome::Unchanged || outcome == Outcome::Narrowed;
}

OwnerOnlyPass makeFoldersOwnerOnly(const std::string& root, const std::vector<std::string>& folders) {
    Walk walk;
    const int top = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (top < 0) {
        ++walk.pass.failed;
        return walk.pass;
    }
    for (const std::string& name : folders) walk.folder(top, name.c_str(), 0);
    ::close(top);
    return walk.pass;
}

}  // namespace fnd
