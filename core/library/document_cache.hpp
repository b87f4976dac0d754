#pragma once
// Document text records on disk: `QUILLMARK_CACHE/cache/{docHash}.json` inside the library
// folder, and a fallback copy under `library/{id}/cache/` in the working folder, written only
// when the library folder refuses the write (a read-only drive) and read after the in-library
// copy. Records come back normalised (transcription_pdf.hpp).

#include "core/library/document_text.hpp"
#include "core/library/library_log.hpp"

#include <filesystem>
#include <optional>
#include <string>

namespace quillmark::library {

// Where one library's records live.
struct CachePlace {
  std::filesystem::path workingFolder;
  std::string libraryId;
  std::filesystem::path libraryRoot;  // empty when no grant is known: only the fallback is read
};

// The record of `docHash`, normalised; std::nullopt when neither copy exists or a copy cannot
// be used (unreadable, not a record, or recorded for another path), so the caller extracts
// again. Never throws for a bad file.
std::optional<DocumentText> readDocumentText(const CachePlace& place, const std::string& docHash);

// Writes the record into the library folder (creating the folders); when that fails, logs "In-library
// cache write failed; falling back to working dir: {reason}" as a warning and writes the
// fallback copy. Throws util::Error (Io) when both fail.
void writeDocumentText(const CachePlace& place, const DocumentText& document, const LibraryLog& log = {});

}  // namespace quillmark::library
