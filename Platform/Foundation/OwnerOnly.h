#pragma once
// What the app makes is its own, as in the phone's app sandbox: the file manager makes new files
// 0600 and new folders 0700 (each missing one on the way), whatever they hold, and the stores do the
// same for their files and journals.
#include <cstddef>
#include <string>
#include <vector>

namespace fnd {

inline constexpr unsigned kOwnerOnlyFileMode = 0600;
inline constexpr unsigned kOwnerOnlyFolderMode = 0700;

// Takes the group's and others' rights off an existing file or folder (not a symbolic link); false
// when it is none of these or cannot be changed. The caller names a file of the app's own, so a
// file with more than one name is narrowed too.
bool makeOwnerOnly(const std::string& path);

// What one pass of makeFoldersOwnerOnly did.
struct OwnerOnlyPass {
    std::size_t entries = 0;   // files and folders looked at
    std::size_t narrowed = 0;  // of them, those that were wider and are owner-only now
    std::size_t failed = 0;    // those that stayed wider, or folders whose contents could not be read
};

// Makes the named folders of `root` owner-only, with every file and folder in them to any depth, as
// makeOwnerOnly makes one: only what is wider changes, and nothing gains a right. `root` itself is
// left as it is. Symbolic links are neither changed nor followed, and other kinds of entry are left
// alone, as is a file with more than one name (a hard link may lead to a file outside the app's
// folders, which the pass never changes). Safe beside the app's own writers: each change is made to the very entry that was looked
// at, and an entry that goes away meanwhile is passed over.
OwnerOnlyPass makeFoldersOwnerOnly(const std::string& root, const std::vector<std::string>& folders);

}  // namespace fnd
