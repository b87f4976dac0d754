/*
 * Locates, reads and rewrites the groups list through platform::JsonListFile, adding a
 * duplicate-id check on read and a named lock around each change.
 */
#include "core/groups/groups_file.hpp"

#include "core/library/library_paths.hpp"
#include "core/platform/json_list_file.hpp"
#include "core/platform/named_lock.hpp"

#include <set>

namespace quillmark::groups {
namespace {

platform::JsonListFile groupsListFile(const std::filesystem::path& workingFolder) {
  // The list key "groups" and the wording used when the file cannot be read.
  return {groupsFile(workingFolder), "groups", "The groups file", "a group or a member without the fields it needs"};
}

}  // namespace

std::filesystem::path groupsFile(const std::filesystem::path& workingFolder) {
  return workingFolder / library::kLibraryFolderName / kGroupsFileName;
}

std::vector<LibraryGroup> readGroups(const std::filesystem::path& workingFolder) {
  const auto file = groupsListFile(workingFolder);
  auto groups = platform::readJsonListFile<LibraryGroup>(file);
  // Changes find their group by id: two with one id would make them act on the wrong one.
  std::set<std::string> seen;
  for (const auto& group : groups) {
    if (!seen.insert(group.id).second) platform::throwUnreadable(file, "two groups with the id " + group.id);
  }
  return groups;
}

std::vector<LibraryGroup> changeGroups(const std::filesystem::path& workingFolder,
                                       const std::function<bool(std::vector<LibraryGroup>&)>& change) {
  // `lock` lives to the end of the function, so the read, the change and the write all happen
  // while it is held; reading inside the lock is what lets a change see every earlier write.
  const auto lock = platform::NamedLocks::shared().acquire(kGroupsLockName);
  auto groups = readGroups(workingFolder);
  if (change(groups)) platform::writeJsonListFile(groupsListFile(workingFolder), groups);
  return groups;
}

}  // namespace quillmark::groups
