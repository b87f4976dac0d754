/*
 * Splits UTF-8 text into lower-cased tokens that carry their byte offsets. The loop decodes one
 * code point at a time: a separator closes the open run, a character from a script written without
 * spaces closes the run and becomes a token of its own, and anything else opens or extends a run.
 * The final run is closed at the end of the text.
 */
#include "core/engine/tokens.hpp"

#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace quillmark::engine {
namespace {

// The byte order mark U+FEFF also separates tokens.
bool isSeparator(UChar32 c) { return u_isUWhiteSpace(c) || c == 0xFEFF; }

bool standsAlone(UChar32 c) {
  // Every script listed below lies at or above U+0E00, so lower characters skip the script lookup.
  if (c < 0x0E00) return false;  // below Thai: none of the scripts, skip the lookup
  UErrorCode status = U_ZERO_ERROR;
  switch (uscript_getScript(c, &status)) {
    case USCRIPT_HAN:
    case USCRIPT_HIRAGANA:
    case USCRIPT_KATAKANA:
    case USCRIPT_HANGUL:
    case USCRIPT_THAI:
      // A failed lookup leaves the character inside an ordinary run.
      return U_SUCCESS(status);
    default:
      return false;
  }
}

std::string lowerCased(std::string_view text) {
  bool ascii = true;
  // ASCII-only text is lower-cased byte by byte, without a round trip through ICU.
  for (const char c : text) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii) {
    std::string out(text);
    for (char& c : out) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
  }
  std::string out;
  icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())))
      .toLower()
      .toUTF8String(out);
  return out;
}

}  // namespace

std::vector<Token> tokenize(std::string_view text) {
  std::vector<Token> tokens;
  const auto length = static_cast<int32_t>(text.size());
  // -1 means no run is open.
  int32_t runStart = -1;
  auto closeRun = [&](int32_t end) {
    if (runStart < 0) return;
    tokens.push_back({lowerCased(text.substr(runStart, end - runStart)),
                      static_cast<std::size_t>(runStart)});
    runStart = -1;
  };
  for (int32_t i = 0; i < length;) {
    const int32_t start = i;
    UChar32 c = 0;
    U8_NEXT(text.data(), i, length, c);
    // U8_NEXT gives a negative c for invalid bytes, so they skip both tests and join a run like
    // ordinary characters.
    if (c >= 0 && isSeparator(c)) {
      closeRun(start);
    } else if (c >= 0 && standsAlone(c)) {
      closeRun(start);
      tokens.push_back({lowerCased(text.substr(start, i - start)), static_cast<std::size_t>(start)});
    } else if (runStart < 0) {
      runStart = start;
    }
  }
  // Closes a run that reaches the end of the text.
  closeRun(length);
  return tokens;
}

}  // namespace quillmark::engine
