/*
 * Checks the PAGE XML of one page: the fixed document written when a page has no line positions,
 * the TextLine elements built from placed lines, and the Comments text that names where those
 * positions came from. A stub LinePlacer returns set lines, so rounding, clamping and skipping are
 * tested apart from any real line mapping. escapeXml is tested on its own, and two tests run
 * xmllint against the 2019-07-15 PAGE schema.
 */
#include "core/results/export_text.hpp"
#include "core/results/page_xml.hpp"
#include "core/results/xml_writer.hpp"
#include "tests/core/results/export_fixture.hpp"
#include "tests/support/temp_folder.hpp"

#include <gtest/gtest.h>

namespace quillmark::results {
namespace {

using testing::imagePage;
using testing::version;

// A fixed timestamp, so that Created and LastChange make the whole document comparable byte for
// byte.
constexpr const char* kTime = "2026-03-07T14:05:00.000Z";

// Stands in for the engine's line mapping: one placed line per entry of `lines`.
LinePlacer placerOf(std::vector<PlacedLine> lines) {
  // The stub ignores the page text, positions, width and height, and returns the captured lines on
  // every call.
  return [lines](const std::string&, const storage::Json&, int, int) { return lines; };
}

PlacedLine line(const std::string& text, std::array<ImagePoint, 4> points, const std::string& source) {
  return {text, points, source};
}

// Gives the record a positions object with an empty line list, so the page's lines are only those
// the placer returns.
storage::TranscriptionRecord withPositions(storage::TranscriptionRecord record) {
  record.positions = storage::Json{{"source", "ocr"}, {"lines", storage::Json::array()}};
  return record;
}

// Without positions the page is one region spanning the image from 0,0 to width minus 1 and height
// minus 1 (2549, 3299 for 2550 x 3300). The stored text is index 0, with newlines written as &#10;
// and the stopped-early note added to its comments, and each version follows at the next index.
TEST(PageXml, PageWithoutLinesIsTheFixedDocument) {
  auto record = imagePage("scan <1>.jpg", "first\n\nthird");
  record.stoppedEarly = "limit";
  const std::string xml = generatePageXml(record, {2550, 3300}, {version(record.fileId, "model-b", "alt")}, kTime);
  EXPECT_EQ(xml,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<PcGts xmlns=\"http://schema.primaresearch.org/PAGE/gts/pagecontent/2019-07-15\" "
            "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
            "xsi:schemaLocation=\"http://schema.primaresearch.org/PAGE/gts/pagecontent/2019-07-15 "
            "http://schema.primaresearch.org/PAGE/gts/pagecontent/2019-07-15/pagecontent.xsd\">\n"
            "  <Metadata>\n"
            "    <Creator>Quillmark</Creator>\n"
            "    <Created>2026-03-07T14:05:00.000Z</Created>\n"
            "    <LastChange>2026-03-07T14:05:00.000Z</LastChange>\n"
            "  </Metadata>\n"
            "  <Page imageFilename=\"scan &lt;1&gt;.jpg\" imageWidth=\"2550\" imageHeight=\"3300\">\n"
            "    <TextRegion id=\"r1\">\n"
            "      <Coords points=\"0,0 2549,0 2549,3299 0,3299\"/>\n"
            "      <TextEquiv index=\"0\" comments=\"model: model-a; " + escapeXml(kStoppedEarlyNote) + "\">\n"
            "        <Unicode>first&#10;&#10;third</Unicode>\n"
            "      </TextEquiv>\n"
            "      <TextEquiv index=\"1\" comments=\"model: model-b\">\n"
            "        <Unicode>alt</Unicode>\n"
            "      </TextEquiv>\n"
            "    </TextRegion>\n"
            "  </Page>\n"
            "</PcGts>\n");
}

// On a 100 x 50 image the first line's -3 is clamped to 0 and 120.4 to 99, while 2.5 rounds to 3
// and 10.49 to 10, giving 0,3 99,3 99,10 0,10. The unplaced line and line b, which has only two
// distinct points, are not written, yet the ids show that one of them still uses up a number: r1l2
// is absent and "c & d" is r1l3.
TEST(PageXml, LinesAreRoundedClampedAndCollapsedOnesSkippedKeepingTheirIds) {
  const auto record = withPositions(imagePage("p.jpg", "a\nb\nc\nd"));
  const std::string xml = generatePageXml(
      record, {100, 50}, {}, kTime,
      placerOf({line("a", {{{-3, 2.5}, {120.4, 2.5}, {120.4, 10.49}, {-3, 10.49}}}, "ocr"),
                {"unplaced", std::nullopt, "ocr"},
                line("b", {{{5, 5}, {5, 5}, {6, 6}, {6, 6}}}, "gemini"),  // two distinct points
                line("c & d", {{{1, 1}, {9, 1}, {9, 4}, {1, 4}}}, "hand")}));
  EXPECT_NE(xml.find("      <TextLine id=\"r1l1\" custom=\"quillmark {source:ocr; estimated:true;}\">\n"
                     "        <Coords points=\"0,3 99,3 99,10 0,10\"/>\n"
                     "        <TextEquiv>\n"
                     "          <Unicode>a</Unicode>\n"),
            std::string::npos)
      << xml;
  EXPECT_EQ(xml.find("r1l2"), std::string::npos);
  // Lines placed by hand carry no estimated flag, unlike ocr and gemini ones.
  EXPECT_NE(xml.find("<TextLine id=\"r1l3\" custom=\"quillmark {source:hand;}\">"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<Unicode>c &amp; d</Unicode>"), std::string::npos);
  // The lines come before the region's own text.
  EXPECT_LT(xml.find("</TextLine>"), xml.find("<TextEquiv index=\"0\""));
}

struct CommentsCase {
  const char* name;
  std::vector<std::string> sources;
  // An empty expected string means the Comments element must be absent.
  std::string expected;  // empty: no Comments element
};

class PageXmlComments : public ::testing::TestWithParam<CommentsCase> {};

// Each listed source adds one line covering the 10 x 10 page.
TEST_P(PageXmlComments, NameTheSourcesOfTheWrittenLines) {
  std::vector<PlacedLine> lines;
  for (const auto& source : GetParam().sources) lines.push_back(line("x", {{{0, 0}, {9, 0}, {9, 9}, {0, 9}}}, source));
  const std::string xml =
      generatePageXml(withPositions(imagePage("p.jpg", "x")), {10, 10}, {}, kTime, placerOf(lines));
  if (GetParam().expected.empty()) {
    EXPECT_EQ(xml.find("<Comments>"), std::string::npos);
  } else {
    EXPECT_NE(xml.find("<Comments>" + GetParam().expected + "</Comments>"), std::string::npos) << xml;
  }
}

// The sentence added whenever any line is written, even when every line has a position;
// apostrophes are escaped as &apos;.
const std::string kUnplaced = " Lines without a position are only in the region&apos;s text.";

// The estimating sources are named in a fixed order (model, PDF, OCR) whatever order the lines
// come in; a hand line adds the "except" clause, and hand lines alone get their own sentence.
INSTANTIATE_TEST_SUITE_P(
    Cases, PageXmlComments,
    ::testing::Values(
        CommentsCase{"NoLines", {}, ""},
        CommentsCase{"AllEstimatingSourcesInOrder",
                     {"ocr", "pdf", "gemini"},
                     "Line positions are estimates (the model&apos;s boxes (model-a); the PDF&apos;s own OCR words, "
                     "each line placed on them by its text; the computer&apos;s own text recognition, each line "
                     "placed on its words by its text), so they may need checking." + kUnplaced},
        CommentsCase{"EstimatesAndHand",
                     {"hand", "ocr"},
                     "Line positions are estimates (the computer&apos;s own text recognition, each line placed on "
                     "its words by its text), so they may need checking, except lines marked source:hand, which "
                     "were placed by hand in the Quillmark Editor." + kUnplaced},
        CommentsCase{"HandOnly", {"hand"}, "Line positions were placed by hand in the Quillmark Editor." + kUnplaced}),
    [](const auto& info) { return std::string(info.param.name); });

// Tab, newline and carriage return become character references; other control characters, U+FFFE
// and U+FFFF, the encoded surrogate, the overlong pair and the stray byte are dropped, while the
// valid two-byte characters pass unchanged.
TEST(XmlEscape, DropsWhatXmlCannotCarryAndEscapesTheRest) {
  const std::string input = std::string("a\x01\x0b\x1f") + "&<>\"'\t\n\r" + "\xEF\xBF\xBE\xEF\xBF\xBF" +  // U+FFFE/F
                            "\xED\xA0\x80" +                                                           // surrogate
                            "\xC0\xAF" + "\xFF" + "\xC5\xBF\xCE\xB1";                                // bad bytes; ſα
  EXPECT_EQ(escapeXml(input), "a&amp;&lt;&gt;&quot;&apos;&#9;&#10;&#13;\xC5\xBF\xCE\xB1");
}

// Brings quotes and an ampersand in the file name, a control character in the text, CRLF in a
// version, a stopped-early note, and both estimated and hand lines into one page that must pass
// the schema.
TEST(PageXml, ValidatesAgainstThePageSchema) {
  quillmark::testing::TempFolder folder;
  auto record = withPositions(imagePage("Brief \"7\" & Co.jpg", "Ehrw\xC3\xBC" "rdiger Herr\n\xC5\xBF" "ehr\t<gut>\x02"));
  record.stoppedEarly = "recited";
  const std::string xml =
      generatePageXml(record, {640, 480}, {version(record.fileId, "model-b", "alt\r\ntext")}, kTime,
                      placerOf({line("Ehrw\xC3\xBC" "rdiger Herr", {{{10, 10}, {600, 10}, {600, 40}, {10, 40}}}, "gemini"),
                                line("\xC5\xBF" "ehr", {{{10, 50}, {300, 50}, {300, 80}, {10, 80}}}, "hand")}));
  testing::writeBytes(folder / "page.xml", xml);
  testing::runTool("/usr/bin/xmllint", {"--noout", "--schema",
                                        QUILLMARK_FIXTURES_DIR "/results/pagecontent-2019-07-15.xsd",
                                        (folder / "page.xml").string()});
}

}  // namespace
}  // namespace quillmark::results
