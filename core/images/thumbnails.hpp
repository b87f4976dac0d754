#pragma once
// The small pictures kept with queued files and with saved transcriptions. Both are JPEG data
// URLs, small enough that the persisted queue and the transcription files stay small.

#include <string>
#include <string_view>

namespace quillmark::images {

constexpr int kQueueThumbnailBox = 80;
constexpr double kQueueThumbnailQuality = 0.7;
constexpr int kResultThumbnailWidth = 200;
constexpr double kResultThumbnailQuality = 0.6;

// The image scaled to fit an 80-pixel box (small images are enlarged to it). Throws
// util::Error (Format) when the bytes do not decode.
std::string makeQueueThumbnail(std::string_view imageBytes);

// 200 pixels wide, height in proportion, from base64 or a data URL. A large JPEG is decoded
// at a fraction of its size (libjpeg's scaled decoding) that is still at least 200 wide.
std::string makeResultThumbnail(std::string_view base64OrDataUrl);

}  // namespace quillmark::images
