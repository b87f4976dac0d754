#pragma once
// The largest image that is decoded. A small file can declare an enormous picture (a 430 KB
// PNG of 20,000 x 20,000 pixels needs 1.2 GB once decoded), so the size a file declares is
// checked before any pixel is decoded, by every road that decodes images.

#include "core/util/error.hpp"

namespace quillmark::platform {

// As many pixels as the largest PDF page is drawn with: 10,000 x 10,000.
inline constexpr double kImagePixelBudget = 100'000'000;

// util::Error (Invalid) "The image is {w} × {h} pixels, more than the 100 million pixels a
// page may have: scale it down and add it again".
util::Error overPixelBudget(long long width, long long height);

}  // namespace quillmark::platform
