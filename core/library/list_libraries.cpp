/*
 * Lists, finds and renames the libraries in the registry, and resolves a library's readable folder
 * through LibraryAccess. listLibraries clears discarded markers left on libraries that are still
 * registered. findLibraryByIdOrName tries the id first and then the names. renameLibrary and
 * readableRoot report an unknown library or a missing permission as util::Error.
 */
#include "core/library/list_libraries.hpp"

#include "core/library/library_access.hpp"
#include "core/library/library_update.hpp"
#include "core/library/registry.hpp"
#include "core/library/cleanup_listings.hpp"
#include "core/util/error.hpp"
#include "core/util/text_helpers.hpp"

#include <algorithm>

namespace quillmark::library {
namespace {

std::string lowerAscii(std::string text) {
  // Casting to unsigned char keeps the bytes of non-ASCII UTF-8 text from reaching std::tolower as
  // negative values.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

[[noreturn]] void noLibrary(const std::string& key) {
  throw util::Error(util::ErrorKind::Invalid, "No library \"" + key + "\"");
}

}  // namespace

std::vector<LibraryFolder> listLibraries(const LibraryContext& context) {
  const auto folders = readRegistry(context.workingFolder);
  LibraryAccess access(context.database);
  for (const auto& folder : folders) {
    // Only libraries with a discarded marker are touched. The registry is read again under the
    // library lock, so a library whose removal finished in the meantime keeps its marker and its
    // caches.
    if (!access.isDiscarded(folder.id)) continue;
    const auto lock = lockLibrary(folder.id);
    if (!findLibrary(readRegistry(context.workingFolder), folder.id)) continue;
    access.clearDiscarded(folder.id);
    dropSessionCaches(folder.id);
  }
  // Returns the list read at the start, not the copies read again under the locks.
  return folders;
}

LibraryFolder findLibraryByIdOrName(const std::vector<LibraryFolder>& libraries, const std::string& key) {
  if (const auto byId = findLibrary(libraries, key)) return *byId;
  // Exact names are tried before case-insensitive ones. For key "Books", a library named "Books"
  // wins over one named "books". Two exact matches throw at once, with no fallback to the
  // case-insensitive pass.
  for (const bool ignoreCase : {false, true}) {
    std::vector<const LibraryFolder*> matches;
    for (const auto& library : libraries) {
      if (ignoreCase ? lowerAscii(library.name) == lowerAscii(key) : library.name == key) matches.push_back(&library);
    }
    if (matches.size() > 1) {
      throw util::Error(util::ErrorKind::Invalid, "More than one library is called \"" + key + "\"; use its id");
    }
    if (matches.size() == 1) return *matches.front();
  }
  noLibrary(key);
}

LibraryFolder renameLibrary(const LibraryContext& context, const std::string& id, const std::string& name) {
  // Trims before the empty check, so a name made only of spaces is refused.
  const std::string trimmed(util::trimSpace(name));
  if (trimmed.empty()) throw util::Error(util::ErrorKind::Invalid, "A library needs a name");
  const auto renamed = updateLibrary(context.workingFolder, id, [&](LibraryFolder& folder) { folder.name = trimmed; });
  if (!renamed) noLibrary(id);
  return *renamed;
}

std::filesystem::path readableRoot(const LibraryContext& context, const LibraryFolder& library) {
  // Asks for read mode. A library with no granted folder gets the error named "Permission".
  const auto root = LibraryAccess(context.database).grantedFolder(library.id, storage::FolderMode::Read);
  if (!root) {
    throw util::Error(util::ErrorKind::Invalid, "Permission needed to read \"" + library.name + "\".", "Permission");
  }
  return *root;
}

}  // namespace quillmark::library
