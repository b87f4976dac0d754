// quillmark-cli prepare: the JPEG an image would be uploaded as, with its edits applied.

#include "cli/output.hpp"
#include "cli/flags.hpp"
#include "core/images/image_codec.hpp"
#include "core/images/image_edits.hpp"
#include "core/images/page_encoding.hpp"
#include "core/images/smart_adjust.hpp"
#include "core/platform/atomic_file.hpp"
#include "core/platform/file_bytes.hpp"
#include "core/util/base64.hpp"
#include "core/util/error.hpp"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

namespace quillmark::cli {
namespace {

namespace fs = std::filesystem;

// `out` is required and checked in `takeOperands`. `edits` and `smartAdjust` must not both be
// given.
struct PrepareOptions {
  fs::path image;
  std::optional<fs::path> out;
  std::optional<std::string> edits;  // JSON text, or @FILE
  bool smartAdjust = false;
};

// Reads the whole file as binary bytes. A file that cannot be opened raises an Io error, which
// ends with exit 1.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw util::Error(util::ErrorKind::Io, "Could not read " + path.string());
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

images::ImageEdits parseEdits(const std::string& text) {
  // A leading "@" names a file: "@edits.json" reads edits.json, and any other text is parsed as
  // the JSON itself.
  const std::string json = text.starts_with("@") ? readFile(text.substr(1)) : text;
  // Parsing with exceptions off returns a discarded value for bad JSON, which is turned into a
  // usage error.
  const auto parsed = nlohmann::json::parse(json, nullptr, false);
  if (parsed.is_discarded()) throw UsageError{"--edits is not valid JSON"};
  try {
    return images::editsFromJson(parsed);
  } catch (const util::Error& error) {
    throw UsageError{error.what()};
  }
}

int runPrepare(const PrepareOptions& options, const CommonOptions& common) {
  std::optional<images::ImageEdits> givenEdits;
  // --edits is parsed before the image is touched, so bad edits stop the command before any file
  // is read.
  if (options.edits) givenEdits = parseEdits(*options.edits);
  cv::Mat image;
  platform::requireRegularFile(options.image);
  try {
    image = images::decodeImage(readFile(options.image));
  } catch (const util::Error& error) {
    // Rethrows with the image's file name in front and the same error kind, so the exit status is
    // unchanged.
    throw util::Error(error.kind(), options.image.filename().string() + ": " + error.what());
  }
  const images::ImageEdits edits =
      options.smartAdjust ? images::smartAdjust(image).edits : givenEdits.value_or(images::ImageEdits{});
  // `fitForUpload` returns base64 text, which is decoded back into the JPEG bytes that get
  // written.
  const std::string upload =
      images::fitForUpload(images::encodePageForSending(image, edits));
  const std::string jpeg = util::base64Decode(upload);
  // `out` has a value because `takeOperands` rejects a missing --out. The write is atomic, so the
  // file is either written whole or not at all.
  platform::writeFileAtomic(*options.out, jpeg);
  // Decodes the written JPEG so the reported size is the one after fitting, which can be smaller
  // than the source image.
  const cv::Mat written = images::decodeImage(jpeg);
  if (common.json) {
    printJsonLine({{"type", "prepared"}, {"path", options.out->string()}, {"width", written.cols},
                   {"height", written.rows}, {"edits", images::editsToJson(edits)}});
  } else {
    printLine(options.out->string() + " (" + std::to_string(written.cols) + "x" +
              std::to_string(written.rows) + ")");
    // The edits line shows the record actually applied, including the edits Smart Adjust chose.
    printLine("edits: " + images::editsToJson(edits).dump());
  }
  return kExitSuccess;
}

}  // namespace

Verb prepareVerb() {
  return makeVerb<PrepareOptions>({
      .name = "prepare",
      .summary = "Write the JPEG an image would be uploaded as, with its edits applied",
      .operands = "IMAGE",
      .description = "Applies the image-edits record (rotation, deskewAngle, crop, brightness,\n"
                     "contrast, grayscale, sharpen, localContrast) given as JSON, or the edits\n"
                     "Smart Adjust chooses, encodes the page as JPEG quality 0.95 and fits it within\n"
                     "the upload limits (longest side 3072 pixels, 8 MiB of base64).",
      .exitStatus = "Exit status: 0 success, 1 the image could not be read or written,\n"
                    "2 usage error.",
      .flags =
          {
              {"--edits", "JSON|@FILE", "the image-edits record, or @ and a file holding it",
               [](PrepareOptions& options, const std::string& value) { options.edits = value; }},
              {"--smart-adjust", "", "the edits Smart Adjust chooses for the image",
               [](PrepareOptions& options, const std::string&) { options.smartAdjust = true; }},
              {"--out", "FILE", "the JPEG to write",
               [](PrepareOptions& options, const std::string& value) { options.out = value; }, "", false, true},
          },
      .takeOperands =
          [](PrepareOptions& options, std::vector<std::string> operands) {
            if (operands.empty()) throw UsageError{"prepare needs an image"};
            if (operands.size() > 1) throw UsageError{"prepare takes one image"};
            // The flags are checked here as well, so they must be parsed before the operands.
            if (!options.out) throw UsageError{"prepare needs --out FILE"};
            if (options.edits && options.smartAdjust) {
              throw UsageError{"--edits and --smart-adjust choose the edits two ways; give one"};
            }
            // The path is kept as given. `runPrepare` checks that it is a regular file before
            // reading it.
            options.image = operands[0];
          },
      .run = runPrepare,
  });
}

}  // namespace quillmark::cli
