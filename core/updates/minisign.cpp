/*
 * Turns minisign key and signature texts into fixed-size byte fields and checks a downloaded file
 * against them with libsodium. Both parsers split the text into lines, match the comment prefixes
 * and base64-decode the payload lines to exact lengths, so every later copy has enough bytes.
 * verifyMinisignFile runs three checks in order, the key id, the signature over the file (or over
 * its hash) and the global signature, and any single failure gives false.
 */
#include "core/updates/minisign.hpp"

#include "core/util/base64.hpp"
#include "core/util/error.hpp"

#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <vector>

namespace quillmark::updates {
namespace {

// Decoded layouts: a 2-byte algorithm tag, an 8-byte key id, then a 32-byte Ed25519 key or a
// 64-byte signature.
constexpr std::size_t kPublicKeyBytes = 2 + 8 + 32;
constexpr std::size_t kSignatureBytes = 2 + 8 + 64;
// Files are read in 64 KiB chunks.
constexpr std::size_t kReadChunk = 1 << 16;
constexpr std::string_view kUntrustedPrefix = "untrusted comment:";
// The trailing space is part of the prefix, so the stored trusted comment begins at its first real
// character.
constexpr std::string_view kTrustedPrefix = "trusted comment: ";

[[noreturn]] void malformed(const std::string& what) {
  throw util::Error(util::ErrorKind::Format, "The update signature is malformed: " + what);
}

// Splits on '\n' and drops one trailing '\r' from each line, so CRLF files parse the same way. A
// final newline adds no empty line, but empty lines in between are kept: "a\r\nb\n" gives ["a",
// "b"].
std::vector<std::string_view> lines(std::string_view text) {
  std::vector<std::string_view> result;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    result.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return result;
}

// Any base64 failure becomes a Format error naming `what`, and the decoded size must match
// exactly, which is what lets copyInto read its N bytes.
std::string decoded(std::string_view text, std::size_t expectedSize, const char* what) {
  std::string bytes;
  try {
    bytes = util::base64Decode(text);
  } catch (const util::Error&) {
    malformed(std::string(what) + " is not base64");
  }
  if (bytes.size() != expectedSize) malformed(std::string(what) + " has the wrong length");
  return bytes;
}

template <std::size_t N>
void copyInto(std::array<std::uint8_t, N>& target, std::string_view bytes) {
  // Needs at least N bytes in `bytes`. The callers pass slices of strings whose length decoded has
  // already checked.
  std::memcpy(target.data(), bytes.data(), N);
}

// sodium_init returns 1 when it has already been initialised, so only a negative result is a
// failure and calling it before each verification is fine.
void initSodium() {
  if (sodium_init() < 0) throw util::Error(util::ErrorKind::Internal, "libsodium could not start");
}

// The message the file's signature covers: the file itself, or its BLAKE2b-512 hash.
std::string signedMessage(const std::filesystem::path& file, bool prehashed) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw util::Error(util::ErrorKind::Io, "Could not read the downloaded update " + file.string());
  std::vector<char> chunk(kReadChunk);
  if (!prehashed) {
    std::string whole;
    // The last short read fails but still sets gcount, so the final partial chunk is appended too.
    while (in.read(chunk.data(), static_cast<std::streamsize>(chunk.size())) || in.gcount() > 0) {
      whole.append(chunk.data(), static_cast<std::size_t>(in.gcount()));
    }
    return whole;
  }
  crypto_generichash_state state;
  // Unkeyed BLAKE2b with the 64-byte maximum output, which gives the message a prehashed ("ED")
  // signature covers.
  crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES_MAX);
  while (in.read(chunk.data(), static_cast<std::streamsize>(chunk.size())) || in.gcount() > 0) {
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(chunk.data()),
                              static_cast<unsigned long long>(in.gcount()));
  }
  std::string hash(crypto_generichash_BYTES_MAX, '\0');
  crypto_generichash_final(&state, reinterpret_cast<unsigned char*>(hash.data()), hash.size());
  return hash;
}

