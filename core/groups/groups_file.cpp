#include "core/groups/groups_file.hpp"

#include "core/library/library_paths.hpp"
#include "core/platform/json_file.hpp"
#include "core/platform/named_lock.hpp"
#include "core/util/error.hpp"

#include <optional>
#include <set>

namespace quillmark::groups {
namespace {

[[noreturn]] void unreadable(const std::filesystem::path& file, const std::string& reason) {
  throw util::Error(util::ErrorKind::Format,
                    "The groups file " + file.string() + " could not be read (" + reason + "); it was left as it is.");
}

void checkDistinctIds(const std::filesystem::path& file, const std::vector<LibraryGroup>& groups) {
  std::set<std::string> seen;
  for (const auto& group : groups) {
    if (!seen.insert(group.id).second) unreadable(file, "two groups with the id " + group.id);
  }
}

void writeGroups(const std::filesystem::path& workingFolder, const std::vector<LibraryGroup>& groups) {
  const auto file = groupsFile(workingFolder);
  std::error_code ignored;
  std::filesystem::create_directories(file.parent_path(), ignored);
  platform::writeJsonFile(file, nlohmann::ordered_json{{"groups", groups}});
}

}  // namespace

std::filesystem::path groupsFile(const std::filesystem::path& workingFolder) {
  return workingFolder / library::kLibraryFolderName / kGroupsFileName;
}

std::vector<LibraryGroup> readGroups(const std::filesystem::path& workingFolder) {
  const auto file = groupsFile(workingFolder);
  std::optional<nlohmann::ordered_json> json;
  try {
    json = platform::readJsonFile(file);
  } catch (const util::Error& error) {
    if (error.kind() != util::ErrorKind::Format) throw;
    unreadable(file, "not valid JSON");
  }
  if (!json) return {};
  const auto entries = json->is_object() ? json->find("groups") : json->end();
  if (entries == json->end() || !entries->is_array()) unreadable(file, "no list of groups");
  std::vector<LibraryGroup> groups;
  for (const auto& entry : *entries) {
    try {
      groups.push_back(entry.get<LibraryGroup>());
    } catch (const nlohmann::json::exception&) {
      unreadable(file, "a group or a member without the fields it needs");
    }
  }
  checkDistinctIds(file, groups);
  return groups;
}

std::vector<LibraryGroup> changeGroups(const std::filesystem::path& workingFolder,
                                       const std::function<bool(std::vector<LibraryGroup>&)>& change) {
  const auto lock = platform::NamedLocks::shared().acquire(kGroupsLockName);
  auto groups = readGroups(workingFolder);
  if (change(groups)) writeGroups(workingFolder, groups);
  return groups;
}

}  // namespace quillmark::groups
