/*
 * Converts 8-bit BGR pixels into the one-byte-per-pixel grey image that column detection reads.
 */
#include "core/cleanup/grey_image.hpp"

namespace quillmark::cleanup {

GreyImage greyFromBgr(const cv::Mat& bgr) {
  CV_Assert(bgr.type() == CV_8UC3);  // the renderer hands out BGR pixels only
  GreyImage grey{bgr.cols, bgr.rows, std::vector<std::uint8_t>(static_cast<size_t>(bgr.cols) * bgr.rows)};
  for (int y = 0; y < bgr.rows; ++y) {
    const std::uint8_t* source = bgr.ptr<std::uint8_t>(y);
    std::uint8_t* target = grey.pixels.data() + static_cast<size_t>(y) * grey.width;
    for (int x = 0; x < bgr.cols; ++x, source += 3) {
      // Bytes run B, G, R; the weights sum to 1000, so the result stays within 0..255.
      target[x] = static_cast<std::uint8_t>((299 * source[2] + 587 * source[1] + 114 * source[0]) / 1000);
    }
  }
  return grey;
}

}  // namespace quillmark::cleanup
