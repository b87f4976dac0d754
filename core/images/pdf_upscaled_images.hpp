#pragma once
// Scans embedded at a lower resolution than their page is drawn at, enlarged a row at a time.
//
// MuPDF's draw device enlarges an image by bilinear interpolation pixel by pixel: four clamped
// reads and three interpolations per channel of every pixel drawn, most of the time a 200-dpi
// scan takes to draw at 300 dpi. For the common case (an opaque grey or RGB image in device
// colours, upright, drawn outside any clip, group, mask or pattern, enlarged at most twice or
// marked to interpolate) this draws it with the same fixed-point arithmetic, interpolating
// each source row across once and reusing it for every output row it serves, so the pixels
// are the same to the bit. Every other drawing goes to MuPDF as before.

#include <mupdf/fitz.h>

namespace quillmark::images {

class UpscaledImageDrawing {
public:
  // Takes over image drawing of `device`, a draw device made by fz_new_draw_device(context,
  // transform, dest) without alpha, on the calling thread until detach() or destruction. Only
  // plain calls: safe inside fz_try.
  UpscaledImageDrawing() = default;
  ~UpscaledImageDrawing();
  UpscaledImageDrawing(const UpscaledImageDrawing&) = delete;
  UpscaledImageDrawing& operator=(const UpscaledImageDrawing&) = delete;

  void attach(fz_device* device, fz_pixmap* dest, fz_matrix transform) noexcept;
  void detach() noexcept;

  // How many images this object drew itself rather than MuPDF.
  int imagesDrawn() const noexcept { return target_.imagesDrawn; }

  // Read by the device's hooks: the state of the device this object serves.
  struct Target {
    fz_device* device = nullptr;
    fz_pixmap* dest = nullptr;
    fz_matrix transform = fz_identity;
    bool deviceColours = true;  // the page keeps device grey and RGB as they are
    int imagesDrawn = 0;
  };

private:
  Target target_;
};

}  // namespace quillmark::images
