#include "core/search/utf8_tally.hpp"

#include "core/search/unicode_text.hpp"

#include <bit>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define QUILLMARK_TALLY_SSE2 1
#endif

namespace quillmark::search {
namespace {

bool isAscii(char byte) { return static_cast<unsigned char>(byte) < 0x80; }

// Counts whole blocks of ASCII from `at`; stops at the first block holding another byte.
std::size_t tallyAsciiBlocks(std::string_view utf8, std::size_t at, Utf8Tally& tally) {
#ifdef QUILLMARK_TALLY_SSE2
  constexpr std::size_t kBlock = 16;
  const __m128i newline = _mm_set1_epi8('\n');
  for (; utf8.size() - at >= kBlock; at += kBlock) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(utf8.data() + at));
    if (_mm_movemask_epi8(block) != 0) break;  // a byte with its high bit set
    tally.units += kBlock;
    tally.newlines += static_cast<std::size_t>(
        std::popcount(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, newline)))));
  }
#endif
  return at;
}

}  // namespace

Utf8Tally tallyUtf8(std::string_view utf8) {
  Utf8Tally tally;
  std::size_t i = 0;
  while (i < utf8.size()) {
    i = tallyAsciiBlocks(utf8, i, tally);
    if (i >= utf8.size()) break;
    if (isAscii(utf8[i])) {
      ++tally.units;
      tally.newlines += utf8[i] == '\n' ? 1 : 0;
      ++i;
      continue;
    }
    const std::size_t runStart = i;
    while (i < utf8.size() && !isAscii(utf8[i])) ++i;
    tally.units += utf16Length(utf8.substr(runStart, i - runStart));
  }
  return tally;
}

}  // namespace quillmark::search
