/*
 * Gathers bytes in a temporary file and moves it onto the target with a rename. An open descriptor
 * means the temporary file is still pending, and closing it in commit leaves the destructor
 * nothing to remove.
 */
#include "Foundation/PendingFile.h"

#include <fcntl.h>
#include <unistd.h>


#include "Foundation/CrashPoint.h"
#include "Foundation/FileManager.h"

namespace fnd {

PendingFile::PendingFile(const std::string& target, unsigned mode)
    : target_(target), temporary_(FileManager::temporaryPathBeside(target)) {
    crashPoint(kFileOperationStep);
    // O_EXCL refuses a name already taken, so another writer's file is never opened here.
    fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode_t(mode));
}

PendingFile::~PendingFile() {
    if (fd_ >= 0) {
        ::close(fd_);
        ::unlink(temporary_.c_str());
    }
}

bool PendingFile::write(const void* bytes, std::size_t size) {
    if (fd_ < 0 || failed_) return false;
    failed_ = !detail::writeAll(fd_, bytes, size);
    return !failed_;
}

bool PendingFile::commit() {
    if (fd_ < 0 || committed_) return false;
    bool ok = !failed_ && ::fsync(fd_) == 0;
    // The close comes first in the condition so that it runs even after a failed sync.
    ok = ::close(fd_) == 0 && ok;
    fd_ = -1;
    crashPoint("atomic-write.before-rename");
    crashPoint(kFileOperationStep);
    if (ok) ok = ::rename(temporary_.c_str(), target_.c_str()) == 0;
    if (!ok) ::unlink(temporary_.c_str());
    committed_ = ok;
    return ok;
}

}  // namespace fnd
