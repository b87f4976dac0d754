/*
 * Computes docHash as the SHA-1 of the relative path's bytes, written as 40 lower-case hex digits.
 * checkDocHash accepts exactly that form and nothing else.
 */
#include "core/library/doc_hash.hpp"

#include "core/util/error.hpp"

#include <openssl/sha.h>

#include <algorithm>
#include <array>

namespace quillmark::library {

std::string docHashOf(const std::string& relativePath) {
  std::array<unsigned char, SHA_DIGEST_LENGTH> digest{};
  SHA1(reinterpret_cast<const unsigned char*>(relativePath.data()), relativePath.size(), digest.data());
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(digest.size() * 2);
  for (const unsigned char byte : digest) {
    // High nibble first, so the byte 0xA3 gives "a3".
    hex += kHex[byte >> 4];
    hex += kHex[byte & 0x0F];
  }
  return hex;
}

void checkDocHash(const std::string& docHash) {
  constexpr size_t kHashLength = SHA_DIGEST_LENGTH * 2;
  // Upper-case digits are refused even though they are hexadecimal, because names must match
  // docHashOf's output exactly.
  const bool valid = docHash.size() == kHashLength && std::all_of(docHash.begin(), docHash.end(), [](char c) {
                       return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
                     });
  if (!valid) throw util::Error(util::ErrorKind::Invalid, "Invalid document hash \"" + docHash + "\"");
}

}  // namespace quillmark::library
