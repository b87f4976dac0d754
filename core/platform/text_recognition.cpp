#include "core/platform/text_recognition.hpp"

#include "core/platform/jpeg_codec.hpp"
#include "core/platform/ocr_tiling.hpp"
#include "core/platform/pixel_budget.hpp"
#include "core/platform/png_codec.hpp"
#include "core/platform/text_height.hpp"
#include "core/util/base64.hpp"
#include "core/util/error.hpp"

#include <leptonica/allheaders.h>
#include <opencv2/imgproc.hpp>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <omp.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace quillmark::platform {
namespace {

namespace fs = std::filesystem;

// Tesseract keeps coordinates in 16-bit integers, so no image side may pass this.
constexpr double kEngineMaxDimension = 32767;

util::Error unreadableImage() {
  return util::Error(util::ErrorKind::Format, "the page image could not be read", "Data");
}

// Refuses an image whose header declares more pixels than the budget, before any is decoded.
// Bytes whose header cannot be read pass; the decoder judges them.
void requireWithinPixelBudget(std::string_view bytes) {
  constexpr std::size_t kLongestSignature = 12;  // what the format sniffing reads
  if (bytes.size() < kLongestSignature) return;
  static const bool quiet = (setMsgSeverity(L_SEVERITY_NONE), true);  // its notes would go to stderr
  (void)quiet;
  const auto* data = reinterpret_cast<const l_uint8*>(bytes.data());
  l_int32 format = IFF_UNKNOWN;
  if (findFileFormatBuffer(data, &format) != 0 || format == IFF_UNKNOWN) return;
  l_int32 width = 0, height = 0, bitsPerSample = 0, samplesPerPixel = 0, colourMapped = 0;
  if (pixReadHeaderMem(data, bytes.size(), &format, &width, &height, &bitsPerSample, &samplesPerPixel,
                       &colourMapped) != 0) {
    return;
  }
  if (static_cast<double>(width) * height > kImagePixelBudget) throw overPixelBudget(width, height);
}

fs::path languageDataFolder() {
  if (const char* prefix = std::getenv("TESSDATA_PREFIX"); prefix && *prefix) return prefix;
  return "/usr/share/tesseract-ocr/5/tessdata";
}

std::vector<std::string> installedLanguages(const fs::path& folder) {
  std::vector<std::string> languages;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    const fs::path& file = entry.path();
    // "osd" finds script and orientation only; it reads no words.
    if (file.extension() == ".traineddata" && file.stem() != "osd") {
      languages.push_back(file.stem().string());
    }
  }
  std::sort(languages.begin(), languages.end());
  return languages;
}

std::string chosenLanguages(const std::vector<std::string>& installed) {
  const auto isInstalled = [&](const std::string& language) {
    return std::find(installed.begin(), installed.end(), language) != installed.end();
  };
  if (const char* wanted = std::getenv("QUILLMARK_OCR_LANGUAGES"); wanted && *wanted) {
    std::string usable;
    std::string rest = wanted;
    for (std::size_t plus; !rest.empty(); rest = plus == std::string::npos ? "" : rest.substr(plus + 1)) {
      plus = rest.find('+');
      const std::string language = rest.substr(0, plus);
      if (isInstalled(language)) usable += (usable.empty() ? "" : "+") + language;
    }
    if (!usable.empty()) return usable;
  }
  return isInstalled("eng") ? "eng" : installed.front();
}

std::unique_ptr<tesseract::TessBaseAPI> startEngine() {
  const fs::path folder = languageDataFolder();
  const auto installed = installedLanguages(folder);
  if (installed.empty()) {
    throw util::Error(util::ErrorKind::Invalid, "no text recognition language is installed",
                      "NotSupported");
  }
  auto engine = std::make_unique<tesseract::TessBaseAPI>();
  if (engine->Init(folder.string().c_str(), chosenLanguages(installed).c_str(),
                   tesseract::OEM_LSTM_ONLY) != 0) {
    throw util::Error(util::ErrorKind::Internal,
                      "the text recognition engine could not load its language data");
  }
  // The engine's progress notes would otherwise go to the app's stderr.
  engine->SetVariable("debug_file", "/dev/null");
  return engine;
}

// The tile's pixels at its scale: the cut alone when the scale is 1, else a scaled copy.
cv::Mat tileBitmap(const cv::Mat& page, const OcrTile& tile) {
  const cv::Mat cut = page(cv::Rect(tile.left, tile.top, tile.width(), tile.height()));
  if (tile.scale == 1) return cut;
  const cv::Size size(std::max(1, static_cast<int>(tile.width() * tile.scale)),
                      std::max(1, static_cast<int>(tile.height() * tile.scale)));
  cv::Mat scaled;
  cv::resize(cut, scaled, size, 0, 0, tile.scale > 1 ? cv::INTER_CUBIC : cv::INTER_AREA);
  return scaled;
}

