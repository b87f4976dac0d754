#include "core/search/slip_automaton.hpp"

#include "core/search/tolerant_word.hpp"

#include <algorithm>

namespace quillmark::search {

SlipAutomaton::SlipAutomaton(std::u16string_view term, int allowance)
    : length_(term.size()),
      levels_(static_cast<std::size_t>(allowance) + 1),
      all_(term.size() >= 63 ? ~std::uint64_t{0} : (std::uint64_t{1} << (term.size() + 1)) - 1) {
  for (std::size_t j = 0; j < term.size(); ++j) {
    const std::uint64_t bit = std::uint64_t{1} << (j + 1);
    const char16_t c = term[j];
    if (c < asciiMatches_.size()) {
      asciiMatches_[c] |= bit;
      continue;
    }
    auto known = std::find_if(otherMatches_.begin(), otherMatches_.end(), [&](const auto& entry) { return entry.first == c; });
    if (known == otherMatches_.end()) known = otherMatches_.insert(otherMatches_.end(), {c, 0});
    known->second |= bit;
  }
  for (std::size_t j = 2; j <= term.size(); ++j) {
    if (const char16_t letter = confusionLetter(term[j - 2], term[j - 1])) pairEnds_[letter] |= std::uint64_t{1} << j;
  }
  for (std::size_t first = 0; first < kLetters; ++first) {
    for (std::size_t second = 0; second < kLetters; ++second) {
      const char16_t letter = confusionLetter(static_cast<char16_t>(u'a' + first), static_cast<char16_t>(u'a' + second));
      if (letter != 0) misreadMatches_[first * kLetters + second] = matches(letter);
    }
  }
}

std::uint64_t SlipAutomaton::matches(char16_t c) const {
  if (c < asciiMatches_.size()) return asciiMatches_[c];
  for (const auto& [letter, bits] : otherMatches_) {
    if (letter == c) return bits;
  }
  return 0;
}

// Before any text, the first d letters of the term are within d slips (each left out).
std::uint64_t SlipAutomaton::startRow(std::size_t level) const { return ((std::uint64_t{2} << level) - 1) & all_; }

SlipAutomaton::Reading::Reading(const SlipAutomaton& automaton) : automaton_(automaton) {
  for (std::size_t d = 0; d < automaton.levels_; ++d) current_[d] = automaton.startRow(d);
}

// One text character moves every level at once: bit j of level d is reached from level d by a
// matching letter, or from level d - 1 by a misread letter, a text character too many, a term
// letter left out, two text characters read as one term letter, or two term letters read as
// one character. The number of levels is a template argument, and the rows are plain arrays the
// callers keep in locals, so that they stay in registers: whole-array copies compile to vector
// moves that wait on the scalar stores before them, and stores to members would be redone for
// every character.
template <std::size_t kLevels>
inline void SlipAutomaton::step(char16_t last, char16_t c, std::uint64_t (&current)[kLevels],
                         std::uint64_t (&previous)[kLevels]) const {
  const std::uint64_t same = matches(c);
  const std::uint64_t termPairs = c < pairEnds_.size() ? pairEnds_[c] : 0;
  // The last two text characters read as one letter (last is 0 before the first).
  const std::size_t first = static_cast<std::size_t>(last) - std::size_t{u'a'};
  const std::size_t second = static_cast<std::size_t>(c) - std::size_t{u'a'};
  const std::uint64_t misread = first < kLetters && second < kLetters ? misreadMatches_[first * kLetters + second] : 0;
  std::uint64_t next[kLevels];
  std::uint64_t below = 0;
  for (std::size_t d = 0; d < kLevels; ++d) {
    std::uint64_t row = (current[d] << 1) & same;
    if (d > 0) {
      const std::uint64_t before = current[d - 1];
      row |= below | (below << 1) | before | (before << 1) | ((previous[d - 1] << 1) & misread) |
             ((before << 2) & termPairs);
    }
    below = next[d] = row & all_;
  }
  for (std::size_t d = 0; d < kLevels; ++d) previous[d] = current[d], current[d] = next[d];
}

template <std::size_t kLevels>
bool SlipAutomaton::Reading::feedLevels(std::u16string_view text) {
  std::uint64_t current[kLevels];
  std::uint64_t previous[kLevels];
  for (std::size_t d = 0; d < kLevels; ++d) current[d] = current_[d], previous[d] = previous_[d];
  char16_t last = last_;
  std::size_t read = 0;
  bool within = true;
  for (const char16_t c : text) {
    automaton_.step<kLevels>(last, c, current, previous);
    ++read;
    last = c;
    if (current[kLevels - 1] == 0) {
      within = false;
      break;
    }
  }
  for (std::size_t d = 0; d < kLevels; ++d) current_[d] = current[d], previous_[d] = previous[d];
  consumed_ += read;
  last_ = last;
  return within;
}

bool SlipAutomaton::Reading::feed(std::u16string_view text) {
  static_assert(kMaxShiftedAllowance == 4, "one case below per allowance");
  switch (automaton_.levels_) {
    case 1: return feedLevels<1>(text);
    case 2: return feedLevels<2>(text);
    case 3: return feedLevels<3>(text);
    case 4: return feedLevels<4>(text);
    default: return feedLevels<5>(text);
  }
}

// The start rows are added before every character, so a match may begin at any of them.
template <std::size_t kLevels>
std::vector<bool> SlipAutomaton::endsAnywhereLevels(const TokenizedText& text) const {
  std::vector<bool> ends(text.size(), false);
  std::uint64_t current[kLevels] = {};
  std::uint64_t previous[kLevels] = {};
  std::uint64_t start[kLevels];
  for (std::size_t d = 0; d < kLevels; ++d) start[d] = startRow(d);
  const std::uint64_t whole = std::uint64_t{1} << length_;
  char16_t last = 0;
  for (std::size_t k = 0; k < text.size(); ++k) {
    const std::u16string_view word = text.lowerWord(k);
    if (word.empty()) continue;
    for (const char16_t c : word) {
      for (std::size_t d = 0; d < kLevels; ++d) current[d] |= start[d];
      step<kLevels>(last, c, current, previous);
      last = c;
    }
    ends[k] = (current[kLevels - 1] & whole) != 0;
  }
  return ends;
}

std::vector<bool> SlipAutomaton::endsAnywhere(const TokenizedText& text) const {
  switch (levels_) {
    case 1: return endsAnywhereLevels<1>(text);
    case 2: return endsAnywhereLevels<2>(text);
    case 3: return endsAnywhereLevels<3>(text);
    case 4: return endsAnywhereLevels<4>(text);
    default: return endsAnywhereLevels<5>(text);
  }
}

int SlipAutomaton::Reading::termCost() const {
  const std::uint64_t whole = std::uint64_t{1} << automaton_.length_;
  for (std::size_t d = 0; d < automaton_.levels_; ++d) {
    if (current_[d] & whole) return static_cast<int>(d);
  }
  return static_cast<int>(automaton_.levels_);
}

}  // namespace quillmark::search
