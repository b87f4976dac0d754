#pragma once
// "Update Now": the installer that fits this copy is downloaded, verified against the update
// key and installed. An installer that does not verify is deleted and never run.

#include "core/updates/minisign.hpp"
#include "core/updates/update_check.hpp"

#include <filesystem>
#include <stop_token>

namespace quillmark::platform {
class HttpClient;
}  // namespace quillmark::platform

namespace quillmark::updates {

struct UpdateInstallContext {
  platform::HttpClient& http;
  MinisignPublicKey key;
  std::filesystem::path programFolder;   // the running executable's folder
  std::filesystem::path downloadFolder;  // private to this user
  std::stop_token stop;
};

// Returns the program to start in place of this one. Throws util::Error whose message says
// the download failed or the update could not be installed; the installed copy keeps working.
std::filesystem::path downloadAndInstallUpdate(const UpdateOffer& offer, const UpdateInstallContext& context);

}  // namespace quillmark::updates
