#include "core/platform/png_codec.hpp"

#include "core/util/error.hpp"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

namespace quillmark::platform {
namespace {

// Images declaring more pixels are refused before their buffer is allocated, whatever
// checks a caller made on the header first (the size OpenCV's codecs allowed).
constexpr double kLargestImagePixels = 1 << 30;

[[noreturn]] void failedToLoad() { throw util::Error(util::ErrorKind::Format, "Failed to load image"); }

// libpng reports a fatal error by jumping back to the setjmp on png_jmpbuf; warnings (an
// ancillary chunk with a bad checksum, say) are not printed.
void stayQuiet(png_structp, png_const_charp) {}

[[noreturn]] void jumpBack(png_structp png, png_const_charp) { png_longjmp(png, 1); }

struct MemoryReader {
  std::string_view bytes;
  std::size_t at = 0;
};

void readFromMemory(png_structp png, png_bytep target, png_size_t length) {
  auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
  if (reader->bytes.size() - reader->at < length) png_error(png, "cut short");
  std::memcpy(target, reader->bytes.data() + reader->at, length);
  reader->at += length;
}

void writeToString(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

void flushNothing(png_structp) {}

// Owned by the frame above the one holding setjmp, so a jump never skips its destruction.
struct Reading {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, jumpBack, stayQuiet);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  MemoryReader reader;
  std::vector<png_bytep> rows;
  ~Reading() { png_destroy_read_struct(&png, &info, nullptr); }
};

struct Writing {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, jumpBack, stayQuiet);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  std::vector<png_bytep> rows;
  ~Writing() { png_destroy_write_struct(&png, &info); }
};

// Only plain values live in this frame between setjmp and a jump.
bool read(Reading& state, cv::Mat& image) {
  png_structp png = state.png;
  png_infop info = state.info;
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_read_fn(png, &state.reader, readFromMemory);
  png_read_info(png, info);
  png_set_expand(png);  // palette to colour, grey below 8 bits to 8 bits, tRNS to alpha
  png_set_scale_16(png);
  png_set_gray_to_rgb(png);
  png_set_bgr(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const int channels = png_get_channels(png, info);
  if (channels != 3 && channels != 4) return false;
  if (static_cast<double>(png_get_image_width(png, info)) * png_get_image_height(png, info) > kLargestImagePixels) {
    return false;
  }
  image.create(static_cast<int>(png_get_image_height(png, info)), static_cast<int>(png_get_image_width(png, info)),
               CV_8UC(channels));
  state.rows.resize(static_cast<std::size_t>(image.rows));
  for (int y = 0; y < image.rows; ++y) state.rows[static_cast<std::size_t>(y)] = image.ptr<png_byte>(y);
  png_read_image(png, state.rows.data());
  png_read_end(png, nullptr);
  return true;
}

bool write(Writing& state, const cv::Mat& image, std::string& output) {
  png_structp png = state.png;
  png_infop info = state.info;
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, &output, writeToString, flushNothing);
  const int colourType = image.channels() == 1   ? PNG_COLOR_TYPE_GRAY
                         : image.channels() == 3 ? PNG_COLOR_TYPE_RGB
                                                 : PNG_COLOR_TYPE_RGB_ALPHA;
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.cols), static_cast<png_uint_32>(image.rows), 8, colourType,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_set_bgr(png);
  png_write_image(png, state.rows.data());
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

cv::Mat decodePng(std::string_view bytes) {
  cv::Mat image;
  Reading state;
  if (!state.info) failedToLoad();
  state.reader.bytes = bytes;
  if (!read(state, image)) failedToLoad();
  return image;
}

std::string encodePng(const cv::Mat& image) {
  const int channels = image.channels();
  if (image.empty() || image.depth() != CV_8U || (channels != 1 && channels != 3 && channels != 4)) {
    throw util::Error(util::ErrorKind::Internal, "Could not encode the image as PNG");
  }
  Writing state;
  if (!state.info) throw util::Error(util::ErrorKind::Internal, "Could not encode the image as PNG");
  state.rows.resize(static_cast<std::size_t>(image.rows));
  for (int y = 0; y < image.rows; ++y) {
    state.rows[static_cast<std::size_t>(y)] = const_cast<png_bytep>(image.ptr<png_byte>(y));
  }
  std::string output;
  if (!write(state, image, output)) throw util::Error(util::ErrorKind::Internal, "Could not encode the image as PNG");
  return output;
}

}  // namespace quillmark::platform
