#pragma once
// A page image as the PDF embeds it: a JPEG of gray or RGB samples. A JPEG upright as stored
// goes in byte for byte; any other image (PNG, CMYK JPEG, a JPEG turned by its orientation
// tag) is decoded as it is shown and encoded as JPEG at the page quality.

#include "core/images/pdf_document.hpp"

#include <optional>
#include <string>
#include <string_view>

struct fz_context;

namespace quillmark::results {

struct EmbeddableJpeg {
  std::string bytes;
  images::PageSize size;
  int components = 3;  // 1 gray, 3 RGB
};

// Nothing when the bytes are not an image that can be read. Never throws on content.
std::optional<EmbeddableJpeg> embeddableJpeg(fz_context* context, std::string_view bytes);

// The size of the page the image makes, without decoding an upright JPEG.
std::optional<images::PageSize> embeddedSize(fz_context* context, std::string_view bytes);

}  // namespace quillmark::results
