/*
 * Reads and writes the library registry through a list-file description rebuilt on each call, and
 * serialises edits with a named lock. changeRegistry is the path for edits: it takes the lock,
 * reads the current list, lets the caller edit it and writes only when the caller reports a
 * change, so two editors never write over each other's read.
 */
#include "core/library/registry.hpp"

#include "core/library/library_paths.hpp"
#include "core/platform/json_list_file.hpp"

#include <algorithm>

namespace quillmark::library {
namespace {

constexpr const char* kRegistryLockName = "quillmark-library-registry";

platform::JsonListFile registryListFile(const std::filesystem::path& workingFolder) {
  // The list sits under the "folders" key, and "The Library list" is the wording of the read error
  // the header documents.
  return {registryFile(workingFolder), "folders", "The Library list", "an entry without an id or a name"};
}

}  // namespace

std::vector<LibraryFolder> readRegistry(const std::filesystem::path& workingFolder) {
  return platform::readJsonListFile<LibraryFolder>(registryListFile(workingFolder));
}

void writeRegistry(const std::filesystem::path& workingFolder, const std::vector<LibraryFolder>& folders) {
  platform::writeJsonListFile(registryListFile(workingFolder), folders);
}

platform::NamedLockGuard lockRegistry() { return platform::NamedLocks::shared().acquire(kRegistryLockName); }

std::vector<LibraryFolder> changeRegistry(const std::filesystem::path& workingFolder,
                                          const std::function<bool(std::vector<LibraryFolder>&)>& change) {
  // The lock is taken before the read, so the list handed to `change` cannot go stale before the
  // write; it is released when `lock` leaves scope after the write.
  const auto lock = lockRegistry();
  auto folders = readRegistry(workingFolder);
  if (change(folders)) writeRegistry(workingFolder, folders);
  return folders;
}

// Linear search on id; with duplicate ids the first in registration order wins, and the result is
// a copy.
std::optional<LibraryFolder> findLibrary(const std::vector<LibraryFolder>& folders, const std::string& id) {
  const auto found = std::find_if(folders.begin(), folders.end(), [&](const auto& folder) { return folder.id == id; });
  if (found == folders.end()) return std::nullopt;
  return *found;
}

}  // namespace quillmark::library
