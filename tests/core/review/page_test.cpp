// Saving a page from the editor, its line boxes over either picture, the versions dialog's
// labels, and search highlights from the search language.

#include "core/lines/line_mapping.hpp"
#include "core/review/batch_search.hpp"
#include "core/review/page_overlay.hpp"
#include "core/review/page_save.hpp"
#include "core/review/version_labels.hpp"
#include "core/storage/iso_time.hpp"
#include "core/storage/page_store.hpp"
#include "core/storage/versions.hpp"
#include "core/util/error.hpp"
#include "tests/core/storage/batch_fixture.hpp"

#include <gtest/gtest.h>

namespace quillmark::review {
namespace {

using storage::Json;

// Builds the request savePage takes. With no versionId the save goes to the page's primary
// transcription, and with one it goes to that stored version.
PageSave pageSave(std::string pageId, std::string text, std::optional<std::string> versionId = std::nullopt,
                  std::optional<Json> positions = std::nullopt) {
  PageSave save;
  save.pageId = std::move(pageId);
  save.text = std::move(text);
  save.versionId = std::move(versionId);
  save.positions = std::move(positions);
  return save;
}


// Each test gets a batch b1 listing pages p1 and p2, both with transcription records, plus one
// stored version of p1 made by model-b.
class EditorPages : public ::testing::Test {
protected:
  void SetUp() override {
    work_.writeManifest("b1", "completed", Json::array({storage::test::imageFile("p1"), storage::test::imageFile("p2")}));
    work_.writePages("b1", {"p1", "p2"});
    storage::VersionRecord version;
    // The id begins with "7f3a" so that RefusesWhatIsNotThere can find it by that prefix alone.
    version.versionId = "7f3a-version";
    version.fileId = "p1";
    version.model = "model-b";
    version.provider = "openai";
    version.transcription = "version text";
    version.timestamp = "2026-01-02T00:00:00.000Z";
    storage::saveVersion(folder(), version);
  }
  std::filesystem::path folder() const { return work_.batch("b1"); }

