#include "core/library/registry.hpp"

#include "core/library/library_paths.hpp"
#include "core/platform/json_file.hpp"
#include "core/util/error.hpp"

#include <algorithm>

namespace quillmark::library {
namespace {

constexpr const char* kRegistryLockName = "quillmark-library-registry";

[[noreturn]] void unreadable(const std::filesystem::path& file, const std::string& reason) {
  throw util::Error(util::ErrorKind::Format, "The Library list " + file.string() + " could not be read (" +
                                                 reason + "); it was left as it is.");
}

}  // namespace

std::vector<LibraryFolder> readRegistry(const std::filesystem::path& workingFolder) {
  const auto file = registryFile(workingFolder);
  std::optional<nlohmann::ordered_json> json;
  try {
    json = platform::readJsonFile(file);
  } catch (const util::Error& error) {
    if (error.kind() != util::ErrorKind::Format) throw;
    unreadable(file, "not valid JSON");
  }
  if (!json) return {};
  const auto folders = json->is_object() ? json->find("folders") : json->end();
  if (folders == json->end() || !folders->is_array()) unreadable(file, "no list of folders");
  std::vector<LibraryFolder> result;
  for (const auto& entry : *folders) {
    try {
      result.push_back(entry.get<LibraryFolder>());
    } catch (const nlohmann::json::exception&) {
      unreadable(file, "an entry without an id or a name");
    }
  }
  return result;
}

void writeRegistry(const std::filesystem::path& workingFolder, const std::vector<LibraryFolder>& folders) {
  const auto file = registryFile(workingFolder);
  std::error_code ignored;
  std::filesystem::create_directories(file.parent_path(), ignored);
  platform::writeJsonFile(file, nlohmann::ordered_json{{"folders", folders}});
}

platform::NamedLockGuard lockRegistry() { return platform::NamedLocks::shared().acquire(kRegistryLockName); }

std::vector<LibraryFolder> changeRegistry(const std::filesystem::path& workingFolder,
                                          const std::function<bool(std::vector<LibraryFolder>&)>& change) {
  const auto lock = lockRegistry();
  auto folders = readRegistry(workingFolder);
  if (change(folders)) writeRegistry(workingFolder, folders);
  return folders;
}

std::optional<LibraryFolder> findLibrary(const std::vector<LibraryFolder>& folders, const std::string& id) {
  const auto found = std::find_if(folders.begin(), folders.end(), [&](const auto& folder) { return folder.id == id; });
  if (found == folders.end()) return std::nullopt;
  return *found;
}

}  // namespace quillmark::library
