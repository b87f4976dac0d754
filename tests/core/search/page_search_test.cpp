// A page searched through its bytes must give exactly what matching its whole UTF-16 text gives:
// the same ranges, line positions and snippets. Each case compares the two on a page built to
// trip the byte road (case folding from outside ASCII, offsets after malformed or supplementary
// characters, snippets cut across lines and surrogate pairs, exclusions elsewhere on the page).

#include "core/search/ascii_needle.hpp"
#include "core/search/page_search.hpp"
#include "core/search/query_parser.hpp"
#include "core/search/unicode_text.hpp"
#include "core/search/utf8_tally.hpp"

#include <gtest/gtest.h>
#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <string>

namespace quillmark::search {
namespace {

std::vector<PageMatch> wholeTextMatches(const CompiledQuery& query, std::string_view page) {
  const std::u16string text = toUtf16(page);
  std::vector<PageMatch> matches;
  for (const MatchRange& range : query.matchRanges(text)) {
    matches.push_back({range, linePosition(text, range.start), matchContext(text, range.start, range.length)});
  }
  return matches;
}

std::string repeated(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

struct PageCase {
  std::string name;
  std::string query;
  std::string page;
  std::size_t matches;  // how many the page holds, so no case passes by matching nothing
  bool bytesFirst;      // whether the query is tested in the bytes before any conversion
};

void PrintTo(const PageCase& pageCase, std::ostream* out) { *out << pageCase.name; }

class PageSearchCase : public testing::TestWithParam<PageCase> {};

TEST_P(PageSearchCase, MatchesAsTheWholeTextDoes) {
  const PageCase& c = GetParam();
  const CompiledQuery query(parseQuery(c.query));
  const PageSearcher searcher(query);
  EXPECT_EQ(searcher.prefiltersBytes(), c.bytesFirst);
  const std::vector<PageMatch> expected = wholeTextMatches(query, c.page);
  EXPECT_EQ(expected.size(), c.matches);
  const std::vector<PageMatch> found = searcher.search(c.page, true);
  ASSERT_EQ(found.size(), expected.size());
  for (std::size_t i = 0; i < found.size(); ++i) {
    EXPECT_EQ(found[i].range, expected[i].range) << "match " << i;
    EXPECT_EQ(found[i].position.line, expected[i].position.line) << "match " << i;
    EXPECT_EQ(found[i].position.offset, expected[i].position.offset) << "match " << i;
    EXPECT_EQ(found[i].context, expected[i].context) << "match " << i;
    EXPECT_TRUE(searcher.search(c.page, false)[i].context.empty());
  }
  EXPECT_EQ(searcher.count(c.page), expected.size());
  const Utf8Tally tally = tallyUtf8(c.page);
  EXPECT_EQ(tally.units, toUtf16(c.page).size());
  EXPECT_EQ(tally.newlines, static_cast<std::size_t>(std::count(c.page.begin(), c.page.end(), '\n')));
}

const std::string kFillerLines = repeated("filler ünïcode text of a line 😀\r\n", 12);
const std::string kMalformed = "\xE2\x82 \xF0\x9F\x98 \xC0\xAF \xED\xA0\x80 \xFF";

INSTANTIATE_TEST_SUITE_P(
    PageSearch, PageSearchCase,
    testing::Values(
        PageCase{"WordOnSeveralLinesInAnyCase", "harrington",
                 "Mr HARRINGTON said\nto Harrington's son\nno harringtonian\nharrington", 3, true},
        PageCase{"KelvinSignFoldsOntoK", "kelvin", "the \u212Aelvin scale\nand kelvin", 2, true},
        // Newlines are counted in byte lanes that must be added up before 255 blocks fill them.
        PageCase{"LongAsciiRunOfShortLines", "harrington",
                 repeated("a\n", 5000) + "harrington\n" + repeated("b\n", 3000) + "harrington", 2, true},
        PageCase{"LongSFoldsOntoS", "smith", "Mr \u017Fmith of\nthe parish", 1, true},
        PageCase{"LongSInTheQuery", "\u017Fmith", "Mr SMITH of the parish", 1, true},
        PageCase{"OffsetsAfterMalformedAndSupplementaryCharacters", "harrington",
                 "café ☃ 😀 " + kMalformed + " harrington\n" + kMalformed + "x HARRINGTON" + kMalformed, 2, true},
        PageCase{"LettersOutsideAsciiAreWordCharacters", "harrington",
                 "éharrington harringtoné\n_harrington harrington", 1, true},
        PageCase{"SnippetsReachAcrossLines", "harrington",
                 kFillerLines + "Harrington\r\n" + kFillerLines + "end harrington", 2, true},
        PageCase{"SnippetCutsNextToSurrogatePairs", "harrington",
                 repeated("😀", 60) + "a harrington " + repeated("😀", 60) + "\n" + repeated("😀a", 50) +
                     " harrington " + repeated("a😀", 50),
                 2, true},
        PageCase{"MatchesAtThePageEdges", "harrington", "Harrington " + kFillerLines + " harrington", 2, true},
        PageCase{"LongCandidateLineReadsTheWholePage", "harrington",
                 repeated("word ", 1000) + "harrington " + repeated("word ", 1000) + "\nharrington", 2, true},
        PageCase{"ExclusionElsewhereRejectsThePage", "smith -obituary", "Smith here\nnothing\nan Obituary", 0, true},
        PageCase{"ExclusionAbsent", "smith -obituary", "Smith here\nnothing\nan obit", 1, true},
        PageCase{"ExcludedPhraseInAnyCase", "smith -\"for sale\"", "Smith here\nFor Sale", 0, true},
        PageCase{"ExcludedKelvinSpelling", "smith -kelvin", "Smith\n\u212Aelvin", 0, true},
        PageCase{"RequiredWordOnAnotherLine", "+judith smith", "Smith\nline\nJudith", 2, true},
        PageCase{"RequiredWordMissing", "+judith smith", "Smith only\nJudithson", 0, true},
        PageCase{"OptionalWordsOnDifferentLines", "smith jones", "Jones\nx\nSMITH jones", 3, true},
        PageCase{"Wildcards", "car* jens?n", "Carter and Car,\nJensen Jenssen jenson", 4, true},
        PageCase{"PhraseKeepsToItsLine", "\"Henry Jones\"", "OHenry Joneses\nHenry\nJones", 1, true},
        PageCase{"WordWithSomeAscii", "åsa", "Åsa and\nåsa", 2, true},
        PageCase{"WordWithoutAscii", "äöü", "ÄÖÜ und äöü", 2, false},
        PageCase{"ExclusionsAlone", "-smith", "Smith and Jones", 0, true},
        PageCase{"TolerantWordReadsTheWholePage", "harrington~", "Hamngton\nHarr-\nington", 2, false},
        PageCase{"PhraseAcrossALineBreak", "\"henry\njones\"", "Henry\nJones", 1, false}),
    [](const testing::TestParamInfo<PageCase>& info) { return info.param.name; });

TEST(AsciiNeedle, FindsEachPlacementInAnyCaseAndNothingElse) {
  const AsciiNeedle needle("a[b_c");
  const std::string filler(40, '.');
  for (std::size_t at = 0; at + 5 <= filler.size(); ++at) {
    std::string text = filler;
    text.replace(at, 5, at % 2 ? "A[B_C" : "a[b_c");
    EXPECT_EQ(needle.find(text), at);
    EXPECT_EQ(needle.find(text, at + 1), std::string_view::npos);
    // '{' is '[' with the case bit set, and '_' with it is DEL: only letters ignore case.
    text[at + 1] = '{';
    EXPECT_EQ(needle.find(text), std::string_view::npos);
  }
}

TEST(AsciiNeedle, CatchesEveryCharacterThatFoldsOntoAnAsciiOne) {
  int checked = 0;
  for (UChar32 c = 0x80; c <= 0x10FFFF; ++c) {
    const UChar32 folded = u_foldCase(c, U_FOLD_CASE_DEFAULT);
    if (folded >= 0x80) continue;
    char16_t units[2] = {};
    int32_t length = 0;
    UBool overflow = false;
    U16_APPEND(units, length, 2, c, overflow);
    ASSERT_FALSE(overflow);
    const std::string utf8 = toUtf8(std::u16string_view(units, static_cast<std::size_t>(length)));
    EXPECT_TRUE(AsciiNeedle(std::string("x") + static_cast<char>(folded)).foldsOntoNeedle("a " + utf8 + " b"))
        << "U+" << std::hex << c;
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

}  // namespace
}  // namespace quillmark::search
