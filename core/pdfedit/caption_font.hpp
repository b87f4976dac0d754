#pragma once
// The caption of a clipping: semi-bold sans-serif text (DejaVu Sans Bold, which covers Latin,
// Greek and Cyrillic) measured and drawn in pixels through MuPDF.

#include "core/images/pdf_context.hpp"

#include <opencv2/core.hpp>

#include <string_view>

struct fz_font;

namespace quillmark::pdfedit {

// Used by one thread at a time.
class CaptionFont {
public:
  // Throws util::Error (Io) naming the font file when it cannot be found or loaded.
  explicit CaptionFont(double pixelSize);
  ~CaptionFont();
  CaptionFont(const CaptionFont&) = delete;
  CaptionFont& operator=(const CaptionFont&) = delete;

  // Width in pixels of UTF-8 text.
  double width(std::string_view utf8) const;
  // Pixels from the vertical middle of the text to its baseline.
  double middleToBaseline() const;
  // Draws the text in white onto 8-bit, 3-channel `image` from `x` on `baseline`.
  void drawWhite(cv::Mat& image, std::string_view utf8, double x, double baseline) const;

private:
  images::PdfContext context_;
  fz_font* font_ = nullptr;
  double size_;
};

}  // namespace quillmark::pdfedit
