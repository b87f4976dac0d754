// Line positions on recognised words: placing transcribed lines on the computer's words, and
// merging those with a model's boxes into the record a page is saved with.

#include "core/lines/line_placement.hpp"
#include "core/lines/line_record.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace quillmark::lines {
namespace {

using Json = nlohmann::ordered_json;

// ---- placing lines on recognised words ----------------------------------------------------

PageWord word(const std::string& text, double x0, double y0, double x1, double y1,
              std::optional<int> line = std::nullopt) {
  // Box order is x0, y0, x1, y1 as fractions of the page. line is the recogniser's line index, or
  // none.
  return {text, {x0, y0, x1, y1}, line};
}

// Words laid out left to right from x = 0.1 on a row, 0.02 per character, 0.04 high.
std::vector<PageWord> row(const std::string& text, double top, int line) {
  std::vector<PageWord> words;
  double x = 0.1;
  std::size_t start = 0;
  while (start < text.size()) {
    // find returns npos after the last word, and min turns that into the text's end.
    const std::size_t end = std::min(text.find(' ', start), text.size());
    const std::string w = text.substr(start, end - start);
    words.push_back(word(w, x, top, x + 0.02 * static_cast<double>(w.size()), top + 0.04, line));
    // Advances past the word and one space: in "Dear Sir," the second word starts at 0.1 + 0.02 ×
    // 5 = 0.2, so a whole row spans 0.1 to 0.1 + 0.02 × its character count.
    x += 0.02 * static_cast<double>(w.size() + 1);
    start = end + 1;
  }
  return words;
}

std::vector<PageWord> rows(const std::vector<std::string>& texts) {
  std::vector<PageWord> words;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    // Row i sits at top 0.1 + 0.1 × i and carries recogniser line i.
    const auto one = row(texts[i], 0.1 + 0.1 * static_cast<double>(i), static_cast<int>(i));
    words.insert(words.end(), one.begin(), one.end());
  }
  return words;
}

// Each of the four coordinates must match within 1e-9.
void expectBox(const std::optional<Box>& actual, const Box& expected) {
  ASSERT_TRUE(actual);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR((*actual)[i], expected[i], 1e-9) << i;
}

TEST(PlaceLines, MisreadLinesFindTheirRowsAndShortLinesStayUnplaced) {
  // The recognised rows are spelled correctly, and the transcribed lines carry the misreadings.
  const auto words = rows({"Dear Sir, I am", "directed by the Board", "of Trade", "to say"});
  const auto placements =
      placeLinesOnWords({"Dear Sir, I am", "dlrectcd by the Board", "of T.", "tu sax"}, words);
  ASSERT_EQ(placements.size(), 4u);
  expectBox(placements[0].box, {0.1, 0.1, 0.1 + 0.02 * 14, 0.14});
  EXPECT_DOUBLE_EQ(*placements[0].score, 1);
  expectBox(placements[1].box, {0.1, 0.2, 0.1 + 0.02 * 21, 0.24});
  // "dlrectcd" has two wrong letters against 18 non-space characters, giving 1 − 2/18.
  EXPECT_NEAR(*placements[1].score, 1 - 2.0 / 18, 1e-9);
  EXPECT_FALSE(placements[2].box);  // "oft": three characters are too few to place, though they match
  EXPECT_FALSE(placements[3].box);  // 0.6 alike: enough for a long line, not for a short one
  EXPECT_EQ(placements[3].of, 3u);
}

TEST(PlaceLines, RepeatedLinesAreFoundInOrder) {
  const auto words = rows({"Received with thanks", "the sum of five pounds", "Received with thanks"});
  const auto placements = placeLinesOnWords(
      {"Received with thanks", "the sum of five pounds", "Received with thanks"}, words);
  // Each repeat of the same text is placed on its own row in order, so the third line lands at 0.3
  // rather than back on the first row.
  ASSERT_EQ(placements.size(), 3u);
  EXPECT_DOUBLE_EQ((*placements[0].box)[1], 0.1);
  EXPECT_DOUBLE_EQ((*placements[2].box)[1], 0.3);
}

