/*
 * Splits a UTF-16 text into tokens, which are runs of non-space characters, and records two spans
 * for each: the whole token, and its core without the non-letter, non-number characters at either
 * end. One lower-cased copy of the whole text is kept. lowerRaw and lowerWord slice that copy by
 * those spans, which works because lowerCase keeps the UTF-16 length. Tokens are appended left to
 * right, so their starts increase, and tokenAtOrBefore relies on that for a binary search.
 */
#include "core/search/tokens.hpp"

#include "core/search/unicode_text.hpp"

#include <algorithm>
#include <utility>

namespace quillmark::search {
namespace {
// Characters per token in running prose, to size the token list once instead of regrowing it.
constexpr std::size_t kTypicalTokenSpan = 6;
}  // namespace

TokenizedText::TokenizedText(std::u16string_view text) : lowered_(lowerCase(text)) {
  const std::size_t size = text.size();
  // Only a capacity guess: 600 units reserve 100 tokens, and a denser text simply regrows the
  // vector.
  tokens_.reserve(size / kTypicalTokenSpan);
  std::size_t i = 0;
  while (i < size) {
    while (i < size && isSpace(text[i])) ++i;
    if (i >= size) break;
    const std::size_t start = i;
    while (i < size && !isSpace(text[i])) ++i;
    // Most tokens begin and end with an ASCII letter or digit and are their own word.
    const bool plainEnds = text[start] < 0x80 && text[i - 1] < 0x80 && isLetterOrNumber(text[start]) &&
                           isLetterOrNumber(text[i - 1]);
    const auto [wordBegin, wordEnd] =
        plainEnds ? std::pair<std::size_t, std::size_t>{0, i - start} : cleanedBounds(text.substr(start, i - start));
    tokens_.push_back(Token{static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(i - start),
                            static_cast<std::uint32_t>(start + wordBegin),
                            static_cast<std::uint32_t>(wordEnd - wordBegin)});
  }
}

std::u16string_view TokenizedText::lowerRaw(std::size_t index) const {
  const Token& token = tokens_[index];
  return std::u16string_view(lowered_).substr(token.start, token.length);
}

std::u16string_view TokenizedText::lowerWord(std::size_t index) const {
  const Token& token = tokens_[index];
  return std::u16string_view(lowered_).substr(token.wordStart, token.wordLength);
}

std::size_t TokenizedText::tokenAtOrBefore(std::size_t offset) const {
  // upper_bound finds the first token starting after `offset`, and the answer is the one before
  // it. With starts 0, 5 and 9, offset 7 stops at index 2 and returns 1. An offset before the
  // first start, or an empty list, returns 0.
  const auto after = std::upper_bound(tokens_.begin(), tokens_.end(), offset,
                                      [](std::size_t value, const Token& token) { return value < token.start; });
  return after == tokens_.begin() ? 0 : static_cast<std::size_t>(after - tokens_.begin() - 1);
}

}  // namespace quillmark::search
