#pragma once
// Adding a folder to the Library. A folder that was in the Library before comes back under its
// old id, with its cache, clean-ups and group members, which all key on the id.

#include "core/library/library_context.hpp"
#include "core/library/library_folder.hpp"

#include <filesystem>
#include <optional>
#include <string>

namespace quillmark::library {

struct AddedLibrary {
  LibraryFolder library;
  std::filesystem::path root;  // the folder, absolute
  bool reattached = false;     // a removed library's id was reused
};

// Registers `folder` (name: `name` trimmed, else the folder's own name) and creates its
// QUILLMARK_CACHE/cache and cleanups folders when it can. Reads nothing but the folder itself:
// counting is the caller's next step. Logs "Added library "{name}". Counting files in the
// background…". Throws util::Error (Invalid) when the folder is missing or unreadable, or is
// already a registered library ("This folder is already in the Library as "{name}"."), and as
// the registry does.
AddedLibrary addLibrary(const LibraryContext& context, const std::filesystem::path& folder,
                        const std::optional<std::string>& name = std::nullopt);

// "1 PDF", "{n} PDFs".
std::string pdfCount(std::int64_t n);

}  // namespace quillmark::library
