#pragma once
// What the run tests share: documents made in the test's folder, a provider on loopback with
// fixed prices, and a listener that keeps everything a window would have been told.

#include "core/engine/price_lookup.hpp"
#include "core/images/queue_file.hpp"
#include "core/processing/run_request.hpp"
#include "core/processing/run_session.hpp"
#include "core/util/json_file.hpp"
#include "tests/support/temp_folder.hpp"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

namespace quillmark::processing::test {

// $1 per million input tokens, $10 per million output tokens: 1000 + 100 tokens cost $0.002.
class FixedPrices final : public engine::PriceLookup {
public:
  std::optional<engine::ModelPrice> findPrice(std::string_view, std::string_view) const override {
    return engine::ModelPrice{1, 10};
  }
};

inline void writeJpeg(const std::filesystem::path& path, int width = 300, int height = 400) {
  cv::Mat page(height, width, CV_8UC3, cv::Scalar(235, 235, 235));
  cv::rectangle(page, {20, 20}, {width - 20, 60}, cv::Scalar(20, 20, 20), cv::FILLED);
  cv::imwrite(path.string(), page);
}

// A PDF of `pages` small pages, each with one black bar.
inline void writePdf(const std::filesystem::path& path, int pages) {
  std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", ""};
  std::string kids;
  for (int page = 0; page < pages; ++page) {
    const int pageObject = 3 + 2 * page;
    kids += std::to_string(pageObject) + " 0 R ";
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 144 180] /Contents " +
                      std::to_string(pageObject + 1) + " 0 R >>");
    const std::string content = "0 g 20 " + std::to_string(20 + page % 100) + " 100 20 re f";
    objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
  }
  objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>";
  std::string pdf = "%PDF-1.4\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (const std::size_t offset : offsets) {
    char line[21];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
    pdf += line;
  }
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  std::ofstream(path, std::ios::binary) << pdf;
}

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
      for (const auto& [name, value] : update.fields.items()) fields_[name] = value;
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
  int results() const {
    std::lock_guard lock(mutex_);
    return results_;
  }

private:
  mutable std::mutex mutex_;
  std::vector<std::string> logs_;
  nlohmann::ordered_json fields_ = nlohmann::ordered_json::object();
  std::vector<std::string> views_;
  int results_ = 0;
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

inline RunServices testServices(const engine::PriceLookup& prices, const std::filesystem::path& temporary) {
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
