/*
 * Sends one stored page again to a list of models and stores each answer as a new version.
 * reprocessPage loads the page once: its record, its edits from the manifest, and the image
 * rebuilt from the source folder by pageImageForSending. Then, for each model, it calls the page
 * driver, logs the driver's notes, builds the version with its line record, saves it and logs the
 * outcome. A single PageRecognition is handed to every model's line record. All progress and
 * failures go through the request's optional log callback, and only cancellation leaves as an
 * exception.
 */
#include "core/review/reprocess.hpp"

#include "core/engine/stop_kind.hpp"
#include "core/images/image_edits.hpp"
#include "core/images/page_encoding.hpp"
#include "core/images/page_task.hpp"
#include "core/images/source_page.hpp"
#include "core/lines/line_record.hpp"
#include "core/review/version_labels.hpp"
#include "core/storage/batch_store.hpp"
#include "core/storage/iso_time.hpp"
#include "core/storage/layout.hpp"
#include "core/storage/page_store.hpp"
#include "core/storage/versions.hpp"
#include "core/util/base64.hpp"
#include "core/util/error.hpp"
#include "core/util/uuid.hpp"

namespace quillmark::review {
namespace {

constexpr const char* kSourceMissing = "Source file not found. Please relocate the source folder.";

// The part after the first comma of a data URL, its base64 payload; a string with no comma is
// returned whole.
std::string_view dataUrlPayload(std::string_view dataUrl) {
  const auto comma = dataUrl.find(',');
  return comma == std::string_view::npos ? dataUrl : dataUrl.substr(comma + 1);
}

// The callback is optional; without one, entries are dropped.
void logTo(const ReprocessRequest& request, processing::LogEntry entry) {
  if (request.log) request.log(entry);
}

images::PageTask pageTaskOf(const storage::TranscriptionRecord& record, const std::optional<storage::Json>& edits) {
  images::PageTask task;
  task.id = record.fileId;
  task.fileName = record.fileName;
  task.parentFileName = record.parentFileName;
  task.pageNumber = record.pageNumber;
  // The task is rebuilt from the stored record so that buildLineRecord gets the page's ids, names,
  // page number and edits.
  task.originalFileId = std::string(images::documentIdOfTask(record.fileId));
  if (edits) task.edits = images::editsFromJson(*edits);
  return task;
}

struct PageToSend {
  storage::TranscriptionRecord record;
  std::optional<storage::Json> edits;
  std::string image;
};

PageToSend loadPage(const ReprocessRequest& request) {
  const auto batchFolder = storage::batchFolder(request.workingFolder, request.batchId);
  if (!std::filesystem::is_directory(batchFolder)) throw util::Error(util::ErrorKind::Invalid, "Batch directory not found");
  auto record = storage::readTranscription(batchFolder, request.pageId);
  if (!record) throw util::Error(util::ErrorKind::Invalid, "Transcription " + request.pageId + " not found");
  const auto manifest = storage::readManifest(request.workingFolder, request.batchId);
  // A batch without a manifest passes an empty file list to the edits lookup.
  const auto edits = storage::editsForPage(batchFolder, manifest ? manifest->files : std::vector<storage::ManifestFile>{},
                                           request.pageId);
  // The image is built here, before any model runs, so one read and encode serves every model.
  std::string image = pageImageForSending(request.sourceFolder, *record, edits, request.stop);
  return PageToSend{std::move(*record), edits, std::move(image)};
}

engine::DriverResult transcribeWith(const ReprocessRequest& request, const std::string& model, const std::string& image) {
  engine::PageTranscription page;
  page.providerId = request.providerId;
  page.settings = request.settings;
  // An empty model name keeps the provider's primary model.
  if (!model.empty()) page.settings.primaryModel.model = model;
  page.imageBase64 = image;
  page.retries = kReprocessRetries;
  page.stop = request.stop;
  page.linePositions = request.linePositions;
  page.services = request.services;
  page.timing = request.timing;
  // The dialog shows the newest line: a wait the provider asked for reads as such, not as a hang.
  page.waiting = [&request](const engine::RetryWait& wait) { logTo(request, processing::warning(engine::retryWaitText(wait))); };
  return engine::transcribePage(page);
}

void logDriverNotes(const ReprocessRequest& request, const std::string& model, const engine::DriverResult& result) {
  // Missing line positions and an early stop are warnings only; the version is still made from the
  // text that came back.
  if (result.linesMissing) logTo(request, processing::warning("No line positions from " + model + ": " + *result.linesMissing));
  if (!result.stoppedEarly) return;
  const std::string notice(engine::stopNotice(*result.stoppedEarly));
  logTo(request, processing::warning("Stopped early with " + model + ". " + notice));
}

storage::VersionRecord makeVersion(const ReprocessRequest& request, const PageToSend& page, const std::string& model,
                                   const engine::DriverResult& result, lines::PageRecognition& recognition) {
  const images::PageTask task = pageTaskOf(page.record, page.edits);
  // Recognition is passed only when it is available; otherwise the line record is built without
  // it. Warnings raised while building it go to the Activity Log.
  const lines::LineRecordInput input{task, result.text, result.lines, page.image, request.linePositions,
                                      recognition.available() ? &recognition : nullptr,
                                      [&request](const std::string& message) { logTo(request, processing::warning(message)); }};
  storage::VersionRecord version;
  version.versionId = util::randomUuid();
  version.fileId = page.record.fileId;
  // The model name the provider reports wins over the requested one; an empty report falls back to
  // the request.
  version.model = result.model.empty() ? model : result.model;
  version.provider = request.providerId;
  version.transcription = result.text;
  version.timestamp = storage::nowIso();
  version.cost = result.cost;
  version.positions = lines::buildLineRecord(input);
  version.stoppedEarly = engine::stopKindField(result.stoppedEarly);
  version.edits = page.edits;
  return version;
}

std::string createdMessage(const std::string& model, std::optional<double> cost) {
  std::string message = "Created version with " + model;
  // An unknown or zero cost adds nothing; 0.0123 gives " (cost: $0.0123)".
  if (cost && *cost > 0) message += " (cost: " + costLabel(cost) + ")";
  return message;
}

}  // namespace

std::string pageImageForSending(const std::optional<std::filesystem::path>& sourceFolder,
                                const storage::TranscriptionRecord& record, const std::optional<storage::Json>& edits,
                                std::stop_token stop) {
  // Both the folder and the record's source file name are needed; either one missing gives the
  // same relocate message as a loader that finds nothing.
  if (!sourceFolder || !record.sourceFileName) throw util::Error(util::ErrorKind::Invalid, kSourceMissing);
  images::SourcePageLoader loader(*sourceFolder, *record.sourceFileName);
  const auto dataUrl = loader.load(record.pageNumber, stop);
  if (!dataUrl) throw util::Error(util::ErrorKind::Invalid, kSourceMissing);
  const images::ImageEdits imageEdits = edits ? images::editsFromJson(*edits) : images::ImageEdits{};
  const std::string_view payload = dataUrlPayload(*dataUrl);
  // A page with a page number and no edits is sent as loaded, only fitted to the upload limits;
  // anything else is decoded from base64 and re-encoded with its edits applied.
  if (record.pageNumber && !images::hasEdits(imageEdits)) return images::fitForUpload(std::string(payload));
  return images::fitForUpload(images::encodePageForSending(util::base64Decode(payload), imageEdits));
}

std::vector<storage::VersionRecord> reprocessPage(const ReprocessRequest& request) {
  PageToSend page;
  try {
    // A loading error is logged as one "Reprocess failed" line and gives an empty list, but
    // cancellation is rethrown so the caller's stop ends the work.
    page = loadPage(request);
  } catch (const util::Error& failure) {
    if (failure.kind() == util::ErrorKind::Cancelled) throw;
    logTo(request, processing::error(std::string("Reprocess failed: ") + failure.what()));
    return {};
  } catch (const std::exception& failure) {
    logTo(request, processing::error(std::string("Reprocess failed: ") + failure.what()));
    return {};
  }
  const auto batchFolder = storage::batchFolder(request.workingFolder, request.batchId);
  // One recognition object is created per call and passed to every model's line record.
  lines::PageRecognition recognition(request.recognizer);
  std::vector<std::string> models = request.models;
  // With no models chosen, there is one run with the provider's primary model.
  if (models.empty()) models.push_back(request.settings.primaryModel.model);
  std::vector<storage::VersionRecord> made;
  for (const std::string& model : models) {
    logTo(request, processing::info("Processing with " + model + "..."));
    try {
      const engine::DriverResult result = transcribeWith(request, model, page.image);
      logDriverNotes(request, model, result);
      storage::VersionRecord version = makeVersion(request, page, model, result, recognition);
      storage::saveVersion(batchFolder, version);
      logTo(request, processing::success(createdMessage(model, version.cost)));
      // Inserting at the front makes the returned list newest first; a model that fails adds
      // nothing.
      made.insert(made.begin(), std::move(version));
    } catch (const util::Error& failure) {
      // Cancellation leaves the loop: the versions already saved stay on disk, but the list made
      // so far is not returned.
      if (failure.kind() == util::ErrorKind::Cancelled) throw;
      logTo(request, processing::error("Failed with " + model + ": " + failure.what()));
    } catch (const std::exception& failure) {
      logTo(request, processing::error("Failed with " + model + ": " + failure.what()));
    }
  }
  return made;
}

}  // namespace quillmark::review
