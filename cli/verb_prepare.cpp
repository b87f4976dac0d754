// quillmark-cli prepare: the JPEG an image would be uploaded as, with its edits applied.

#include "cli/output.hpp"
#include "cli/verb.hpp"
#include "core/images/image_codec.hpp"
#include "core/images/image_edits.hpp"
#include "core/images/page_encoding.hpp"
#include "core/images/smart_adjust.hpp"
#include "core/platform/atomic_file.hpp"
#include "core/util/base64.hpp"
#include "core/util/error.hpp"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

namespace quillmark::cli {
namespace {

namespace fs = std::filesystem;

struct PrepareOptions {
  fs::path image;
  fs::path out;
  std::optional<std::string> edits;  // JSON text, or @FILE
  bool smartAdjust = false;
};

PrepareOptions parseOptions(const std::vector<std::string>& rest) {
  PrepareOptions options;
  std::optional<fs::path> image, out;
  for (size_t i = 0; i < rest.size(); ++i) {
    const std::string& argument = rest[i];
    const auto value = [&]() -> const std::string& {
      if (i + 1 >= rest.size()) throw UsageError{argument + " needs a value"};
      return rest[++i];
    };
    if (argument == "--edits") {
      options.edits = value();
    } else if (argument == "--smart-adjust") {
      options.smartAdjust = true;
    } else if (argument == "--out") {
      out = value();
    } else if (argument.starts_with("-")) {
      throw UsageError{"unknown option '" + argument + "'"};
    } else if (image) {
      throw UsageError{"prepare takes one image"};
    } else {
      image = argument;
    }
  }
  if (!image) throw UsageError{"prepare needs an image"};
  if (!out) throw UsageError{"prepare needs --out FILE"};
  if (options.edits && options.smartAdjust) {
    throw UsageError{"--edits and --smart-adjust choose the edits two ways; give one"};
  }
  options.image = *image;
  options.out = *out;
  return options;
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw util::Error(util::ErrorKind::Io, "Could not read " + path.string());
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

images::ImageEdits parseEdits(const std::string& text) {
  const std::string json = text.starts_with("@") ? readFile(text.substr(1)) : text;
  const auto parsed = nlohmann::json::parse(json, nullptr, false);
  if (parsed.is_discarded()) throw UsageError{"--edits is not valid JSON"};
  try {
    return images::editsFromJson(parsed);
  } catch (const util::Error& error) {
    throw UsageError{error.what()};
  }
}

}  // namespace

int runPrepare(const VerbArguments& arguments) {
  const PrepareOptions options = parseOptions(arguments.rest);
  std::optional<images::ImageEdits> givenEdits;
  if (options.edits) givenEdits = parseEdits(*options.edits);
  cv::Mat image;
  try {
    image = images::decodeImage(readFile(options.image));
  } catch (const util::Error& error) {
    throw util::Error(error.kind(), options.image.filename().string() + ": " + error.what());
  }
  const images::ImageEdits edits =
      options.smartAdjust ? images::smartAdjust(image).edits : givenEdits.value_or(images::ImageEdits{});
  const std::string upload =
      images::fitForUpload(images::encodePageForSending(image, edits));
  const std::string jpeg = util::base64Decode(upload);
  platform::writeFileAtomic(options.out, jpeg);
  const cv::Mat written = images::decodeImage(jpeg);
  if (arguments.common.json) {
    printJsonLine({{"type", "prepared"}, {"path", options.out.string()}, {"width", written.cols},
                   {"height", written.rows}, {"edits", images::editsToJson(edits)}});
  } else {
    printLine(options.out.string() + " (" + std::to_string(written.cols) + "x" +
              std::to_string(written.rows) + ")");
    printLine("edits: " + images::editsToJson(edits).dump());
  }
  return kExitSuccess;
}

Verb prepareVerb() {
  return {.name = "prepare",
          .synopsis = "IMAGE [--edits JSON|@FILE | --smart-adjust] --out FILE [--json]",
          .summary = "Write the JPEG an image would be uploaded as, with its edits applied",
          .help = "Applies the image-edits record (rotation, deskewAngle, crop, brightness,\n"
                  "contrast, grayscale, sharpen, localContrast) given as JSON, or the edits\n"
                  "Smart Adjust chooses, encodes the page as JPEG quality 0.95 and fits it within\n"
                  "the upload limits (longest side 3072 pixels, 8 MiB of base64).\n\n"
                  "Exit status: 0 success, 1 the image could not be read or written,\n"
                  "2 usage error.",
          .run = runPrepare};
}

}  // namespace quillmark::cli
