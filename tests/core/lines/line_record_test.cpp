// Line-box records on real images: boxes mapped back through real edits onto the source,
// boxes drawn by hand, and records built from a real text recognition run once per page.

#include "core/images/apply_edits.hpp"
#include "core/images/image_codec.hpp"
#include "core/lines/line_frame.hpp"
#include "core/lines/line_mapping.hpp"
#include "core/lines/line_record.hpp"
#include "core/util/base64.hpp"
#include "core/util/error.hpp"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

namespace quillmark::lines {
namespace {

using Json = nlohmann::ordered_json;

// ---- mapping through the frame -------------------------------------------------------------

constexpr int kSourceWidth = 300, kSourceHeight = 200;
const cv::Rect kSquare(60, 40, 60, 40);  // off centre, so a wrong turn moves it

// The bounding box of the dark pixels, as fractions of the image.
Box darkBox(const cv::Mat& image) {
  cv::Mat gray, dark;
  cv::cvtColor(image, gray, cv::COLOR_BGR2GRAY);
  cv::threshold(gray, dark, 128, 255, cv::THRESH_BINARY_INV);
  const cv::Rect r = cv::boundingRect(dark);
  return {static_cast<double>(r.x) / image.cols, static_cast<double>(r.y) / image.rows,
          static_cast<double>(r.x + r.width) / image.cols, static_cast<double>(r.y + r.height) / image.rows};
}

// A named set of edits for the frame round trip.
struct FrameCase {
  std::string name;
  images::ImageEdits edits;
};

// Lets gtest print a case by its name.
std::ostream& operator<<(std::ostream& out, const FrameCase& c) { return out << c.name; }

class MapThroughFrame : public ::testing::TestWithParam<FrameCase> {};

// Draws a black square on a white 300 by 200 source, applies the edits, boxes the square on the
// prepared image and maps that box back. The four mapped corners should average to the square's
// centre, (90, 60), within 2.5 pixels.
TEST_P(MapThroughFrame, ABoxOnThePreparedImageLandsOnTheSameThingInTheSource) {
  const images::ImageEdits& edits = GetParam().edits;
  cv::Mat source(kSourceHeight, kSourceWidth, CV_8UC3, cv::Scalar(255, 255, 255));
  cv::rectangle(source, kSquare, cv::Scalar(0, 0, 0), cv::FILLED);
  const cv::Mat prepared = images::applyEdits(source, edits);
  const auto frame = frameFromEdits(edits);
  ASSERT_TRUE(frame);
  // Stored and read back, as a saved page is.
  const Json record = Json::parse(Json{{"source", "ocr"},
                                       {"frame", frameToJson(*frame)},
                                       {"lines", {{{"text", "Square"}, {"box", darkBox(prepared)}}}}}
                                      .dump());
  // Takes the page text, the record and the source size, and returns corner points in source
  // pixels.
  const auto mapped = mapLinesToImage("Square", record, kSourceWidth, kSourceHeight);
  ASSERT_EQ(mapped.size(), 1u);
  ASSERT_TRUE(mapped[0].points);
  EXPECT_EQ(mapped[0].source, "ocr");
  // Each corner adds a quarter, so cx and cy end as the mean of the four points.
  double cx = 0, cy = 0;
  for (const auto& point : *mapped[0].points) {
    cx += point[0] / 4;
    cy += point[1] / 4;
  }
  EXPECT_NEAR(cx, kSquare.x + kSquare.width / 2.0, 2.5);
  EXPECT_NEAR(cy, kSquare.y + kSquare.height / 2.0, 2.5);
  if (edits.deskewAngle == 0) {  // axis-aligned: the corners themselves come back
    const auto& lt = (*mapped[0].points)[0];
    const auto& rb = (*mapped[0].points)[2];
    // Points 0 and 2 are opposite corners, and after a turn either may be the left or the lower
    // one, hence min and max: the left edge is 60 and the bottom edge is 80.
    EXPECT_NEAR(std::min(lt[0], rb[0]), kSquare.x, 2.5);
    EXPECT_NEAR(std::max(lt[1], rb[1]), kSquare.y + kSquare.height, 2.5);
  }
}

// Builds edits from a rotation in degrees, a deskew angle and an optional crop, with other fields
// left at their defaults.
images::ImageEdits edits(int rotation, double deskew, std::optional<images::CropRect> crop = std::nullopt) {
  images::ImageEdits e;
  e.rotation = rotation;
  e.deskewAngle = deskew;
  e.crop = crop;
  return e;
}

// Every quarter turn, a crop, a straightening and all three together: each must bring the square
// back to the same place.
INSTANTIATE_TEST_SUITE_P(
    Frames, MapThroughFrame,
    ::testing::Values(FrameCase{"Quarter", edits(90, 0)}, FrameCase{"Half", edits(180, 0)},
                      FrameCase{"ThreeQuarters", edits(270, 0)}, FrameCase{"Crop", edits(0, 0, images::CropRect{10, 15, 70, 80})},
                      FrameCase{"Straightened", edits(0, 7)},
                      FrameCase{"TurnedStraightenedCropped", edits(90, -5, images::CropRect{5, 10, 80, 85})}),
    [](const auto& info) { return info.param.name; });

// ---- aligning and hand boxes ---------------------------------------------------------------

const Json kRecord = {{"source", "gemini"},
                      {"frame", {{"rotation", 90}, {"deskewAngle", 0}, {"crop", {{"x", 10}, {"y", 10}, {"width", 50}, {"height", 50}}}}},
                      {"lines",
                       {{{"text", "Dear Sir"}, {"box", {0.1, 0.1, 0.5, 0.2}}},
                        {{"text", "I am directed by the Board"}, {"box", {0.1, 0.3, 0.9, 0.4}}},
                        {{"text", "of Trade to inform you"}, {"box", {0.1, 0.5, 0.9, 0.6}}}}}};

// Five text lines against three entries. "Dear Sir," and the misspelt "Bord" still match, the
// added line gets no points and the blank line yields no entry, so four lines come back. A null
// record gives lines with text only.
TEST(LineAlignment, BoxesFollowTheirLinesThroughEdits) {
  const auto mapped = mapLinesToImage("Dear Sir,\nA line the user added\n\nI am directed by the Bord\nof Trade to inform you",
                                      kRecord, kSourceWidth, kSourceHeight);
  ASSERT_EQ(mapped.size(), 4u);
  EXPECT_TRUE(mapped[0].points);
  EXPECT_FALSE(mapped[1].points);
  EXPECT_TRUE(mapped[2].points);
  EXPECT_EQ(mapped[2].source, "gemini");
  EXPECT_TRUE(mapped[3].points);
  EXPECT_TRUE(mapLinesToImage("Dear Sir", nullptr, kSourceWidth, kSourceHeight)[0].text == "Dear Sir");
}

TEST(LineAlignment, AnIsolatedMatchThatResemblesSeveralEntriesIsDropped) {
  const Json record = {{"source", "ocr"},
                       {"lines",
                        {{{"text", "Paid in full"}, {"box", {0.1, 0.1, 0.5, 0.2}}},
                         {{"text", "Something else"}, {"box", {0.1, 0.3, 0.5, 0.4}}},
                         {{"text", "Paid in full."}, {"box", {0.1, 0.5, 0.5, 0.6}}}}}};
  // "Paid in full" matches entries 0 and 2 almost equally, with no matched neighbour to decide
  // between them, so it gets no box.
  const auto mapped = mapLinesToImage("Paid in full", record, kSourceWidth, kSourceHeight);
  EXPECT_FALSE(mapped[0].points);
}

// Writes each line's text with * after hand-drawn ones and | after every line, for compact
// comparisons.
std::string texts(const Json& record) {
  std::string out;
  for (const auto& line : record["lines"]) {
    out += line["text"].get<std::string>() + (line.value("source", "") == "hand" ? "*" : "") + "|";
  }
  return out;
}

TEST(HandBox, IsStoredAgainstTheSourceAndShownThereAfterReloading) {
  const Box drawn{0.2, 0.25, 0.6, 0.35};
  const Json edited = setHandBox("Dear Sir\nI am directed by the Board\nof Trade to inform you", kRecord, 1, drawn);
  EXPECT_EQ(edited["frame"], kRecord["frame"]);
  EXPECT_EQ(edited["source"], "gemini");
  const Json reloaded = Json::parse(edited.dump());
  const auto mapped = mapLinesToImage("Dear Sir\nI am directed by the Board\nof Trade to inform you", reloaded,
                                      kSourceWidth, kSourceHeight);
  ASSERT_TRUE(mapped[1].points);
  EXPECT_EQ(mapped[1].source, "hand");
  // The hand box comes back as the drawn fractions times the source size, 0.2 × 300 = 60 and 0.35
  // × 200 = 70, with none of the record's turn or crop applied.
  EXPECT_NEAR((*mapped[1].points)[0][0], 0.2 * kSourceWidth, 1e-9);
  EXPECT_NEAR((*mapped[1].points)[2][1], 0.35 * kSourceHeight, 1e-9);
}

TEST(HandBox, RebuildsTheRecordInTextOrder) {
  const Box box{0.1, 0.1, 0.2, 0.2};
  // A line with no entry is left out unless it is the one given the box.
  EXPECT_EQ(texts(setHandBox("Dear Sir\nAn added line\nI am directed by the Board\nof Trade to inform you", kRecord, 2, box)),
            "Dear Sir|I am directed by the Board*|of Trade to inform you|");
  EXPECT_EQ(texts(setHandBox("Dear Sir\nAn added line\nI am directed by the Board\nof Trade to inform you", kRecord, 1, box)),
            "Dear Sir|An added line*|I am directed by the Board|of Trade to inform you|");
  // Entries no line matches stay where they were; matched entries take the line's new text.
  EXPECT_EQ(texts(setHandBox("Dear Sir!\nof Trade to inform you", kRecord, 0, box)),
            "Dear Sir!*|I am directed by the Board|of Trade to inform you|");
  EXPECT_EQ(texts(setHandBox("Dear Sirs\nof Trade to inform you", kRecord, 1, box)),
            "Dear Sirs|I am directed by the Board|of Trade to inform you*|");
  EXPECT_THROW(setHandBox("Dear Sir", kRecord, 1, box), util::Error);
  // With no record, a new one is made whose source is hand.
  EXPECT_EQ(setHandBox("New page", nullptr, 0, box)["source"], "hand");
}

// ---- records from a real recognition ------------------------------------------------------

constexpr int kFont = cv::FONT_HERSHEY_DUPLEX;

// A 1200 by 400 page with two printed lines, baselines at y = 120 and 260, encoded as a base64
// JPEG at quality 0.92.
std::string drawnPageBase64() {
  cv::Mat page(400, 1200, CV_8UC3, cv::Scalar(255, 255, 255));
  cv::putText(page, "Received of Mr Johnson", {60, 120}, kFont, 1.6, cv::Scalar(0, 0, 0), 3, cv::LINE_AA);
  cv::putText(page, "the sum of twenty pounds", {60, 260}, kFont, 1.6, cv::Scalar(0, 0, 0), 3, cv::LINE_AA);
  return util::base64Encode(images::encodeJpeg(page, 0.92));
}

TEST(LineRecord, RecognisesThePageOnceAndPlacesTheLinesOnItsWords) {
  // Uses the platform's own recogniser, so real text recognition runs here.
  PageRecognition recognition(&platform::systemTextRecognizer());
  images::PageTask task;
  task.id = "doc-1";
  task.fileName = "letter.jpg";
  task.edits = edits(90, 0);
  const std::string image = drawnPageBase64();
  const std::optional<Json> modelLines = Json::array({{{"text", "Received of Mr Johnson"}, {"box", {0, 0, 1, 0.1}}}});
  std::vector<std::string> warnings;
  const auto warn = [&](const std::string& text) { warnings.push_back(text); };
  const std::string text = "Received of Mr Johnson\nthe sum of twenty pounds";

  // With positions wanted, the page is recognised and the lines are placed on its words, giving an
  // ocr record whose frame holds the 90 degree turn.
  const auto record = buildLineRecord({task, text, modelLines, image, true, &recognition, warn});
  ASSERT_TRUE(record);
  EXPECT_EQ((*record)["source"], "ocr");
  // A frame without a crop is written without a crop key.
  EXPECT_EQ((*record)["frame"].dump(), R"({"rotation":90,"deskewAngle":0.0})");
  const Json& second = (*record)["lines"][1];
  EXPECT_EQ(second["source"], "ocr");
  // The second line starts at x = 60, which is 0.05 of the page width.
  EXPECT_NEAR(second["box"][0].get<double>(), 60.0 / 1200, 0.02);
  // Around the baseline at y = 260, below the first line's at 120.
  EXPECT_LT(second["box"][1].get<double>(), 240.0 / 400);
  EXPECT_GT(second["box"][1].get<double>(), 150.0 / 400);
  EXPECT_GT(second["box"][3].get<double>(), 255.0 / 400);

  // A version of the same page reuses the recognition.
  const auto version = buildLineRecord({task, "the sum of twenty pounds", std::nullopt, image, true, &recognition, warn});
  ASSERT_TRUE(version);
  EXPECT_EQ((*version)["lines"][0]["box"], second["box"]);
  EXPECT_EQ(recognition.recognitions(), 1u);
  EXPECT_TRUE(warnings.empty());

  // Without positions wanted only the model's record is kept.
  const auto modelOnly = buildLineRecord({task, text, modelLines, image, false, &recognition, warn});
  EXPECT_EQ((*modelOnly)["source"], "gemini");
}

TEST(LineRecord, AFailedRecognitionKeepsTheModelsBoxesAndWarns) {
  PageRecognition recognition(&platform::systemTextRecognizer());
  images::PageTask task;
  task.id = "doc-2";
  task.fileName = "blurred.jpg";
  const std::optional<Json> modelLines = Json::array({{{"text", "A line"}, {"box", {0, 0, 1, 0.1}}}});
  std::vector<std::string> warnings;
  // The image cannot be decoded, so recognition fails. The model's boxes are kept, no frame is
  // written and one warning names the file.
  const auto record = buildLineRecord({task, "A line", modelLines, "not an image", true, &recognition,
                                       [&](const std::string& text) { warnings.push_back(text); }});
  ASSERT_TRUE(record);
  EXPECT_EQ((*record)["source"], "gemini");
  EXPECT_FALSE(record->contains("frame"));
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_TRUE(warnings[0].starts_with(
      "The computer's text recognition failed on blurred.jpg, so its line positions are the model's only: "));
  // Without model lines there is nothing to fall back on, so there is no record. A null warn
  // callback is accepted.
  EXPECT_FALSE(buildLineRecord({task, "A line", std::nullopt, "not an image", true, &recognition, nullptr}));
  // The second failing call for the same task does not add another recognition to the count.
  EXPECT_EQ(recognition.recognitions(), 1u);
}

}  // namespace
}  // namespace quillmark::lines
