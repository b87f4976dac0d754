#pragma once
// A minisign key pair made for one test, and signatures in minisign's file format, so update
// tests need no committed secret key. Signatures are prehashed ("ED", BLAKE2b-512 of the
// file) like minisign's default, or over the whole file ("Ed") like its legacy form.

#include "core/util/base64.hpp"

#include <sodium.h>

#include <array>
#include <cstdint>
#include <string>

namespace quillmark::testing {

class MinisignSigner {
public:
  MinisignSigner() {
    if (sodium_init() < 0) throw std::runtime_error("libsodium could not start");
    crypto_sign_keypair(publicKey_.data(), secretKey_.data());
    randombytes_buf(keyId_.data(), keyId_.size());
  }

  // The two-line key file.
  std::string publicKeyFile() const {
    std::string bytes = "Ed" + raw(keyId_) + raw(publicKey_);
    return "untrusted comment: minisign public key\n" + util::base64Encode(bytes) + "\n";
  }

  // The key file base64-encoded, as the build setting holds it.
  std::string publicKeySetting() const { return util::base64Encode(publicKeyFile()); }

  std::string sign(const std::string& content, bool prehashed = true,
                   const std::string& trustedComment = "timestamp:1765800000\tfile:update") const {
    std::string message = content;
    if (prehashed) {
      message.assign(crypto_generichash_BYTES_MAX, '\0');
      crypto_generichash(reinterpret_cast<unsigned char*>(message.data()), message.size(),
                         reinterpret_cast<const unsigned char*>(content.data()), content.size(), nullptr, 0);
    }
    const std::string signature = detached(message);
    const std::string global = detached(signature + trustedComment);
    return "untrusted comment: signature from a test key\n" +
           util::base64Encode(std::string(prehashed ? "ED" : "Ed") + raw(keyId_) + signature) +
           "\ntrusted comment: " + trustedComment + "\n" + util::base64Encode(global) + "\n";
  }

private:
  template <std::size_t N>
  static std::string raw(const std::array<std::uint8_t, N>& bytes) {
    return std::string(reinterpret_cast<const char*>(bytes.data()), N);
  }

  std::string detached(const std::string& message) const {
    std::string signature(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                         secretKey_.data());
    return signature;
  }

  std::array<std::uint8_t, crypto_sign_PUBLICKEYBYTES> publicKey_{};
  std::array<std::uint8_t, crypto_sign_SECRETKEYBYTES> secretKey_{};
  std::array<std::uint8_t, 8> keyId_{};
};

}  // namespace quillmark::testing
