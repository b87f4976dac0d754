/*
 * Matches query words and phrases against case-folded UTF-16 text. WordPattern folds its pattern
 * into a list of literal code points and `?` / `*` wildcards. Without wildcards it searches for
 * the folded literal as a string. With wildcards it picks candidate starts, either at occurrences
 * of the literal text before the first wildcard or at every unit, and runs a set-of-states matcher
 * from each. findAll and occursIn compare text unit for unit with the folded pattern, while
 * matchesWhole folds each character itself. PhrasePattern finds its folded phrase as a plain
 * substring.
 */
#include "core/search/word_pattern.hpp"

#include "core/search/unicode_text.hpp"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <algorithm>

namespace quillmark::search {
namespace {

using View = std::u16string_view;

// How far a wildcard match may reach from its start. A token longer than this is no word (a
// run of symbols, a damaged text layer), and scanning it whole from every possible start would
// take time quadratic in its length.
constexpr std::size_t kMaxWildcardSpan = 1024;

// 2 when a valid surrogate pair starts at `index`, else 1.
std::size_t unitsAt(View text, std::size_t index) {
  return U16_IS_LEAD(text[index]) && index + 1 < text.size() && U16_IS_TRAIL(text[index + 1]) ? 2 : 1;
}

// Folds BMP code points through the shared table and calls ICU for supplementary ones.
char32_t foldedCodePoint(View text, std::size_t index) {
  const char32_t c = codePointAt(text, index);
  return c <= 0xFFFF ? foldUnit(static_cast<char16_t>(c))
                     : static_cast<char32_t>(u_foldCase(static_cast<UChar32>(c), U_FOLD_CASE_DEFAULT));
}

// The longest run of ASCII code points in `characters`, as bytes.
template <typename Characters, typename Project>
std::string longestAsciiRun(const Characters& characters, Project project) {
  std::string longest;
  std::string current;
  for (const auto& element : characters) {
    const char32_t c = project(element);
    if (c < 0x80) {
      current.push_back(static_cast<char>(c));
      if (current.size() > longest.size()) longest = current;
    } else {
      current.clear();
    }
  }
  return longest;
}

// Both ends of the text count as non-word, so a word at either end of the text is at a boundary.
bool wordAt(View text, std::size_t index) { return index < text.size() && isWordCharacter(codePointAt(text, index)); }
bool wordBefore(View text, std::size_t index) { return index > 0 && isWordCharacter(codePointBefore(text, index)); }

}  // namespace

WordPattern::WordPattern(std::string_view pattern) {
  const std::u16string folded = foldCase(toUtf16(pattern));
  for (std::size_t i = 0; i < folded.size(); i += unitsAt(folded, i)) {
    const char32_t c = codePointAt(folded, i);
    // `?` stands for exactly one code point and `*` for any number, zero included.
    if (c == U'?' || c == U'*') {
      elements_.push_back({0, c == U'?' ? Element::Kind::One : Element::Kind::Any});
      hasWildcard_ = true;
      continue;
    }
    elements_.push_back({c, Element::Kind::Literal});
    // Folded units before the first wildcard become the prefix that findWithWildcards searches for
    // to find candidates.
    if (!hasWildcard_) leadLiteral_.append(folded.substr(i, unitsAt(folded, i)));
  }
  // With no wildcard the whole pattern is one literal, kept in literal_ for findLiteral.
  if (!hasWildcard_) literal_.swap(leadLiteral_);
  // A wildcard or word-character edge must sit at a word boundary. For "c++" only the start is
  // checked, so "abc++" doesn't match while "c++x" does.
  const auto needsBoundary = [](const Element& edge) {
    return edge.kind != Element::Kind::Literal || isWordCharacter(edge.character);
  };
  if (!elements_.empty()) {
    startNeedsBoundary_ = needsBoundary(elements_.front());
    endNeedsBoundary_ = needsBoundary(elements_.back());
  }
}

// A boundary is a position where word-ness changes between the character before and the one after.
bool WordPattern::boundaryAtStart(View folded, std::size_t start) const {
  return !startNeedsBoundary_ || wordBefore(folded, start) != wordAt(folded, start);
}

bool WordPattern::boundaryAtEnd(View folded, std::size_t end) const {
  return !endNeedsBoundary_ || wordBefore(folded, end) != wordAt(folded, end);
}

// Runs the pattern's states over the characters from `start` up to the next white space and
// returns the longest end where the whole pattern matched at a boundary (npos when none).
std::size_t WordPattern::longestEndFrom(View folded, std::size_t start, bool atBoundary) const {
  const std::size_t count = elements_.size();
  std::vector<char> states(count + 1, 0);
  std::vector<char> next(count + 1, 0);
  // `*` can match nothing, so a live state before `*` also makes the next state live. For "a*b",
  // after 'a' both state 1 and state 2 are live.
  const auto close = [&](std::vector<char>& set) {
    for (std::size_t k = 0; k < count; ++k) {
      if (set[k] && elements_[k].kind == Element::Kind::Any) set[k + 1] = 1;
    }
  };
  states[0] = 1;
  close(states);
  std::size_t best = View::npos;
  // Span cap: a candidate reads at most 1024 units, so long junk tokens cost linear time per
  // start.
  const std::size_t limit = std::min(folded.size(), start + kMaxWildcardSpan);
  // Matches never cross white space, so each one lies within a single token.
  for (std::size_t i = start; i < limit && !isSpace(folded[i]);) {
    const char32_t c = foldedCodePoint(folded, i);
    std::fill(next.begin(), next.end(), 0);
    bool alive = false;
    for (std::size_t k = 0; k < count; ++k) {
      if (!states[k]) continue;
      const Element& element = elements_[k];
      if (element.kind == Element::Kind::Any) next[k] = 1;
      if (element.kind != Element::Kind::Literal || element.character == c) next[k + 1] = 1;
      alive = true;
    }
    // With no live state no later end is possible, so the scan stops early.
    if (!alive) break;
    close(next);
    states.swap(next);
    i += unitsAt(folded, i);
    // Later ends overwrite earlier ones, so the longest accepted end wins.
    if (states[count] && (!atBoundary || boundaryAtEnd(folded, i))) best = i;
  }
  return best;
}

std::vector<MatchRange> WordPattern::findLiteral(View folded, bool firstOnly) const {
  std::vector<MatchRange> ranges;
  const std::size_t length = literal_.size();
  for (std::size_t hit = folded.find(literal_); hit != View::npos; hit = folded.find(literal_, hit + 1)) {
    if (!boundaryAtStart(folded, hit) || !boundaryAtEnd(folded, hit + length)) continue;
    ranges.push_back({hit, length});
    if (firstOnly) break;
    // After an accepted hit, the next search starts at hit + length, so ranges don't overlap. A
    // hit rejected for its boundaries advances only one unit, so an overlapping hit is still
    // tried.
    hit += length - 1;
  }
  return ranges;
}

std::vector<MatchRange> WordPattern::findWithWildcards(View folded, bool firstOnly) const {
  std::vector<MatchRange> ranges;
  // A pattern that starts with a wildcard has no prefix, so every unit is a candidate start.
  std::size_t candidate = leadLiteral_.empty() ? 0 : folded.find(leadLiteral_);
  while (candidate < folded.size()) {
    // Without a match, the next candidate is the next code point. After a match, it is the match's
    // end.
    std::size_t resume = candidate + unitsAt(folded, candidate);
    if (!isSpace(folded[candidate]) && boundaryAtStart(folded, candidate)) {
      const std::size_t end = longestEndFrom(folded, candidate, true);
      if (end != View::npos) {
        ranges.push_back({candidate, end - candidate});
        if (firstOnly) break;
        resume = end;
      }
    }
    candidate = leadLiteral_.empty() ? resume : folded.find(leadLiteral_, resume);
  }
  return ranges;
}

std::vector<MatchRange> WordPattern::findAll(View folded) const {
  if (elements_.empty()) return {};
  return hasWildcard_ ? findWithWildcards(folded, false) : findLiteral(folded, false);
}

bool WordPattern::occursIn(View folded) const {
  if (elements_.empty()) return false;
  return !(hasWildcard_ ? findWithWildcards(folded, true) : findLiteral(folded, true)).empty();
}

bool WordPattern::matchesWhole(View text) const {
  if (elements_.empty() || text.empty()) return false;
  // The wildcard matcher must end exactly at the text's end. No boundary test is needed because
  // the text is the whole word.
  if (hasWildcard_) return longestEndFrom(text, 0, false) == text.size();
  std::size_t index = 0;
  for (const Element& element : elements_) {
    if (index >= text.size()) return false;
    if (element.kind == Element::Kind::Literal && foldedCodePoint(text, index) != element.character) return false;
    index += unitsAt(text, index);
  }
  return index == text.size();
}

std::string WordPattern::asciiCore() const {
  // A wildcard ends a run like any non-ASCII character: it stands for unknown text.
  return longestAsciiRun(elements_, [](const Element& element) {
    return element.kind == Element::Kind::Literal ? element.character : char32_t{0x80};
  });
}

PhrasePattern::PhrasePattern(std::string_view phrase) : folded_(foldCase(toUtf16(phrase))) {}

std::vector<MatchRange> PhrasePattern::findAll(View folded) const {
  std::vector<MatchRange> ranges;
  if (folded_.empty()) return ranges;
  // Resumes after each hit's end, so phrase hits never overlap.
  for (std::size_t hit = folded.find(folded_); hit != View::npos; hit = folded.find(folded_, hit + folded_.size())) {
    ranges.push_back({hit, folded_.size()});
  }
  return ranges;
}

bool PhrasePattern::occursIn(View folded) const { return !folded_.empty() && folded.find(folded_) != View::npos; }

std::string PhrasePattern::asciiCore() const {
  // Surrogates are never below 0x80, so a supplementary character ends a run as it should.
  return longestAsciiRun(folded_, [](char16_t unit) { return static_cast<char32_t>(unit); });
}

}  // namespace quillmark::search
