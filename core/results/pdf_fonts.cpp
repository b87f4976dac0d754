/*
 * Measures and encodes text for content streams, choosing for each character between a standard
 * single-byte font and an embedded Unicode font. characters() splits UTF-8 into code points and
 * marks those winAnsiByte cannot encode, plus combining marks and the letter before each. width()
 * sums cached advances over them, and drawText emits one Tj run each time the font changes. The
 * standard fonts are loaded by the constructor, which throws if either fails; a Unicode font is
 * loaded on first use by unicodeFont and kept until the destructor. Advances holds per-font caches
 * of widths and glyph ids, so each code point is looked up in MuPDF once per font.
 */
#include "core/results/pdf_fonts.hpp"

#include "core/util/error.hpp"
#include "core/util/utf8.hpp"

#include <mupdf/fitz.h>
#include <unicode/uchar.h>

#include <cstdio>
#include <optional>

namespace quillmark::results {
namespace {

// Indexed by FontWeight: index 0 is the regular face, 1 the bold one.
constexpr std::array<const char*, 2> kSansNames = {"Helvetica", "Helvetica-Bold"};
constexpr std::array<const char*, 2> kSerifNames = {"Times-Roman", "Times-Bold"};

// Windows-1252 bytes 0x80..0x9F as code points (0 where the byte has no character).
constexpr std::array<char32_t, 32> kWinAnsiHigh = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Code points 0x20..0x7E and 0xA0..0xFF have the same value as their Windows-1252 byte; anything
// else is searched for in the table, where a match at index 5 gives byte 0x85. Zero entries are
// skipped, and C0 controls and 0x7F get no byte, so they go to the Unicode font.
std::optional<unsigned char> winAnsiByte(char32_t c) {
  if ((c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0xFF)) return static_cast<unsigned char>(c);
  for (size_t i = 0; i < kWinAnsiHigh.size(); ++i) {
    if (kWinAnsiHigh[i] == c && c != 0) return static_cast<unsigned char>(0x80 + i);
  }
  return std::nullopt;
}

// ICU's general categories for nonspacing, enclosing and spacing combining marks.
bool isCombiningMark(char32_t c) {
  const auto type = u_charType(static_cast<UChar32>(c));
  return type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK || type == U_COMBINING_SPACING_MARK;
}

// The text's code points, each marked for the Unicode font or not. A base letter followed by a
// combining mark goes with its mark, so the mark sits on it.
struct Character {
  char32_t codePoint;
  bool unicode;
};

// Invalid sequences are dropped; the loop relies on nextCodePoint moving `position` past them.
std::vector<Character> characters(std::string_view utf8) {
  std::vector<Character> result;
  for (size_t position = 0; position < utf8.size();) {
    const char32_t c = util::nextCodePoint(utf8, position);
    if (c == util::kInvalidCodePoint) continue;
    const bool mark = isCombiningMark(c);
    // A mark pulls the character before it into the Unicode font, so "e" followed by U+0301 yields
    // two entries that are both marked unicode. A mark at the very start has no base and only
    // marks itself.
    if (mark && !result.empty()) result.back().unicode = true;
    result.push_back({c, mark || !winAnsiByte(c)});
  }
  return result;
}

// Returns null instead of raising, so the constructor can report the failure as a util::Error.
fz_font* loadStandardFont(fz_context* context, const char* name) {
  fz_font* font = nullptr;
  fz_var(font);
  fz_try(context) { font = fz_new_base14_font(context, name); }
  fz_catch(context) { font = nullptr; }
  return font;
}

// The MuPDF message is kept in `error` for the Io error unicodeFont throws.
fz_font* loadFontFile(fz_context* context, const std::string& path, std::string& error) {
  fz_font* font = nullptr;
  fz_var(font);
  fz_try(context) { font = fz_new_font_from_file(context, nullptr, path.c_str(), 0, 0); }
  fz_catch(context) {
    font = nullptr;
    error = fz_caught_message(context);
  }
  return font;
}

// The glyph of a code point and its advance at 1 pt; glyph 0 and width 0 when the font fails.
struct Glyph {
  int id = 0;
  double advance = 0;
};

// The advance is in text-space units at font size 1, so callers multiply it by the font size; any
// MuPDF error resets both the id and the advance to 0.
Glyph lookUpGlyph(fz_context* context, fz_font* font, char32_t codePoint) {
  Glyph glyph;
  fz_try(context) {
    glyph.id = fz_encode_character(context, font, static_cast<int>(codePoint));
    glyph.advance = fz_advance_glyph(context, font, glyph.id, 0);
  }
  fz_catch(context) { glyph = Glyph{}; }
  return glyph;
}

// Fixed notation with three decimals, e.g. 12.5 becomes "12.500"; %f never uses an exponent.
std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", value);
  return text;
}

}  // namespace

// widths has four slots, indexed weight plus 2 for Unicode: Unicode bold is slot 3.
struct PdfFonts::Advances {
  // Keyed by code point, per font slot (standard regular/bold, Unicode regular/bold).
  std::array<std::unordered_map<char32_t, double>, 4> widths;
  // Glyph ids are kept only for the Unicode fonts, since standard-font text is written as WinAnsi
  // bytes.
  std::array<std::unordered_map<char32_t, int>, 2> glyphs;
};

