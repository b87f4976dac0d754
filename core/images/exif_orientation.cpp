/*
 * Reads the orientation tag from a JPEG's APP1 payload and applies the matching flip, transpose or
 * rotation. exifOrientation checks the "Exif\0\0" prefix and the TIFF byte-order mark. It then
 * uses TiffReader to follow the first directory's offset and walk its 12-byte entries until it
 * finds kOrientationTag. Any out-of-bounds read or unexpected layout yields 1.
 * applyExifOrientation maps that number to OpenCV operations and returns the input unchanged for 1
 * or any unknown value.
 */
#include "core/images/exif_orientation.hpp"

#include <cstdint>

namespace quillmark::images {
namespace {

constexpr std::string_view kExifPrefix{"Exif\0\0", 6};
constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::size_t kEntrySize = 12;

// The TIFF structure inside the segment, in the byte order its header names.
class TiffReader {
public:
  explicit TiffReader(std::string_view tiff) : tiff_(tiff), littleEndian_(tiff.starts_with("II")) {}

  // Checks at <= size() first so that size() - at cannot wrap, even when `at` is a huge offset
  // read from the file.
  bool fits(std::size_t at, std::size_t size) const { return at <= tiff_.size() && size <= tiff_.size() - at; }

  std::uint32_t read(std::size_t at, std::size_t size) const {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < size; ++i) {
      // For little-endian data the bytes are taken last to first, so the left shift always builds
      // the value most significant byte first; for example, bytes 12 01 under "II" give 0x0112.
      const auto byte = static_cast<unsigned char>(tiff_[littleEndian_ ? at + size - 1 - i : at + i]);
      value = value << 8 | byte;
    }
    return value;
  }

private:
  std::string_view tiff_;
  bool littleEndian_;
};

}  // namespace

int exifOrientation(std::string_view app1Payload) {
  if (!app1Payload.starts_with(kExifPrefix)) return 1;
  const std::string_view tiff = app1Payload.substr(kExifPrefix.size());
  if (!tiff.starts_with("II*\0") && !tiff.starts_with(std::string_view("MM\0*", 4))) return 1;
  const TiffReader reader(tiff);
  if (!reader.fits(4, 4)) return 1;
  // Offsets inside TIFF count from the TIFF header, not from the payload, which is why the prefix
  // was cut off before constructing the reader.
  const std::size_t directory = reader.read(4, 4);
  if (!reader.fits(directory, 2)) return 1;
  const std::size_t entries = reader.read(directory, 2);
  for (std::size_t i = 0; i < entries; ++i) {
    // The directory starts with a 2-byte entry count, so entries begin 2 bytes in; each entry
    // holds the tag first and its value field at byte 8.
    const std::size_t entry = directory + 2 + i * kEntrySize;
    if (!reader.fits(entry, kEntrySize)) return 1;
    if (reader.read(entry, 2) != kOrientationTag) continue;
    const std::uint32_t value = reader.read(entry + 8, 2);  // a SHORT, left-justified in the field
    // A tag with a value outside 1..8 is treated the same as no tag.
    return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
  }
  return 1;
}

cv::Mat applyExifOrientation(const cv::Mat& image, int orientation) {
  cv::Mat turned;
  switch (orientation) {
    case 2:  // mirrored
      cv::flip(image, turned, 1);
      return turned;
    case 3:  // upside down
      cv::flip(image, turned, -1);
      return turned;
    case 4:  // mirrored upside down
      cv::flip(image, turned, 0);
      return turned;
    case 5:  // mirrored across the main diagonal
      cv::transpose(image, turned);
      return turned;
    case 6:  // turned a quarter right
      cv::rotate(image, turned, cv::ROTATE_90_CLOCKWISE);
      return turned;
    // Turning upside down and then transposing mirrors across the anti-diagonal.
    case 7: {  // mirrored across the other diagonal
      cv::Mat upsideDown;
      cv::flip(image, upsideDown, -1);
      cv::transpose(upsideDown, turned);
      return turned;
    }
    case 8:  // turned a quarter left
      cv::rotate(image, turned, cv::ROTATE_90_COUNTERCLOCKWISE);
      return turned;
    default:
      return image;
  }
}

}  // namespace quillmark::images
