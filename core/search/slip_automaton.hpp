#pragma once
// The edit table of an OCR-tolerant word (tolerant_word.hpp) kept as bit sets, for terms of up
// to 63 letters: bit j of level d is set when the text read so far is within d slips of the
// term's first j letters. A text character updates every level with a few shifts and masks, where
// the table computes a band of cells with a branch per cell; the results are the same cell for
// cell (tests/core/search compare the two on random text). Built once per word; a Reading is
// the per-start state, small enough to live on the stack, so one automaton serves any number
// of threads.

#include "core/search/parsed_query.hpp"
#include "core/search/tokens.hpp"

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace quillmark::search {

class SlipAutomaton {
public:
  static constexpr std::size_t kMaxTermLength = 63;  // bits 0..length in one 64-bit word

  // `term` lower-cased, at most kMaxTermLength long; `allowance` at most kMaxShiftedAllowance.
  SlipAutomaton(std::u16string_view term, int allowance);

  class Reading {
  public:
    explicit Reading(const SlipAutomaton& automaton);
    // Reads more text; false once no prefix of the term is within the allowance (the rest of
    // `text` is then left unread).
    bool feed(std::u16string_view text);
    bool feed(char16_t c) { return feed(std::u16string_view(&c, 1)); }
    std::size_t consumed() const { return consumed_; }
    // Slips between the text read and the whole term; above the allowance when out of reach.
    int termCost() const;

  private:
    template <std::size_t kLevels>
    bool feedLevels(std::u16string_view text);

    using Levels = std::array<std::uint64_t, kMaxShiftedAllowance + 1>;
    const SlipAutomaton& automaton_;
    Levels current_{};
    Levels previous_{};
    std::size_t consumed_ = 0;
    char16_t last_ = 0;
  };

  // For each token: whether the whole term is within the allowance of a stretch of the text's
  // words, read as one string (tokens without a word left out), that ends where the token's word
  // ends and starts anywhere before. False for tokens without a word.
  std::vector<bool> endsAnywhere(const TokenizedText& text) const;

private:
  std::uint64_t matches(char16_t c) const;
  std::uint64_t startRow(std::size_t level) const;
  // Inlined by force: a call keeps the rows in memory, which doubled the time of a page's pass.
  template <std::size_t kLevels>
  [[gnu::always_inline]] inline void step(char16_t last, char16_t c, std::uint64_t (&current)[kLevels],
                                          std::uint64_t (&previous)[kLevels]) const;
  template <std::size_t kLevels>
  std::vector<bool> endsAnywhereLevels(const TokenizedText& text) const;

  std::size_t length_;
  std::size_t levels_;
  std::uint64_t all_;  // bits 0..length
  // Bit j + 1 set where the term's letter j is the character.
  std::array<std::uint64_t, 128> asciiMatches_{};
  std::vector<std::pair<char16_t, std::uint64_t>> otherMatches_;
  // Bit j set where the term's letters j - 2 and j - 1 are a pair an OCR engine reads as the
  // character (every such letter is a lower-case ASCII letter).
  std::array<std::uint64_t, 128> pairEnds_{};
  // For two lower-case ASCII letters read in a row: the matches of the letter they are a
  // misreading of (every confusion pair is of such letters).
  static constexpr std::size_t kLetters = 26;
  std::array<std::uint64_t, kLetters * kLetters> misreadMatches_{};
};

}  // namespace quillmark::search
