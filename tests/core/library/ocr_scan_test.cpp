// Page text of a PDF whose text layer real OCR software wrote: a page image made here is run
// through ocrmypdf (tesseract underneath), as archives make their searchable PDFs, and the
// extraction must give one line per printed line with the words in order.

#include "core/library/pdf_text_reader.hpp"
#include "tests/support/run_process.hpp"
#include "tests/support/temp_folder.hpp"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdlib>
#include <sstream>

namespace quillmark::library {
namespace {

const std::vector<std::string> kPrintedLines = {"HARRINGTON STREET WAS WIDENED", "THE COUNCIL MET ON TUESDAY",
                                                "NEW BRIDGE OPENED IN SPRING"};
constexpr int kScanDpi = 150;

// A white letter-sized page at 150 dpi with the lines printed in black.
void writeScan(const std::filesystem::path& path) {
  cv::Mat page(1650, 1275, CV_8UC1, cv::Scalar(255));
  for (size_t i = 0; i < kPrintedLines.size(); ++i) {
    cv::putText(page, kPrintedLines[i], {120, 260 + 110 * static_cast<int>(i)}, cv::FONT_HERSHEY_DUPLEX, 1.6,
                cv::Scalar(0), 3, cv::LINE_AA);
  }
  cv::imwrite(path.string(), page);
}

// The program as the shell would find it on PATH.
std::string onPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');) {
    const std::filesystem::path candidate = std::filesystem::path(folder) / name;
    if (std::filesystem::exists(candidate)) return candidate.string();
  }
  return name;
}

// The text's non-blank lines. OCR layers draw each word with the space after it, which the
// text keeps, so a line may end in one space.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.ends_with(' ')) line.pop_back();
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

TEST(OcrScan, AnOcrmypdfTextLayerReadsLineByLine) {
  const testing::TempFolder folder;
  writeScan(folder / "scan.png");
  // A plain PDF without optimising: the text layer is the same, and it takes half the time.
  const auto ocr = testing::runProcess(
      onPath("ocrmypdf"), {"--quiet", "--output-type", "pdf", "--optimize", "0", "--image-dpi", std::to_string(kScanDpi),
                           "-l", "eng", (folder / "scan.png").string(), (folder / "scan.pdf").string()});
  ASSERT_EQ(ocr.exitStatus, 0) << "ocrmypdf (scripts/setup installs it): " << ocr.err;

  const auto pages = PdfTextReader().read(folder / "scan.pdf");
  ASSERT_EQ(pages.size(), 1U);
  EXPECT_NEAR(pages[0].width, 612, 1);
  EXPECT_EQ(linesOf(pages[0].text), kPrintedLines) << pages[0].text;
}

}  // namespace
}  // namespace quillmark::library
