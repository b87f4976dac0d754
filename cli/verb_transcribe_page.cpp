// quillmark-cli transcribe-page: one page image through the chosen provider. The text goes to
// stdout, cost and finish reason to stderr; --json prints the whole result record instead.

#include "cli/output.hpp"
#include "cli/provider_choice.hpp"
#include "cli/verb.hpp"
#include "core/engine/provider_client.hpp"
#include "core/util/error.hpp"


namespace quillmark::cli {
namespace {

nlohmann::ordered_json resultRecord(const engine::TranscriptionResult& result) {
  nlohmann::ordered_json record = {{"text", result.text}, {"model", result.model}};
  if (result.lines) record["lines"] = *result.lines;
  if (result.cost) record["cost"] = *result.cost;
  if (result.finishReason) record["finishReason"] = *result.finishReason;
  return record;
}

int runTranscribePage(const VerbArguments& arguments) {
  std::vector<std::string> rest = arguments.rest;
  ProviderChoice choice = chooseProvider(rest);
  if (const auto promptFile = takeOption(rest, "--prompt-file")) choice.model.prompt = readFileBytes(*promptFile);
  if (rest.size() != 1 || rest[0].starts_with("--")) {
    throw UsageError{rest.empty() ? "transcribe-page needs an image" : "unexpected argument '" + rest.back() + "'"};
  }
  const std::string image = pageImageBase64(rest[0]);
  const auto client = engine::createProviderClient(choice.provider, choice.apiKey, choice.baseUrl);
  const engine::TranscriptionResult result =
      client->transcribe({.imageBase64 = image, .config = choice.model, .stop = {}, .lineBoxes = nullptr});
  if (arguments.common.json) {
    printJsonLine(resultRecord(result));
    return kExitSuccess;
  }
  printLine(result.text);
  printError("cost " + dollars(result.cost) + ", finish reason " + result.finishReason.value_or("none"));
  return kExitSuccess;
}

}  // namespace

Verb transcribePageVerb() {
  return {.name = "transcribe-page",
          .synopsis = "IMAGE [--provider ID] [--model M] [--base-url URL] [--prompt-file F] [--json]",
          .summary = "Transcribe one page image with an AI provider",
          .help = "Sends IMAGE (JPEG or PNG, sent as JPEG) with the prompt to the provider's\n"
                  "model and prints the transcription. Cost and finish reason go to stderr;\n"
                  "--json prints the whole result record instead.\n\n"
                  "  --provider ID     openrouter, google, openai, anthropic or local; default: Settings\n"
                  "  --model M         the model; default: the provider's primary model in Settings\n"
                  "  --base-url URL    the local server's address; default: Settings\n"
                  "  --prompt-file F   the prompt; default: the primary model's prompt in Settings\n\n"
                  "The key comes from QUILLMARK_API_KEY when set, else from the credential store.\n\n"
                  "Exit status: 0 success, 1 the request failed, 2 usage error.",
          .run = runTranscribePage};
}

}  // namespace quillmark::cli
