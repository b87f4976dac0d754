#pragma once
// A text split into tokens: maximal runs of non-white-space characters. The lowered copy of
// the text is made once and every token's `lowerRaw` and `lowerWord` are views into it, so a
// page of thousands of tokens costs two buffers, not thousands of strings.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillmark::search {

struct Token {
  std::uint32_t start = 0;       // UTF-16 offset of the token in the text
  std::uint32_t length = 0;
  std::uint32_t wordStart = 0;   // UTF-16 offset of `lowerWord` in the text
  std::uint32_t wordLength = 0;  // 0 when the token holds no letter or number
};

class TokenizedText {
public:
  explicit TokenizedText(std::u16string_view text);

  const std::vector<Token>& tokens() const { return tokens_; }
  std::size_t size() const { return tokens_.size(); }
  const Token& operator[](std::size_t index) const { return tokens_[index]; }

  // The token lower-cased, and the same without leading and trailing characters that are
  // neither letters nor numbers. Views into this object.
  std::u16string_view lowerRaw(std::size_t index) const;
  std::u16string_view lowerWord(std::size_t index) const;

  // Index of the last token starting at or before `offset`; 0 when none does.
  std::size_t tokenAtOrBefore(std::size_t offset) const;

private:
  std::u16string lowered_;
  std::vector<Token> tokens_;
};

}  // namespace quillmark::search
