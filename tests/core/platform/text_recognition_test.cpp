/*
 * Tests the text recognition pipeline. planOcrTiles cuts a page into overlapping tiles and chooses
 * an enlargement, and typicalTextHeight measures letter height to guide that choice.
 * numberOcrLines joins per-tile word fragments into numbered lines for the whole page, with boxes
 * as fractions of the page size. systemTextRecognizer reads real images end to end. Pages are
 * drawn with OpenCV in a known font, so each word's expected pixel box can be computed from the
 * font's measured sizes and compared with what recognition reports. Error cases check the kind and
 * text of util::Error for unreadable input, oversized images and missing language data.
 */
#include "core/platform/ocr_lines.hpp"
#include "core/platform/ocr_tiling.hpp"
#include "core/platform/text_height.hpp"
#include "core/platform/text_recognition.hpp"
#include "core/util/base64.hpp"
#include "core/util/error.hpp"
#include "tests/support/image_headers.hpp"
#include "tests/support/temp_folder.hpp"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <future>
#include <limits>
#include <utility>

namespace quillmark::platform {
namespace {

// A line of text and the point where its baseline starts, in page pixels.
struct DrawnText {
  std::string text;
  cv::Point baselineStart;
};

// Shared by drawnPage and drawnWordBox; the box math holds only for pages drawn at these default
// settings.
constexpr int kFont = cv::FONT_HERSHEY_DUPLEX;
constexpr double kFontScale = 1.6;
constexpr int kThickness = 3;
// Letters too small for the engine as they are (about 9 pixels), so the page is cut into
// enlarged tiles.
constexpr double kSmallFontScale = 0.55;
constexpr int kSmallThickness = 1;

// A white page with the texts drawn in black, as JPEG bytes.
std::string drawnPage(int width, int height, const std::vector<DrawnText>& texts, double fontScale = kFontScale,
                      int thickness = kThickness) {
  // One 8-bit channel filled with white (255); text is drawn in black (0).
  cv::Mat page(height, width, CV_8UC1, cv::Scalar(255));
  for (const auto& drawn : texts) {
    cv::putText(page, drawn.text, drawn.baselineStart, kFont, fontScale, cv::Scalar(0), thickness, cv::LINE_AA);
  }
  std::vector<uchar> jpeg;
  // Quality 92 still leaves some compression noise, so recognition runs on lossy input.
  cv::imencode(".jpg", page, jpeg, {cv::IMWRITE_JPEG_QUALITY, 92});
  return {jpeg.begin(), jpeg.end()};
}

// Where a drawn word lies, in pixels, found by measuring the text before it.
OcrBox drawnWordBox(const DrawnText& drawn, const std::string& word) {
  // The first occurrence of the word in the text is the one measured.
  const auto at = drawn.text.find(word);
  int baseline = 0;
  // Width of the text before the word, including the space before it; when the word is at position
  // 0, nothing comes before it.
  const int before = at == 0 ? 0 : cv::getTextSize(drawn.text.substr(0, at), kFont, kFontScale,
                                                   kThickness, &baseline).width;
  const cv::Size size = cv::getTextSize(word, kFont, kFontScale, kThickness, &baseline);
  const double left = drawn.baselineStart.x + before;
  // The top is the baseline minus getTextSize's height, which leaves descenders below the baseline
  // out of the box.
  return {left, 1.0 * drawn.baselineStart.y - size.height, left + size.width,
          1.0 * drawn.baselineStart.y};
}

// Keeps only the text of each word, so whole sequences can be compared.
std::vector<std::string> texts(const std::vector<WordRecord>& words) {
  std::vector<std::string> result;
  for (const auto& word : words) result.push_back(word.text);
  return result;
}

// ---- tiling -------------------------------------------------------------------------------

TEST(OcrTiling, SmallPageIsOneTileEnlargedThreeTimes) {
  // The third argument is the engine's limit. At 32767 it does not restrict a 1000 × 800 page,
  // which stays one tile at the full threefold enlargement.
  const OcrTiling tiling = planOcrTiles(1000, 800, 32767);
  ASSERT_EQ(tiling.tiles.size(), 1u);
  const OcrTile& tile = tiling.tiles[0];
  EXPECT_EQ(std::tie(tile.left, tile.top, tile.right, tile.bottom), std::make_tuple(0, 0, 1000, 800));
  EXPECT_DOUBLE_EQ(tile.scale, 3.0);
}

TEST(OcrTiling, TallPageGridMarginsAndScale) {
  // T = max(1100, 3500 / 3) = 1166, so 3500 / 1166 is just over 3: four rows.
  const OcrTiling tiling = planOcrTiles(2500, 3500, 32767);
  // With T = 1166, 2500 / 1166 is about 2.1, which rounds up to three columns.
  EXPECT_EQ(tiling.columns, 3);
  EXPECT_EQ(tiling.rows, 4);
  ASSERT_EQ(tiling.tiles.size(), 12u);
  // Tiles are stored row by row, so index 4 in a three-column grid is row 1, column 1.
  const OcrTile& middle = tiling.tiles[4];  // row 1, column 1
  EXPECT_EQ(middle.column, 1);
  EXPECT_EQ(middle.row, 1);
  // Cells are 2500 / 3 = 833.33 wide and 3500 / 4 = 875 tall. Each tile is its cell plus a
  // 60-pixel margin, rounded outward: 1750 + 60 gives the bottom 1810.
  EXPECT_EQ(middle.left, 773);   // floor(833.33 - 60)
  EXPECT_EQ(middle.right, 1727); // ceil(1666.67 + 60)
  EXPECT_EQ(middle.top, 815);    // 875 - 60
  EXPECT_EQ(middle.bottom, 1810);
  // 995 is the tile height, 1810 − 815.
  EXPECT_DOUBLE_EQ(middle.scale, 3.0);  // 3000 / 995 is just over the cap of 3
  const OcrTile& corner = tiling.tiles[11];
  // Edge tiles stop at the page edge rather than getting a margin beyond it.
  EXPECT_EQ(corner.right, 2500);
  EXPECT_EQ(corner.bottom, 3500);
}

TEST(OcrTiling, EngineLimitCapsTheScaleAndANaNLimitIsIgnored) {
  // The scale here is the limit divided by the longest side, 1000: 2000 gives 2.0, and 500 even
  // shrinks the page to 0.5. A NaN limit leaves the usual cap of 3.
  EXPECT_DOUBLE_EQ(planOcrTiles(1000, 800, 2000).tiles[0].scale, 2.0);
  EXPECT_DOUBLE_EQ(planOcrTiles(1000, 800, 500).tiles[0].scale, 0.5);
  EXPECT_DOUBLE_EQ(
      planOcrTiles(1000, 800, std::numeric_limits<double>::quiet_NaN()).tiles[0].scale, 3.0);
}

// The fourth argument is the measured text height. At 11 and above the page is read whole at scale
// 1. Below that, each tile is enlarged by 20 / height (10 → 2.0, 8 → 2.5), capped at 3, so 4 gives
// 3 rather than 5.
TEST(OcrTiling, TextHeightChoosesTheEnlargement) {
  const struct {
    double textHeight;
    std::size_t tiles;
    double scale;
  } cases[] = {
      {24, 1, 1.0},   // print large enough: the whole page as it is
      {20, 1, 1.0},
      {11, 1, 1.0},   // small print is read as well at its own size
      {10, 12, 2.0},  // smaller writing: tiles enlarged to the readable height
      {8, 12, 2.5},
      {4, 12, 3.0},   // never more than three times
  };
  for (const auto& c : cases) {
    const OcrTiling tiling = planOcrTiles(2500, 3500, 32767, c.textHeight);
    EXPECT_EQ(tiling.tiles.size(), c.tiles) << c.textHeight;
    EXPECT_DOUBLE_EQ(tiling.tiles[0].scale, c.scale) << c.textHeight;
  }
  // 40000 pixels is wider than the 32767 limit, so even print 30 pixels high is cut into tiles,
  // each read at scale 1.
  const OcrTiling wide = planOcrTiles(40000, 1000, 32767, 30);
  EXPECT_GT(wide.tiles.size(), 1u) << "a page past the engine's limit is still cut";
  EXPECT_DOUBLE_EQ(wide.tiles[0].scale, 1.0);
}

TEST(TextHeight, MeasuresTheLettersAndNothingOnABlankPage) {
  // Draws the same two lines at the given size and returns their measured height.
  const auto measured = [](double fontScale, int thickness) {
    const std::string jpeg = drawnPage(1200, 600,
                                       {{"Parish register of baptisms", {40, 150}}, {"and burials in the year", {40, 350}}},
                                       fontScale, thickness);
    return typicalTextHeight(cv::imdecode(std::vector<uchar>(jpeg.begin(), jpeg.end()), cv::IMREAD_GRAYSCALE));
  };
  const auto large = measured(kFontScale, kThickness);
  const auto small = measured(kSmallFontScale, kSmallThickness);
  ASSERT_TRUE(large && small);
  // Large print must reach the readable height and small print must fall below the whole-page
  // threshold. The ratio of the two heights must follow the ratio of font scales, 1.6 / 0.55 ≈
  // 2.9, within 0.5.
  EXPECT_GE(*large, kReadableTextHeight);
  EXPECT_LT(*small, kWholePageTextHeight);
  EXPECT_NEAR(*large / *small, kFontScale / kSmallFontScale, 0.5);
  // An all-white page has no letters, so the result is empty.
  EXPECT_FALSE(typicalTextHeight(cv::Mat(400, 600, CV_8UC1, cv::Scalar(255))));
}

TEST(OcrTiling, CentreOnACoreBorderBelongsToTheTileRightOrBelow) {
  const OcrTiling tiling = planOcrTiles(2500, 3500, 32767);
  // cellWidth is the x of the first column border, so a centre exactly on it belongs to tile 1. A
  // centre on the first row border, at cellHeight, belongs to tile 3, the first tile of row 1.
  const double border = tiling.cellWidth;
  EXPECT_FALSE(tiling.tiles[0].holdsCentre(border, 10));
  EXPECT_TRUE(tiling.tiles[1].holdsCentre(border, 10));
  EXPECT_FALSE(tiling.tiles[0].holdsCentre(10, tiling.cellHeight));
  EXPECT_TRUE(tiling.tiles[3].holdsCentre(10, tiling.cellHeight));
}

// ---- joining fragments --------------------------------------------------------------------

OcrFragment fragment(int column, int row, std::vector<std::pair<std::string, OcrBox>> words) {
  // The fragment's words, then the column and row of the tile it came from.
  OcrFragment result{{}, column, row};
  for (auto& [text, box] : words) result.words.push_back({text, box});
  return result;
}

TEST(OcrLines, PiecesOfOneLineAcrossAColumnBorderGetConsecutiveNumbers) {
  // Tile order puts the lower left line before the right piece of the upper line.
  const std::vector<OcrFragment> fragments = {
      fragment(0, 0, {{"upper", {700, 100, 790, 130}}}),
      fragment(0, 0, {{"lower", {700, 300, 790, 330}}}),
      fragment(1, 0, {{"right", {820, 102, 900, 131}}}),
  };
  // The returned boxes are fractions of the page: x is divided by 1600 and y by 1000.
  const auto words = numberOcrLines(fragments, 800, 1600, 1000);
  // upper ends at x 790 and right starts at 820, at nearly the same height (100–130 against
  // 102–131). So right continues upper's line and takes the next number, ahead of lower.
  ASSERT_EQ(texts(words), (std::vector<std::string>{"upper", "right", "lower"}));
  EXPECT_EQ(words[0].line, 0);
  EXPECT_EQ(words[1].line, 1);
  EXPECT_EQ(words[2].line, 2);
  EXPECT_DOUBLE_EQ(words[1].box[0], 820.0 / 1600);
  EXPECT_DOUBLE_EQ(words[1].box[3], 131.0 / 1000);
}

TEST(OcrLines, LineContinuedInTheRowBelowIsJoinedOnlyWhenItStartsFurtherRight) {
  const OcrBox last{100, 990, 300, 1020};
  const std::vector<OcrFragment> continued = {
      fragment(0, 0, {{"a", {50, 990, 90, 1020}}, {"b", last}}),
      fragment(0, 0, {{"other", {50, 500, 90, 530}}}),
      fragment(0, 1, {{"c", {305, 992, 350, 1021}}}),
  };
  // b ends at x 300 at y 990–1020, and c starts at x 305 in the row below at almost the same
  // height. That 5-pixel gap is under half of the 30-pixel word height, so c joins b's line.
  EXPECT_EQ(texts(numberOcrLines(continued, 1000, 1000, 2000)),
            (std::vector<std::string>{"a", "b", "c", "other"}));

  // A gap wider than half the word height is a separate line.
  const std::vector<OcrFragment> apart = {
      fragment(0, 0, {{"a", {50, 990, 90, 1020}}, {"b", last}}),
      fragment(0, 0, {{"other", {50, 500, 90, 530}}}),
      fragment(0, 1, {{"c", {330, 992, 370, 1021}}}),
  };
  // Here c starts at 330, 30 pixels after b, which is more than 15. So c becomes its own line,
  // numbered after other.
  EXPECT_EQ(texts(numberOcrLines(apart, 1000, 1000, 2000)),
            (std::vector<std::string>{"a", "b", "other", "c"}));
}

TEST(OcrLines, BestFittingContinuationWinsAndNonFiniteBoxesBecomeNull) {
  // Two right-hand pieces could continue the left one; the one on its height is taken.
  const std::vector<OcrFragment> fragments = {
      fragment(0, 0, {{"left", {700, 100, 790, 130}}}),
      fragment(1, 0, {{"lower", {820, 112, 900, 142}}}),
      fragment(1, 0, {{"level", {820, 100, 900, 130}}}),
  };
  const auto words = numberOcrLines(fragments, 800, 1600, 1000);
  // level spans exactly the same heights as left, while lower sits 12 pixels lower. So level is
  // taken as the continuation, and lower becomes a line of its own.
  EXPECT_EQ(texts(words), (std::vector<std::string>{"left", "level", "lower"}));

  // JSON has no NaN or infinity, so those coordinates are written as null.
  const auto json = wordRecordsToJson({{"x", {0.1, std::nan(""), 0.5, INFINITY}, 3}});
  EXPECT_EQ(json.dump(), R"([{"text":"x","box":[0.1,null,0.5,null],"line":3}])");
}

// ---- recognition on drawn pages -----------------------------------------------------------

TEST(TextRecognition, FindsDrawnWordsWithTheirBoxesAndLines) {
  const std::vector<DrawnText> drawn = {{"Parish register", {80, 150}},
                                        {"baptisms and burials", {80, 300}}};
  const auto words = systemTextRecognizer().recognizeImage(drawnPage(1000, 800, drawn));
  ASSERT_EQ(texts(words),
            (std::vector<std::string>{"Parish", "register", "baptisms", "and", "burials"}));
  EXPECT_EQ(words[1].line, 0);
  EXPECT_EQ(words[2].line, 1);
  const OcrBox expected = drawnWordBox(drawn[1], "burials");
  // Box coordinates are fractions, so they are multiplied by the page's 1000 × 800 to compare in
  // pixels, with 12 pixels of slack.
  const auto& box = words[4].box;
  // The measured text size includes the spacing after the last letter.
  EXPECT_NEAR(box[0] * 1000, expected.left, 12);
  EXPECT_NEAR(box[1] * 800, expected.top, 12);
  EXPECT_NEAR(box[2] * 1000, expected.right, 12);
  EXPECT_NEAR(box[3] * 800, expected.bottom, 12);
}

TEST(TextRecognition, LineAcrossATileBorderComesBackWholeAndInOrder) {
  // 2500 x 3500 with small letters is cut into 3 x 4 enlarged tiles. The line is placed so that
  // the column border at x = 833.3 runs through "to", which both tiles see whole in their
  // overlap; only one of them may keep it.
  const std::string sentence = "letters to his brother at the quay";
  int baseline = 0;
  const auto width = [&](const std::string& text) {
    return cv::getTextSize(text, kFont, kSmallFontScale, kSmallThickness, &baseline).width;
  };
  // The centre of "to", measured from the start of the line. Starting the line at 833 minus this
  // puts that centre on the first column border.
  const int toCentre = width("letters ") + width("to") / 2;
  const DrawnText line{sentence, {833 - toCentre, 600}};
  const auto words = systemTextRecognizer().recognizeBase64(util::base64Encode(drawnPage(
      2500, 3500, {line, {"second page note", {150, 2400}}}, kSmallFontScale, kSmallThickness)));
  std::string joined;
  int previousLine = -1;
  for (const auto& word : words) {
    // Words lower than y 1000 belong to the second drawn text, at y 2400.
    if (word.box[1] * 3500 > 1000) break;
    joined += (joined.empty() ? "" : " ") + word.text;
    // A line number may only stay the same or go up by one, so no other line can come between the
    // two pieces of the sentence.
    EXPECT_GE(word.line, previousLine);
    EXPECT_LE(word.line, previousLine + 1);
    previousLine = word.line;
  }
  EXPECT_EQ(joined, sentence);
  EXPECT_EQ(previousLine, 1) << "two fragments, left one first";
  EXPECT_EQ(words.back().text, "note");
  EXPECT_EQ(words.back().line, 2);
}

TEST(TextRecognition, SlantedTextGivesBoxesInTheImagesOwnOrientation) {
  // The page is turned by 5 degrees after drawing; each word's box must cover the turned word,
  // so it is taller than the upright word.
  const DrawnText drawn{"manor court baron", {150, 330}};
  const std::string upright = drawnPage(1000, 600, {drawn});
  cv::Mat page = cv::imdecode(std::vector<uchar>(upright.begin(), upright.end()), cv::IMREAD_GRAYSCALE);
  // A 5-degree turn about the page centre at scale 1. The same matrix turns the expected corners
  // below.
  const cv::Mat turn = cv::getRotationMatrix2D({500, 300}, 5, 1);
  // Corners uncovered by the turn are filled white, so they add no dark edges.
  cv::warpAffine(page, page, turn, page.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT, 255);
  std::vector<uchar> jpeg;
  cv::imencode(".jpg", page, jpeg);

  const auto words = systemTextRecognizer().recognizeImage(std::string(jpeg.begin(), jpeg.end()));
  ASSERT_EQ(texts(words), (std::vector<std::string>{"manor", "court", "baron"}));
  for (std::size_t i = 0; i < words.size(); ++i) {
    const OcrBox level = drawnWordBox(drawn, words[i].text);
    std::vector<cv::Point2f> corners = {{float(level.left), float(level.top)},
                                        {float(level.right), float(level.top)},
                                        {float(level.right), float(level.bottom)},
                                        {float(level.left), float(level.bottom)}};
    // After turning, the upright box's four corners give an axis-aligned bounding box, and that is
    // what the recognizer's box must match.
    cv::transform(corners, corners, turn);
    const cv::Rect2f expected = cv::boundingRect(corners);
    const auto& box = words[i].box;
    SCOPED_TRACE(words[i].text);
    EXPECT_NEAR(box[0] * 1000, expected.x, 14);
    EXPECT_NEAR(box[1] * 600, expected.y, 14);
    EXPECT_NEAR(box[2] * 1000, expected.x + expected.width, 14);
    EXPECT_NEAR(box[3] * 600, expected.y + expected.height, 14);
    // The turned box must be taller than the upright word.
    EXPECT_GT((box[3] - box[1]) * 600, level.bottom - level.top);
    // A 5-degree slant still reads as a single line.
    EXPECT_EQ(words[i].line, 0);
  }
}

TEST(TextRecognition, EmptyPageGivesNoWords) {
  EXPECT_TRUE(systemTextRecognizer().recognizeImage(drawnPage(600, 400, {})).empty());
}

TEST(TextRecognition, CallsOnSeveralThreadsAgree) {
  const std::string page = drawnPage(900, 300, {{"county records office", {60, 150}}});
  const auto alone = texts(systemTextRecognizer().recognizeImage(page));
  std::vector<std::future<std::vector<WordRecord>>> calls;
  for (int i = 0; i < 3; ++i) {
    // Three calls run at once on the shared recognizer, and each must return the same words as the
    // single call.
    calls.push_back(std::async(std::launch::async,
                               [&] { return systemTextRecognizer().recognizeImage(page); }));
  }
  for (auto& call : calls) EXPECT_EQ(texts(call.get()), alone);
  EXPECT_EQ(alone, (std::vector<std::string>{"county", "records", "office"}));
}

// A case name, the base64 input, and the bridgeText the error must carry.
struct BadInput {
  const char* name;
  std::string base64;
  const char* bridgeText;
};

class TextRecognitionErrors : public ::testing::TestWithParam<BadInput> {};

TEST_P(TextRecognitionErrors, AreNamedForThePage) {
  try {
    systemTextRecognizer().recognizeBase64(GetParam().base64);
    FAIL() << "no error";
  } catch (const util::Error& error) {
    EXPECT_EQ(error.bridgeText(), GetParam().bridgeText);
  }
}

// Invalid base64, empty input, and valid base64 of bytes that are not an image must all give the
// same DataError text.
INSTANTIATE_TEST_SUITE_P(
    Inputs, TextRecognitionErrors,
    ::testing::Values(
        BadInput{"NotBase64", "%%%not base64%%%", "DataError: the page image could not be read"},
        BadInput{"Empty", "", "DataError: the page image could not be read"},
        BadInput{"NotAnImage", util::base64Encode("just some text, no picture"),
                 "DataError: the page image could not be read"}),
    [](const auto& info) { return std::string(info.param.name); });

// A real small JPEG whose frame header is made to declare `width` x `height`.
std::string hugeJpeg(unsigned width, unsigned height) {
  // A 16 × 16 white JPEG provides a real file to patch.
  std::string jpeg = drawnPage(16, 16, {});
  // Finds the baseline frame marker. Five bytes past it, the JPEG frame header holds the height
  // and then the width as 2-byte big-endian values, and these are overwritten.
  const auto frame = jpeg.find("\xFF\xC0");
  jpeg.replace(frame + 5, 4, testing::bigEndian(height, 2) + testing::bigEndian(width, 2));
  return jpeg;
}

TEST(TextRecognition, RefusesAnImageOverThePixelBudgetBeforeDecodingIt) {
  const std::pair<std::string, const char*> images[] = {
      {testing::pngHeader(20000, 20000), "The image is 20000 \u00D7 20000 pixels"},
      {hugeJpeg(60000, 60000), "The image is 60000 \u00D7 60000 pixels"}};
  // Each image has a real header that declares a size far beyond the budget. The message must
  // start with that declared size.
  for (const auto& [bytes, message] : images) {
    try {
      systemTextRecognizer().recognizeImage(bytes);
      FAIL() << "recognized " << message;
    } catch (const util::Error& error) {
      EXPECT_EQ(error.kind(), util::ErrorKind::Invalid);
      EXPECT_EQ(std::string(error.what()).rfind(message, 0), 0u) << error.what();
    }
  }
}

TEST(TextRecognition, NoLanguageDataIsNotSupported) {
  testing::TempFolder emptyData;
  // TESSDATA_PREFIX tells Tesseract where to find language data; pointing it at an empty folder
  // leaves no language installed.
  testing::ScopedEnvironment noLanguages("TESSDATA_PREFIX", emptyData.path().string());
  try {
    systemTextRecognizer().recognizeImage(drawnPage(200, 100, {}));
    FAIL() << "no error";
  } catch (const util::Error& error) {
    EXPECT_EQ(error.bridgeText(), "NotSupportedError: no text recognition language is installed");
  }
}

}  // namespace
}  // namespace quillmark::platform
