#pragma once
// The clean-ups of one registered library: its lock and discarded marker as the library module
// keeps them, and the two places its clean-ups live in.

#include "core/cleanup/cleanup_store.hpp"
#include "core/cleanup/library_guard.hpp"
#include "core/library/library_context.hpp"

#include <string>

namespace quillmark::cleanup {

// Keeps a copy of the context (which borrows the app database). Thread-safe.
class LibraryCleanups : public LibraryGuard {
public:
  // Throws util::Error (Invalid) for an id that cannot name a folder.
  LibraryCleanups(library::LibraryContext context, std::string id);

  void underLock(const std::function<void(bool removed)>& work) override;

  // QUILLMARK_CACHE/cleanups of the library folder when it is readable now, and
  // library/{id}/cleanups of the working folder.
  CleanupPlaces places() const;
  // Messages for the user, as warnings in the context's log.
  CleanupLog log() const;
  const std::string& id() const { return id_; }

private:
  library::LibraryContext context_;
  std::string id_;
};

}  // namespace quillmark::cleanup
