#pragma once
// The largest image that is decoded. A small file can declare an enormous picture (a 430 KB
// PNG of 20,000 x 20,000 pixels needs 1.2 GB once decoded), and past about a billion pixels
// the decoder refuses with its own internals in the message; the size a JPEG or PNG declares
// is checked before any pixel is decoded.

#include "core/platform/pixel_budget.hpp"

#include <opencv2/core.hpp>

#include <optional>
#include <string_view>

namespace quillmark::images {

using platform::kImagePixelBudget;

// The width and height a JPEG's frame header or a PNG's IHDR declares; std::nullopt for
// other formats or a header cut short.
std::optional<cv::Size> declaredImageSize(std::string_view bytes);

// Throws platform::overPixelBudget when the declared size is over the budget. Bytes whose size
// cannot be read pass; the decoder judges them.
void requireWithinPixelBudget(std::string_view bytes);

}  // namespace quillmark::images
