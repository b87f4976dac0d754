/*
 * Applies partial RunFields changes to a RunState and turns changes or whole states into ordered
 * JSON for the window. A change serializes only the keys it touches, with cleared values as null,
 * while a whole state writes every key. The per-type toJson helpers build the nested objects,
 * leaving out optional members that are unset.
 */
#include "core/processing/run_state.hpp"

namespace quillmark::processing {
namespace {

using Json = nlohmann::ordered_json;

Json toJson(const ActiveTask& task) {
  Json json = {{"batchId", task.batchId},
               {"batchName", task.batchName},
               {"status", task.status == TaskStatus::Paused ? "paused" : "processing"},
               {"progress",
                {{"total", task.progress.total},
                 {"completed", task.progress.completed},
                 {"failed", task.progress.failed},
                 {"totalCost", task.progress.totalCost}}}};
  if (task.currentFile) json["currentFile"] = *task.currentFile;
  return json;
}

Json toJson(const ProcessingStats& stats) {
  Json json = {{"batchId", stats.batchId},     {"total", stats.total},
               {"completed", stats.completed}, {"failed", stats.failed},
               {"versionsCompleted", stats.versionsCompleted}, {"totalCost", stats.totalCost},
               {"startTime", stats.startTime}};
  if (stats.endTime) json["endTime"] = *stats.endTime;
  return json;
}

Json toJson(const TestRunCalibration& calibration) {
  return {{"provider", calibration.provider},
          {"models", calibration.models},
          {"pages", calibration.pages},
          {"costPerPage", calibration.costPerPage}};
}

Json toJson(const RetryCountdown& wait) {
  return {{"message", wait.message}, {"fileName", wait.fileName}, {"until", wait.until}};
}

// Relies on the to_json that nlohmann finds for BatchManifest.
Json toJson(const storage::BatchManifest& manifest) { return Json(manifest); }

template <class T>
Json orNull(const std::optional<T>& value) {
  // An unset optional becomes JSON null rather than a missing key.
  return value ? toJson(*value) : Json(nullptr);
}

template <class T>
void putChange(Json& json, const char* key, const FieldChange<T>& change) {
  // An untouched field is left out, while a field changed to nothing is written as null.
  if (change.changed()) json[key] = orNull(change.value());
}

}  // namespace

void RunState::apply(const RunFields& changes) {
  // Only fields present in the change are copied; unset ones leave the state as it was.
  if (changes.isProcessing) isProcessing = *changes.isProcessing;
  if (changes.pauseProcessing) pauseProcessing = *changes.pauseProcessing;
  if (changes.cancelProcessing) cancelProcessing = *changes.cancelProcessing;
  changes.activeTask.applyTo(activeTask);
  changes.processingStats.applyTo(processingStats);
  changes.currentBatch.applyTo(currentBatch);
  changes.testRunCalibration.applyTo(testRunCalibration);
  // retryWait is replaced when the change carries one and is never cleared here.
  if (changes.retryWait) retryWait = changes.retryWait;
}

Json runFieldsToJson(const RunFields& changes) {
  // Starts as an empty object so a change with nothing set still serializes as {}.
  Json json = Json::object();
  if (changes.isProcessing) json["isProcessing"] = *changes.isProcessing;
  if (changes.pauseProcessing) json["pauseProcessing"] = *changes.pauseProcessing;
  if (changes.cancelProcessing) json["cancelProcessing"] = *changes.cancelProcessing;
  putChange(json, "activeTask", changes.activeTask);
  putChange(json, "processingStats", changes.processingStats);
  putChange(json, "currentBatch", changes.currentBatch);
  putChange(json, "testRunCalibration", changes.testRunCalibration);
  if (changes.retryWait) json["retryWait"] = toJson(*changes.retryWait);
  return json;
}

Json runStateToJson(const RunState& state) {
  Json json = {{"isProcessing", state.isProcessing},
               {"pauseProcessing", state.pauseProcessing},
               {"cancelProcessing", state.cancelProcessing},
               {"activeTask", orNull(state.activeTask)},
               {"processingStats", orNull(state.processingStats)},
               {"currentBatch", orNull(state.currentBatch)},
               {"testRunCalibration", orNull(state.testRunCalibration)}};
  // Unlike the other optional fields, an absent retryWait is omitted rather than written as null.
  if (state.retryWait) json["retryWait"] = toJson(*state.retryWait);
  return json;
}

}  // namespace quillmark::processing
