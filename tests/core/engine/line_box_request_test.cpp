// Asking a model for line positions: the schema and instruction per box format, which models
// are asked, and reading their boxes back.

#include "core/engine/line_box_request.hpp"

#include <gtest/gtest.h>

namespace quillmark::engine {
namespace {

using Json = nlohmann::ordered_json;

// ---- reading the reply ------------------------------------------------------------------

struct ReplyCase {
  // One reply to parse, the box format and image size to parse it under, and the lines expected
  // back.
  std::string name;
  BoxFormat format;
  int width = 0, height = 0;
  std::string reply;
  std::optional<std::string> lines{};  // the lines read, as JSON; none: the reply is unusable
};

// Lets gtest print a failing case by its name rather than its bytes.
std::ostream& operator<<(std::ostream& out, const ReplyCase& c) { return out << c.name; }

class LineReply : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(LineReply, IsReadIntoLinesWithValidBoxes) {
  const ReplyCase& c = GetParam();
  // A width and height of 0 stand for an unknown image size.
  const auto parsed = parseLineReply(c.reply, LineBoxRequest(c.format, c.width, c.height));
  ASSERT_EQ(parsed.has_value(), c.lines.has_value());
  if (!parsed) return;
  EXPECT_EQ(parsed->lines.dump(), *c.lines);
  std::string joined;
  // The parsed text must equal the texts of the kept lines joined by newlines, so a dropped line
  // is missing from the text as well.
  for (const auto& line : parsed->lines) joined += (joined.empty() ? "" : "\n") + line["text"].get<std::string>();
  EXPECT_EQ(parsed->text, joined);
}

// Grid boxes arrive as [ymin, xmin, ymax, xmax] on 0-1000 and leave as [x0, y0, x1, y1] fractions,
// so 100,200,300,400 becomes 0.2,0.1,0.4,0.3. Pixel boxes are divided by the image size, so
// [10,20,1000,40] on 1000 by 2000 gives [0.01,0.01,1.0,0.02], while 1001 lies past the width and
// loses its box. In each bad-box case only the box goes and the line stays; lines are dropped when
// their text is blank or not a string.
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

// The Pixels schema is compared as a whole dump, so key order and any added property both count.
// boxFormatFor looks at provider and name together: gemini direct or behind google/ on openrouter
// gets Grid, and openai/ on openrouter gets Pixels. The -mini name, a prefixed name sent to
// google, and the anthropic row get none.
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

}  // namespace
}  // namespace quillmark::engine
