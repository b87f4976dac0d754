// Pages prepared ahead of their workers: what is sent and the thumbnail kept, for PDF pages
// larger than the upload limit and for pages that fit as they are.

#include "core/images/image_codec.hpp"
#include "core/images/pdf_document.hpp"
#include "core/processing/page_work.hpp"
#include "core/util/base64.hpp"
#include "tests/support/blank_pdf.hpp"
#include "tests/support/temp_folder.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

namespace quillmark::processing {
namespace {

// Three pages: US Letter with a black box 72 pt from the left and top (3300 pixels high at
// 300 dpi, over the upload limit), a small page that fits at 300 dpi, and Letter again.
std::string threePagePdf() {
  const std::string box = "0 0 0 rg 72 620 144 100 re f";
  return testing::pdfFromObjects({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [4 0 R 5 0 R 6 0 R] /Count 3 >>",
      "<< /Length " + std::to_string(box.size()) + " >>\nstream\n" + box + "\nendstream",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 3 0 R >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Contents 3 0 R >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 3 0 R >>",
  });
}

class PagePreparation : public ::testing::Test {
protected:
  void SetUp() override {
    std::ofstream(folder_ / "doc.pdf", std::ios::binary) << threePagePdf();
    pdf_ = SharedPdf::open(folder_ / "doc.pdf");
  }

  PageWork pageOf(int pageNumber) const {
    images::PageTask task;
    task.id = "doc-page-" + std::to_string(pageNumber);
    task.pageNumber = pageNumber;
    task.path = folder_ / "doc.pdf";
    return {task, pdf_, {"doc.pdf", std::nullopt, std::nullopt}, std::nullopt, std::nullopt};
  }

  testing::TempFolder folder_;
  std::shared_ptr<SharedPdf> pdf_;
};

TEST_F(PagePreparation, ALargePageIsSentAtTheUploadSizeWithItsContentInPlace) {
  const PreparedPage page = preparePage(pageOf(1), {});
  const cv::Mat sent = images::decodeBase64Image(page.image);
  ASSERT_EQ(sent.size(), cv::Size(2374, 3072)) << "2550 x 3300 at 300 dpi, longest side brought to 3072";
  // The box spans 72..216 pt across and 72..172 pt down: 279..837 and 279..667 pixels here.
  EXPECT_LT(sent.at<cv::Vec3b>(470, 560)[0], 30);
  EXPECT_GT(sent.at<cv::Vec3b>(470, 1200)[0], 225);
  EXPECT_GT(sent.at<cv::Vec3b>(900, 560)[0], 225);
  EXPECT_EQ(images::decodeBase64Image(page.thumbnail).size(), cv::Size(200, 258));
}

TEST_F(PagePreparation, APageThatFitsAt300DpiIsSentAsItsRenderingIs) {
  images::PdfDocument document = images::PdfDocument::open(folder_ / "doc.pdf");
  EXPECT_EQ(preparePage(pageOf(2), {}).image, util::base64Encode(document.renderJpeg(2).jpeg));
}

TEST_F(PagePreparation, PagesPreparedSideBySideAreThePagesPreparedOneByOne) {
  std::vector<std::string> alone;
  for (int page = 1; page <= 3; ++page) alone.push_back(preparePage(pageOf(page), {}).image);
  std::vector<std::string> together(3);
  std::vector<std::thread> threads;
  for (int page = 1; page <= 3; ++page) {
    threads.emplace_back([&, page] { together[page - 1] = preparePage(pageOf(page), {}).image; });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(together, alone);
}

}  // namespace
}  // namespace quillmark::processing
