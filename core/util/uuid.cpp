#include "core/util/uuid.hpp"

#include "core/util/error.hpp"

#include <array>
#include <cstdint>
#include <exception>
#include <random>

namespace quillmark::util {

// The system's random source through the C++ library (the kernel's or the processor's
// generator), not OpenSSL's: ids are made by programs that must start quickly, and loading
// libcrypto for them cost a third of the CLI's start-up.
std::string randomUuid() {
  std::array<unsigned char, 16> bytes{};
  try {
    std::random_device source;
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
      const std::uint32_t word = source();
      for (std::size_t k = 0; k < 4; ++k) bytes[i + k] = static_cast<unsigned char>(word >> (8 * k));
    }
  } catch (const std::exception&) {
    throw Error(ErrorKind::Internal, "The system's random source failed");
  }
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);  // version 4
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
  std::string out;
  out.reserve(36);
  constexpr char kHex[] = "0123456789abcdef";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += kHex[bytes[i] >> 4];
    out += kHex[bytes[i] & 0x0F];
  }
  return out;
}

}  // namespace quillmark::util
