#pragma once
// Exact patterns of the query language, compared case-insensitively through simple case
// folding. A word pattern matches literally except that `?` stands for one non-white-space
// character and `*` for any run of them; a phrase pattern matches every character literally.
// Wildcards run as a set of pattern states advanced one character at a time, so no text can
// make a match take more than (token length × pattern length) steps per start.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quillmark::search {

struct MatchRange {
  std::size_t start = 0;   // UTF-16 code units into the searched text
  std::size_t length = 0;
  friend bool operator==(const MatchRange&, const MatchRange&) = default;
};

class WordPattern {
public:
  explicit WordPattern(std::string_view pattern);

  // Every whole-word occurrence in `folded` (the searched text through foldCase), left to right,
  // never overlapping. A match neither starts nor ends inside a word: where the pattern's edge is
  // a letter, number or wildcard, the text must change between word and non-word characters
  // there; an edge that is punctuation needs no such change.
  std::vector<MatchRange> findAll(std::u16string_view folded) const;
  bool occursIn(std::u16string_view folded) const;
  // Whether the whole of `text` (any case) matches, with no boundary rule.
  bool matchesWhole(std::u16string_view text) const;
  // The longest run of ASCII characters (folded) that every match holds; empty when the pattern
  // has none.
  std::string asciiCore() const;

private:
  struct Element {
    char32_t character = 0;  // folded; unused for wildcards
    enum class Kind { Literal, One, Any } kind = Kind::Literal;
  };

  std::size_t longestEndFrom(std::u16string_view folded, std::size_t start, bool atBoundary) const;
  bool boundaryAtStart(std::u16string_view folded, std::size_t start) const;
  bool boundaryAtEnd(std::u16string_view folded, std::size_t end) const;
  std::vector<MatchRange> findLiteral(std::u16string_view folded, bool firstOnly) const;
  std::vector<MatchRange> findWithWildcards(std::u16string_view folded, bool firstOnly) const;

  std::vector<Element> elements_;
  std::u16string literal_;       // the folded pattern when it has no wildcard
  std::u16string leadLiteral_;   // the folded literal characters before the first wildcard
  bool hasWildcard_ = false;
  bool startNeedsBoundary_ = true;
  bool endNeedsBoundary_ = true;
};

class PhrasePattern {
public:
  explicit PhrasePattern(std::string_view phrase);
  std::vector<MatchRange> findAll(std::u16string_view folded) const;
  bool occursIn(std::u16string_view folded) const;
  // As WordPattern::asciiCore.
  std::string asciiCore() const;
  // The folded phrase.
  std::u16string_view folded() const { return folded_; }

private:
  std::u16string folded_;
};

}  // namespace quillmark::search
