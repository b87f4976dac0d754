#pragma once
// What the run tests share: documents made in the test's folder, a provider on loopback with
// fixed prices, and a listener that keeps everything a window would have been told.

#include "core/catalogue/price_lookup.hpp"
#include "core/images/queue_file.hpp"
#include "core/platform/json_file.hpp"
#include "core/processing/run_request.hpp"
#include "core/processing/run_session.hpp"
#include "tests/support/sample_documents.hpp"
#include "tests/support/temp_folder.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

namespace quillmark::processing::test {

using testing::writeJpeg;
using testing::writePdf;

// $1 per million input tokens, $10 per million output tokens: 1000 + 100 tokens cost $0.002.
class FixedPrices final : public catalogue::PriceLookup {
public:
  std::optional<catalogue::ModelPrice> findPrice(std::string_view, std::string_view) const override {
    return catalogue::ModelPrice{1, 10};
  }
};

inline images::QueueFile queued(const std::string& id, const std::filesystem::path& path) {
  images::QueueFile file;
  file.id = id;
  file.path = path;
  file.name = path.filename().string();
  file.size = std::filesystem::file_size(path);
  file.type = path.extension() == ".pdf" ? images::FileKind::Pdf : images::FileKind::Image;
  return file;
}

// Everything a window would have heard, in order.
class Window {
public:
  RunListener listener() {
    return [this](const RunUpdate& update) {
      std::lock_guard lock(mutex_);
      for (const auto& entry : update.logs) logs_.push_back(entry.level + ": " + entry.message);
      // The fields as the window reads them, keys and all.
      const nlohmann::ordered_json fields = runFieldsToJson(update.fields);
      for (const auto& [name, value] : fields.items()) fields_[name] = value;
      if (fields.contains("processingStats")) noteTotal(fields["processingStats"]);
      results_ += static_cast<int>(update.results.size());
      if (update.clearResults) results_ = static_cast<int>(update.results.size());
      if (update.view) views_.push_back(*update.view);
    };
  }
  std::vector<std::string> logs() const {
    std::lock_guard lock(mutex_);
    return logs_;
  }
  bool logged(const std::string& line) const {
    const auto all = logs();
    return std::find(all.begin(), all.end(), line) != all.end();
  }
  nlohmann::ordered_json field(const std::string& name) const {
    std::lock_guard lock(mutex_);
    return fields_.contains(name) ? fields_[name] : nlohmann::ordered_json();
  }
  std::vector<std::string> views() const {
    std::lock_guard lock(mutex_);
    return views_;
  }
  // Each total the processing view was shown, in order, repeats left out.
  std::vector<int> totals() const {
    std::lock_guard lock(mutex_);
    return totals_;
  }
  int results() const {
    std::lock_guard lock(mutex_);
    return results_;
  }

private:
  void noteTotal(const nlohmann::ordered_json& stats) {
    if (!stats.is_object()) return;
    const int total = stats.value("total", 0);
    if (totals_.empty() || totals_.back() != total) totals_.push_back(total);
  }

  mutable std::mutex mutex_;
  std::vector<std::string> logs_;
  nlohmann::ordered_json fields_ = nlohmann::ordered_json::object();
  std::vector<std::string> views_;
  int results_ = 0;
  std::vector<int> totals_;
};

// Waits that take no time, so retries and rate limits do not slow the tests.
inline engine::DriverTiming instantWaits() {
  return {[](std::chrono::milliseconds, std::stop_token stop) { return !stop.stop_requested(); },
          [] { return std::chrono::milliseconds(0); }};
}

inline RunProvider openAiProvider(std::vector<std::string> models = {}) {
  RunProvider provider;
  provider.id = "openai";
  provider.settings.apiKey = "sk-test";
  provider.settings.primaryModel.model = "gpt-test";
  provider.settings.primaryModel.prompt = "Transcribe this page.";
  provider.models = std::move(models);
  return provider;
}

inline RunServices testServices(const catalogue::PriceLookup& prices, const std::filesystem::path& temporary) {
  RunServices services;
  services.driverTiming = instantWaits();
  services.client = engine::defaultClientServices();
  services.client.prices = &prices;
  services.pauseStep = std::chrono::milliseconds(20);
  services.batcherInterval = std::chrono::milliseconds(20);
  services.saverInterval = std::chrono::milliseconds(50);
  services.temporaryFolder = temporary;
  return services;
}

inline std::vector<std::filesystem::path> filesIn(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  if (!std::filesystem::is_directory(folder)) return files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace quillmark::processing::test
