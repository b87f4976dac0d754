/*
 * Scans JPEG marker segments from the start-of-image marker to the first start-of-frame segment,
 * reading the size there and remembering the first APP1 payload on the way. Fill bytes and markers
 * without a length are stepped over. Other segments are skipped by their big-endian length. A
 * start of scan, a byte that is no marker, or a truncated segment ends the scan with nothing.
 */
#include "core/images/jpeg_header.hpp"

#include <algorithm>

namespace quillmark::images {
namespace {

constexpr unsigned char kMarkerPrefix = 0xFF;
constexpr unsigned char kStartOfImage = 0xD8;
constexpr unsigned char kStartOfScan = 0xDA;
constexpr unsigned char kApplication1 = 0xE1;  // Exif

unsigned byteAt(std::string_view bytes, std::size_t at) { return static_cast<unsigned char>(bytes[at]); }

unsigned wordAt(std::string_view bytes, std::size_t at) { return byteAt(bytes, at) << 8 | byteAt(bytes, at + 1); }

// SOF0..SOF15 except DHT (C4), JPG (C8) and DAC (CC), which share the range.
bool isStartOfFrame(unsigned marker) {
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Markers that stand alone, without a length: TEM and the restart markers.
bool hasNoLength(unsigned marker) { return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7); }

}  // namespace

std::optional<JpegHeader> readJpegHeader(std::string_view bytes) {
  if (bytes.size() < 4 || byteAt(bytes, 0) != kMarkerPrefix || byteAt(bytes, 1) != kStartOfImage) {
    return std::nullopt;
  }
  std::size_t at = 2;
  bool hasExif = false;
  std::string_view exif;
  while (at + 1 < bytes.size()) {
    if (byteAt(bytes, at) != kMarkerPrefix) return std::nullopt;
    const unsigned marker = byteAt(bytes, at + 1);
    // Only one byte is consumed per step, so a run of fill bytes is walked one at a time until the
    // real marker.
    if (marker == kMarkerPrefix) {  // fill byte before a marker
      ++at;
      continue;
    }
    if (hasNoLength(marker)) {
      at += 2;
      continue;
    }
    // Reaching the scan data before any frame header means no size can be found.
    if (marker == kStartOfScan || at + 4 > bytes.size()) return std::nullopt;
    const std::size_t length = wordAt(bytes, at + 2);
    if (isStartOfFrame(marker)) {
      // length, precision, height, width
      if (length < 7 || at + 9 > bytes.size()) return std::nullopt;
      const int height = static_cast<int>(wordAt(bytes, at + 5));
      const int width = static_cast<int>(wordAt(bytes, at + 7));
      // A zero side is refused rather than looked up in a later segment.
      if (width == 0 || height == 0) return std::nullopt;
      return JpegHeader{cv::Size(width, height), hasExif, exif};
    }
    if (length < 2) return std::nullopt;
    if (marker == kApplication1 && !hasExif) {
      hasExif = true;
      // length - 2 leaves out the length word itself, and the view is cut at the end of the bytes
      // when the length overstates them.
      exif = bytes.substr(at + 4, std::min(length - 2, bytes.size() - (at + 4)));
    }
    // The length counts its own two bytes but not the marker, hence 2 + length to the next marker.
    at += 2 + length;
  }
  return std::nullopt;
}

}  // namespace quillmark::images