std::string standardFontResource(FontWeight weight) { return weight == FontWeight::Bold ? "F1" : "F0"; }
std::string unicodeFontResource(FontWeight weight) { return weight == FontWeight::Bold ? "U1" : "U0"; }

// Stops at the first character that needs the Unicode font; empty text gives false.
bool needsUnicodeFont(std::string_view utf8) {
  for (const Character& c : characters(utf8)) {
    if (c.unicode) return true;
  }
  return false;
}

PdfFonts::PdfFonts(fz_context* context, bool serif)
    : context_(context), serif_(serif), advances_(std::make_unique<Advances>()) {
  for (int weight = 0; weight < 2; ++weight) {
    standard_[weight] = loadStandardFont(context_, standardName(static_cast<FontWeight>(weight)));
    // Only the standard fonts are checked here; the Unicode fonts are loaded lazily by
    // unicodeFont.
    if (!standard_[weight]) {
      throw util::Error(util::ErrorKind::Internal, std::string("Could not load the font ") +
                                                       standardName(static_cast<FontWeight>(weight)));
    }
  }
}

// Unicode fonts that were never loaded are still null, which fz_drop_font accepts.
PdfFonts::~PdfFonts() {
  for (fz_font* font : standard_) fz_drop_font(context_, font);
  for (fz_font* font : unicode_) fz_drop_font(context_, font);
}

const char* PdfFonts::standardName(FontWeight weight) const {
  return (serif_ ? kSerifNames : kSansNames)[static_cast<size_t>(weight)];
}

std::filesystem::path PdfFonts::unicodeFile(FontWeight weight) const {
  const bool bold = weight == FontWeight::Bold;
  return unicodeFontFile(serif_ ? (bold ? FontStyle::SerifBold : FontStyle::Serif)
                                : (bold ? FontStyle::SansBold : FontStyle::Sans));
}

// A reference into unicode_, so a loaded font is stored for later calls; a failed load leaves it
// null, and the next call tries again and throws again.
fz_font* PdfFonts::unicodeFont(FontWeight weight) {
  fz_font*& font = unicode_[static_cast<size_t>(weight)];
  if (font) return font;
  const std::filesystem::path path = unicodeFile(weight);
  std::string error;
  font = loadFontFile(context_, path.string(), error);
  if (!font) throw util::Error(util::ErrorKind::Io, "Could not load the font " + path.string() + ": " + error);
  return font;
}

// The id is cached even when it is 0, so a missing character is looked up only once.
int PdfFonts::unicodeGlyph(char32_t codePoint, FontWeight weight) {
  auto& cache = advances_->glyphs[static_cast<size_t>(weight)];
  if (const auto found = cache.find(codePoint); found != cache.end()) return found->second;
  const int glyph = lookUpGlyph(context_, unicodeFont(weight), codePoint).id;
  cache.emplace(codePoint, glyph);
  return glyph;
}

double PdfFonts::advance(char32_t codePoint, bool unicode, FontWeight weight) {
  // The slot is the weight plus 2 for Unicode: a bold standard character uses slot 1.
  auto& cache = advances_->widths[static_cast<size_t>(weight) + (unicode ? 2 : 0)];
  if (const auto found = cache.find(codePoint); found != cache.end()) return found->second;
  fz_font* font = unicode ? unicodeFont(weight) : standard_[static_cast<size_t>(weight)];
  const double width = lookUpGlyph(context_, font, codePoint).advance;
  cache.emplace(codePoint, width);
  return width;
}

// The total is at 1 pt; PageFiller multiplies it by the font size in points.
double PdfFonts::width(std::string_view utf8, FontWeight weight) {
  double total = 0;
  for (const Character& c : characters(utf8)) total += advance(c.codePoint, c.unicode, weight);
  return total;
}

std::string PdfFonts::drawText(std::string_view utf8, FontWeight weight, double size, double x, double y,
                               double gray) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  // Opens a text object, sets the fill gray and moves to the baseline start: x 72, y 700 and gray
  // 0.5 give "BT 0.500 g 72.000 700.000 Td".
  std::string ops = "BT " + number(gray) + " g " + number(x) + " " + number(y) + " Td";
  // Empty until the first character, so that character always opens a run; empty text yields no Tf
  // and no Tj at all.
  std::optional<bool> runIsUnicode;
  for (const Character& c : characters(utf8)) {
    // On a change of font, the open hex string is closed with Tj and the other font is selected at
    // `size`.
    if (runIsUnicode != c.unicode) {
      if (runIsUnicode) ops += "> Tj";
      ops += " /" + (c.unicode ? unicodeFontResource(weight) : standardFontResource(weight)) + " " + number(size) +
             " Tf <";
      runIsUnicode = c.unicode;
    }
    if (c.unicode) {
      const int glyph = unicodeGlyph(c.codePoint, weight);
      // Each glyph id is written as four hex digits, two bytes: glyph 0x01A3 gives "01A3".
      for (int shift = 12; shift >= 0; shift -= 4) ops += kHex[(glyph >> shift) & 0xF];
    } else {
      // A character not marked unicode always had a WinAnsi byte, so the optional holds a value
      // here.
      const unsigned char byte = *winAnsiByte(c.codePoint);
      ops += kHex[byte >> 4];
      ops += kHex[byte & 0xF];
    }
  }
  if (runIsUnicode) ops += "> Tj";
  return ops + " ET\n";
}

}  // namespace quillmark::results
