#pragma once
// Sending one saved page again, to more models, from the editor: the page is read afresh from
// its source file with the edits it was made with, each chosen model transcribes it through the
// page driver in turn, and each answer is saved as a new version of the page. One model failing
// does not stop the others.

#include "core/engine/transcribe_page.hpp"
#include "core/platform/text_recognition.hpp"
#include "core/processing/log_entry.hpp"
#include "core/storage/records.hpp"

#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace quillmark::review {

inline constexpr int kReprocessRetries = 3;

struct ReprocessRequest {
  std::filesystem::path workingFolder;
  std::string batchId;
  std::string pageId;
  std::optional<std::filesystem::path> sourceFolder;  // the batch's remembered source folder
  std::string providerId;
  engine::ProviderSettings settings;  // the provider's; each model replaces its primary model
  std::vector<std::string> models;    // empty: the provider's primary model
  bool linePositions = false;
  // The computer's text recognition for line positions; null when the platform has none.
  const platform::TextRecognizer* recognizer = nullptr;
  engine::ClientServices services = engine::defaultClientServices();
  engine::DriverTiming timing = engine::realDriverTiming();
  std::stop_token stop;
  // The Activity Log lines as they happen ("Processing with {model}...", "Created version with
  // {model}", "Failed with {model}: {error}", "Reprocess failed: {error}"). Called on the
  // caller's thread.
  std::function<void(const processing::LogEntry&)> log;
};

// The versions made, newest first. Failures are logged, never thrown, except cancellation
// (util::CancelledError), which ends the work after the versions already saved.
std::vector<storage::VersionRecord> reprocessPage(const ReprocessRequest& request);

// The page's image as it is sent: read from the source folder (a PDF page rendered at 300 dpi),
// with its edits applied at JPEG quality 0.95 unless it is a PDF page without edits, within the
// upload limits. Throws util::Error "Source file not found. Please relocate the source folder."
std::string pageImageForSending(const std::optional<std::filesystem::path>& sourceFolder,
                                const storage::TranscriptionRecord& record,
                                const std::optional<storage::Json>& edits, std::stop_token stop = {});

}  // namespace quillmark::review
