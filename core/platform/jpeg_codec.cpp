#include "core/platform/jpeg_codec.hpp"

#include "core/util/error.hpp"

#include <opencv2/imgproc.hpp>

#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE declared first
#include <cstdlib>
#include <jpeglib.h>

namespace quillmark::platform {
namespace {

// Images declaring more pixels are refused before their buffer is allocated, whatever
// checks a caller made on the header first (the size OpenCV's codecs allowed).
constexpr double kLargestImagePixels = 1 << 30;

[[noreturn]] void failedToLoad() { throw util::Error(util::ErrorKind::Format, "Failed to load image"); }

// libjpeg reports a fatal error by calling error_exit, which must not return: it jumps back to
// the setjmp in the function that called the library. Warnings (a file cut short, a bad
// marker) are not printed: the image decodes as far as it goes, as a browser shows it.
struct ErrorJump {
  jpeg_error_mgr manager{};
  std::jmp_buf jump{};
};

[[noreturn]] void jumpBack(j_common_ptr info) { std::longjmp(reinterpret_cast<ErrorJump*>(info->err)->jump, 1); }

void stayQuiet(j_common_ptr) {}

void useErrorJump(ErrorJump& errors, jpeg_common_struct& info) {
  info.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = jumpBack;
  errors.manager.output_message = stayQuiet;
}

// Owned by the frame above the one holding setjmp, so a jump never skips its destruction.
// jpeg_destroy_* does nothing for a struct that was never created.
struct Decompression {
  ErrorJump errors;
  jpeg_decompress_struct info{};
  ~Decompression() { jpeg_destroy_decompress(&info); }
};

struct Compression {
  ErrorJump errors;
  jpeg_compress_struct info{};
  unsigned char* output = nullptr;
  unsigned long outputSize = 0;
  ~Compression() {
    jpeg_destroy_compress(&info);
    std::free(output);
  }
};

bool isCmyk(J_COLOR_SPACE space) { return space == JCS_CMYK || space == JCS_YCCK; }

// Only plain values live in this frame between setjmp and a jump.
bool decompress(Decompression& state, std::string_view bytes, DecodedPixels pixels, int reduction,
                cv::Mat& image) {
  jpeg_decompress_struct& info = state.info;
  useErrorJump(state.errors, *reinterpret_cast<jpeg_common_struct*>(&info));
  if (setjmp(state.errors.jump)) return false;
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) return false;
  info.scale_num = 1;
  info.scale_denom = static_cast<unsigned>(reduction);
  if (isCmyk(info.jpeg_color_space)) {
    info.out_color_space = JCS_CMYK;  // turned into BGR by the caller
  } else {
    info.out_color_space = pixels == DecodedPixels::Grey ? JCS_GRAYSCALE : JCS_EXT_BGR;
  }
  jpeg_start_decompress(&info);
  if (static_cast<double>(info.output_width) * info.output_height > kLargestImagePixels) return false;
  image.create(static_cast<int>(info.output_height), static_cast<int>(info.output_width),
               CV_8UC(info.output_components));
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = image.ptr<unsigned char>(static_cast<int>(info.output_scanline));
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  return true;
}

// CMYK JPEGs are stored inverted (as Adobe writes them): 255 is no ink.
cv::Mat bgrFromInvertedCmyk(const cv::Mat& cmyk) {
  cv::Mat bgr(cmyk.size(), CV_8UC3);
  for (int y = 0; y < cmyk.rows; ++y) {
    const cv::Vec4b* source = cmyk.ptr<cv::Vec4b>(y);
    cv::Vec3b* target = bgr.ptr<cv::Vec3b>(y);
    for (int x = 0; x < cmyk.cols; ++x) {
      const int k = source[x][3];
      for (int c = 0; c < 3; ++c) {
        target[x][2 - c] = static_cast<unsigned char>(k - (((255 - source[x][c]) * k) >> 8));
      }
    }
  }
  return bgr;
}

bool compress(Compression& state, const cv::Mat& image, int quality, PixelOrder order) {
  jpeg_compress_struct& info = state.info;
  useErrorJump(state.errors, *reinterpret_cast<jpeg_common_struct*>(&info));
  if (setjmp(state.errors.jump)) return false;
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, &state.output, &state.outputSize);
  info.image_width = static_cast<JDIMENSION>(image.cols);
  info.image_height = static_cast<JDIMENSION>(image.rows);
  info.input_components = image.channels();
  const J_COLOR_SPACE colour = order == PixelOrder::Rgb ? JCS_EXT_RGB : JCS_EXT_BGR;
  info.in_color_space = image.channels() == 1 ? JCS_GRAYSCALE : colour;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<unsigned char*>(image.ptr<unsigned char>(static_cast<int>(info.next_scanline)));
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  return true;
}

}  // namespace

cv::Mat decodeJpeg(std::string_view bytes, DecodedPixels pixels, int reduction) {
  if (bytes.empty()) failedToLoad();
  cv::Mat image;
  {
    Decompression state;
    if (!decompress(state, bytes, pixels, reduction, image)) failedToLoad();
  }
  if (image.channels() != 4) return image;
  cv::Mat bgr = bgrFromInvertedCmyk(image);
  if (pixels == DecodedPixels::Colour) return bgr;
  cv::Mat grey;
  cv::cvtColor(bgr, grey, cv::COLOR_BGR2GRAY);
  return grey;
}

std::string encodeJpeg(const cv::Mat& image, int quality, PixelOrder order) {
  if (image.empty() || image.depth() != CV_8U || (image.channels() != 1 && image.channels() != 3)) {
    throw util::Error(util::ErrorKind::Internal, "Could not encode the page image");
  }
  Compression state;
  if (!compress(state, image, quality, order)) {
    throw util::Error(util::ErrorKind::Internal, "Could not encode the page image");
  }
  return std::string(reinterpret_cast<const char*>(state.output), state.outputSize);
}

}  // namespace quillmark::platform
