#pragma once
// Temporary files of the backup: archives going up or coming down and the files the restores
// decompress. They all live in tmp/backup under the home folder, which belongs to the backup
// alone (the rest of tmp is other modules' caches). Each name is new: the time in seconds since
// 1970, then a random part; the file is created exclusively, so that two jobs of the same second
// never share one.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "Foundation/Value.h"

// What a backup's archive may unpack to: the cards or events of a phone, far below it, and
// never what a crafted archive of a few MiB could inflate to.
inline constexpr std::size_t kMaxUnpackedArchiveBytes = std::size_t(64) << 20;

// Writes the bytes to a new file "tmp/backup/<time>-<random>.gz"; its path, or nothing when it
// cannot be written (nothing is left behind then).
std::optional<std::string> writeTempArchive(const fnd::Data& data);

// A new empty file "tmp/backup/<time>-<random><suffix>", made to reserve the name for the caller,
// who writes it (and files named after it, such as the path plus ".gz"); empty when none can be
// made.
std::string tempArchivePath(std::string_view suffix = {});

// Removes a temporary file when it is there (a missing one is no error).
void removeTemporary(const std::string& path);

// Empties tmp/backup (and makes it when missing). Always true, as callers rely on.
bool resetTempDirectory();

// tmp/backup under the home folder.
std::string backupTempDirectory();
