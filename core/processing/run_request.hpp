#pragma once
// What a run is started with: the documents, the provider and models, the worker count, and
// the services it works through (the page driver, the waits), which tests may replace.

#include "core/engine/transcribe_page.hpp"
#include "core/images/queue_file.hpp"
#include "core/platform/text_recognition.hpp"
#include "core/processing/time_tracker.hpp"
#include "core/storage/handle_store.hpp"

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quillmark::processing {

constexpr int kDefaultThreadCount = 2;
constexpr int kMaxThreadCount = 5;
constexpr int kPageRetries = 3;

using PageTranscriber = std::function<engine::DriverResult(const engine::PageTranscription&)>;

struct RunServices {
  // engine::transcribePage unless a test needs to see or steer each call.
  PageTranscriber transcribe;
  engine::DriverTiming driverTiming = engine::realDriverTiming();
  engine::ClientServices client = engine::defaultClientServices();
  long long hardTimeoutMs = TimeTracker::kHardTimeoutMs;
  std::chrono::milliseconds pauseStep{500};
  std::chrono::milliseconds batcherInterval{500};
  std::chrono::milliseconds saverInterval{3000};
  // Where pages kept for the versions phase wait; the application's cache folder when empty.
  std::filesystem::path temporaryFolder;
  // Source folders of batches; none means they are neither remembered nor looked up.
  storage::HandleStore* handles = nullptr;
  // The computer's text recognition, which places transcribed lines when positions are wanted;
  // null when the platform offers none.
  const platform::TextRecognizer* recognizer = &platform::systemTextRecognizer();
};

// The provider of a run. `models` are the selected models: the first is the primary (it
// replaces settings.primaryModel.model), the others make versions. Empty: the provider's
// configured primary model alone.
struct RunProvider {
  std::string id;
  engine::ProviderSettings settings;
  std::vector<std::string> models;
};

struct LiveRunRequest {
  std::optional<std::filesystem::path> workingFolder;
  std::vector<images::QueueFile> queue;
  RunProvider provider;
  int threadCount = kDefaultThreadCount;
  std::optional<std::string> name;
  std::optional<int> pageLimit;  // a test run
  bool linePositions = false;
  std::optional<std::filesystem::path> pendingSourceFolder;
  RunServices services;
};

struct ResumeRequest {
  std::optional<std::filesystem::path> workingFolder;
  std::string batchId;
  // Scanned instead of the batch's remembered source folder when given.
  std::optional<std::filesystem::path> sourceFolder;
  RunProvider provider;  // its configured primary model; no versions
  int threadCount = kDefaultThreadCount;
  bool linePositions = false;
  RunServices services;
};

}  // namespace quillmark::processing
