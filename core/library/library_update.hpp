#pragma once
// Changing one library's registry entry under its library lock.

#include "core/library/library_folder.hpp"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace quillmark::library {

// Applies `change` to the entry with that id (the id itself cannot change) and saves the
// registry, under the library lock and the registry lock. Returns the merged record, or
// std::nullopt when the id is unknown. Throws util::Error as readRegistry/writeRegistry do.
std::optional<LibraryFolder> updateLibrary(const std::filesystem::path& workingFolder, const std::string& id,
                                           const std::function<void(LibraryFolder&)>& change);

}  // namespace quillmark::library
