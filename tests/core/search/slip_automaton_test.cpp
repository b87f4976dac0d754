// The bit sets of SlipAutomaton must give, character for character, what the edit table gives:
// whether some prefix of the term is still within the allowance, and the slips against the whole
// term. Random text over the letters of the confusion pairs exercises every rule, the pairs
// reading both ways included.

#include "core/search/slip_automaton.hpp"
#include "core/search/slip_table.hpp"
#include "core/search/tolerant_word.hpp"
#include "core/search/unicode_text.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace quillmark::search {
namespace {

struct TermCase {
  std::u16string term;
  int allowance;
};

class SlipAutomatonAgrees : public testing::TestWithParam<TermCase> {};

std::u16string randomText(std::mt19937& random, std::size_t length) {
  static const std::u16string alphabet = u"rnmiulcdvwhaeoyg\u00e9\u017f";
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::u16string text;
  for (std::size_t i = 0; i < length; ++i) text += alphabet[pick(random)];
  return text;
}

TEST_P(SlipAutomatonAgrees, WithTheEditTable) {
  const TermCase& param = GetParam();
  const SlipAutomaton automaton(param.term, param.allowance);
  std::mt19937 random(1850);
  std::uniform_int_distribution<std::size_t> lengths(1, param.term.size() + static_cast<std::size_t>(param.allowance) + 2);
  for (int round = 0; round < 20000; ++round) {
    // Half the texts start as a near copy of the term, so many get far before they fail.
    std::u16string text = randomText(random, lengths(random));
    if (round % 2 == 0) text = param.term.substr(0, random() % (param.term.size() + 1)) + text;
    SlipAutomaton::Reading reading(automaton);
    SlipTable table(param.term, param.allowance);
    for (std::size_t i = 0; i < text.size(); ++i) {
      const bool within = table.feed(text[i]);
      ASSERT_EQ(reading.feed(text[i]), within) << "after " << i + 1 << " characters of round " << round;
      if (!within) break;
      ASSERT_EQ(std::min(reading.termCost(), param.allowance + 1), std::min(table.termCost(), param.allowance + 1))
          << "after " << i + 1 << " characters of round " << round;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Terms, SlipAutomatonAgrees,
                         testing::Values(TermCase{u"maloney", 2}, TermCase{u"harrington", 2}, TermCase{u"rnm", 1},
                                         TermCase{u"summer", 1}, TermCase{u"cloud", 4}, TermCase{u"\u00e9vvhi", 3},
                                         TermCase{std::u16string(63, u'm'), 4}),
                         [](const testing::TestParamInfo<TermCase>& info) { return "term" + std::to_string(info.index); });

// The one pass that picks the tokens worth asking ends() about must never leave out a token
// where a match starts: random words, some cut from the term, joined by spaces and junk.
TEST(TolerantWordStarts, IncludeEveryTokenWhereAMatchStarts) {
  std::mt19937 random(1851);
  for (const char* term : {"maloney", "harrington", "rnm", "summer"}) {
    const std::u16string lowered = toUtf16(term);
    const TolerantWord word(AutoWord{term, autoBudget(lowered.size(), kDefaultLevel)});
    std::u16string text;
    for (int piece = 0; piece < 4000; ++piece) {
      const std::size_t cut = random() % (lowered.size() + 1);
      text += random() % 3 == 0 ? lowered.substr(random() % (cut + 1), cut) : randomText(random, 1 + random() % 6);
      text += random() % 5 == 0 ? u" -, " : u" ";
    }
    const TokenizedText tokens(text);
    const std::vector<bool> possible = word.possibleStarts(tokens);
    std::size_t matched = 0;
    for (std::size_t first = 0; first < tokens.size(); ++first) {
      if (word.ends(tokens, first).empty()) continue;
      ++matched;
      EXPECT_TRUE(possible[first]) << term << " at token " << first;
    }
    EXPECT_GT(matched, 100u) << term;  // the text must hold matches for the check to mean anything
  }
}

}  // namespace
}  // namespace quillmark::search
