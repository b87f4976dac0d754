// quillmark-cli ocr: the words on a page image with their boxes and line numbers, as the
// desktop app's text recognition gives them to the line-position feature.

#include "cli/output.hpp"
#include "cli/provider_choice.hpp"
#include "cli/verb.hpp"
#include "core/platform/text_recognition.hpp"

#include <cstdio>

namespace quillmark::cli {
namespace {

std::string fraction(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", value);
  return text;
}

int runOcr(const VerbArguments& arguments) {
  const auto& rest = arguments.rest;
  if (rest.size() != 1 || rest[0].starts_with("--")) {
    throw UsageError{rest.empty() ? "ocr needs an image file" : "unexpected argument '" + rest.back() + "'"};
  }
  const auto words = platform::systemTextRecognizer().recognizeImage(readFileBytes(rest[0]));
  if (arguments.common.json) {
    printJsonLine(platform::wordRecordsToJson(words));
    return kExitSuccess;
  }
  for (const auto& word : words) {
    printLine(std::to_string(word.line) + "\t" + word.text + "\t" + fraction(word.box[0]) + " " +
              fraction(word.box[1]) + " " + fraction(word.box[2]) + " " + fraction(word.box[3]));
  }
  return kExitSuccess;
}

}  // namespace

Verb ocrVerb() {
  return {.name = "ocr",
          .synopsis = "IMAGE [--json]",
          .summary = "Recognise the words on a page image, with boxes and line numbers",
          .help = "Prints one word a line: the line number, the word, and its box (left top right\n"
                  "bottom as fractions of the image's width and height). Lines are numbered in\n"
                  "reading order. --json prints the list of {text, box, line} records instead.\n\n"
                  "Languages: QUILLMARK_OCR_LANGUAGES (for example deu+eng) when installed, else\n"
                  "English, else the first installed language.\n\n"
                  "Exit status: 0 success (also for a page without words), 1 failed, 2 usage error.",
          .run = runOcr};
}

}  // namespace quillmark::cli
