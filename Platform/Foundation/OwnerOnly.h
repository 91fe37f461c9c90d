#pragma once
// What the app makes is its own, as in the phone's app sandbox: the file manager makes new files
// 0600 and new folders 0700 (each missing one on the way), whatever they hold, and the stores do the
// same for their files and journals.
#include <string>

namespace fnd {

inline constexpr unsigned kOwnerOnlyFileMode = 0600;
inline constexpr unsigned kOwnerOnlyFolderMode = 0700;

// Takes the group's and others' rights off an existing file or folder (not a symbolic link); false
// when it is none of these or cannot be changed.
bool makeOwnerOnly(const std::string& path);

}  // namespace fnd
