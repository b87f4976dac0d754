// Line positions: reading a model's boxes, placing transcribed lines on recognised words, and
// merging the two into the record a page is saved with.

#include "core/engine/line_box_request.hpp"
#include "core/engine/line_placement.hpp"
#include "core/engine/line_record.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace quillmark::engine {
namespace {

using Json = nlohmann::ordered_json;

// ---- reading the reply ------------------------------------------------------------------

struct ReplyCase {
  // Each case pairs a reply with the format and image size it is parsed under.
  std::string name;
  BoxFormat format;
  int width = 0, height = 0;
  std::string reply;
  std::optional<std::string> lines{};  // the lines read, as JSON; none: the reply is unusable
};

std::ostream& operator<<(std::ostream& out, const ReplyCase& c) { return out << c.name; }

class LineReply : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(LineReply, IsReadIntoLinesWithValidBoxes) {
  const ReplyCase& c = GetParam();
  // Width and height 0 mean the image size is unknown, which leaves Pixels boxes out.
  const auto parsed = parseLineReply(c.reply, LineBoxRequest(c.format, c.width, c.height));
  ASSERT_EQ(parsed.has_value(), c.lines.has_value());
  if (!parsed) return;
  EXPECT_EQ(parsed->lines.dump(), *c.lines);
  std::string joined;
  // The text is checked against the kept lines joined by newlines, so both views of the reply must
  // agree.
  for (const auto& line : parsed->lines) joined += (joined.empty() ? "" : "\n") + line["text"].get<std::string>();
  EXPECT_EQ(parsed->text, joined);
}

// Grid order [ymin, xmin, ymax, xmax] over 0-1000 becomes [x0, y0, x1, y1] fractions, so
// 100,200,300,400 gives 0.2,0.1,0.4,0.3. Pixel boxes are divided by width and height, and an x1 of
// 1001 on a 1000-wide image loses only its box. Reversed, three-number, string-valued and wrongly
// keyed boxes are dropped while their lines stay.
const ReplyCase kReplyCases[] = {
    {"GridIsReorderedAndScaled", BoxFormat::Grid, 0, 0,
     R"({"lines":[{"box_2d":[100,200,300,400],"text":"Dear Sir"}]})",
     R"([{"text":"Dear Sir","box":[0.2,0.1,0.4,0.3]}])"},
    {"BareArrayInFences", BoxFormat::Grid, 0, 0,
     "```json\n[{\"box_2d\":[0,0,1000,1000],\"text\":\"Whole page\"}]\n```",
     R"([{"text":"Whole page","box":[0.0,0.0,1.0,1.0]}])"},
    {"PixelsBeyondTheWidthLoseTheBox", BoxFormat::Pixels, 1000, 2000,
     R"([{"box":[10,20,1001,40],"text":"Too wide"},{"box":[10,20,1000,40],"text":"Fits"}])",
     R"([{"text":"Too wide"},{"text":"Fits","box":[0.01,0.01,1.0,0.02]}])"},
    {"PixelsWithoutImageSizeGiveNoBoxes", BoxFormat::Pixels, 0, 0,
     R"([{"box":[1,1,2,2],"text":"Line"}])", R"([{"text":"Line"}])"},
    {"ReversedShortAndTextualBoxesAreDropped", BoxFormat::Grid, 0, 0,
     R"([{"box_2d":[300,400,100,200],"text":"a"},{"box_2d":[1,2,3],"text":"b"},)"
     R"({"box_2d":["1",2,3,4],"text":"c"},{"box":[1,2,3,4],"text":"d"}])",
     R"([{"text":"a"},{"text":"b"},{"text":"c"},{"text":"d"}])"},
    {"LineBreaksInsideALineBecomeOneSpace", BoxFormat::Grid, 0, 0,
     "[{\"text\":\"  first half  \\n\\t second half \"},{\"text\":\" \\n \"},{\"text\":5}]",
     R"([{"text":"first half second half"}])"},
    {"NotJson", BoxFormat::Grid, 0, 0, "Transcription: Dear Sir", std::nullopt},
    {"ObjectWithoutLines", BoxFormat::Grid, 0, 0, R"({"text":"Dear Sir"})", std::nullopt},
    {"NoLineWithText", BoxFormat::Grid, 0, 0, R"({"lines":[{"text":""},{"box_2d":[1,1,2,2]}]})",
     std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Replies, LineReply, ::testing::ValuesIn(kReplyCases),
                         [](const auto& info) { return info.param.name; });

// The whole Pixels schema is compared as text, so the order of its keys is part of the check. In
// these rows a format comes back only for gemini names (direct or behind google/), openai/ names
// on openrouter, and the non-mini openai name.
TEST(LineRequest, StrictSchemaAndInstructionPerFormat) {
  EXPECT_EQ(lineSchema(BoxFormat::Pixels).dump(),
            R"({"type":"object","properties":{"lines":{"type":"array","items":{"type":"object",)"
            R"("properties":{"box":{"type":"array","items":{"type":"integer"}},"text":{"type":"string"}},)"
            R"("required":["box","text"],"additionalProperties":false}}},"required":["lines"],)"
            R"("additionalProperties":false})");
  EXPECT_TRUE(lineSchema(BoxFormat::Grid)["properties"]["lines"]["items"]["properties"].contains("box_2d"));
  EXPECT_TRUE(LineBoxRequest(BoxFormat::Grid).promptWithInstruction("P").ends_with(
      R"(each {"box_2d": [ymin, xmin, ymax, xmax], "text": "the line exactly as written"}, with box_2d normalized to 0-1000.)"));
  EXPECT_TRUE(LineBoxRequest(BoxFormat::Pixels, 800, 1200).promptWithInstruction("P").ends_with(
      "which is 800 pixels wide and 1200 pixels high: x from the left edge, y from the top edge."));

  using F = std::optional<BoxFormat>;
  EXPECT_EQ(boxFormatFor("google", "gemini-3.5-flash"), F(BoxFormat::Grid));
  EXPECT_EQ(boxFormatFor("openrouter", "google/gemini-3.5-pro"), F(BoxFormat::Grid));
  EXPECT_EQ(boxFormatFor("openrouter", "openai/gpt-6.1-terra"), F(BoxFormat::Pixels));
  EXPECT_EQ(boxFormatFor("openai", "gpt-6.1-sol"), F(BoxFormat::Grid));
  EXPECT_EQ(boxFormatFor("openai", "gpt-6.1-sol-mini"), F());
  EXPECT_EQ(boxFormatFor("google", "google/gemini-3.5-pro"), F());
  EXPECT_EQ(boxFormatFor("anthropic", "gemini-3.5-flash"), F());
}

// ---- placing lines on recognised words ----------------------------------------------------

PageWord word(const std::string& text, double x0, double y0, double x1, double y1,
              std::optional<int> line = std::nullopt) {
  // Boxes are [x0, y0, x1, y1] as page fractions; line is the recognised line the word belongs to,
  // if any.
  return {text, {x0, y0, x1, y1}, line};
}

// Words laid out left to right from x = 0.1 on a row, 0.02 per character, 0.04 high.
std::vector<PageWord> row(const std::string& text, double top, int line) {
  std::vector<PageWord> words;
  double x = 0.1;
  std::size_t start = 0;
  while (start < text.size()) {
    // find returns npos after the last word, and min turns that into the end of the text.
    const std::size_t end = std::min(text.find(' ', start), text.size());
    const std::string w = text.substr(start, end - start);
    words.push_back(word(w, x, top, x + 0.02 * static_cast<double>(w.size()), top + 0.04, line));
    // The next word starts one character width further on, to leave room for the space: in "of
    // Trade", "of" spans 0.10-0.14 and "Trade" spans 0.16-0.26.
    x += 0.02 * static_cast<double>(w.size() + 1);
    start = end + 1;
  }
  return words;
}

// Stacks the rows 0.1 apart starting at top 0.1, and numbers each by its index as its recognised
// line.
std::vector<PageWord> rows(const std::vector<std::string>& texts) {
  std::vector<PageWord> words;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const auto one = row(texts[i], 0.1 + 0.1 * static_cast<double>(i), static_cast<int>(i));
    words.insert(words.end(), one.begin(), one.end());
  }
  return words;
}

void expectBox(const std::optional<Box>& actual, const Box& expected) {
  ASSERT_TRUE(actual);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR((*actual)[i], expected[i], 1e-9) << i;
}

TEST(PlaceLines, MisreadLinesFindTheirRowsAndShortLinesStayUnplaced) {
  const auto words = rows({"Dear Sir, I am", "directed by the Board", "of Trade", "to say"});
  const auto placements =
      placeLinesOnWords({"Dear Sir, I am", "dlrectcd by the Board", "of T.", "tu sax"}, words);
  ASSERT_EQ(placements.size(), 4u);
  expectBox(placements[0].box, {0.1, 0.1, 0.1 + 0.02 * 14, 0.14});
  EXPECT_DOUBLE_EQ(*placements[0].score, 1);
  expectBox(placements[1].box, {0.1, 0.2, 0.1 + 0.02 * 21, 0.24});
  // Two letters differ out of the 18 the line has without its spaces, giving 1 - 2/18.
  EXPECT_NEAR(*placements[1].score, 1 - 2.0 / 18, 1e-9);
  EXPECT_FALSE(placements[2].box);  // "oft": three characters are too few to place, though they match
  EXPECT_FALSE(placements[3].box);  // 0.6 alike: enough for a long line, not for a short one
  EXPECT_EQ(placements[3].of, 3u);
}

TEST(PlaceLines, RepeatedLinesAreFoundInOrder) {
  const auto words = rows({"Received with thanks", "the sum of five pounds", "Received with thanks"});
  const auto placements = placeLinesOnWords(
      {"Received with thanks", "the sum of five pounds", "Received with thanks"}, words);
  ASSERT_EQ(placements.size(), 3u);
  // The first repeat takes the row at top 0.1 and the second the row at 0.3, so the repeats follow
  // the order of the page.
  EXPECT_DOUBLE_EQ((*placements[0].box)[1], 0.1);
  EXPECT_DOUBLE_EQ((*placements[2].box)[1], 0.3);
}

TEST(PlaceLines, ALineTheRecognizerSplitOverTwoRowsGetsOnePartPerRow) {
  // The recognizer gave the two halves separate line numbers, 7 and 8, 0.06 apart.
  auto words = row("to inform", 0.3, 7);
  const auto next = row("you that", 0.36, 8);
  words.insert(words.end(), next.begin(), next.end());
  const auto placements = placeLinesOnWords({"to inform you that"}, words);
  // The one transcribed line comes back as two placements, each holding the words of its own row.
  ASSERT_EQ(placements.size(), 2u);
  EXPECT_EQ(placements[0].text, "to inform");
  EXPECT_EQ(placements[1].text, "you that");
  // The first part has no score, while the second part's box covers "you that", eight characters
  // wide from 0.1.
  EXPECT_FALSE(placements[0].score);
  expectBox(placements[1].box, {0.1, 0.36, 0.1 + 0.02 * 8, 0.40});
}

TEST(PlaceLines, AShortLineTakesItsWholeRecognisedLineAndALongOneOnlyItsWords) {
  // The recognizer joined a marginal note onto the row.
  auto words = row("Paid 5 shillings", 0.5, 3);
  words.push_back(word("(note)", 0.8, 0.5, 0.9, 0.54, 3));
  const auto near = placeLinesOnWords({"Paid 5 shillings"}, words);
  expectBox(near[0].box, {0.1, 0.5, 0.9, 0.54});  // 19 characters <= 1.3 x 14
  // A long extra piece on the same recognised line makes it too long for the short-line rule, so
  // the box shrinks to the line's own 16 characters.
  words.push_back(word("and a much longer remark besides", 0.9, 0.5, 0.99, 0.54, 3));
  const auto far = placeLinesOnWords({"Paid 5 shillings"}, words);
  expectBox(far[0].box, {0.1, 0.5, 0.1 + 0.02 * 16, 0.54});
}

TEST(LineRecord, TwoLinesOnTheSameRecognisedBoxLoseItAndModelBoxesFillIn) {
  const auto words = rows({"Received with thanks", "Signed John Smith"});
  // The model's second line differs only by a comma and an exclamation mark and its box is still
  // used; its third line reads differently and is not used.
  const Json model = {{"source", "gemini"},
                      {"lines",
                       {{{"text", "Received with thanks"}, {"box", {0.1, 0.1, 0.5, 0.14}}},
                        {{"text", "Received, with thanks!"}, {"box", {0.1, 0.2, 0.5, 0.24}}},
                        {{"text", "Signed by someone"}, {"box", {0.1, 0.3, 0.5, 0.34}}}}}};
  // The first line appears twice and there is a blank line. Both copies match the same recognised
  // row and so lose it. The blank line gives no entry, which is why three lines come back.
  const auto record = mergeWithRecognition("Received with thanks\nReceived with thanks\n\nSigned John Smith",
                                           words, model, std::nullopt);
  ASSERT_TRUE(record);
  // Lines placed from the model are marked gemini one by one while the record as a whole stays
  // ocr; with no frame argument the record has no frame key.
  EXPECT_EQ((*record)["source"], "ocr");
  EXPECT_FALSE(record->contains("frame"));
  const Json& lines = (*record)["lines"];
  ASSERT_EQ(lines.size(), 3u);
  // The text is the transcription's own, not the model's, while the box is the model's.
  EXPECT_EQ(lines[0].dump(), R"({"text":"Received with thanks","box":[0.1,0.1,0.5,0.14],"source":"gemini"})");
  EXPECT_EQ(lines[1].dump(), R"({"text":"Received with thanks","box":[0.1,0.2,0.5,0.24],"source":"gemini"})");
  EXPECT_EQ(lines[2]["source"], "ocr");  // the model's third line says something else

  // A three-character text, too short to place, together with a null model gives no record at all.
  const auto noneAtAll = mergeWithRecognition("abc", words, nullptr, std::nullopt);
  EXPECT_FALSE(noneAtAll);
}

}  // namespace
}  // namespace quillmark::engine
