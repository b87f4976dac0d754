#pragma once
// The pixel size a JPEG declares in its frame header, read without decoding the image. Lets a
// page that already fits the upload limits pass through without paying for a full decode.

#include <opencv2/core.hpp>

#include <optional>
#include <string_view>

namespace quillmark::images {

struct JpegHeader {
  // As stored: an orientation tag may swap the sides (never the longest one).
  cv::Size size;
  // An Exif segment precedes the frame, which may carry such a tag.
  bool hasExif = false;
  // The first APP1 segment's payload (after its length), a view into the bytes read.
  std::string_view exif;
};

// Width and height from the first start-of-frame segment. std::nullopt when the bytes are no
// JPEG, are cut short before the frame header, or leave the height to a later segment.
std::optional<JpegHeader> readJpegHeader(std::string_view bytes);

}  // namespace quillmark::images
