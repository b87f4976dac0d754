/*
 * Applies a caller's change to one registry entry inside changeRegistry's callback, while holding
 * the library's lock for the whole edit.
 */
#include "core/library/library_update.hpp"

#include "core/library/library_access.hpp"
#include "core/library/registry.hpp"

namespace quillmark::library {

std::optional<LibraryFolder> updateLibrary(const std::filesystem::path& workingFolder, const std::string& id,
                                           const std::function<void(LibraryFolder&)>& change) {
  const auto lock = lockLibrary(id);
  std::optional<LibraryFolder> merged;
  changeRegistry(workingFolder, [&](std::vector<LibraryFolder>& folders) {
    for (auto& folder : folders) {
      if (folder.id != id) continue;
      change(folder);
      // Restores the id after the change, so a callback that altered it cannot move the entry to
      // another id.
      folder.id = id;
      merged = folder;
      // The callback's result tells changeRegistry whether an entry with the id was found.
      return true;
    }
    return false;
  });
  return merged;
}

}  // namespace quillmark::library
