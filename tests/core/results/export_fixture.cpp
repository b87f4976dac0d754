/*
 * Builds the fixtures that export tests share: transcription and version records with fixed
 * models, providers and timestamps, small sample images as JPEG, PNG or a JPEG data URL, and blank
 * source PDFs of given page sizes. Exported PDFs are then inspected by running pdftotext, pdfinfo
 * and qpdf from /usr/bin. A tool that exits nonzero records a non-fatal test failure with its
 * output, and the helper still returns what it printed. pdfPage builds on imagePage, and
 * thumbnailDataUrl builds on jpegImage, so all records and images follow one pattern.
 */
#include "tests/core/results/export_fixture.hpp"

#include "core/images/image_codec.hpp"
#include "core/results/pdf_file_writer.hpp"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <fstream>
#include <iterator>
#include <sstream>

namespace quillmark::results::testing {

// Model, provider and timestamp are fixed, so exported text and metadata can be compared exactly;
// the id is "id-" plus the file name.
storage::TranscriptionRecord imagePage(const std::string& fileName, const std::string& text) {
  storage::TranscriptionRecord record;
  record.fileId = "id-" + fileName;
  record.fileName = fileName;
  record.transcription = text;
  record.model = "model-a";
  record.provider = "openai";
  record.timestamp = "2026-03-07T14:05:00.000Z";
  record.sourceFileName = fileName;
  return record;
}

// For "scan.pdf" page 2: file name "scan.pdf (Page 2)", id "id-scan.pdf-page-2", and both parent
// and source name "scan.pdf".
storage::TranscriptionRecord pdfPage(const std::string& pdfName, int pageNumber, const std::string& text) {
  storage::TranscriptionRecord record = imagePage(pdfName + " (Page " + std::to_string(pageNumber) + ")", text);
  record.fileId = "id-" + pdfName + "-page-" + std::to_string(pageNumber);
  record.pageNumber = pageNumber;
  record.parentFileName = pdfName;
  record.sourceFileName = pdfName;
  return record;
}

// The version id is "v-" plus the model, for example "v-model-b", with provider anthropic and a
// fixed timestamp.
storage::VersionRecord version(const std::string& pageId, const std::string& model, const std::string& text) {
  storage::VersionRecord result;
  result.versionId = "v-" + model;
  result.fileId = pageId;
  result.model = model;
  result.provider = "anthropic";
  result.transcription = text;
  result.timestamp = "2026-03-08T09:00:00.000Z";
  return result;
}

namespace {

// A light grey image with one dark bar; for 100 x 30 the bar is the rectangle at (10, 10), 50 wide
// and 3 high, and it never collapses below 1 pixel high.
cv::Mat sampleImage(int width, int height) {
  cv::Mat image(height, width, CV_8UC3, cv::Scalar(200, 200, 200));
  cv::rectangle(image, cv::Rect(width / 10, height / 3, width / 2, std::max(1, height / 10)), cv::Scalar(20, 20, 20),
                cv::FILLED);
  return image;
}

}  // namespace

// Encoded by the app's own codec at quality 0.9.
std::string jpegImage(int width, int height) { return images::encodeJpeg(sampleImage(width, height), 0.9); }

// Encoded through OpenCV and returned as raw bytes in a string.
std::string pngImage(int width, int height) {
  std::vector<unsigned char> bytes;
  cv::imencode(".png", sampleImage(width, height), bytes);
  return std::string(bytes.begin(), bytes.end());
}

std::string thumbnailDataUrl(int width, int height) {
  return images::toDataUrl(jpegImage(width, height), "image/jpeg");
}

// One empty text page per size, in points and in the given order.
void writeSourcePdf(const std::filesystem::path& path, const std::vector<images::PageSize>& pointSizes) {
  PdfFileWriter writer(path, false, {});
  for (const auto& size : pointSizes) writer.addTextPage(size.width, size.height, "");
  writer.finish();
}

void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string readBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A nonzero exit records a non-fatal failure with both output streams; the test goes on with
// whatever the tool printed.
std::string runTool(const std::string& tool, const std::vector<std::string>& arguments) {
  const auto result = quillmark::testing::runProcess(tool, arguments);
  EXPECT_EQ(result.exitStatus, 0) << tool << " failed: " << result.out << result.err;
  return result.out;
}

std::string pdfText(const std::filesystem::path& pdf, int first, int last) {
  std::vector<std::string> arguments = {"-enc", "UTF-8"};
  // A first page above zero limits the text to pages first to last; zero or less extracts every
  // page.
  if (first > 0) arguments.insert(arguments.end(), {"-f", std::to_string(first), "-l", std::to_string(last)});
  // "-" sends the text to standard output, which runTool returns.
  arguments.insert(arguments.end(), {pdf.string(), "-"});
  return runTool("/usr/bin/pdftotext", arguments);
}

std::vector<std::pair<double, double>> pdfPageSizes(const std::filesystem::path& pdf) {
  // Asking for pages 1 to 100000 makes pdfinfo print a size line for every page of any PDF these
  // tests write.
  std::istringstream info(runTool("/usr/bin/pdfinfo", {"-f", "1", "-l", "100000", pdf.string()}));
  std::vector<std::pair<double, double>> sizes;
  for (std::string line; std::getline(info, line);) {
    double width = 0, height = 0;
    int page = 0;
    // Only lines that yield a page number, width and height are kept, so sizes come out in points
    // and in page order.
    if (std::sscanf(line.c_str(), "Page %d size: %lf x %lf", &page, &width, &height) == 3) {
      sizes.emplace_back(width, height);
    }
  }
  return sizes;
}

void expectQpdfCheckPasses(const std::filesystem::path& pdf) {
  // qpdf --check exits with 0 when the file passes its structural check; otherwise its output is
  // attached to the failure.
  const auto result = quillmark::testing::runProcess("/usr/bin/qpdf", {"--check", pdf.string()});
  EXPECT_EQ(result.exitStatus, 0) << result.out << result.err;
}

}  // namespace quillmark::results::testing
