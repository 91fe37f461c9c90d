#pragma once
// A file that replaces another only once it is whole: written beside its target under a fresh
// temporary name (FileManager::temporaryPathBeside), then synced and renamed over the target, so
// that a reader of the target finds the old file or the new one, never a part of one. A writer
// that gives up, fails or is dropped before it commits leaves the target as it was and no
// temporary file behind (one a killed process left is swept at the next launch).
#include <cstddef>
#include <string>

namespace fnd {

class PendingFile {
public:
    // Creates the temporary file (with `mode`, before the umask) at once; isOpen() says whether it could.
    PendingFile(const std::string& target, unsigned mode);
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    // Whether a write failed: the file can then no longer be committed.
    bool failed() const { return failed_; }
    // Appends the bytes; false when they could not all be written (no space, a size limit), after
    // which the file cannot be committed.
    bool write(const void* bytes, std::size_t size);
    // Syncs the file and renames it over the target; false when anything failed, the temporary
    // file then gone and the target as it was.
    bool commit();

private:
    std::string target_, temporary_;
    int fd_ = -1;
    bool failed_ = false;
    bool committed_ = false;
};

}  // namespace fnd
