#pragma once
// The fonts of an exported PDF and how text is drawn with them. Text is set in the standard
// PDF font of the chosen family (WinAnsi, not embedded); each character that font cannot show
// (and a letter carrying a combining mark) is set in the embedded Unicode font instead, so
// every character of a transcription reaches the page. Widths come from the fonts' metrics.

#include "core/results/unicode_font.hpp"

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

struct fz_context;
struct fz_font;

namespace quillmark::results {

enum class FontWeight { Regular = 0, Bold = 1 };

// The resource names content streams use: /F0 /F1 the standard fonts, /U0 /U1 the Unicode ones.
std::string standardFontResource(FontWeight weight);
std::string unicodeFontResource(FontWeight weight);

// Whether any character of the text needs the Unicode font.
bool needsUnicodeFont(std::string_view utf8);

class PdfFonts {
public:
  // `context` is borrowed and must outlive this object; one thread at a time. Throws
  // util::Error (Internal) when the standard fonts cannot be loaded.
  PdfFonts(fz_context* context, bool serif);
  ~PdfFonts();
  PdfFonts(const PdfFonts&) = delete;
  PdfFonts& operator=(const PdfFonts&) = delete;

  // "Helvetica", "Times-Bold", ...
  const char* standardName(FontWeight weight) const;
  // The Unicode font file for that weight; throws util::Error (Io) when it is missing.
  std::filesystem::path unicodeFile(FontWeight weight) const;

  // Advance width of the text at 1 pt.
  double width(std::string_view utf8, FontWeight weight);

  // Operators drawing one line of text with its baseline at (x, y) in gray `gray` (0 black).
  std::string drawText(std::string_view utf8, FontWeight weight, double size, double x, double y, double gray);

private:
  struct Advances;
  double advance(char32_t codePoint, bool unicode, FontWeight weight);
  int unicodeGlyph(char32_t codePoint, FontWeight weight);
  fz_font* unicodeFont(FontWeight weight);

  fz_context* context_;
  bool serif_;
  std::array<fz_font*, 2> standard_{};
  std::array<fz_font*, 2> unicode_{};
  std::unique_ptr<Advances> advances_;
};

}  // namespace quillmark::results
