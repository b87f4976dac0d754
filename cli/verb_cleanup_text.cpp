// quillmark-cli cleanup-text: the AI clean-up of one page of OCR text. The cleaned text goes to
// stdout, the cost to stderr; --json prints the result record instead.

#include "cli/output.hpp"
#include "cli/provider_choice.hpp"
#include "cli/verb.hpp"
#include "core/engine/cleanup_error.hpp"
#include "core/engine/cleanup_page.hpp"
#include "core/util/error.hpp"


namespace quillmark::cli {
namespace {

int runCleanupText(const VerbArguments& arguments) {
  std::vector<std::string> rest = arguments.rest;
  const ProviderChoice choice = chooseProvider(rest);
  const auto image = takeOption(rest, "--image");
  if (rest.size() != 1 || rest[0].starts_with("--")) {
    throw UsageError{rest.empty() ? "cleanup-text needs a text file" : "unexpected argument '" + rest.back() + "'"};
  }
  engine::CleanupPageRequest request;
  request.ocrText = readFileBytes(rest[0]);
  if (image) request.imageBase64 = pageImageBase64(*image);
  request.mode = image ? "text-image" : "text";
  request.providerName = choice.provider;
  request.apiKey = choice.apiKey;
  request.baseUrl = choice.baseUrl;
  request.primaryModel = choice.model;
  if (!choice.cleanupPrompt.empty()) request.promptTemplate = choice.cleanupPrompt;
  try {
    const engine::CleanupPageResult result = engine::cleanupPage(request);
    if (arguments.common.json) {
      nlohmann::ordered_json record = {
          {"cleanedText", result.cleanedText}, {"model", result.model}, {"provider", result.provider}};
      if (result.cost) record["cost"] = *result.cost;
      printJsonLine(record);
      return kExitSuccess;
    }
    printLine(result.cleanedText);
    printError("cost " + dollars(result.cost));
    return kExitSuccess;
  } catch (const engine::CleanupError& error) {
    // The reply was rejected but paid for: say what it cost.
    printError(error.what());
    printError("cost " + dollars(error.cost()));
    return kExitFailed;
  }
}

}  // namespace

Verb cleanupTextVerb() {
  return {.name = "cleanup-text",
          .synopsis = "FILE [--provider ID] [--model M] [--base-url URL] [--image IMG] [--json]",
          .summary = "Clean up one page of OCR text with an AI provider",
          .help = "Sends the OCR text in FILE (and, with --image, the page image as JPEG) with the\n"
                  "clean-up prompt of the settings and prints the cleaned text. The cost goes to stderr;\n"
                  "--json prints {cleanedText, model, provider, cost} instead.\n\n"
                  "  --provider ID     openrouter, google, openai, anthropic or local; default: Settings\n"
                  "  --model M         the model; default: the provider's primary model in Settings\n"
                  "  --base-url URL    the local server's address; default: Settings\n"
                  "  --image IMG       the page image (JPEG or PNG): text + image mode\n\n"
                  "The key comes from QUILLMARK_API_KEY when set, else from the credential store.\n\n"
                  "Exit status: 0 success, 1 the clean-up failed, 2 usage error.",
          .run = runCleanupText};
}

}  // namespace quillmark::cli