// libsodium returns 0 only for a valid signature, and every other result reads as false.
bool verifies(const std::array<std::uint8_t, 64>& signature, std::string_view message,
              const std::array<std::uint8_t, 32>& key) {
  return crypto_sign_verify_detached(signature.data(),
                                     reinterpret_cast<const unsigned char*>(message.data()),
                                     message.size(), key.data()) == 0;
}

}  // namespace

MinisignPublicKey parseMinisignPublicKey(std::string_view text) {
  std::string keyFile(text);
  // A text with no newline cannot be the two-line key file, so it is taken as the base64-encoded
  // form and decoded first.
  if (keyFile.find('\n') == std::string::npos) {
    // The build setting holds the whole two-line key file base64-encoded.
    try {
      keyFile = util::base64Decode(text);
    } catch (const util::Error&) {
      malformed("the public key is not base64");
    }
  }
  const auto keyLines = lines(keyFile);
  // Only the prefix of the first line is checked, and lines after the key line are ignored.
  if (keyLines.size() < 2 || keyLines[0].substr(0, kUntrustedPrefix.size()) != kUntrustedPrefix) {
    malformed("the public key is not a minisign key file");
  }
  const std::string bytes = decoded(keyLines[1], kPublicKeyBytes, "the public key");
  if (bytes.compare(0, 2, "Ed") != 0) malformed("the public key is not an Ed25519 key");
  MinisignPublicKey key;
  // Bytes 2 to 9 hold the key id and bytes 10 to 41 the Ed25519 key, so the slices match
  // kPublicKeyBytes exactly.
  copyInto(key.keyId, std::string_view(bytes).substr(2, 8));
  copyInto(key.key, std::string_view(bytes).substr(10, 32));
  return key;
}

MinisignSignature parseMinisignSignature(std::string_view text) {
  const auto signatureLines = lines(text);
  // The untrusted comment, the signature line, the trusted comment and the global signature are
  // needed in that order, and any further lines are ignored.
  if (signatureLines.size() < 4 ||
      signatureLines[0].substr(0, kUntrustedPrefix.size()) != kUntrustedPrefix ||
      signatureLines[2].substr(0, kTrustedPrefix.size()) != kTrustedPrefix) {
    malformed("it is not a minisign signature file");
  }
  const std::string bytes = decoded(signatureLines[1], kSignatureBytes, "the signature");
  MinisignSignature signature;
  // "ED" marks a signature over the BLAKE2b-512 hash and "Ed" one over the whole file. Any other
  // tag is rejected.
  if (bytes.compare(0, 2, "ED") == 0) {
    signature.prehashed = true;
  } else if (bytes.compare(0, 2, "Ed") != 0) {
    malformed("the signature is not an Ed25519 signature");
  }
  copyInto(signature.keyId, std::string_view(bytes).substr(2, 8));
  copyInto(signature.signature, std::string_view(bytes).substr(10, 64));
  // Kept without its prefix, which is exactly the text the global signature covers after the
  // signature bytes.
  signature.trustedComment = std::string(signatureLines[2].substr(kTrustedPrefix.size()));
  copyInto(signature.globalSignature, decoded(signatureLines[3], 64, "the global signature"));
  return signature;
}

bool verifyMinisignFile(const std::filesystem::path& file, const MinisignSignature& signature,
                        const MinisignPublicKey& key) {
  initSodium();
  // A signature made with another key is turned down before the file is opened.
  if (signature.keyId != key.keyId) return false;
  if (!verifies(signature.signature, signedMessage(file, signature.prehashed), key.key)) return false;
  // The global message is the 64 raw signature bytes followed by the trusted comment, so changing
  // either one breaks this check.
  std::string global(signature.signature.begin(), signature.signature.end());
  global += signature.trustedComment;
  return verifies(signature.globalSignature, global, key.key);
}

}  // namespace quillmark::updates
