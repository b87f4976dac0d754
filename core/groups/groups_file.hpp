#pragma once
// The groups file, `library/groups.json` in the working folder: {"groups": [LibraryGroup, ...]}
// in creation order.
//
// A file that cannot be read is an error, never an empty list: reading it as empty and saving
// the next change would drop every group. Every change holds the named lock
// "quillmark-library-groups" around its read-modify-write, so two windows or a window and
// quillmark-cli changing groups at once lose nothing; the file is replaced atomically, so a
// crash leaves the old file or the new one, never half of either.

#include "core/groups/library_group.hpp"

#include <filesystem>
#include <functional>
#include <vector>

namespace quillmark::groups {

inline constexpr const char* kGroupsFileName = "groups.json";
inline constexpr const char* kGroupsLockName = "quillmark-library-groups";

std::filesystem::path groupsFile(const std::filesystem::path& workingFolder);

// A missing file is no groups. Throws util::Error (Format) "The groups file {path} could not be
// read ({reason}); it was left as it is." for a file that is not a groups file, (Io) when it
// cannot be read.
std::vector<LibraryGroup> readGroups(const std::filesystem::path& workingFolder);

// Reads the groups, lets `change` edit them and writes them back, all under the groups lock.
// Nothing is written when `change` returns false; nothing is written either when it throws,
// and the exception passes on. Returns the groups as left. Throws util::Error as readGroups,
// and (Io) when the file cannot be written, leaving the old one as it was.
std::vector<LibraryGroup> changeGroups(const std::filesystem::path& workingFolder,
                                       const std::function<bool(std::vector<LibraryGroup>&)>& change);

}  // namespace quillmark::groups
