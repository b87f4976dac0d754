#include "core/search/utf8_tally.hpp"

#include "core/search/unicode_text.hpp"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define QUILLMARK_TALLY_SSE2 1
#endif

namespace quillmark::search {
namespace {

bool isAscii(char byte) { return static_cast<unsigned char>(byte) < 0x80; }

// Counts whole blocks of ASCII from `at`; stops at the first block holding another byte.
// Newlines are counted in the sixteen byte lanes and added up at least every 255 blocks, before
// a lane can overflow: a popcount of each block's mask is a library call on the baseline x86-64
// this builds for, and took a third of an exact search's time.
std::size_t tallyAsciiBlocks(std::string_view utf8, std::size_t at, Utf8Tally& tally) {
#ifdef QUILLMARK_TALLY_SSE2
  constexpr std::size_t kBlock = 16;
  constexpr int kMaxLaneCount = 255;
  const __m128i newline = _mm_set1_epi8('\n');
  const __m128i zero = _mm_setzero_si128();
  __m128i lanes = zero;
  int blocksInLanes = 0;
  const auto addLanes = [&] {
    const __m128i sums = _mm_sad_epu8(lanes, zero);  // two sums of eight lanes, in bits 0 and 64
    tally.newlines += static_cast<std::size_t>(_mm_cvtsi128_si32(sums) + _mm_extract_epi16(sums, 4));
    lanes = zero;
    blocksInLanes = 0;
  };
  for (; utf8.size() - at >= kBlock; at += kBlock) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(utf8.data() + at));
    if (_mm_movemask_epi8(block) != 0) break;  // a byte with its high bit set
    tally.units += kBlock;
    lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(block, newline));  // a match is -1
    if (++blocksInLanes == kMaxLaneCount) addLanes();
  }
  addLanes();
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
