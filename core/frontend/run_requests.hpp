#pragma once
// The requests of a transcription run, built the same way for the desktop host and for
// quillmark-cli: the settings with what the caller chose over them. Each caller only turns its
// own input (bridge JSON, command-line flags) into the choices below.

#include "core/frontend/app_settings.hpp"
#include "core/images/queue_file.hpp"
#include "core/processing/run_request.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quillmark::platform {
class CredentialStore;
}

namespace quillmark::frontend {

// What every request of one host or CLI process works with.
struct FrontendContext {
  std::optional<std::filesystem::path> workingFolder = {};  // none: the run logs that one is needed
  storage::HandleStore* handles = nullptr;  // where source folders are remembered; may be null
  platform::CredentialStore* credentials = nullptr;  // null: the system's store
};

// The context's credential store: the one it names, else the system's.
platform::CredentialStore& credentialsOf(const FrontendContext& context);

// A live run's choices over the settings; each empty one takes the setting.
struct RunOverrides {
  std::optional<std::string> provider = {};
  std::vector<std::string> models = {};  // the first transcribes, the others make versions
  std::optional<int> workers = {};       // kept within 1 to 5
  std::optional<std::string> name = {};
  // A test run of the first N pages: the queue is cut to the documents that hold them.
  std::optional<int> pageLimit = {};
  std::optional<bool> linePositions = {};
  std::optional<std::string> baseUrl = {};  // the local server's address over the stored one
  std::optional<std::string> apiKey = {};   // over the credential store's (findApiKey)
  std::optional<std::filesystem::path> sourceFolder = {};  // remembered for the new batch
};

struct ResumeOverrides {
  std::string batchId = {};
  std::optional<std::filesystem::path> sourceFolder = {};  // scanned instead of the remembered one
  std::optional<std::string> apiKey = {};
  std::optional<std::string> provider = {};  // instead of the selected one
  std::optional<std::string> model = {};     // instead of the provider's primary model
  std::optional<std::string> baseUrl = {};   // the local server's, instead of the stored one
};

// The provider a run with these choices uses: the chosen one, else the selected one. Throws
// util::Error (Invalid) "Unknown provider: {id}".
std::string runProviderId(const AppSettings& settings, const std::optional<std::string>& chosen);

// The live run of `queue`. Throws util::Error (Invalid) for an unknown provider or a page
// limit below 1, and whatever the credential store throws for a provider that needs a key.
processing::LiveRunRequest liveRunRequest(const AppSettings& settings, const RunOverrides& overrides,
                                          std::vector<images::QueueFile> queue, const FrontendContext& context);

// A resume of a saved batch: the chosen (else the selected) provider with its configured
// primary model alone (or the chosen model), the settings' worker count and line positions.
// Throws util::Error (Invalid) "Unknown provider: {id}".
processing::ResumeRequest resumeRequest(const AppSettings& settings, const ResumeOverrides& overrides,
                                        const FrontendContext& context);

}  // namespace quillmark::frontend
