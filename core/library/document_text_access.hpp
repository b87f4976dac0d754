#pragma once
// One document's text for the features that read it: the viewer and clean-up planning want it
// fresh, searching takes whatever is cached. Both return normalised records.

#include "core/library/document_cache.hpp"
#include "core/library/document_text.hpp"

#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>

namespace quillmark::library {

// The file at `relativePath` (slash-separated) inside the library, or std::nullopt when any
// step is missing or the path would leave the library (absolute, "..", empty steps).
std::optional<std::filesystem::path> resolveLibraryFile(const std::filesystem::path& root,
                                                        const std::string& relativePath);

// The cached record when, unless `force`, its relativePath, size and modification time all
// equal the file's; else extracts the file, writes the cache and returns the new record.
// Throws util::Error (Invalid) "Could not resolve file: {relativePath}" for a missing file,
// and as PdfTextReader::read does.
DocumentText documentTextForViewing(const CachePlace& place, const std::string& relativePath, bool force = false,
                                    std::stop_token stop = {});

// Any cached record of that path, without comparing size or time; only a missing record is
// extracted (and cached). std::nullopt when there is none and the file cannot be resolved.
// Throws as PdfTextReader::read does.
std::optional<DocumentText> documentTextForSearching(const CachePlace& place, const std::string& relativePath,
                                                     std::stop_token stop = {});

}  // namespace quillmark::library
