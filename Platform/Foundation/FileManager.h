#pragma once
// Files and folders, as the phone's file manager offers them. Paths are plain UTF-8 texts.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Foundation/Value.h"

namespace fnd {

struct FileAttributes {
    std::uint64_t size = 0;
    bool isDirectory = false;
    Date modified;
};

struct SpaceInfo {
    std::uint64_t total = 0;
    std::uint64_t free = 0;  // available to an unprivileged user
};

class FileManager {
public:
    static bool fileExists(const std::string& path);
    static bool fileExists(const std::string& path, bool* isDirectory);
    static bool isDirectory(const std::string& path);
    // True only when the name is certainly not there (the lookup said "no such file"); a name that
    // cannot be looked up (a symbolic-link loop, no permission, a file in place of a folder) is
    // false, as is a dangling symbolic link. Stores tell a first run from a damaged store by it.
    static bool doesNotExist(const std::string& path);
    static bool isWritable(const std::string& path);
    static bool createDirectory(const std::string& path, bool withIntermediates = true);
    // Copy and move fail when the destination exists, as on the phone. A move succeeds only when
    // the source is gone; a file that stays where it was leaves no copy behind.
    static bool copyItem(const std::string& from, const std::string& to);
    static bool moveItem(const std::string& from, const std::string& to);
    static bool removeItem(const std::string& path);  // files and whole folders
    // Names in a folder, sorted; empty when the folder cannot be read.
    static std::vector<std::string> contentsOfDirectory(const std::string& path);
    static std::optional<FileAttributes> attributes(const std::string& path);
    static std::uint64_t fileSize(const std::string& path);  // 0 when unreadable
    static std::optional<SpaceInfo> space(const std::string& path);

    // Whole-file reads refuse files larger than maxBytes rather than allocate for them. Nothing when
    // the file cannot be had whole, and then `error` says why as errno does: ENOENT (no such file),
    // EFBIG (larger than maxBytes), EISDIR, or what the open or a read failed with (EACCES, EIO,
    // ...). A file that failed a read is there all the same: it is neither missing nor short.
    static std::optional<Data> readFile(const std::string& path, std::uint64_t maxBytes = UINT64_C(1) << 32,
                                        int* error = nullptr);
    static std::optional<std::string> readText(const std::string& path, std::uint64_t maxBytes = UINT64_C(1) << 32,
                                               int* error = nullptr);
    // Whether readFile's `error` says the file is there but cannot be had now: a read that failed,
    // no right to open it, no handle left, ... What it holds is then not known: it is neither missing
    // nor empty nor damaged, so it is not written over, set aside or removed, and a later try may
    // read it. ENOENT and ENOTDIR (nothing there), EFBIG (too large), EISDIR (a folder) and ELOOP (a
    // link that leads nowhere) say what is there instead, and are not.
    static bool cannotReadNow(int error);
    // Atomic writes go to a temporary file beside the target, synced, then renamed over it.
    static bool writeFile(const std::string& path, const void* bytes, std::size_t size, bool atomically = true);
    static bool writeFile(const std::string& path, const Data& data, bool atomically = true);
    static bool writeFile(const std::string& path, std::string_view text, bool atomically = true);
    // An atomic write of a file only its owner may read or write (credentials, tokens).
    static bool writeOwnerOnlyFile(const std::string& path, const Data& data);

    // Extended attributes. The phone's names carry a "user." namespace prefix here.
    static bool setExtendedAttribute(const std::string& path, const std::string& name, const Data& value);
    static std::optional<Data> extendedAttribute(const std::string& path, const std::string& name);
    static bool removeExtendedAttribute(const std::string& path, const std::string& name);
    // "com.apple.MobileBackup" = the one byte 1: the file stays out of device backups.
    static bool setExcludedFromBackup(const std::string& path);
    static bool isExcludedFromBackup(const std::string& path);

    // A fresh name beside target for a file that is renamed over it once complete:
    // "<target>.tmp-<process id>-<counter>", the target's own name cut short where the whole would
    // be longer than a file system takes (255 bytes). Every writer of this kind names its files so, so that
    // those a killed process left behind can be told apart and swept.
    static std::string temporaryPathBeside(const std::string& target);
    // Whether a file's name is one such a writer gives its file ("<name>.tmp-<pid>-<n>", or
    // "<name>.part-<pid>-<n>"), whether or not its writer is still at work.
    static bool isTemporaryName(std::string_view name);
    // Removes, in folder and every folder below it (symbolic links are not followed), the files
    // named "<name>.tmp-<pid>-<n>" or "<name>.part-<pid>-<n>" whose writer is gone: no process
    // <pid> runs, or the one that does started after the file was last written (a reused id).
    // Returns how many were removed.
    static int removeStaleTemporaryFiles(const std::string& folder);
};

// True while the process `pid`, which named a file it writes, may still be writing it: the process
// runs and started no later than `lastWritten`.
bool isWriterAlive(int pid, Date lastWritten);

// The phone's path operations on texts.
namespace path {
std::string join(std::string_view base, std::string_view component);
std::string lastComponent(std::string_view p);
std::string deletingLastComponent(std::string_view p);
std::string extension(std::string_view p);  // without the dot; empty when none
std::string deletingExtension(std::string_view p);
std::string appendingExtension(std::string_view p, std::string_view ext);
// True when a single component from outside input is safe to join under a folder.
bool isSafeComponent(std::string_view name);
}  // namespace path

// An open file with a position, as the phone's file handle.
class FileHandle {
public:
    enum class Mode { Read, Write, Update, Append };
    static std::optional<FileHandle> open(const std::string& path, Mode mode, bool create = false);
    FileHandle(FileHandle&& o) noexcept;
    FileHandle& operator=(FileHandle&& o) noexcept;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle();

    // Reads up to n bytes: fewer only at the end of the file. Nothing when a read failed (the disk
    // answered with an I/O error, ...): that is no end of the file, and the file is not short; its
    // bytes are there but cannot be had now. The handle keeps that it happened (readFailed), for a
    // caller that learns of it through a reader that only answers "not whole".
    std::optional<std::size_t> read(void* buffer, std::size_t n);
    std::optional<Data> read(std::size_t n);
    std::optional<Data> readToEnd();
    bool readFailed() const { return readFailed_; }
    bool write(const void* bytes, std::size_t n);
    bool write(const Data& d) { return write(d.data(), d.size()); }
    bool seek(std::uint64_t offset);
    std::uint64_t seekToEnd();
    std::uint64_t offset() const;
    std::uint64_t length() const;
    bool truncate(std::uint64_t length);
    bool sync();
    void close();
    int fd() const { return fd_; }

private:
    explicit FileHandle(int fd) : fd_(fd) {}
    int fd_ = -1;
    bool readFailed_ = false;
};

// Storage that fails reads, as a failing disk does, for tests and the simulator: reads through
// FileHandle of the file at `path` (the one there now, wherever it is later opened from) fail with
// EIO, the first of them only or every one. One file at a time; false when there is no such file.
bool setReadFault(const std::string& path, bool everyRead);
void clearReadFault();

namespace detail {
// Writes every byte to `fd`, again after a signal; false on the first error.
bool writeAll(int fd, const void* bytes, std::size_t size);
}  // namespace detail

}  // namespace fnd
