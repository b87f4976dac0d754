#pragma once
// Image files that are only headers, declaring whatever size a test needs: for checks that
// must judge an image by its declared size before a pixel of it is decoded.

#include <string>

namespace quillmark::testing {

// `value` as `bytes` bytes, most significant first.
std::string bigEndian(unsigned value, int bytes);

// A PNG signature, an IHDR declaring `width` x `height` (8-bit RGB) and IEND: its pixels never
// follow, as they never need to.
std::string pngHeader(unsigned width, unsigned height);

}  // namespace quillmark::testing