TEST(PlaceLines, ALineTheRecognizerSplitOverTwoRowsGetsOnePartPerRow) {
  // Rows with line ids 7 and 8 and tops 0.3 and 0.36: the recogniser split one transcribed line in
  // two.
  auto words = row("to inform", 0.3, 7);
  const auto next = row("you that", 0.36, 8);
  words.insert(words.end(), next.begin(), next.end());
  const auto placements = placeLinesOnWords({"to inform you that"}, words);
  ASSERT_EQ(placements.size(), 2u);
  EXPECT_EQ(placements[0].text, "to inform");
  EXPECT_EQ(placements[1].text, "you that");
  // A split line gets one placement per row, each holding that row's text, and the first part has
  // no score.
  EXPECT_FALSE(placements[0].score);
  expectBox(placements[1].box, {0.1, 0.36, 0.1 + 0.02 * 8, 0.40});
}

TEST(PlaceLines, AShortLineTakesItsWholeRecognisedLineAndALongOneOnlyItsWords) {
  // The recognizer joined a marginal note onto the row.
  auto words = row("Paid 5 shillings", 0.5, 3);
  // The note stretches the recognised line to x = 0.9, while the transcribed words end at 0.42.
  words.push_back(word("(note)", 0.8, 0.5, 0.9, 0.54, 3));
  const auto near = placeLinesOnWords({"Paid 5 shillings"}, words);
  expectBox(near[0].box, {0.1, 0.5, 0.9, 0.54});  // 19 characters <= 1.3 x 14
  words.push_back(word("and a much longer remark besides", 0.9, 0.5, 0.99, 0.54, 3));
  // Once the extra words make the recognised line too long for the transcribed one, only the
  // matched words are boxed, from 0.1 to 0.42.
  const auto far = placeLinesOnWords({"Paid 5 shillings"}, words);
  expectBox(far[0].box, {0.1, 0.5, 0.1 + 0.02 * 16, 0.54});
}

TEST(LineRecord, TwoLinesOnTheSameRecognisedBoxLoseItAndModelBoxesFillIn) {
  const auto words = rows({"Received with thanks", "Signed John Smith"});
  const Json model = {{"source", "gemini"},
                      {"lines",
                       {{{"text", "Received with thanks"}, {"box", {0.1, 0.1, 0.5, 0.14}}},
                        {{"text", "Received, with thanks!"}, {"box", {0.1, 0.2, 0.5, 0.24}}},
                        {{"text", "Signed by someone"}, {"box", {0.1, 0.3, 0.5, 0.34}}}}}};
  // Both copies of the first line fit the same recognised row, so neither keeps an OCR box and the
  // model's boxes fill in. Each line keeps the page's text, not the model's punctuated text, and
  // the blank line is dropped, leaving 3.
  const auto record = mergeWithRecognition("Received with thanks\nReceived with thanks\n\nSigned John Smith",
                                           words, model, std::nullopt);
  ASSERT_TRUE(record);
  EXPECT_EQ((*record)["source"], "ocr");
  // No frame was passed, so none is written.
  EXPECT_FALSE(record->contains("frame"));
  const Json& lines = (*record)["lines"];
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].dump(), R"({"text":"Received with thanks","box":[0.1,0.1,0.5,0.14],"source":"gemini"})");
  EXPECT_EQ(lines[1].dump(), R"({"text":"Received with thanks","box":[0.1,0.2,0.5,0.24],"source":"gemini"})");
  EXPECT_EQ(lines[2]["source"], "ocr");  // the model's third line says something else

  // No model lines and a text that matches no word give no record at all.
  const auto noneAtAll = mergeWithRecognition("abc", words, nullptr, std::nullopt);
  EXPECT_FALSE(noneAtAll);
}

}  // namespace
}  // namespace quillmark::lines
