/*
 * Gives each batch job test its own temporary folder, a fake batch server for both providers,
 * fixed prices and a recording window, with both provider endpoint variables pointed at the server
 * for the fixture's lifetime. send writes small JPEG pages, queues them and runs a batch send,
 * returning the batch id that the window reports. poll then checks every submitted batch in the
 * same working folder with the one test key. The remaining helpers read back manifests, batch
 * folders and saved pages.
 */
#pragma once
// What the batch job tests share: a working folder, the fake batch APIs of both providers on
// loopback (the endpoints pointed at it), fixed prices, and a send of a few small pages.

#include "core/jobs/batch_send.hpp"
#include "core/jobs/job_poller.hpp"
#include "core/storage/batch_store.hpp"
#include "core/storage/layout.hpp"
#include "tests/core/processing/run_fixture.hpp"
#include "tests/support/fake_batch_server.hpp"

#include <gtest/gtest.h>

namespace quillmark::jobs::test {

using processing::test::FixedPrices;
using processing::test::Window;

inline constexpr const char* kApiKey = "key-test";

inline std::string providerName(BatchService service) { return service == BatchService::Anthropic ? "Anthropic" : "Google"; }

class JobsFixture {
public:
  testing::TempFolder folder;
  testing::FakeBatchServer server;
  // These are declared after server, so its baseUrl exists when the variables are set; they are
  // restored when the fixture is destroyed.
  testing::ScopedEnvironment anthropicEndpoint{"QUILLMARK_ENDPOINT_ANTHROPIC", server.baseUrl()};
  testing::ScopedEnvironment googleEndpoint{"QUILLMARK_ENDPOINT_GOOGLE", server.baseUrl()};
  FixedPrices prices;
  Window window;

  std::filesystem::path workingFolder() const { return folder / "work"; }

  // Default client services with prices pointed at the fixture's fixed prices, which the cost
  // assertions rely on; the pointer is valid only while the fixture lives.
  engine::ClientServices clientServices() {
    engine::ClientServices services = engine::defaultClientServices();
    services.prices = &prices;
    return services;
  }
  JobServiceFactory services() { return defaultJobServices(clientServices()); }
  // Every service gets the same test key.
  ApiKeyLookup keys() const {
    return [](BatchService) { return std::optional<std::string>(kApiKey); };
  }

  // Sends `pages` small JPEGs with `models` (the first the primary) and returns the batch id.
  std::string send(BatchService service, int pages, std::vector<std::string> models, JobLimits limits = {}) {
    processing::LiveRunRequest request;
    request.workingFolder = workingFolder();
    std::filesystem::create_directories(folder / "scans");
    for (int n = 1; n <= pages; ++n) {
      const auto path = folder / "scans" / ("page-" + std::to_string(n) + ".jpg");
      testing::writeJpeg(path);
      request.queue.push_back(processing::test::queued("doc-" + std::to_string(n), path));
    }
    request.provider.id = service == BatchService::Anthropic ? "anthropic" : "google";
    request.provider.settings.apiKey = kApiKey;
    request.provider.settings.primaryModel.prompt = "Transcribe this page.";
    request.provider.models = std::move(models);
    request.services = processing::test::testServices(prices, folder / "cache");
    processing::RunSession session(window.listener());
    sendTranscriptionBatch(session, request, {services(), limits, {}});
    // The id comes from the window's currentBatch field; when the send published no batch the
    // result is an empty string, which tests assert against.
    const auto batch = window.field("currentBatch");
    return batch.is_object() ? batch.value("id", std::string()) : std::string();
  }

  // Checks every submitted batch in the working folder, not just one id.
  PollReport poll() { return pollSubmittedBatches(workingFolder(), keys(), services()); }

  storage::BatchManifest manifest(const std::string& batchId) const {
    // value() throws if the manifest cannot be read, failing the test at that point.
    return storage::readManifest(workingFolder(), batchId).value();
  }
  std::filesystem::path batchFolder(const std::string& batchId) const {
    return storage::batchFolder(workingFolder(), batchId);
  }
  std::size_t pagesSaved(const std::string& batchId) const {
    return processing::test::filesIn(batchFolder(batchId) / storage::kTranscriptionsFolderName).size();
  }
};

}  // namespace quillmark::jobs::test
