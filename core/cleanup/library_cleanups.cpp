/*
 * Ties clean-up storage to one registered library: the lock and discarded marker come from the
 * library module, the places from its granted folder and the working folder, and warnings go to
 * the context's log.
 */
#include "core/cleanup/library_cleanups.hpp"

#include "core/library/library_access.hpp"
#include "core/library/library_paths.hpp"

namespace quillmark::cleanup {

LibraryCleanups::LibraryCleanups(library::LibraryContext context, std::string id)
    : context_(std::move(context)), id_(std::move(id)) {
  // Checked first, so a bad id fails when the object is built, before any lock or path is made
  // from it.
  library::checkLibraryId(id_);
}

void LibraryCleanups::underLock(const std::function<void(bool removed)>& work) {
  const platform::NamedLockGuard lock = library::lockLibrary(id_);
  work(library::LibraryAccess(context_.database).isDiscarded(id_));
}

CleanupPlaces LibraryCleanups::places() const {
  CleanupPlaces places;
  // The in-library place stays unset when the database grants no folder; the fallback is set in
  // every case.
  if (const auto root = library::LibraryAccess(context_.database).grantedFolder(id_)) {
    places.inLibrary = library::cacheFolder(*root) / library::kCleanupsFolderName;
  }
  places.fallback = library::fallbackFolder(context_.workingFolder, id_) / library::kCleanupsFolderName;
  return places;
}

CleanupLog LibraryCleanups::log() const {
  return [log = context_.log](const std::string& message) { library::tell(log, processing::warning(message)); };
}

}  // namespace quillmark::cleanup
