// quillmark-cli transcribe-page: one page image through the page driver, as a run sends it
// (retries, waits, the fallback model, line positions). The text goes to stdout, cost, notes
// and warnings to stderr; --json prints the whole result record instead.

#include "cli/flags.hpp"
#include "cli/interrupt.hpp"
#include "cli/output.hpp"
#include "cli/provider_choice.hpp"
#include "core/engine/stop_kind.hpp"
#include "core/engine/transcribe_page.hpp"
#include "core/images/page_encoding.hpp"
#include "core/lines/line_record.hpp"
#include "core/platform/app_database.hpp"
#include "core/util/error.hpp"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace quillmark::cli {
namespace {

using Json = nlohmann::ordered_json;

// Filled by the flags and takeOperands; retries starts at 3, the default the help text gives.
struct PageOptions {
  std::string image;
  ProviderFlags provider;
  std::optional<std::string> promptFile;
  bool fallback = false;
  bool linePositions = false;
  int retries = 3;
};

// text, model and usedFallback are always written; every other field is added only when the driver
// set it, so an absent value is left out rather than written as null, and positions comes last.
Json resultRecord(const engine::DriverResult& result, const std::optional<Json>& positions) {
  Json record = {{"text", result.text}, {"model", result.model}};
  if (result.lines) record["lines"] = *result.lines;
  if (result.cost) record["cost"] = *result.cost;
  if (result.finishReason) record["finishReason"] = *result.finishReason;
  if (result.linesMissing) record["linesMissing"] = *result.linesMissing;
  // The stop kind is written as its name string from stopKindName.
  if (result.stoppedEarly) record["stoppedEarly"] = engine::stopKindName(*result.stoppedEarly);
  record["usedFallback"] = result.usedFallback;
  if (positions) record["positions"] = *positions;
  return record;
}

std::optional<Json> lineRecordFor(const std::string& path, const std::string& image,
                                  const engine::DriverResult& result) {
  // The line record for one image is built by wrapping it in a PageTask whose id and path are both
  // the image path, with the platform's text recognizer placing the lines.
  lines::PageRecognition recognition(&platform::systemTextRecognizer());
  images::PageTask task;
  task.id = path;
  task.fileName = std::filesystem::path(path).filename().string();
  task.path = path;
  // The image is passed through fitForUpload, and positions are always requested here, since this
  // is only called with --line-positions; warnings go to stderr.
  return lines::buildLineRecord({.task = task,
                                  .text = result.text,
                                  .modelLines = result.lines,
                                  .sentImageBase64 = images::fitForUpload(image),
                                  .positionsWanted = true,
                                  .recognition = &recognition,
                                  .warn = [](const std::string& text) { printError(text); }});
}

// The first stderr line holds cost, finish reason ("none" when absent) and, when the fallback
// answered, that model's name.
void printNotes(const engine::DriverResult& result, const std::optional<Json>& positions) {
  printError("cost " + dollars(result.cost) + ", finish reason " + result.finishReason.value_or("none") +
             (result.usedFallback ? ", from the fallback model " + result.model : ""));
  if (result.linesMissing) printError("No line positions: " + *result.linesMissing);
  if (positions) {
    std::size_t boxed = 0;
    // Each bool adds 1 or 0, so this counts the lines that carry a box; with 9 of 12 lines boxed
    // it prints "9 of 12 lines".
    for (const auto& line : (*positions)["lines"]) boxed += line.contains("box");
    printError("line positions for " + std::to_string(boxed) + " of " + std::to_string((*positions)["lines"].size()) +
               " lines (" + (*positions)["source"].get<std::string>() + "); --json prints them");
  }
  if (result.stoppedEarly) printError("Stopped early. " + std::string(engine::stopNotice(*result.stoppedEarly)));
}

int runTranscribePage(const PageOptions& options, const CommonOptions& common) {
  // Created first, and its token goes into page.stop, so Ctrl+C reaches the page driver while it
  // retries or waits.
  const InterruptStop interrupt;
  ProviderChoice choice = chooseProvider(options.provider);
  // The prompt file replaces only the primary model's prompt.
  if (options.promptFile) choice.model.prompt = readFileBytes(*options.promptFile);
  const std::string image = pageImageBase64(options.image);
  engine::PageTranscription page;
  page.providerId = choice.provider;
  page.settings = {.apiKey = choice.apiKey,
                   .baseUrl = choice.baseUrl,
                   .primaryModel = choice.model,
                   .fallbackModel = options.fallback ? choice.fallbackModel : engine::ModelSettings{},
                   .fallbackEnabled = options.fallback};
  page.imageBase64 = image;
  page.retries = options.retries;
  page.stop = interrupt.token();
  page.linePositions = options.linePositions;
  page.warn = [](const std::string& text) { printError(text); };
  const engine::DriverResult result = engine::transcribePage(page);
  // Line positions are built only after the driver returns, and only with --line-positions.
  const std::optional<Json> positions = options.linePositions ? lineRecordFor(options.image, image, result) : std::nullopt;
  if (common.json) {
    printJsonLine(resultRecord(result, positions));
    // Both output paths return success; this function reaches its return only when transcribePage
    // returned a result.
    return kExitSuccess;
  }
  printLine(result.text);
  printNotes(result, positions);
  return kExitSuccess;
}

std::vector<Flag<PageOptions>> pageFlags() {
  std::vector<Flag<PageOptions>> flags = providerFlags(&PageOptions::provider);
  const std::vector<Flag<PageOptions>> own = {
      {"--prompt-file", "F", "the prompt; default: the primary model's prompt in Settings",
       [](PageOptions& options, const std::string& value) { options.promptFile = value; }},
      {"--fallback", "", "when every attempt fails, try the fallback model in Settings",
       [](PageOptions& options, const std::string&) { options.fallback = true; }},
      {"--line-positions", "",
       "ask for the position of every line (models that can give\nthem) and place the lines on the computer's text "
       "recognition;\n--json prints the line-box record as \"positions\"",
       [](PageOptions& options, const std::string&) { options.linePositions = true; }},
      {"--retries", "N", "retries per model (default 3)",
       [](PageOptions& options, const std::string& value) {
         const auto isDigit = [](unsigned char c) { return std::isdigit(c) != 0; };
         // Only one or two ASCII digits pass, which bounds the value to 0 to 99: "7" and "42" are
         // taken, while "100", "-1", "+3" and "" are rejected, and stoi cannot overflow.
         if (value.empty() || value.size() > 2 || !std::all_of(value.begin(), value.end(), isDigit)) {
           throw UsageError{"--retries takes a number from 0 to 99"};
         }
         options.retries = std::stoi(value);
       }},
  };
  flags.insert(flags.end(), own.begin(), own.end());
  return flags;
}

}  // namespace

