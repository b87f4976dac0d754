/*
 * Builds the editor's reprocess request for one saved page. It takes the selected provider's
 * settings and resolved key, the editor's models and the batch's remembered source folder.
 */
#include "core/frontend/reprocess_request.hpp"

#include "core/frontend/api_key.hpp"
#include "core/platform/text_recognition.hpp"
#include "core/storage/source_folders.hpp"
#include "core/util/error.hpp"

namespace quillmark::frontend {

review::ReprocessRequest reprocessRequest(const AppSettings& settings, const ReprocessOverrides& overrides,
                                          const FrontendContext& context) {
  if (!context.workingFolder) throw util::Error(util::ErrorKind::Invalid, "No working folder is set", "Operation");
  const std::string& providerId = settings.selectedProvider;
  review::ReprocessRequest request;
  request.workingFolder = *context.workingFolder;
  request.batchId = overrides.batchId;
  request.pageId = overrides.pageId;
  if (context.handles) request.sourceFolder = storage::getSourceFolder(*context.handles, overrides.batchId);
  request.providerId = providerId;
  // A copy, so the key set on the next line goes into the request and not into AppSettings.
  request.settings = settings.provider(providerId);
  // A missing key becomes "", so the provider refuses it; a store failure for a provider needing a
  // key still throws.
  request.settings.apiKey = findApiKey(providerId, credentialsOf(context)).value_or("");
  request.models = overrides.models;
  request.linePositions = settings.linePositions;
  request.recognizer = &platform::systemTextRecognizer();
  return request;
}

}  // namespace quillmark::frontend
