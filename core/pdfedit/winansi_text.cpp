/*
 * Turns UTF-8 text into WinAnsi bytes for the text layer and maps WinAnsi bytes back to Unicode
 * for measuring. foldToWinAnsi normalises line breaks, swaps typographic marks for plain ones and
 * replaces characters WinAnsi lacks with '?'; winAnsiCharacter reverses the byte mapping.
 */
#include "core/pdfedit/winansi_text.hpp"

#include "core/util/utf8.hpp"

#include <array>

namespace quillmark::pdfedit {
namespace {

constexpr char32_t kUnused = 0xFFFD;

// WinAnsi 0x80..0x9F, where it differs from Latin-1.
constexpr std::array<char32_t, 32> kHighCodes = {
    0x20AC, kUnused, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, kUnused, 0x017D, kUnused, kUnused, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, kUnused, 0x017E, 0x0178};

constexpr unsigned char kFirstHighCode = 0x80;
constexpr unsigned char kLastHighCode = 0x9F;

// The plain forms of the typographic characters; empty when there is none.
std::string_view plainForm(char32_t c) {
  switch (c) {
    // Checked before winAnsiByte, so curly quotes and dashes become plain ASCII even though
    // WinAnsi has bytes for them.
    case 0x2018: case 0x2019: case 0x201A: case 0x2032: return "'";
    case 0x201C: case 0x201D: case 0x201E: case 0x2033: return "\"";
    case 0x2013: case 0x2014: return "-";
    case 0x2026: return "...";
    case 0x00A0: case '\t': return " ";
    default: return {};
  }
}

// The WinAnsi byte of `c`, or '?' when the encoding has none.
char winAnsiByte(char32_t c) {
  // Printable ASCII and U+00A0..U+00FF share their values with WinAnsi; control characters and
  // 0x7F fall through to the table and then '?'.
  if ((c >= 0x20 && c < 0x7F) || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
  for (size_t i = 0; i < kHighCodes.size(); ++i) {
    // The kUnused test keeps U+FFFD from matching an unused slot; U+20AC gives 0x80.
    if (kHighCodes[i] == c && c != kUnused) return static_cast<char>(kFirstHighCode + i);
  }
  return '?';
}

}  // namespace

std::string foldToWinAnsi(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  size_t position = 0;
  while (position < utf8.size()) {
    const char32_t c = util::nextCodePoint(utf8, position);
    if (c == '\r') {
      // A "\r\n" pair and a lone "\r" each become one "\n".
      if (position < utf8.size() && utf8[position] == '\n') ++position;
      out += '\n';
    } else if (c == '\n') {
      out += '\n';
    } else if (const std::string_view plain = plainForm(c); !plain.empty()) {
      out += plain;
    } else {
      out += winAnsiByte(c);
    }
  }
  return out;
}

char32_t winAnsiCharacter(unsigned char byte) {
  // Unused codes give U+FFFD; every other byte is its own character.
  if (byte >= kFirstHighCode && byte <= kLastHighCode) return kHighCodes[byte - kFirstHighCode];
  return byte;
}

}  // namespace quillmark::pdfedit
