/*
 * Builds PNG data by hand: a signature, an IHDR with the asked width and height, and an empty
 * IEND.
 */
#include "tests/support/image_headers.hpp"

namespace quillmark::testing {

// Writes bytes from the highest down: bigEndian(0x0102, 2) gives the bytes 0x01 then 0x02.
std::string bigEndian(unsigned value, int bytes) {
  std::string text;
  for (int i = bytes - 1; i >= 0; --i) text += static_cast<char>((value >> (8 * i)) & 0xFF);
  return text;
}

std::string pngHeader(unsigned width, unsigned height) {
  const std::string noCrc = bigEndian(0, 4);
  return std::string("\x89PNG\r\n\x1A\n", 8) + bigEndian(13, 4) + "IHDR" + bigEndian(width, 4) +
         bigEndian(height, 4) + std::string("\x08\x02\x00\x00\x00", 5) + noCrc + bigEndian(0, 4) + "IEND" + noCrc;
}

}  // namespace quillmark::testing
