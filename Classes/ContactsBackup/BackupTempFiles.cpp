/*
 * Creates, fills and removes the backup's scratch files. Both creating functions go through
 * makeFile(), which returns an open descriptor that they must close: one after writing the data,
 * the other at once to leave an empty file. The caller owns the returned path and removes the file
 * when finished.
 */
#include "ContactsBackup/BackupTempFiles.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "Foundation/Clock.h"
#include "Foundation/FileManager.h"
#include "Foundation/Sandbox.h"

namespace {

// The name is made and the file created in one step (mkstemps opens with O_CREAT | O_EXCL).
int makeFile(std::string_view suffix, std::string& path) {
    const std::string folder = backupTempDirectory();
    fnd::FileManager::createDirectory(folder);
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.f", std::round(fnd::Clock::now().unixTime()));
    const std::string pattern = folder + "/" + seconds + "-XXXXXX" + std::string(suffix);
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // mkstemps replaces the six X's in place, so it needs a writable, terminated buffer, and the
    // suffix length tells it how many characters to leave after them.
    const int fd = ::mkstemps(name.data(), int(suffix.size()));
    if (fd >= 0) path = name.data();
    return fd;
}

}  // namespace

std::string backupTempDirectory() { return fnd::Sandbox::tmp() + "/backup"; }

std::optional<std::string> writeTempArchive(const fnd::Data& data) {
    std::string path;
    const int fd = makeFile(".gz", path);
    if (fd < 0) return std::nullopt;
    std::size_t written = 0;
    while (written < data.size()) {
        // write may take only part of the data, so the loop goes on from what was accepted; an
        // error ends it and shows up as a shortfall below.
        const ssize_t n = ::write(fd, data.data() + written, data.size() - written);
        if (n <= 0) break;
        written += std::size_t(n);
    }
    // close stands first so that the descriptor is released even after a short write.
    const bool ok = ::close(fd) == 0 && written == data.size();
    if (!ok) {
        ::unlink(path.c_str());
        return std::nullopt;
    }
    return path;
}

std::string tempArchivePath(std::string_view suffix) {
    std::string path;
    const int fd = makeFile(suffix, path);
    if (fd < 0) return {};
    ::close(fd);
    return path;
}

void removeTemporary(const std::string& path) {
    if (!path.empty() && fnd::FileManager::fileExists(path)) fnd::FileManager::removeItem(path);
}

bool resetTempDirectory() {
    const std::string folder = backupTempDirectory();
    // Removes the folder whole, including files of a job still running, so call it only when none
    // is.
    fnd::FileManager::removeItem(folder);
    fnd::FileManager::createDirectory(folder);
    return true;
}
