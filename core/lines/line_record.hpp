#pragma once
// The line-box record a transcribed page is saved with: the model's own boxes, improved with
// boxes from the computer's text recognition of the image that was sent, which is run at most
// once per page task however many records (versions, reprocessing) are built for it.

#include "core/images/page_task.hpp"
#include "core/lines/line_placement.hpp"
#include "core/platform/text_recognition.hpp"

#include <nlohmann/json.hpp>

#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace quillmark::lines {

// Recognised words per page task. Held by a run (or the editor) for as long as its page tasks
// may get records; safe to share between worker threads: concurrent calls for one task wait
// for the first recognition instead of starting their own.
class PageRecognition {
public:
  // `recognizer` is borrowed; null means this host has no text recognition.
  explicit PageRecognition(const platform::TextRecognizer* recognizer);

  bool available() const { return recognizer_ != nullptr; }

  // The words of the sent image of `taskId`, recognised on the first call for that task.
  // Rethrows the first call's failure on every later call.
  std::vector<PageWord> words(const std::string& taskId, std::string_view sentImageBase64);

  // How many recognitions actually ran.
  std::size_t recognitions() const;

private:
  const platform::TextRecognizer* recognizer_;
  mutable std::mutex mutex_;
  std::map<std::string, std::shared_future<std::vector<PageWord>>> byTask_;
  std::size_t recognitions_ = 0;
};

struct LineRecordInput {
  const images::PageTask& task;
  std::string_view text;                                 // the transcription
  const std::optional<nlohmann::ordered_json>& modelLines;  // the model's line entries
  std::string_view sentImageBase64;
  bool positionsWanted = false;
  PageRecognition* recognition = nullptr;  // null: no recognition offered
  std::function<void(const std::string&)> warn;
};

// {source, frame?, lines} or nothing. Recognition failures are warned about, never thrown.
std::optional<nlohmann::ordered_json> buildLineRecord(const LineRecordInput& input);

// The merge of recognised words with the model's record (null: none) for the text's lines.
std::optional<nlohmann::ordered_json> mergeWithRecognition(std::string_view text,
                                                           const std::vector<PageWord>& words,
                                                           const nlohmann::ordered_json& modelRecord,
                                                           const std::optional<nlohmann::ordered_json>& frame);

}  // namespace quillmark::lines
