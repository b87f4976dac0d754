#pragma once
// A planned PDF read again when a live run or a send gets to it: the file inside the library
// and its document text, fresh from the cache (extracted again when the file changed since it
// was planned), or why it cannot be read; and the page of it to clean.

#include "core/library/document_cache.hpp"
#include "core/library/document_text.hpp"

#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>

namespace quillmark::cleanup {

struct PlannedFile {
  std::filesystem::path pdf;
  library::DocumentText document;
  std::string problem;  // "File not found", or why its text cannot be read; empty once read
};

// std::nullopt when `stop` fired while its text was being extracted.
std::optional<PlannedFile> readPlannedFile(const library::CachePlace& place, const std::string& relativePath,
                                           std::stop_token stop);

// The page numbered `pageNumber` when it still has text, else nullptr.
const library::PageText* pageWithText(const library::DocumentText& document, int pageNumber);

}  // namespace quillmark::cleanup
