#pragma once
// The two PDF formats: text only (`pdf`) and every page image followed by its text
// (`pdf-with-images`). Both write straight into a file, page by page.

#include "core/results/export_settings.hpp"
#include "core/results/export_text.hpp"

#include <filesystem>
#include <optional>
#include <stop_token>
#include <vector>

namespace quillmark::results {

// Throws util::Error (Io) when the file cannot be written or a font the text needs is missing,
// CancelledError when `stop` fires between pages. `versions` may be null.
void generatePdf(const std::filesystem::path& path, const std::vector<storage::TranscriptionRecord>& records,
                 const ExportSettings& settings, const VersionsMap* versions, std::stop_token stop = {});

// Pages without a usable source image (or without a source folder) use their thumbnail; a page
// with neither gets its text pages only.
void generatePdfWithImages(const std::filesystem::path& path,
                           const std::vector<storage::TranscriptionRecord>& records,
                           const std::optional<std::filesystem::path>& sourceFolder, const ExportSettings& settings,
                           const VersionsMap* versions, std::stop_token stop = {});

}  // namespace quillmark::results
