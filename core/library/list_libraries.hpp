#pragma once
// Listing, finding and renaming registered libraries.

#include "core/library/library_context.hpp"
#include "core/library/library_folder.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quillmark::library {

// The registry's libraries in registration order, after clearing discarded markers left on
// registered libraries by an interrupted removal (and dropping their cached index). Throws
// util::Error when the registry cannot be read.
std::vector<LibraryFolder> listLibraries(const LibraryContext& context);

// The library with that id, else the one with that name (exactly, then ignoring case). Throws
// util::Error (Invalid) "No library "{key}"" when none matches, and when a name matches more
// than one library.
LibraryFolder findLibraryByIdOrName(const std::vector<LibraryFolder>& libraries, const std::string& key);

// Gives the library the trimmed name. Throws util::Error (Invalid) for an empty name or an
// unknown id.
LibraryFolder renameLibrary(const LibraryContext& context, const std::string& id, const std::string& name);

// The library's folder when it can be read now. Throws util::Error (Invalid, name "Permission")
// "Permission needed to read "{name}"." when it cannot (a drive that is not attached, a folder
// moved or made unreadable).
std::filesystem::path readableRoot(const LibraryContext& context, const LibraryFolder& library);

}  // namespace quillmark::library
