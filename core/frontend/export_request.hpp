#pragma once
// The request of one export of a saved batch, built the same way for the desktop host and for
// quillmark-cli: the batch's pages, the export settings, and the folder of its page images.

#include "core/frontend/app_settings.hpp"
#include "core/frontend/run_requests.hpp"
#include "core/results/generate_output.hpp"

#include <filesystem>
#include <optional>
#include <string>

namespace quillmark::frontend {

struct ExportOverrides {
  std::string batchId = {};
  results::ExportFormat format = results::ExportFormat::Pdf;
  bool versions = false;  // every saved version of each page as well
  // The folder of the original images; none: the one remembered for the batch.
  std::optional<std::filesystem::path> sourceFolder = {};
};

// Throws util::Error (Invalid): no working folder ("No working folder is set"), "Batch {id} not
// found", a named source folder that is not a folder; (Io) when the batch cannot be read. A
// damaged batch gives the pages its records hold (a link to another batch is refused).
results::ExportRequest exportRequest(const AppSettings& settings, const ExportOverrides& overrides,
                                     const FrontendContext& context);

}  // namespace quillmark::frontend
