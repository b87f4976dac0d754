// quillmark-cli ocr: the words on a page image with their boxes and line numbers, as the
// desktop app's text recognition gives them to the line-position feature.

#include "cli/output.hpp"
#include "cli/provider_choice.hpp"
#include "cli/flags.hpp"
#include "core/platform/text_recognition.hpp"

#include <cstdio>

namespace quillmark::cli {
namespace {

// Four decimals: 0.123456 prints as "0.1235".
std::string fraction(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", value);
  return text;
}

int runOcr(const Operands& arguments, const CommonOptions& common) {
  // `rest[0]` exists because `takeOperands` accepts exactly one operand.
  const auto words = platform::systemTextRecognizer().recognizeImage(readImageFile(arguments.rest[0]));
  // JSON mode prints the whole word list as one line. A page with no words gives an empty list, or
  // no text lines at all, and still exits 0.
  if (common.json) {
    printJsonLine(platform::wordRecordsToJson(words));
    return kExitSuccess;
  }
  for (const auto& word : words) {
    // Each line holds the line number, a tab, the word, a tab, then the four box values in array
    // order separated by spaces.
    printLine(std::to_string(word.line) + "\t" + word.text + "\t" + fraction(word.box[0]) + " " +
              fraction(word.box[1]) + " " + fraction(word.box[2]) + " " + fraction(word.box[3]));
  }
  return kExitSuccess;
}

}  // namespace

Verb ocrVerb() {
  return makeVerb<Operands>({
      .name = "ocr",
      .summary = "Recognise the words on a page image, with boxes and line numbers",
      .operands = "IMAGE",
      .description = "Prints one word a line: the line number, the word, and its box (left top right\n"
                     "bottom as fractions of the image's width and height). Lines are numbered in\n"
                     "reading order. --json prints the list of {text, box, line} records instead.",
      .notes = "Languages: QUILLMARK_OCR_LANGUAGES (for example deu+eng) when installed, else\n"
               "English, else the first installed language.",
      .exitStatus = "Exit status: 0 success (also for a page without words), 1 failed, 2 usage error.",
      .takeOperands =
          [](Operands& options, std::vector<std::string> operands) {
            // Exactly one image is accepted: none and two or more are both usage errors.
            if (operands.empty()) throw UsageError{"ocr needs an image file"};
            if (operands.size() > 1) throw UsageError{"unexpected argument '" + operands.back() + "'"};
            options.rest = std::move(operands);
          },
      .run = runOcr,
  });
}

}  // namespace quillmark::cli