  storage::test::WorkingFolderFixture work_;
};

TEST_F(EditorPages, SavesThePrimaryOrTheViewedVersion) {
  const Json positions{{"source", "hand"}, {"lines", Json::array({{{"text", "fixed"}, {"box", {0.1, 0.1, 0.5, 0.2}}}})}};
  // Without a versionId, the primary record takes the text and positions exactly as sent and gains
  // an editedAt stamp. The message names the page by its file name, p1.jpg, not its id.
  const SavedPage primary = savePage(folder(), pageSave("p1", "fixed", std::nullopt, positions));
  EXPECT_EQ(primary.message, "Saved p1.jpg");
  const auto record = storage::readTranscription(folder(), "p1");
  EXPECT_EQ(record->transcription, "fixed");
  EXPECT_EQ(record->positions, positions);
  EXPECT_TRUE(record->editedAt.has_value());

  // Naming the version routes the text into that version instead. The message names the version by
  // its model, model-b from SetUp.
  const SavedPage version = savePage(folder(), pageSave("p1", "better", "7f3a-version"));
  EXPECT_EQ(version.message, "Saved version: model-b");
  // front() is the one version SetUp stored, which now holds the new text.
  EXPECT_EQ(storage::listVersions(folder(), "p1").front().transcription, "better");
  EXPECT_EQ(storage::readTranscription(folder(), "p1")->transcription, "fixed") << "the primary is untouched";
}

TEST_F(EditorPages, ASaveCapturedBeforeAPageSwitchLandsOnItsOwnPage) {
  // The editor moved on to p2 before the autosave of p1's text ran: each save names its page.
  savePage(folder(), pageSave("p2", "typed on p2"));
  // Saved in the reverse of the editor's order, each save still lands on the page its request
  // names, so nothing depends on which page is current.
  savePage(folder(), pageSave("p1", "typed on p1"));
  EXPECT_EQ(storage::readTranscription(folder(), "p1")->transcription, "typed on p1");
  EXPECT_EQ(storage::readTranscription(folder(), "p2")->transcription, "typed on p2");
}

TEST_F(EditorPages, RefusesWhatIsNotThere) {
  // Each case pairs a save that must be refused with its exact util::Error message: an unknown
  // page, an unknown version of a known page, and text holding the byte 0xFF, which never occurs
  // in UTF-8.
  const std::vector<std::pair<PageSave, std::string>> cases = {
      {pageSave("p9", "x"), "Transcription p9 not found"},
      {pageSave("p1", "x", "nope"), "Version nope not found"},
      {pageSave("p1", "bad \xff byte"), "The text is not valid UTF-8"},
  };
  for (const auto& [save, message] : cases) {
    try {
      savePage(folder(), save);
      // Reached only when savePage did not throw, so the failure reports which refusal was
      // missing.
      ADD_FAILURE() << message;
    } catch (const util::Error& error) {
      EXPECT_EQ(std::string(error.what()), message);
    }
  }
  // findVersion accepts the start of an id when just one stored version begins with it.
  EXPECT_EQ(findVersion(folder(), "p1", "7f3a").versionId, "7f3a-version") << "a unique prefix is enough";
}

// costLabel shows no cost as "-" and zero as "Free". Anything below a hundredth of a cent becomes
// "<$0.0001", and any other cost gets four decimals, so 0.01234 gives "$0.0123".
TEST(VersionLabels, CostAndAge) {
  EXPECT_EQ(costLabel(std::nullopt), "-");
  EXPECT_EQ(costLabel(0.0), "Free");
  EXPECT_EQ(costLabel(0.00004), "<$0.0001");
  EXPECT_EQ(costLabel(0.01234), "$0.0123");
  const auto now = *storage::parseIsoTime("2026-03-10T12:00:00.000Z");
  // Ages count back from noon. Thirty seconds is "just now" and sixty is "1 minute ago"; 45
  // minutes, 2 hours and 24 hours are each counted in their own unit. A stamp that does not parse
  // gives "-".
  const std::vector<std::pair<std::string, std::string>> ages = {
      {"2026-03-10T11:59:30.000Z", "just now"},   {"2026-03-10T11:59:00.000Z", "1 minute ago"},
      {"2026-03-10T11:15:00.000Z", "45 minutes ago"}, {"2026-03-10T10:00:00.000Z", "2 hours ago"},
      {"2026-03-09T12:00:00.000Z", "1 day ago"},  {"not a time", "-"}};
  for (const auto& [stamp, text] : ages) EXPECT_EQ(relativeTime(stamp, now), text) << stamp;
  // A stamp about two months old is not counted back; its label carries the year instead.
  EXPECT_NE(relativeTime("2026-01-05T12:00:00.000Z", now).find("2026"), std::string::npos);
  // No versions means no badge, while two versions give a badge of 3, one more than the count.
  EXPECT_EQ(versionsBadge(0), std::nullopt);
  EXPECT_EQ(versionsBadge(2), 3);
}

// A page that was turned a quarter, straightened and cropped before it was sent.
Json framedRecord(Json lines) {
  return Json{{"source", "gemini"},
              {"frame", {{"rotation", 90}, {"deskewAngle", 2.5}, {"crop", {{"x", 10}, {"y", 5}, {"width", 80}, {"height", 90}}}}},
              {"lines", std::move(lines)}};
}

// Returns the axis-aligned bounds of a mapped line's polygon as min x, min y, max x, max y.
// Starting at ±1e9 lets the first point set all four. It dereferences points, so callers assert
// that a polygon exists first.
lines::Box boundsOf(const lines::MappedLine& line) {
  lines::Box box{1e9, 1e9, -1e9, -1e9};
  for (const auto& p : *line.points) {
    box = {std::min(box[0], p[0]), std::min(box[1], p[1]), std::max(box[2], p[0]), std::max(box[3], p[1])};
  }
  return box;
}

TEST(PageOverlay, ModelBoxesSitAsSentOnTheThumbnail) {
  const Json record = framedRecord(Json::array({{{"text", "first line"}, {"box", {0.2, 0.1, 0.6, 0.2}}}}));
  // On the sent picture the frame is not applied. The box's fractions scale straight by the 200 x
  // 300 thumbnail, so 0.2, 0.1, 0.6, 0.2 become 40, 30, 120, 60.
  const auto lines = overlayLines("first line", record, ShownPicture::Sent, 200, 300);
  ASSERT_TRUE(lines[0].points);
  const lines::Box box = boundsOf(lines[0]);
  EXPECT_NEAR(box[0], 40, 1e-6);
  EXPECT_NEAR(box[1], 30, 1e-6);
  EXPECT_NEAR(box[2], 120, 1e-6);
  EXPECT_NEAR(box[3], 60, 1e-6);
}

TEST(PageOverlay, ABoxDrawnOnTheThumbnailLandsInTheSamePlaceOnTheSourceImage) {
  // Drawn on the sent picture where the model's box of the same line is; stored for the source
  // image; shown on the source image, it covers what the model's box covers there.
  const lines::Box drawn{0.2, 0.1, 0.6, 0.2};
  const Json modelRecord = framedRecord(Json::array({{{"text", "first line"}, {"box", {0.2, 0.1, 0.6, 0.2}}}}));
  // Converts the box drawn on the 200 x 300 thumbnail into coordinates stored for the source
  // image, passing back through the record's frame.
  const lines::Box onSource = handBoxOnSource(modelRecord, ShownPicture::Sent, drawn, 200, 300);
  const Json handRecord = lines::setHandBox("first line", modelRecord, 0, onSource);
  // A source image of 3000 x 2000 (turned a quarter, it was sent upright as 2000 wide).
  const auto model = overlayLines("first line", modelRecord, ShownPicture::Source, 3000, 2000);
  const auto hand = overlayLines("first line", handRecord, ShownPicture::Source, 3000, 2000);
  ASSERT_TRUE(model[0].points && hand[0].points);
  EXPECT_EQ(hand[0].source, "hand");
  const lines::Box modelBox = boundsOf(model[0]), handBox = boundsOf(hand[0]);
  // Each edge must lie within 25 source pixels of the same edge of the model's box.
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(handBox[i], modelBox[i], 25) << i;  // pixels of 3000 x 2000
  // And back on the thumbnail it covers the rectangle it was drawn as, give or take the
  // straightening's corners.
  const auto again = overlayLines("first line", handRecord, ShownPicture::Sent, 200, 300);
  const lines::Box thumbBox = boundsOf(again[0]);
  EXPECT_NEAR(thumbBox[0], 40, 6);
  EXPECT_NEAR(thumbBox[3], 60, 6);
}

TEST(PageOverlay, WithoutAFrameBothPicturesAgree) {
  const Json record{{"source", "ocr"}, {"lines", Json::array({{{"text", "a line"}, {"box", {0.1, 0.2, 0.3, 0.4}}},
                                                              {{"text", "no box"}}})}};
  const auto sent = overlayLines("a line\nno box", record, ShownPicture::Sent, 100, 100);
  const auto source = overlayLines("a line\nno box", record, ShownPicture::Source, 100, 100);
  EXPECT_EQ(boundsOf(sent[0]), boundsOf(source[0]));
  EXPECT_FALSE(sent[1].points) << "a line without a box gets no polygon";
  // With no frame, a box drawn on the sent picture is stored unchanged.
  EXPECT_EQ(handBoxOnSource(record, ShownPicture::Sent, {0.1, 0.1, 0.2, 0.2}, 100, 100), (lines::Box{0.1, 0.1, 0.2, 0.2}));
}

TEST(BatchSearch, HighlightsWhatTheQueryFoundNotTheQueryText) {
  const std::string text = "Letter from John x Harrington,\nsigned Hamngton at the foot.";
  // An OCR-tolerant word finds the misread form; a phrase with junk between its words is one range.
  const auto tolerant = highlightRanges(text, "harrington~");
  ASSERT_EQ(tolerant.size(), 2u);
  EXPECT_EQ(text.substr(tolerant[1].start, tolerant[1].length), "Hamngton");
  // A tolerant phrase spans the stray "x" between its words. Its one range runs through the comma
  // that follows.
  const auto phrase = highlightRanges(text, "~\"John Harrington\"");
  ASSERT_EQ(phrase.size(), 1u);
  EXPECT_EQ(text.substr(phrase[0].start, phrase[0].length), "John x Harrington,");
  // Without the tilde the phrase needs the exact words, and the text only has "signed Hamngton".
  EXPECT_TRUE(highlightRanges(text, "\"signed Harrington\"").empty());
}

TEST(BatchSearch, PagesInOrderUpToTheLimit) {
  std::vector<storage::TranscriptionRecord> records(3);
  for (int i = 0; i < 3; ++i) {
    records[i].fileId = "p" + std::to_string(i + 1);
    records[i].fileName = records[i].fileId + ".jpg";
    // p1 and p3 hold one match per line and p2 holds none, which gives four results in page order.
    records[i].transcription = i == 1 ? "nothing here" : "one Smith\nand another smith";
  }
  const TranscriptionSearch all = searchTranscriptions(records, "b1", "Batch", "smith");
  ASSERT_EQ(all.results.size(), 4u);
  EXPECT_FALSE(all.capped);
  EXPECT_EQ(all.results[1].fileId, "p1");
  EXPECT_EQ(all.results[1].lineNumber, 2u);
  EXPECT_EQ(all.results[1].charInLine, 12u);
  EXPECT_EQ(all.results[2].fileId, "p3");
  EXPECT_NE(all.results[0].context.find("⟦Smith⟧"), std::string::npos);
  // A limit of 3 stops one short of the four matches and sets capped.
  const TranscriptionSearch capped = searchTranscriptions(records, "b1", "Batch", "smith", 3);
  EXPECT_EQ(capped.results.size(), 3u);
  EXPECT_TRUE(capped.capped);
}

}  // namespace
}  // namespace quillmark::review
