#pragma once
// The request of the editor's reprocessing of one saved page, built the same way for every
// front end: the selected provider with its key, the models the editor chose, the settings'
// line positions and the batch's remembered source folder.

#include "core/frontend/app_settings.hpp"
#include "core/frontend/run_requests.hpp"
#include "core/review/reprocess.hpp"

#include <string>
#include <vector>

namespace quillmark::frontend {

struct ReprocessOverrides {
  std::string batchId = {};
  std::string pageId = {};
  std::vector<std::string> models = {};  // empty: the provider's primary model
};

// The log, stop and services of the request are the caller's. A missing key is the provider's
// to refuse, as in a run. Throws util::Error (Invalid, name "Operation") "No working folder is
// set" without a working folder.
review::ReprocessRequest reprocessRequest(const AppSettings& settings, const ReprocessOverrides& overrides,
                                          const FrontendContext& context);

}  // namespace quillmark::frontend
