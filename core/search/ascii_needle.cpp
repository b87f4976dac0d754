#include "core/search/ascii_needle.hpp"

#include <array>
#include <bit>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define QUILLMARK_NEEDLE_SSE2 1
#endif

namespace quillmark::search {
namespace {

// Non-ASCII characters whose simple case folding is ASCII, as UTF-8, with the letter they fold
// to. The search tests compare this list with ICU over every code point.
struct FoldingIn {
  char letter;
  std::string_view utf8;
};
constexpr std::array<FoldingIn, 2> kFoldingIn = {{{'k', "\xE2\x84\xAA"}, {'s', "\xC5\xBF"}}};

constexpr unsigned char kCaseBit = 0x20;

bool isLowerLetter(unsigned char c) { return c >= 'a' && c <= 'z'; }

unsigned char foldAscii(unsigned char c) { return c >= 'A' && c <= 'Z' ? c | kCaseBit : c; }

// Setting the case bit maps both cases of a letter onto its lower case and no other byte onto
// it; for any other character the byte must be equal as it stands.
unsigned char caseMask(unsigned char c) { return isLowerLetter(c) ? kCaseBit : 0; }

}  // namespace

AsciiNeedle::AsciiNeedle(std::string folded) : folded_(std::move(folded)) {
  for (const FoldingIn& in : kFoldingIn) {
    if (folded_.find(in.letter) != std::string::npos) foldingIn_.emplace_back(in.utf8);
  }
}

bool AsciiNeedle::matchesAt(const char* at) const {
  for (std::size_t i = 0; i < folded_.size(); ++i) {
    if (foldAscii(static_cast<unsigned char>(at[i])) != static_cast<unsigned char>(folded_[i])) return false;
  }
  return true;
}

std::size_t AsciiNeedle::find(std::string_view bytes, std::size_t from) const {
  const std::size_t length = folded_.size();
  if (length == 0 || from > bytes.size() || bytes.size() - from < length) return std::string_view::npos;
  const char* data = bytes.data();
  const std::size_t lastStart = bytes.size() - length;  // the last offset where a match fits
  std::size_t at = from;
#ifdef QUILLMARK_NEEDLE_SSE2
  // Sixteen starts at a time: a start survives when the needle's first and last characters are
  // where they belong; survivors are checked whole.
  constexpr std::size_t kLanes = 16;
  const auto first = static_cast<unsigned char>(folded_.front());
  const auto last = static_cast<unsigned char>(folded_.back());
  const __m128i firstWanted = _mm_set1_epi8(static_cast<char>(first));
  const __m128i lastWanted = _mm_set1_epi8(static_cast<char>(last));
  const __m128i firstMask = _mm_set1_epi8(static_cast<char>(caseMask(first)));
  const __m128i lastMask = _mm_set1_epi8(static_cast<char>(caseMask(last)));
  for (; at + kLanes - 1 <= lastStart; at += kLanes) {
    const __m128i heads = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
    const __m128i tails = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at + length - 1));
    const __m128i both = _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(heads, firstMask), firstWanted),
                                       _mm_cmpeq_epi8(_mm_or_si128(tails, lastMask), lastWanted));
    for (auto lanes = static_cast<unsigned>(_mm_movemask_epi8(both)); lanes != 0; lanes &= lanes - 1) {
      const std::size_t start = at + static_cast<std::size_t>(std::countr_zero(lanes));
      if (matchesAt(data + start)) return start;
    }
  }
#endif
  for (; at <= lastStart; ++at) {
    if (matchesAt(data + at)) return at;
  }
  return std::string_view::npos;
}

bool AsciiNeedle::foldsOntoNeedle(std::string_view bytes) const {
  for (const std::string& utf8 : foldingIn_) {
    if (bytes.find(utf8) != std::string_view::npos) return true;
  }
  return false;
}

}  // namespace quillmark::search
