#pragma once
// Signature checks of downloaded updates, in minisign's formats: a public key file (an
// untrusted comment line and a key line) and a .minisig file (untrusted comment, signature,
// trusted comment, global signature). Both signatures are Ed25519 through libsodium: the file's
// own (over the file, or over its BLAKE2b-512 hash for the prehashed "ED" kind) and the global
// one over that signature and the trusted comment, so a trusted comment cannot be swapped.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace quillmark::updates {

struct MinisignPublicKey {
  std::array<std::uint8_t, 8> keyId{};
  std::array<std::uint8_t, 32> key{};
};

struct MinisignSignature {
  bool prehashed = false;  // "ED": the signed message is BLAKE2b-512 of the file
  std::array<std::uint8_t, 8> keyId{};
  std::array<std::uint8_t, 64> signature{};
  std::string trustedComment;  // without the "trusted comment: " prefix
  std::array<std::uint8_t, 64> globalSignature{};
};

// From the key file's text (two lines), or from that text base64-encoded as the build setting
// holds it. Throws util::Error (Format) when it is neither.
MinisignPublicKey parseMinisignPublicKey(std::string_view text);

// From a .minisig file's text. Throws util::Error (Format).
MinisignSignature parseMinisignSignature(std::string_view text);

// True only when the key ids match and both signatures verify for `file`. Reads the file in
// chunks for a prehashed signature (the whole file only for the legacy kind). Throws
// util::Error (Io) when the file cannot be read.
bool verifyMinisignFile(const std::filesystem::path& file, const MinisignSignature& signature,
                        const MinisignPublicKey& key);

}  // namespace quillmark::updates
