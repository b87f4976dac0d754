/*
 * Writes sample input files for tests: a JPEG with a dark bar, and a PDF with a given number of
 * small pages, each carrying one black rectangle.
 */
#include "tests/support/sample_documents.hpp"

#include "tests/support/blank_pdf.hpp"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <fstream>
#include <string>
#include <vector>

namespace quillmark::testing {

void writeJpeg(const std::filesystem::path& path, int width, int height) {
  // Rows come first: height x width pixels on a light grey background, with a dark bar from (20,
  // 20) to (width - 20, 60); imwrite picks the format from the file extension.
  cv::Mat page(height, width, CV_8UC3, cv::Scalar(235, 235, 235));
  cv::rectangle(page, {20, 20}, {width - 20, 60}, cv::Scalar(20, 20, 20), cv::FILLED);
  cv::imwrite(path.string(), page);
}

void writePdf(const std::filesystem::path& path, int pages) {
  // The page tree's place is left empty until the loop knows its kids.
  std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", ""};
  std::string kids;
  for (int page = 0; page < pages; ++page) {
    // Page objects are numbered 3, 5, 7, and so on, each followed by its content stream: page 1 is
    // object 5, with content 6.
    const int pageObject = 3 + 2 * page;
    kids += std::to_string(pageObject) + " 0 R ";
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 144 180] /Contents " +
                      std::to_string(pageObject + 1) + " 0 R >>");
    // The rectangle moves up one point per page, repeating every 100 pages, so the pages differ.
    const std::string content = "0 g 20 " + std::to_string(20 + page % 100) + " 100 20 re f";
    objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
  }
  objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>";
  const std::string pdf = pdfFromObjects(objects);
  std::ofstream(path, std::ios::binary) << pdf;
}

}  // namespace quillmark::testing