Verb transcribePageVerb() {
  return makeVerb<PageOptions>({
      .name = "transcribe-page",
      .summary = "Transcribe one page image with an AI provider",
      .operands = "IMAGE",
      .description = "Sends IMAGE (JPEG or PNG, sent as JPEG) with the prompt to the provider's\n"
                     "model and prints the transcription, as a run would: a refused, empty or failed\n"
                     "reply is retried after 1, 2 and 3 seconds, a rate limit is waited out, and a\n"
                     "reply that stopped early is cut at its loop or retried with numbered lines.\n"
                     "Cost, finish reason and notes go to stderr; --json prints the whole result\n"
                     "record instead.",
      .notes = "The key comes from QUILLMARK_API_KEY when set, else from the credential store.",
      .exitStatus = "Exit status: 0 success, 1 the request failed, 2 usage error, 130 cancelled.",
      .flags = pageFlags(),
      .takeOperands =
          [](PageOptions& options, std::vector<std::string> operands) {
            // Exactly one operand is taken; for more than one, the error names the last.
            if (operands.empty()) throw UsageError{"transcribe-page needs an image"};
            if (operands.size() > 1) throw UsageError{"unexpected argument '" + operands.back() + "'"};
            options.image = operands[0];
          },
      .run = runTranscribePage,
  });
}

}  // namespace quillmark::cli
