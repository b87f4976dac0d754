#pragma once
// Reading UTF-8 text one code point at a time, tolerating text that is not valid UTF-8, and
// writing code points back. Both on ICU's UTF-8 macros.

#include <cstddef>
#include <string>
#include <string_view>

namespace quillmark::util {

inline constexpr char32_t kInvalidCodePoint = 0xFFFFFFFF;

// The code point at `position`, which moves past it. An ill-formed sequence (overlong, a
// surrogate, cut short, beyond U+10FFFF) gives kInvalidCodePoint and moves past its longest
// well-formed start, never past a byte that could begin the next character.
char32_t nextCodePoint(std::string_view text, std::size_t& position);

// Appends a valid code point (as nextCodePoint returns) in UTF-8.
void appendUtf8(std::string& out, char32_t codePoint);

}  // namespace quillmark::util
