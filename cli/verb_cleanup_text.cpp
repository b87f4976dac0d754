// quillmark-cli cleanup-text: the AI clean-up of one page of OCR text. The cleaned text goes to
// stdout, the cost to stderr; --json prints the result record instead.

#include "cli/output.hpp"
#include "cli/provider_choice.hpp"
#include "cli/flags.hpp"
#include "core/engine/cleanup_error.hpp"
#include "core/engine/cleanup_page.hpp"
#include "core/util/error.hpp"


namespace quillmark::cli {
namespace {

struct CleanupOptions {
  std::string file;
  ProviderFlags provider;
  std::optional<std::string> image;
};

int runCleanupText(const CleanupOptions& options, const CommonOptions& common) {
  // The chosen provider fills in the request, and then the page-specific fields are set.
  const ProviderChoice choice = chooseProvider(options.provider);
  const auto& image = options.image;
  engine::CleanupPageRequest request = cleanupRequestFor(choice);
  // The OCR text is the raw bytes of FILE.
  request.ocrText = readFileBytes(options.file);
  if (image) request.imageBase64 = pageImageBase64(*image);
  // The mode follows whether --image was given: "text-image" also sends the encoded page image,
  // and "text" sends only the text.
  request.mode = image ? "text-image" : "text";
  try {
    // Only CleanupError is caught below. Other errors leave this function.
    const engine::CleanupPageResult result = engine::cleanupPage(request);
    if (common.json) {
      nlohmann::ordered_json record = {
          {"cleanedText", result.cleanedText}, {"model", result.model}, {"provider", result.provider}};
      // The cost key appears only when the result has a cost.
      if (result.cost) record["cost"] = *result.cost;
      printJsonLine(record);
      return kExitSuccess;
    }
    printLine(result.cleanedText);
    // Text goes to stdout and cost to stderr, so redirecting stdout captures only the cleaned
    // text.
    printError("cost " + dollars(result.cost));
    return kExitSuccess;
  } catch (const engine::CleanupError& error) {
    // The reply was rejected but paid for: say what it cost.
    printError(error.what());
    printError("cost " + dollars(error.cost()));
    // A rejected reply ends with status 1, after its cost has been reported.
    return kExitFailed;
  }
}

}  // namespace

Verb cleanupTextVerb() {
  std::vector<Flag<CleanupOptions>> flags = providerFlags(&CleanupOptions::provider);
  flags.push_back({"--image", "IMG", "the page image (JPEG or PNG): text + image mode",
                   [](CleanupOptions& options, const std::string& value) { options.image = value; }});
  return makeVerb<CleanupOptions>({
      .name = "cleanup-text",
      .summary = "Clean up one page of OCR text with an AI provider",
      .operands = "FILE",
      .description = "Sends the OCR text in FILE (and, with --image, the page image as JPEG) with the\n"
                     "clean-up prompt of the settings and prints the cleaned text. The cost goes to stderr;\n"
                     "--json prints {cleanedText, model, provider, cost} instead.",
      .notes = "The key comes from QUILLMARK_API_KEY when set, else from the credential store.",
      .exitStatus = "Exit status: 0 success, 1 the clean-up failed, 2 usage error.",
      .flags = std::move(flags),
      .takeOperands =
          [](CleanupOptions& options, std::vector<std::string> operands) {
            // Exactly one FILE is needed. When there are extras, the error names the last one.
            if (operands.empty()) throw UsageError{"cleanup-text needs a text file"};
            if (operands.size() > 1) throw UsageError{"unexpected argument '" + operands.back() + "'"};
            options.file = operands[0];
          },
      .run = runCleanupText,
  });
}

}  // namespace quillmark::cli
