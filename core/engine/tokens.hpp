#pragma once
// Word tokens for the loop and repetition rules. Scripts written without spaces (Han,
// Hiragana, Katakana, Hangul, Thai) give one token per character, so a looping Japanese reply
// is caught like an English one.

#include <string>
#include <string_view>
#include <vector>

namespace quillmark::engine {

struct Token {
  std::string text;       // lower-cased
  std::size_t offset = 0;  // byte offset of the token's start in the original text
};

// Splits UTF-8 text on Unicode white space. Invalid bytes count as ordinary characters.
std::vector<Token> tokenize(std::string_view text);

}  // namespace quillmark::engine
