#pragma once
// The largest image that is decoded. A small file can declare an enormous picture (a 430 KB
// PNG of 20,000 x 20,000 pixels needs 1.2 GB once decoded), and past about a billion pixels
// the decoder refuses with its own internals in the message; the size a JPEG or PNG declares
// is checked before any pixel is decoded.

#include <opencv2/core.hpp>

#include <optional>
#include <string_view>

namespace quillmark::images {

// As many pixels as the largest PDF page is drawn with: 10,000 x 10,000.
inline constexpr double kImagePixelBudget = 100'000'000;

// The width and height a JPEG's frame header or a PNG's IHDR declares; std::nullopt for
// other formats or a header cut short.
std::optional<cv::Size> declaredImageSize(std::string_view bytes);

// Throws util::Error (Invalid) "The image is {w} × {h} pixels, more than the 100 million
// pixels a page may have: scale it down and add it again" when the declared size is over the
// budget. Bytes whose size cannot be read pass; the decoder judges them.
void requireWithinPixelBudget(std::string_view bytes);

}  // namespace quillmark::images
