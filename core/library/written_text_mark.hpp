#pragma once
// How text Quillmark writes back into a library PDF is told apart from the PDF's own OCR layer.
// The written layer is invisible (filled at opacity 0), so its colour is free to carry a mark:
// Helvetica at 8 points filled in this colour. Every reader of library text skips such text, so
// a written-back file still reads as its original OCR and later clean-ups stay clean.

namespace quillmark::library {

// sRGB as 0xRRGGBB; each component a multiple of 0.2, so the colour the writer sets survives
// the conversion to 8-bit channels exactly.
inline constexpr int kWrittenTextColor = 0x993366;
inline constexpr double kWrittenTextSize = 8;
inline constexpr const char* kWrittenTextFont = "Helvetica";

}  // namespace quillmark::library