// The tile's engine lines as fragments, each holding the words whose centre is in the core cell.
void recognizeTile(tesseract::TessBaseAPI& engine, const cv::Mat& bitmap, const OcrTile& tile,
                   std::vector<OcrFragment>& fragments) {
  engine.SetImage(bitmap.data, bitmap.cols, bitmap.rows, 1, static_cast<int>(bitmap.step));
  engine.SetSourceResolution(300);
  if (engine.Recognize(nullptr) != 0) {
    throw util::Error(util::ErrorKind::Internal, "text recognition failed on the page image");
  }
  std::unique_ptr<tesseract::ResultIterator> words(engine.GetIterator());
  if (!words) return;
  OcrFragment line{{}, tile.column, tile.row};
  const auto closeLine = [&] {
    if (!line.words.empty()) fragments.push_back(std::move(line));
    line = OcrFragment{{}, tile.column, tile.row};
  };
  do {
    if (words->IsAtBeginningOf(tesseract::RIL_TEXTLINE)) closeLine();
    const std::unique_ptr<char[]> text(words->GetUTF8Text(tesseract::RIL_WORD));
    int left = 0, top = 0, right = 0, bottom = 0;
    if (!text || text[0] == 0 || !words->BoundingBox(tesseract::RIL_WORD, &left, &top, &right, &bottom)) {
      continue;
    }
    // Tesseract gives boxes in the bitmap's own orientation, so there is no text angle to undo.
    const OcrBox box{left / tile.scale + tile.left, top / tile.scale + tile.top,
                     right / tile.scale + tile.left, bottom / tile.scale + tile.top};
    if (tile.holdsCentre((box.left + box.right) / 2, (box.top + box.bottom) / 2)) {
      line.words.push_back({text.get(), box});
    }
  } while (words->Next(tesseract::RIL_WORD));
  closeLine();
}

// The stored pixels, not turned by any orientation tag: word boxes are given in the image's
// own coordinates. Transparency is ignored, as the engine would.
cv::Mat greyPixels(std::string_view bytes) {
  try {
    if (bytes.starts_with("\xFF\xD8\xFF")) return decodeJpeg(bytes, DecodedPixels::Grey);
    const cv::Mat colour = decodePng(bytes);
    cv::Mat grey;
    cv::cvtColor(colour, grey, colour.channels() == 4 ? cv::COLOR_BGRA2GRAY : cv::COLOR_BGR2GRAY);
    return grey;
  } catch (const util::Error&) {
    throw unreadableImage();
  }
}

// The engine spreads parts of its work over OpenMP threads. Measured on two cores (bench/ocr),
// a page took four times the CPU that way and three times as long on a busy machine as on one
// thread, and four pages recognised at once took more than twice the CPU; a page in the app
// shares the cores with drawing, sending and other pages besides. So the engine's work stays on
// the thread that asks for it. OpenMP's setting is per thread: each call sets it for its own.
void keepEngineOnThisThread() { omp_set_max_active_levels(0); }

class TesseractRecognizer : public TextRecognizer {
public:
  std::vector<WordRecord> recognizeImage(std::string_view imageBytes) const override {
    if (imageBytes.empty() || imageBytes.size() > static_cast<std::size_t>(INT_MAX)) {
      throw unreadableImage();
    }
    requireWithinPixelBudget(imageBytes);
    const cv::Mat page = greyPixels(imageBytes);
    keepEngineOnThisThread();
    const auto engine = startEngine();
    const OcrTiling tiling = planOcrTiles(page.cols, page.rows, kEngineMaxDimension, typicalTextHeight(page));
    std::vector<OcrFragment> fragments;
    for (const OcrTile& tile : tiling.tiles) {
      recognizeTile(*engine, tileBitmap(page, tile), tile, fragments);
    }
    return numberOcrLines(fragments, tiling.cellWidth, page.cols, page.rows);
  }
};

nlohmann::ordered_json finiteOrNull(double value) {
  return std::isfinite(value) ? nlohmann::ordered_json(value) : nlohmann::ordered_json(nullptr);
}

}  // namespace

std::vector<WordRecord> TextRecognizer::recognizeBase64(std::string_view imageBase64) const {
  std::string bytes;
  try {
    bytes = util::base64Decode(imageBase64);
  } catch (const util::Error&) {
    throw unreadableImage();
  }
  return recognizeImage(bytes);
}

const TextRecognizer& systemTextRecognizer() {
  static const TesseractRecognizer recognizer;
  return recognizer;
}

nlohmann::ordered_json wordRecordsToJson(const std::vector<WordRecord>& words) {
  auto records = nlohmann::ordered_json::array();
  for (const WordRecord& word : words) {
    nlohmann::ordered_json box = nlohmann::ordered_json::array();
    for (const double value : word.box) box.push_back(finiteOrNull(value));
    records.push_back({{"text", word.text}, {"box", std::move(box)}, {"line", word.line}});
  }
  return records;
}

}  // namespace quillmark::platform
