#pragma once
// Removing a library from the Library. The PDFs are never touched; the search cache and the AI
// clean-ups are kept unless asked for, so adding the folder again brings them back.

#include "core/library/library_context.hpp"

#include <string>

namespace quillmark::library {

struct RemoveOptions {
  bool deleteSearchCache = false;  // QUILLMARK_CACHE/cache and index
  bool deleteCleanups = false;     // QUILLMARK_CACHE/cleanups
};

// Aborts and waits for the library's runs and index writes, deletes what `options` asks for
// (both: the whole QUILLMARK_CACHE) inside the library and the same parts of `library/{id}/`
// in the working folder, removes the record and keeps the folder reference as a removed one.
// Without read-write permission on the folder nothing is deleted: logs the warning
// "Permission to delete from "{name}" was not granted; the library was removed from the list
// but its QUILLMARK_CACHE folder is unchanged." and removes the record. Deleting clean-ups sets
// the discarded marker, which is cleared again when the removal fails. Logs "Removed library
// "{name}"". Throws util::Error (Invalid) for an unknown id, (Io) "Could not delete library
// cache for {id}: {reason}" when the cache cannot be deleted (the library then stays).
void removeLibrary(const LibraryContext& context, const std::string& id, RemoveOptions options);

}  // namespace quillmark::library
