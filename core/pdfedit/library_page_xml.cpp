/*
 * Exports a library PDF as a ZIP of page images and PAGE XML files, one pair for each page of the
 * document's text. exportLibraryPageXml first gathers the page texts and any stored clean-ups. For
 * each page it then draws the page, stages a JPEG and builds a transcription record for the XML.
 * The text comes from the clean-up or from the page itself. Unless the page's text came from a
 * transcription, its lines also get boxes from placedLines.
 */
#include "core/pdfedit/library_page_xml.hpp"

#include "core/cleanup/cleanup_store.hpp"
#include "core/cleanup/library_cleanups.hpp"
#include "core/cleanup/native_image_scale.hpp"
#include "core/cleanup/page_drawing.hpp"
#include "core/lines/line_alignment.hpp"
#include "core/images/image_codec.hpp"
#include "core/library/doc_hash.hpp"
#include "core/library/document_text_access.hpp"
#include "core/library/list_libraries.hpp"
#include "core/pdfedit/word_lines.hpp"
#include "core/results/export_names.hpp"
#include "core/results/page_xml.hpp"
#include "core/results/zip_writer.hpp"
#include "core/storage/iso_time.hpp"
#include "core/pdfedit/library_pdf.hpp"
#include "core/util/error.hpp"
#include "core/util/uuid.hpp"

#include <algorithm>
#include <fstream>
#include <map>

namespace quillmark::pdfedit {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

constexpr double kPointsPerInch = 72;
// Scales are in pixels per point: 300 dots per inch by default, kept between 150 and 300, with the
// longer side held to 6000 pixels.
constexpr double kDefaultScale = 300 / kPointsPerInch;
constexpr double kSmallestScale = 150 / kPointsPerInch;
constexpr double kLargestScale = 300 / kPointsPerInch;
constexpr double kLongestSide = 6000;
constexpr double kJpegQuality = 0.9;
constexpr const char* kTranscriptionPage = "transcription";

// The page images wait here, beside the ZIP, until it is written; removed in any case.
class StagingFolder {
public:
  explicit StagingFolder(const fs::path& zipPath)
      : path_(zipPath.parent_path() / ("." + zipPath.filename().string() + "." + util::randomUuid() + ".pages")) {
    fs::create_directories(path_);
  }
  StagingFolder(const StagingFolder&) = delete;
  StagingFolder& operator=(const StagingFolder&) = delete;
  ~StagingFolder() {
    std::error_code ignored;
    // Errors are ignored so that the destructor never throws, even while an exception from the
    // export is unwinding.
    fs::remove_all(path_, ignored);
  }
  fs::path write(const std::string& bytes) {
    // Files are numbered 1.jpg, 2.jpg and so on in call order; the name each gets inside the ZIP
    // is chosen by the caller.
    const fs::path file = path_ / (std::to_string(++count_) + ".jpg");
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The stream state is checked after flushing, so a failed write is reported as an Io error.
    if (!out.flush()) throw util::Error(util::ErrorKind::Io, "Could not write " + file.string());
    return file;
  }

private:
  fs::path path_;
  int count_ = 0;
};

double exportScale(const cleanup::PageDrawing& drawing) {
  const double native = cleanup::nativeImageScale(drawing);
  const double longer = std::max(drawing.page.width, drawing.page.height);
  const double wanted = std::max(native > 0 ? native : kDefaultScale, kSmallestScale);
  // Examples: a page with no picture (native 0) gets 300/72 ≈ 4.17, and a 72 dpi picture (1) is
  // raised to 150/72 ≈ 2.08. A 3000-point side caps the scale at 6000/3000 = 2, and because that
  // cap is applied last it can go below the 150 dpi floor.
  return std::min({wanted, kLargestScale, longer > 0 ? kLongestSide / longer : kLargestScale});
}

struct RenderedImage {
  std::string jpeg;
  images::PageSize size;
};

RenderedImage renderPage(images::PdfDocument& document, int page, double scale, std::stop_token stop) {
  cv::Mat pixels;
  try {
    pixels = document.renderArea(page, images::PageArea{}, scale, stop);
  } catch (const util::CancelledError&) {
    throw;
  } catch (const util::Error&) {
    throw util::Error(util::ErrorKind::Format, "Could not render the page");
  }
  std::string jpeg;
  try {
    jpeg = images::encodeJpeg(pixels, kJpegQuality);
  } catch (const util::Error&) {
    throw util::Error(util::ErrorKind::Format, "Could not encode the page image");
  }
  return {std::move(jpeg), {pixels.cols, pixels.rows}};
}

Json boxJson(const lines::Box& box) { return Json::array({box[0], box[1], box[2], box[3]}); }

struct PageLines {
  std::string text;
  Json positions;
};

// The clean-up's lines placed on the OCR words, or the words' own lines.
PageLines placedLines(const cleanup::PageDrawing& drawing, const std::optional<cleanup::CleanupRecord>& cleanup) {
  Json lines = Json::array();
  std::string text;
  if (cleanup) {
    text = cleanup->cleanedText;
    for (const auto& placement :
         lines::placeLinesOnWords(lines::nonEmptyLines(text), placementWords(drawing.words))) {
      Json line{{"text", placement.text}};
      if (placement.box) line["box"] = boxJson(*placement.box);
      lines.push_back(std::move(line));
    }
  } else {
    // Without a clean-up the words are grouped into lines, and the text is those lines joined by
    // newlines, so text and boxes match line for line.
    for (const WordLine& line : groupWordsIntoLines(drawing.words, drawing.page)) {
      text += (text.empty() ? "" : "\n") + line.text;
      lines.push_back({{"text", line.text}, {"box", boxJson(line.box)}});
    }
  }
  return {std::move(text), Json{{"source", "pdf"}, {"lines", std::move(lines)}}};
}

struct ExportedDocument {
  const library::DocumentText& text;
  std::string pdfName;
  std::string exportTime;
};

storage::TranscriptionRecord pageRecord(const ExportedDocument& document, const std::string& imageName,
                                        const std::optional<cleanup::CleanupRecord>& cleanup) {
  storage::TranscriptionRecord record;
  // The image's name inside the ZIP serves as both the id and the file name, which links the XML
  // to its JPEG.
  record.fileId = imageName;
  record.fileName = imageName;
  // Without a clean-up the text layer is credited as the model, and the provider is left empty.
  record.model = cleanup ? cleanup->model : kPdfTextLayerModel;
  record.provider = cleanup ? cleanup->provider : "";
  record.timestamp = document.exportTime;
  record.sourceFileName = document.pdfName;
  record.sourceFileSize = document.text.size;
  record.sourceLastModified = document.text.lastModified;
  return record;
}

// The page's own OCR text beside a clean-up, as the extra reading "ocr".
storage::VersionRecord ocrReading(const storage::TranscriptionRecord& record, const std::string& ocrText) {
  storage::VersionRecord version;
  version.versionId = kOcrVersionId;
  version.fileId = record.fileId;
  version.model = kPdfTextLayerModel;
  version.transcription = ocrText;
  version.timestamp = record.timestamp;
  return version;
}

}  // namespace

