// Clippings: regions of a page composed into one captioned image, and the clip of a library
// page written as PNG under a safe name.

#include "core/pdfedit/library_clip.hpp"
#include "tests/core/pdfedit/library_fixture.hpp"
#include "tests/support/newspaper_page.hpp"

#include <gmock/gmock.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

namespace quillmark::pdfedit {
namespace {

using ::testing::HasSubstr;

const cv::Vec3b kBlue{255, 0, 0};
const cv::Vec3b kGreen{0, 255, 0};
const cv::Vec3b kRed{0, 0, 255};
const cv::Vec3b kBlack{0, 0, 0};
const cv::Vec3b kBackground{0xE0, 0xE6, 0xE8};

// A 500 x 500 point page drawn at 2 pixels per point: a blue header, a green and a red column.
cv::Mat threeBlockSource() {
  cv::Mat source(1000, 1000, CV_8UC3, cv::Scalar(255, 255, 255));
  source(cv::Rect(0, 0, 200, 100)).setTo(cv::Scalar(255, 0, 0));
  source(cv::Rect(0, 200, 400, 600)).setTo(cv::Scalar(0, 255, 0));
  source(cv::Rect(500, 200, 300, 400)).setTo(cv::Scalar(0, 0, 255));
  return source;
}

const std::vector<ClipRegion> kArticle{{0, 0, 100, 50, true}, {0, 100, 200, 300}, {250, 100, 150, 200}};

TEST(ClipComposition, HeaderAcrossTheColumnsAndTheCaptionBarBelow) {
  const cv::Mat out = composeClipping(kArticle, threeBlockSource(), {500, 500}, "Gazette - june", 0);
  // Columns 400 and 300 pixels wide with a 16-pixel gap; the 200 x 100 header scaled to 716 x 358.
  const int content = 358 + 16 + 600;
  const int caption = 24;  // 2.5% of 974, rounded
  ASSERT_EQ(out.cols, 716);
  ASSERT_EQ(out.rows, content + 1 * 31 + 2 * 17);
  EXPECT_EQ(out.at<cv::Vec3b>(5, 5), kBlue);
  EXPECT_EQ(out.at<cv::Vec3b>(350, 710), kBlue);
  EXPECT_EQ(out.at<cv::Vec3b>(365, 5), kBackground) << "the gap under the header";
  EXPECT_EQ(out.at<cv::Vec3b>(374 + 5, 5), kGreen);
  EXPECT_EQ(out.at<cv::Vec3b>(374 + 5, 405), kBackground) << "the gap between the columns";
  EXPECT_EQ(out.at<cv::Vec3b>(374 + 5, 420), kRed);
  EXPECT_EQ(out.at<cv::Vec3b>(374 + 450, 420), kBackground) << "under the shorter column";
  EXPECT_EQ(out.at<cv::Vec3b>(content + 2, 2), kBlack);
  cv::Mat bar = out(cv::Rect(0, content, out.cols, out.rows - content));
  cv::Mat grey;
  cv::cvtColor(bar, grey, cv::COLOR_BGR2GRAY);
  cv::Rect text = cv::boundingRect(grey > 128);
  EXPECT_GE(text.x, caption - 2) << "the caption starts one caption size in";
  EXPECT_GT(text.height, caption / 2) << "white caption text is drawn";
}

TEST(ClipComposition, LongCaptionsWrapAndOnlyThePageTurns) {
  const std::string caption(60, 'W');  // one word too wide: broken between characters
  const cv::Mat out = composeClipping({{0, 100, 200, 300}}, threeBlockSource(), {500, 500}, caption + " end", 0);
  const int size = 18;  // 2.5% of 600 is 15, raised to the smallest size
  const int bar = out.rows - 600;
  EXPECT_EQ(out.cols, 400);
  EXPECT_EQ((bar - 2 * 13) % 23, 0);
  EXPECT_GE((bar - 2 * 13) / 23, 3) << "the long word takes more than two lines of " << size << " pixels";

  // The whole page turned by 15 degrees beneath a region that stays straight: its corners
  // show the background, the same size as unturned.
  const std::vector<ClipRegion> page{{0, 0, 500, 500}};
  const cv::Mat straight = composeClipping(page, threeBlockSource(), {500, 500}, "", 0);
  const cv::Mat turned = composeClipping(page, threeBlockSource(), {500, 500}, "", 15);
  EXPECT_EQ(straight.size(), cv::Size(1000, 1000)) << "no caption, no bar";
  EXPECT_EQ(turned.size(), straight.size());
  EXPECT_EQ(straight.at<cv::Vec3b>(2, 2), kBlue);
  EXPECT_EQ(turned.at<cv::Vec3b>(2, 2), kBackground);
  EXPECT_THROW(composeClipping({{600, 600, 50, 50}}, threeBlockSource(), {500, 500}, "", 0), util::Error);
}

TEST(ClipNames, SafeOnEveryFileSystem) {
  EXPECT_EQ(clipFileName("Gazette - june"), "Gazette - june.png");
  EXPECT_EQ(clipFileName("a/b\\c:d*e?f\"g<h>i|j"), "a_b_c_d_e_f_g_h_i_j.png");
  EXPECT_EQ(clipFileName("line\nbreak\x7F"), "line_break_.png");
  EXPECT_EQ(clipFileName("CON"), "_CON.png");
  EXPECT_EQ(clipFileName("done.png"), "done.png");
  EXPECT_EQ(clipFileName("  "), "clip.png");
  EXPECT_EQ(defaultClipName("Gazette", "june.PDF"), "Gazette - june");
  EXPECT_EQ(defaultClipName("", "june.pdf"), "june");
}

using LibraryClip = LibraryWithCleanups;

TEST_F(LibraryClip, ClipsAtTheScansResolutionIntoAPng) {
  testing::NewspaperPage page;  // scanned at 2 pixels per point
  page.bodyText({36, 40, 164, 300});
  page.bodyText({224, 40, 164, 300});
  writePdf(page.pdf());
  const fs::path png = temp / clipFileName("Registers - june");
  const images::PageSize size =
      clipLibraryPage(context(), folder, {kFile, 1, {{36, 40, 164, 300}, {224, 40, 164, 300}}, "", 0}, png);
  EXPECT_EQ(size.width, 328 + 16 + 328);
  EXPECT_EQ(size.height, 600);
  const cv::Mat read = cv::imread(png.string());
  EXPECT_EQ(read.cols, size.width);

  const auto failure = [&](const ClipRequest& request) {
    try {
      clipLibraryPage(context(), folder, request, temp / "x.png");
    } catch (const util::Error& error) {
      return std::string(error.what());
    }
    return std::string("no error");
  };
  EXPECT_EQ(failure({kFile, 2, {{0, 0, 50, 50}}, "", 0}), "1890/june.pdf has no page 2");
  EXPECT_THAT(failure({kFile, 1, {{0, 0, 5, 50}}, "", 0}), HasSubstr("at least 8 by 8 points"));
  EXPECT_THAT(failure({kFile, 1, {{700, 0, 50, 50}}, "", 0}), HasSubstr("at least 8 by 8 points")) << "off the page";
  EXPECT_THAT(failure({kFile, 1, {{0, 0, 50, 50}}, "", 15.1}), HasSubstr("15 degrees"));
  EXPECT_THAT(failure({kFile, 1, {{0, 0, 50, 50}}, "", 0.3}), HasSubstr("steps of 0.25"));
  EXPECT_FALSE(fs::exists(temp / "x.png"));
}

}  // namespace
}  // namespace quillmark::pdfedit
