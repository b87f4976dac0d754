#pragma once
// Standard base64 (RFC 4648, with padding). Page images travel as base64 JPEG text.

#include <string>
#include <string_view>

namespace quillmark::util {

std::string base64Encode(std::string_view bytes);

// Accepts padded or unpadded input and ignores ASCII whitespace. Throws util::Error
// (Format) on any other character or an impossible length.
std::string base64Decode(std::string_view text);

}  // namespace quillmark::util
