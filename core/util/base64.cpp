/*
 * Converts bytes to standard padded base64 text and back. Encoding packs each three bytes into
 * four 6-bit symbols and pads the tail with '='. Decoding looks each character up in a 256-entry
 * table built at compile time. It collects 6 bits per symbol and emits a byte whenever 8 or more
 * bits are pending.
 */
#include "core/util/base64.hpp"

#include "core/util/error.hpp"

#include <array>
#include <cstdint>

namespace quillmark::util {
namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::int8_t kInvalid = -1;

// Every byte maps to kInvalid except the 64 alphabet characters, which map to their index; the
// lookup therefore needs no range check.
constexpr std::array<std::int8_t, 256> makeDecodeTable() {
  std::array<std::int8_t, 256> table{};
  table.fill(kInvalid);
  for (std::size_t i = 0; i < kAlphabet.size(); ++i) {
    table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
  }
  return table;
}

constexpr auto kDecodeTable = makeDecodeTable();

bool isSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

}  // namespace

std::string base64Encode(std::string_view bytes) {
  std::string out;
  // Four symbols per started group of three bytes: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t n = (static_cast<unsigned char>(bytes[i]) << 16) |
                            (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                            static_cast<unsigned char>(bytes[i + 2]);
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += kAlphabet[(n >> 6) & 63];
    out += kAlphabet[n & 63];
  }
  // One leftover byte yields two symbols and "=="; two leftover bytes yield three symbols and one
  // "=".
  const std::size_t rest = bytes.size() - i;
  if (rest == 0) return out;
  std::uint32_t n = static_cast<unsigned char>(bytes[i]) << 16;
  if (rest == 2) n |= static_cast<unsigned char>(bytes[i + 1]) << 8;
  out += kAlphabet[(n >> 18) & 63];
  out += kAlphabet[(n >> 12) & 63];
  out += rest == 2 ? kAlphabet[(n >> 6) & 63] : '=';
  out += '=';
  return out;
}

std::string base64Decode(std::string_view text) {
  std::string out;
  out.reserve(text.size() / 4 * 3);
  std::uint32_t buffer = 0;
  int bits = 0;
  std::size_t symbols = 0;
  bool padding = false;
  for (const char c : text) {
    if (isSpace(c)) continue;
    // Padding is optional and only marks the end; any symbol after an '=' is rejected below.
    if (c == '=') {
      padding = true;
      continue;
    }
    const std::int8_t value = kDecodeTable[static_cast<unsigned char>(c)];
    if (value == kInvalid || padding) throw Error(ErrorKind::Format, "Invalid base64 text");
    // The buffer keeps shifting left and its high bits fall off a 32-bit word. Only the low `bits`
    // plus 8 bits are ever read, so this is harmless.
    buffer = (buffer << 6) | static_cast<std::uint32_t>(value);
    bits += 6;
    ++symbols;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((buffer >> bits) & 0xFF);
    }
  }
  // One symbol carries only 6 bits and cannot finish a byte. For example, 5 symbols fail here,
  // while 3 symbols give 18 bits, that is 2 bytes with 2 bits dropped.
  if (symbols % 4 == 1) throw Error(ErrorKind::Format, "Invalid base64 text");
  return out;
}

}  // namespace quillmark::util
