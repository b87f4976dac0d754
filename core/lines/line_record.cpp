/*
 * Builds the line-box record saved with a page. buildLineRecord wraps the model's entries in a
 * record together with the frame of the task's edits. When positions are wanted and recognition is
 * available, it gets the page's words from PageRecognition and merges them in. PageRecognition
 * keeps one shared future per task id, so recognition runs once per task. In the merge, a line
 * takes a recognition box only when it was placed surely, whole, and on a box no other line surely
 * got; otherwise it falls back to the model's entry at the same index when the texts match.
 */
#include "core/lines/line_record.hpp"

#include "core/lines/line_alignment.hpp"
#include "core/lines/line_frame.hpp"
#include "core/lines/line_text_match.hpp"

namespace quillmark::lines {
namespace {

using Json = nlohmann::ordered_json;

inline constexpr const char* kModelSource = "gemini";
inline constexpr const char* kOcrSource = "ocr";

bool isSure(const LinePlacement& placement) {
  // Lines split over rows never have a score, so they are never sure.
  return placement.box && placement.score && *placement.score >= kSurePlacement;
}

// Lines placed surely on a box no other line was surely placed on, by line index.
std::map<std::size_t, Box> uniqueSurePlacements(const std::vector<LinePlacement>& placements) {
  // Boxes are compared for exact equality as map keys. Two lines placed on identical words count
  // as sharing, and neither is kept.
  std::map<Box, std::size_t> sharing;
  std::map<std::size_t, std::size_t> perLine;
  for (const auto& placement : placements) {
    ++perLine[placement.of];
    if (isSure(placement)) ++sharing[*placement.box];
  }
  std::map<std::size_t, Box> unique;
  for (const auto& placement : placements) {
    // Requiring one placement per line also excludes lines split over rows.
    if (perLine[placement.of] == 1 && isSure(placement) && sharing[*placement.box] == 1) {
      unique[placement.of] = *placement.box;
    }
  }
  return unique;
}

// The model's line at the same index, when it holds the same text and a box.
std::optional<Json> modelLineFor(const Json& modelRecord, std::size_t index, const std::string& line) {
  // A null model record, or one without `lines`, offers no fallback.
  if (!modelRecord.is_object() || !modelRecord.contains("lines")) return std::nullopt;
  const Json& lines = modelRecord["lines"];
  if (index >= lines.size() || !lines[index].is_object() || !lines[index].contains("box")) return std::nullopt;
  const Json& entry = lines[index];
  // The texts are compared after normalisation, so differences that normalisation erases still
  // match. The entry then takes the current line's text.
  if (!entry.contains("text") || !entry["text"].is_string() ||
      normalizedText(entry["text"].get<std::string>()) != normalizedText(line)) {
    return std::nullopt;
  }
  return Json{{"text", line}, {"box", entry["box"]}, {"source", modelRecord.value("source", kModelSource)}};
}

}  // namespace

PageRecognition::PageRecognition(const platform::TextRecognizer* recognizer) : recognizer_(recognizer) {}

std::vector<PageWord> PageRecognition::words(const std::string& taskId, std::string_view sentImageBase64) {
  std::promise<std::vector<PageWord>> promise;
  std::shared_future<std::vector<PageWord>> result;
  {
    // The map is touched only under the lock, and the recogniser is called outside it, so other
    // tasks are not held up while one page is recognised.
    std::lock_guard lock(mutex_);
    const auto found = byTask_.find(taskId);
    if (found != byTask_.end()) {
      result = found->second;
    } else {
      // The first caller for a task stores its future and counts one recognition; later callers
      // copy that future.
      byTask_[taskId] = promise.get_future().share();
      ++recognitions_;
    }
  }
  // A later caller waits for the first caller's result, or gets its exception rethrown.
  if (result.valid()) return result.get();
  try {
    promise.set_value(pageWordsFrom(recognizer_->recognizeBase64(sentImageBase64)));
  } catch (...) {
    // The failure is stored in the shared state, so every waiter and every later call for this
    // task sees the same exception; nothing retries.
    promise.set_exception(std::current_exception());
  }
  std::lock_guard lock(mutex_);
  // The lock is taken again because other tasks may be changing the map. The future here is
  // already ready, so get() returns at once or rethrows.
  return byTask_[taskId].get();
}

std::size_t PageRecognition::recognitions() const {
  std::lock_guard lock(mutex_);
  return recognitions_;
}

std::optional<Json> mergeWithRecognition(std::string_view text, const std::vector<PageWord>& words,
                                         const Json& modelRecord, const std::optional<Json>& frame) {
  const std::vector<std::string> lines = nonEmptyLines(text);
  const auto fromOcr = uniqueSurePlacements(placeLinesOnWords(lines, words, kDefaultMinimumSimilarity));
  Json merged = Json::array();
  bool anyBox = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (const auto box = fromOcr.find(i); box != fromOcr.end()) {
      merged.push_back({{"text", lines[i]}, {"box", box->second}, {"source", kOcrSource}});
      anyBox = true;
    } else if (auto modelLine = modelLineFor(modelRecord, i, lines[i])) {
      merged.push_back(std::move(*modelLine));
      anyBox = true;
    } else {
      merged.push_back({{"text", lines[i]}});
    }
  }
  // When no line got a box from either source, the model record is returned unchanged, or nothing
  // when there is none.
  if (!anyBox) return modelRecord.is_null() ? std::nullopt : std::optional<Json>(modelRecord);
  // This point is reached without recognition boxes only if a model entry was used, and that
  // requires the model record to be an object, so value() has an object to read.
  const std::string source = !fromOcr.empty() ? kOcrSource : modelRecord.value("source", kOcrSource);
  Json record = {{"source", source}};
  if (frame) record["frame"] = *frame;
  record["lines"] = std::move(merged);
  return record;
}

std::optional<Json> buildLineRecord(const LineRecordInput& input) {
  const auto frameOfEdits = frameFromEdits(input.task.edits);
  const std::optional<Json> frame = frameOfEdits ? std::optional(frameToJson(*frameOfEdits)) : std::nullopt;
  Json modelRecord = nullptr;
  // An empty or non-array list of model lines produces no model record.
  if (input.modelLines && input.modelLines->is_array() && !input.modelLines->empty()) {
    modelRecord = {{"source", kModelSource}};
    if (frame) modelRecord["frame"] = *frame;
    modelRecord["lines"] = *input.modelLines;
  }
  const auto modelOnly = [&] { return modelRecord.is_null() ? std::nullopt : std::optional<Json>(modelRecord); };
  // Without positions or recognition, only the model's boxes are kept.
  if (!input.positionsWanted || !input.recognition || !input.recognition->available()) return modelOnly();
  try {
    const auto words = input.recognition->words(input.task.id, input.sentImageBase64);
    return mergeWithRecognition(input.text, words, modelRecord, frame);
  } catch (const std::exception& error) {
    if (input.warn) {
      input.warn("The computer's text recognition failed on " + input.task.fileName +
                 ", so its line positions are the model's only: " + error.what());
    }
    return modelOnly();
  }
}

}  // namespace quillmark::lines
