#pragma once
// One export of a batch: the format's file written under its output name
// ("{base} - {stamp}.pdf"...) into a folder. The desktop app exports into a private folder
// and hands the file on as a download; quillmark-cli writes into the folder the user named.

#include "core/results/export_names.hpp"
#include "core/results/export_settings.hpp"
#include "core/results/export_text.hpp"

#include <chrono>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace quillmark::results {

struct ExportRequest {
  ExportFormat format = ExportFormat::Pdf;
  std::vector<storage::TranscriptionRecord> records;  // display order
  std::string batchName;
  ExportSettings settings;
  std::optional<std::filesystem::path> sourceFolder;
  std::optional<VersionsMap> versions;  // only when versions are exported
  std::chrono::system_clock::time_point time = std::chrono::system_clock::now();
};

struct ExportResult {
  // The file written; nothing when PAGE XML left every page out.
  std::optional<std::filesystem::path> path;
  std::vector<std::string> leftOut;  // PAGE XML: file names of the pages without an image size
};

// Writes the export into `targetFolder` (created when missing) under its output name, or the
// next free one ("... (2).pdf") when a file of that name exists: nothing is ever replaced. Throws util::Error: Invalid for a batch without
// pages or PAGE XML without a source folder; Io when writing fails (nothing is left behind);
// CancelledError when `stop` fires.
ExportResult generateOutput(const ExportRequest& request, const std::filesystem::path& targetFolder,
                            std::stop_token stop = {});

// The versions of the given pages as the export takes them: only pages that have any.
VersionsMap loadExportVersions(const std::filesystem::path& batchFolder,
                               const std::vector<storage::TranscriptionRecord>& records);

}  // namespace quillmark::results
