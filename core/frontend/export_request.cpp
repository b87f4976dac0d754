/*
 * Builds the export request of one saved batch. The batch is checked and loaded, or recovered when
 * damaged. Its name and pages go into the request with the settings' export options. The image
 * folder comes from the caller or from the handle store. Saved versions are read from the batch
 * folder only when asked for.
 */
#include "core/frontend/export_request.hpp"

#include "core/storage/batch_list.hpp"
#include "core/storage/batch_repair.hpp"
#include "core/storage/layout.hpp"
#include "core/storage/source_folders.hpp"
#include "core/util/error.hpp"

namespace quillmark::frontend {
namespace {

namespace fs = std::filesystem;

std::optional<fs::path> sourceFolderOf(const ExportOverrides& overrides, const FrontendContext& context) {
  if (overrides.sourceFolder) {
    std::error_code error;
    // The error code keeps is_directory from throwing; a path that cannot be checked counts as not
    // a folder.
    if (!fs::is_directory(*overrides.sourceFolder, error)) {
      throw util::Error(util::ErrorKind::Invalid, overrides.sourceFolder->string() + " is not a folder");
    }
    return overrides.sourceFolder;
  }
  // Without a handle store no folder can have been remembered, so the request has no source
  // folder.
  if (!context.handles) return std::nullopt;
  return storage::getSourceFolder(*context.handles, overrides.batchId);
}

// A damaged batch exports what its page records hold (see storage::recoverBatch): exporting
// writes nothing into the batch, and the pages are what the user wants back.
storage::LoadedBatch batchToExport(const fs::path& workingFolder, const std::string& batchId) {
  const auto check = storage::checkBatch(workingFolder, batchId);
  if (!check) throw util::Error(util::ErrorKind::Invalid, "Batch " + batchId + " not found");
  // Any damage found by the check sends the batch to recoverBatch with that check; only an
  // undamaged batch is loaded normally.
  if (check->damage != storage::BatchDamage::None) return storage::recoverBatch(workingFolder, batchId, *check);
  auto batch = storage::loadBatch(workingFolder, batchId);
  if (!batch) throw util::Error(util::ErrorKind::Invalid, "Batch " + batchId + " not found");
  return std::move(*batch);
}

}  // namespace

results::ExportRequest exportRequest(const AppSettings& settings, const ExportOverrides& overrides,
                                     const FrontendContext& context) {
  // Checked first because the batch and its version folder are both found under the working
  // folder.
  if (!context.workingFolder) throw util::Error(util::ErrorKind::Invalid, "No working folder is set");
  storage::LoadedBatch batch = batchToExport(*context.workingFolder, overrides.batchId);
  results::ExportRequest request;
  request.format = overrides.format;
  request.batchName = batch.manifest.name;
  request.records = std::move(batch.transcriptions);
  request.settings = settings.exports;
  request.sourceFolder = sourceFolderOf(overrides, context);
  if (overrides.versions) {
    request.versions = results::loadExportVersions(storage::batchFolder(*context.workingFolder, overrides.batchId),
                                                   request.records);
  }
  return request;
}

}  // namespace quillmark::frontend
