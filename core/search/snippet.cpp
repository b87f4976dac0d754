/*
 * Builds the one-line snippet shown around a match and the line and column of a match's start, all
 * in UTF-16 code units. matchContext takes up to kSnippetContext units on each side, puts the
 * match between the brackets U+27E6 and U+27E7, adds an ellipsis on any side where text was cut
 * off, and returns UTF-8.
 */
#include "core/search/snippet.hpp"

#include "core/search/parsed_query.hpp"
#include "core/search/unicode_text.hpp"

#include <unicode/utf16.h>

#include <algorithm>

namespace quillmark::search {
namespace {

// Newlines become spaces so the snippet always fits on one line.
std::u16string onOneLine(std::u16string_view text) {
  std::u16string out(text);
  std::replace_if(out.begin(), out.end(), [](char16_t c) { return c == u'\n' || c == u'\r'; }, u' ');
  return out;
}

std::u16string_view trimmed(std::u16string_view text) {
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return text;
}

// Moves a cut that would split a surrogate pair to the pair's edge, away from the match.
std::size_t contextStart(std::u16string_view text, std::size_t start) {
  std::size_t from = start > kSnippetContext ? start - kSnippetContext : 0;
  // A cut landing on a pair's trail half moves one unit forward, dropping the whole pair from the
  // context.
  if (from > 0 && U16_IS_TRAIL(text[from]) && U16_IS_LEAD(text[from - 1])) ++from;
  return from;
}

std::size_t contextEnd(std::u16string_view text, std::size_t end) {
  std::size_t to = std::min(text.size(), end + kSnippetContext);
  // A cut just after a lead half moves one unit back, so the pair is left out whole.
  if (to < text.size() && to > 0 && U16_IS_TRAIL(text[to]) && U16_IS_LEAD(text[to - 1])) --to;
  return to;
}

}  // namespace

std::string matchContext(std::u16string_view text, std::size_t start, std::size_t length) {
  // Start and end are clamped to the text, so an overlong match stops at its end and an
  // out-of-range start gives an empty match.
  start = std::min(start, text.size());
  const std::size_t end = std::min(text.size(), start + length);
  const std::size_t from = contextStart(text, start);
  const std::size_t to = contextEnd(text, end);
  std::u16string snippet;
  if (from > 0) snippet += u"...";
  // Only the context is trimmed; the match keeps its own spaces.
  snippet += trimmed(onOneLine(text.substr(from, start - from)));
  snippet += u" \u27E6";
  snippet += onOneLine(text.substr(start, end - start));
  snippet += u"\u27E7 ";
  snippet += trimmed(onOneLine(text.substr(end, to - end)));
  if (to < text.size()) snippet += u"...";
  return toUtf8(snippet);
}

// Counts newlines before start; for "ab\ncd" with start 4, line advances once, lineStart is 3 and
// offset is 1.
LinePosition linePosition(std::u16string_view text, std::size_t start) {
  start = std::min(start, text.size());
  LinePosition position;
  std::size_t lineStart = 0;
  for (std::size_t i = 0; i < start; ++i) {
    if (text[i] != u'\n') continue;
    ++position.line;
    lineStart = i + 1;
  }
  position.offset = start - lineStart;
  return position;
}

}  // namespace quillmark::search
