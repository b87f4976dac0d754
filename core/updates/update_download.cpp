/*
 * Downloads an update package and keeps it only once its minisign signature verifies. The
 * signature is parsed first, the target folder is prepared, and any file already under the final
 * name is removed. The body is then streamed into a ".part" file next to the final name and
 * checked against the key. Only a verified file is renamed to its final name. Every failure leaves
 * neither file behind and becomes a util::Error whose message starts "The update download failed:
 * ".
 */
#include "core/updates/update_download.hpp"

#include "core/platform/endpoints.hpp"
#include "core/platform/http_client.hpp"
#include "core/util/error.hpp"

#include <algorithm>
#include <cctype>
#include <fstream>

namespace quillmark::updates {
namespace {

namespace fs = std::filesystem;

// Every failure of the download goes through here, so all messages share one prefix and callers
// can branch on `kind`.
[[noreturn]] void downloadFailed(util::ErrorKind kind, const std::string& why) {
  throw util::Error(kind, "The update download failed: " + why);
}

// A server-relative path such as "/files/setup.exe" is joined to the updates service's base URL;
// any other text, empty included, is used as given.
std::string absoluteUrl(const std::string& url) {
  if (!url.empty() && url.front() == '/') {
    return platform::serviceBaseUrl(platform::Service::Updates) + url;
  }
  return url;
}

// The last path segment, kept to plain characters; the name must never leave the folder.
std::string fileNameOf(const std::string& url) {
  std::string name = url.substr(url.find_last_of('/') + 1);
  // Drops a query or fragment, so "setup.exe?x=1" becomes "setup.exe".
  name = name.substr(0, name.find_first_of("?#"));
  const bool plain = std::all_of(name.begin(), name.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '.' || c == '_' || c == '-' || c == '+';
  });
  // An empty name, a leading dot (".", "..", hidden names) or any other character falls back to
  // the fixed name "update", so the joined path stays inside `folder`.
  if (name.empty() || !plain || name.front() == '.') return "update";
  return name;
}

void prepareFolder(const fs::path& folder) {
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) downloadFailed(util::ErrorKind::Io, "could not create " + folder.string());
  // The permission change reuses `error` but its result is not checked, so only a failure to
  // create the folder stops the download.
  fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, error);
}

void fetchInto(const std::string& url, const fs::path& target, platform::HttpClient& http,
               std::stop_token stop) {
  // Truncates any leftover partial file from an earlier attempt.
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  if (!out) downloadFailed(util::ErrorKind::Io, "could not write " + target.string());
  platform::HttpRequest request;
  request.url = url;
  request.timeout = kUpdateDownloadTimeout;
  long status = 0;
  const auto response = http.send(request, stop, [&](std::string_view chunk) {
    out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    // Checked after each chunk, so a full disk stops the transfer at once instead of at the end.
    if (!out) downloadFailed(util::ErrorKind::Io, "could not write " + target.string());
  });
  status = response.status;
  // Closing flushes the stream; a failed flush sets the fail state, which is tested after the
  // transport and status checks.
  out.close();
  // A transport failure is reported before the status, so a cut-off reply shows the transport's
  // message rather than a misleading status.
  if (!response.completed()) downloadFailed(util::ErrorKind::Provider, response.transportMessage);
  if (status != 200) downloadFailed(util::ErrorKind::Provider, "the server returned " + std::to_string(status));
  if (!out) downloadFailed(util::ErrorKind::Io, "could not write " + target.string());
}

}  // namespace

fs::path downloadVerifiedUpdate(const UpdatePackage& package, const fs::path& folder,
                                const MinisignPublicKey& key, platform::HttpClient& http,
                                std::stop_token stop) {
  MinisignSignature signature;
  try {
    // Parsed before anything touches the disk, so a malformed signature leaves the folder as it
    // was. Its error is rethrown with kind Format and the common prefix.
    signature = parseMinisignSignature(package.signature);
  } catch (const util::Error& error) {
    downloadFailed(util::ErrorKind::Format, error.what());
  }
  prepareFolder(folder);
  const fs::path verified = folder / fileNameOf(package.url);
  fs::path partial = verified;
  partial += ".part";
  std::error_code ignored;
  // Removes a file kept by an earlier download, so a failure below leaves nothing under the
  // verified name.
  fs::remove(verified, ignored);
  try {
    fetchInto(absoluteUrl(package.url), partial, http, stop);
    if (!verifyMinisignFile(partial, signature, key)) {
      downloadFailed(util::ErrorKind::Format, "its signature does not match, so it was deleted");
    }
  } catch (...) {
    fs::remove(partial, ignored);
    throw;
  }
  std::error_code renamed;
  // The file gets its final name only after verification succeeded.
  fs::rename(partial, verified, renamed);
  if (renamed) {
    fs::remove(partial, ignored);
    downloadFailed(util::ErrorKind::Io, "could not keep " + verified.string());
  }
  return verified;
}

}  // namespace quillmark::updates
