/*
 * Reads the width and height a JPEG or PNG header declares and rejects an image whose pixel count
 * exceeds the budget before any decoding. The JPEG header is tried first, then the PNG IHDR chunk,
 * and bytes with neither pass unchecked.
 */
#include "core/images/pixel_budget.hpp"

#include "core/images/jpeg_header.hpp"
#include "core/util/error.hpp"

#include <cstdint>
#include <string>

namespace quillmark::images {
namespace {

constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1A\n";
constexpr std::size_t kIhdrTypeOffset = 12;
constexpr std::size_t kIhdrWidthOffset = 16;
constexpr std::size_t kIhdrEnd = 24;

std::uint32_t bigEndian32(std::string_view bytes, std::size_t offset) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[offset + i]);
  return value;
}

std::optional<cv::Size> pngSize(std::string_view bytes) {
  // Needs 24 bytes: the 8 signature bytes, the first chunk's length and type (type at offset 12),
  // then the width at 16 and the height at 20.
  if (!bytes.starts_with(kPngSignature) || bytes.size() < kIhdrEnd) return std::nullopt;
  if (bytes.substr(kIhdrTypeOffset, 4) != "IHDR") return std::nullopt;
  const std::uint32_t width = bigEndian32(bytes, kIhdrWidthOffset);
  const std::uint32_t height = bigEndian32(bytes, kIhdrWidthOffset + 4);
  // PNG allows up to 2^31 - 1 per side; clamped so the size fits cv::Size and still exceeds any budget.
  constexpr std::uint32_t kLargest = 0x7FFFFFFF;
  return cv::Size(static_cast<int>(std::min(width, kLargest)), static_cast<int>(std::min(height, kLargest)));
}

}  // namespace

std::optional<cv::Size> declaredImageSize(std::string_view bytes) {
  if (const auto jpeg = readJpegHeader(bytes)) return jpeg->size;
  return pngSize(bytes);
}

void requireWithinPixelBudget(std::string_view bytes) {
  const auto size = declaredImageSize(bytes);
  // The product is taken in double so that even two clamped sides cannot overflow; for example,
  // 20,000 x 20,000 gives 4e8, which is then compared with the budget.
  if (!size || static_cast<double>(size->width) * size->height <= kImagePixelBudget) return;
  throw platform::overPixelBudget(size->width, size->height);
}

}  // namespace quillmark::images
