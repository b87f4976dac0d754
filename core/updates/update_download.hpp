#pragma once
// Fetching an offered installer and proving it is ours. The file is streamed into a private
// folder under a ".part" name and gets its real name only after its signature has verified
// against the update key; a file that fails is deleted, so nothing unverified is ever left
// where an installer could pick it up.

#include "core/updates/minisign.hpp"
#include "core/updates/update_description.hpp"

#include <chrono>
#include <filesystem>
#include <stop_token>

namespace quillmark::platform {
class HttpClient;
}  // namespace quillmark::platform

namespace quillmark::updates {

inline constexpr std::chrono::minutes kUpdateDownloadTimeout{30};

// Downloads `package` into `folder` (created, readable by this user only) and returns the
// verified file. Throws util::Error (Io or Provider) whose message says the download failed:
// unreachable host, a status other than 200, a reply cut short, a malformed signature or one
// that does not verify; util::CancelledError when `stop` fires.
std::filesystem::path downloadVerifiedUpdate(const UpdatePackage& package,
                                             const std::filesystem::path& folder,
                                             const MinisignPublicKey& key,
                                             platform::HttpClient& http, std::stop_token stop);

}  // namespace quillmark::updates
