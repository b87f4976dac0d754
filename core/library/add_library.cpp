/*
 * Makes a chosen folder a library. It first turns the folder into an absolute path that must be a
 * readable directory. It then picks the library's id: the id the folder had when it was last
 * removed, or a fresh one. Under the library's lock it checks the registry for the same folder and
 * appends the library in the same registry change. A reattached library has its discarded and
 * removed marks and its session caches cleared. Cache folders are made last, and failures there
 * are ignored.
 */
#include "core/library/add_library.hpp"

#include "core/library/library_access.hpp"
#include "core/library/library_paths.hpp"
#include "core/library/list_libraries.hpp"
#include "core/library/registry.hpp"
#include "core/library/cleanup_listings.hpp"
#include "core/storage/iso_time.hpp"
#include "core/util/error.hpp"
#include "core/util/text_helpers.hpp"
#include "core/util/uuid.hpp"

namespace quillmark::library {
namespace {

namespace fs = std::filesystem;

fs::path checkedFolder(const fs::path& folder) {
  std::error_code error;
  // The same error code serves both calls; any error, or a path that is not a directory, ends in
  // the Invalid error below.
  fs::path absolute = fs::weakly_canonical(fs::absolute(folder, error), error);
  if (error || !fs::is_directory(absolute, error)) {
    throw util::Error(util::ErrorKind::Invalid, folder.string() + " is not a folder");
  }
  if (!storage::hasFolderPermission(absolute, storage::FolderMode::Read)) {
    throw util::Error(util::ErrorKind::Invalid, folder.string() + " cannot be read");
  }
  return absolute;
}

// The same folder twice would be one library listed twice, and removing one copy with its
// cache would delete the other's.
void refuseRegistered(const std::vector<LibraryFolder>& folders, LibraryAccess& access, const fs::path& folder) {
  for (const auto& library : folders) {
    const auto stored = access.storedFolder(library.id);
    if (stored && isSameFolder(*stored, folder)) {
      throw util::Error(util::ErrorKind::Invalid,
                        "This folder is already in the Library as \"" + library.name + "\".");
    }
  }
}

void makeCacheFolders(const fs::path& root) {
  std::error_code ignored;  // a read-only library still works, through the fallback copies
  fs::create_directories(cacheFolder(root) / kDocumentCacheFolderName, ignored);
  fs::create_directories(cacheFolder(root) / kCleanupsFolderName, ignored);
}

}  // namespace

AddedLibrary addLibrary(const LibraryContext& context, const fs::path& folder, const std::optional<std::string>& name) {
  AddedLibrary added;
  added.root = checkedFolder(folder);
  LibraryAccess access(context.database);
  const auto removedId = access.removedIdOf(added.root);
  LibraryFolder& library = added.library;
  // Reusing the removed id brings back its cache, clean-ups and group members, which all key on
  // the id.
  library.id = removedId.value_or(util::randomUuid());
  // A name that is blank once trimmed falls back to the folder's own name, so "  " for a folder
  // named Letters gives "Letters".
  const std::string given = name ? std::string(util::trimSpace(*name)) : std::string();
  library.name = given.empty() ? added.root.filename().string() : given;
  library.createdAt = storage::nowIso();
  added.reattached = removedId.has_value();
  {
    const auto lock = lockLibrary(library.id);
    // The duplicate check runs inside the registry change, so the list it checks is the one the
    // new entry joins.
    changeRegistry(context.workingFolder, [&](std::vector<LibraryFolder>& folders) {
      refuseRegistered(folders, access, added.root);
      access.storeFolder(library.id, added.root);
      folders.push_back(library);
      return true;
    });
    // Session caches are dropped because the old index and clean-up listing may no longer match
    // what is on disk.
    if (added.reattached) {
      access.clearDiscarded(library.id);
      dropSessionCaches(library.id);
      access.forgetRemoved(library.id);
    }
    makeCacheFolders(added.root);
  }
  tell(context.log, processing::info("Added library \"" + library.name + "\". Counting files in the background…"));
  return added;
}

// 1 gives "1 PDF"; 0 and 2 give "0 PDFs" and "2 PDFs".
std::string pdfCount(std::int64_t n) { return std::to_string(n) + (n == 1 ? " PDF" : " PDFs"); }

}  // namespace quillmark::library