std::string libraryPageXmlZipName(const std::string& pdfName) {
  return results::safeFileStem(withoutPdfExtension(pdfName)) + " - PAGE XML.zip";
}

int exportLibraryPageXml(const library::LibraryContext& context, const library::LibraryFolder& folder,
                         const std::string& relativePath, const fs::path& zipPath, const PageXmlProgress& progress,
                         std::stop_token stop) {
  const fs::path root = library::readableRoot(context, folder);
  const library::DocumentText text =
      library::documentTextForViewing({context.workingFolder, folder.id, root}, relativePath, false, stop);
  const auto pdfPath = library::resolveLibraryFile(root, relativePath);
  if (!pdfPath) throw util::Error(util::ErrorKind::Invalid, "Could not resolve file: " + relativePath);
  std::map<int, cleanup::CleanupRecord> cleanups;
  for (auto& record : cleanup::loadDocumentCleanups(cleanup::LibraryCleanups(context, folder.id).places(),
                                                    library::docHashOf(relativePath))) {
    // emplace keeps the first record found for a page number, and any later one for the same page
    // is ignored.
    cleanups.emplace(record.pageNumber, std::move(record));
  }

  images::PdfDocument document = images::PdfDocument::open(*pdfPath, stop);
  const ExportedDocument exported{text, pdfPath->filename().string(), storage::nowIso()};
  const std::string base = results::safeFileStem(withoutPdfExtension(exported.pdfName));
  // The staging folder is declared before the ZIP writer, so it is destroyed after it. The staged
  // JPEGs therefore outlive the writer and are removed even when the export throws.
  StagingFolder staging(zipPath);
  results::ZipWriter zip(zipPath);
  const int total = static_cast<int>(text.pages.size());
  for (const library::PageText& page : text.pages) {
    // Progress is reported before each page as the count of pages done, and once more as total of
    // total after the loop.
    if (progress) progress(page.pageNumber - 1, total);
    const cleanup::PageDrawing drawing = cleanup::readPageDrawing(document, page.pageNumber, stop);
    const RenderedImage image = renderPage(document, page.pageNumber, exportScale(drawing), stop);
    const std::string name = base + " (Page " + std::to_string(page.pageNumber) + ")";
    // The JPEG is added from its staged file, while the XML below is added from memory under
    // "page/".
    zip.addFile(name + ".jpg", staging.write(image.jpeg));

    const auto found = cleanups.find(page.pageNumber);
    const std::optional<cleanup::CleanupRecord> cleanup =
        found == cleanups.end() ? std::nullopt : std::optional(found->second);
    storage::TranscriptionRecord record = pageRecord(exported, name + ".jpg", cleanup);
    std::vector<storage::VersionRecord> versions;
    // The OCR text is kept as an extra reading only beside a clean-up; without one, that text is
    // the transcription itself.
    if (cleanup) versions.push_back(ocrReading(record, page.text));
    // Pages whose text came from a transcription get the text alone, with no positions.
    if (page.textSource == kTranscriptionPage) {
      record.transcription = cleanup ? cleanup->cleanedText : page.text;
    } else {
      PageLines lines = placedLines(drawing, cleanup);
      record.transcription = std::move(lines.text);
      record.positions = std::move(lines.positions);
    }
    zip.add("page/" + name + ".xml", results::generatePageXml(record, image.size, versions, exported.exportTime));
  }
  if (progress) progress(total, total);
  // The ZIP is closed before the success message is logged.
  zip.close();
  library::tell(context.log, processing::success("Exported " + exported.pdfName + " as PAGE XML (" +
                                                 std::to_string(total) + " pages)"));
  // The count returned is the number of pages in the document text, which is also the number of
  // XML files added.
  return total;
}

}  // namespace quillmark::pdfedit
