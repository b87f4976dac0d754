/*
 * Replaces a portable installation from a verified tar.zst archive through a staging folder beside
 * it. The stale staging folder is removed, the archive is unpacked into it, its single top folder
 * is checked as a whole copy, the disk is flushed, and then that folder and the install folder
 * trade places in one renameat2 exchange. After the exchange the old copy sits inside the staging
 * folder, which is removed last. The optional hook runs before each step in the order of
 * PortableStep.
 */
#include "core/updates/portable_install.hpp"

#include "core/platform/child_process.hpp"
#include "core/updates/install_kind.hpp"
#include "core/util/error.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quillmark::updates {
namespace {

namespace fs = std::filesystem;

constexpr const char* kProgramName = "quillmark";

[[noreturn]] void installFailed(util::ErrorKind kind, const std::string& why) {
  throw util::Error(kind, "The update could not be installed: " + why);
}

// remove_all reports no error for a missing path, so a first install with no leftover staging
// folder passes.
void removeFolder(const fs::path& folder) {
  std::error_code error;
  fs::remove_all(folder, error);
  if (error) installFailed(util::ErrorKind::Io, "could not remove " + folder.string());
}

void unpack(const fs::path& archive, const fs::path& staging) {
  std::error_code error;
  fs::create_directories(staging, error);
  if (error) installFailed(util::ErrorKind::Io, "could not create " + staging.string());
  // --no-same-owner gives the unpacked files to the running user rather than the owners stored in
  // the archive, and any non-zero exit status from tar counts as a bad archive.
  const int status = platform::runProgramAndWait(
      {"tar", "--zstd", "--extract", "--no-same-owner", "--file", archive.string(), "--directory",
       staging.string()});
  if (status != 0) installFailed(util::ErrorKind::Format, "the archive could not be unpacked");
}

// The archive's one top folder, when it holds a whole portable Quillmark.
fs::path unpackedCopy(const fs::path& staging) {
  std::vector<fs::path> entries;
  for (const auto& entry : fs::directory_iterator(staging)) entries.push_back(entry.path());
  if (entries.size() != 1 || !fs::is_directory(entries.front())) {
    installFailed(util::ErrorKind::Format, "the archive does not hold one Quillmark folder");
  }
  const fs::path copy = entries.front();
  // A whole copy has the program as a regular file, the portable marker and ui/index.html, so an
  // archive missing any of them fails before the swap.
  const bool whole = fs::is_regular_file(copy / kProgramName) &&
                     fs::exists(copy / kPortableMarker) && fs::exists(copy / "ui" / "index.html");
  if (!whole) installFailed(util::ErrorKind::Format, "the archive does not hold a portable Quillmark");
  return copy;
}

// Unpacked files reach the disk before they take the copy's place.
void flushToDisk(const fs::path& folder) {
  const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  // When the folder cannot be opened the flush is skipped and the install still goes on.
  if (descriptor < 0) return;
  ::syncfs(descriptor);
  ::close(descriptor);
}

void exchange(const fs::path& newCopy, const fs::path& installFolder) {
  // RENAME_EXCHANGE swaps the two names atomically, and both paths must exist. Afterwards the old
  // copy lives at the path newCopy named.
  if (::renameat2(AT_FDCWD, newCopy.c_str(), AT_FDCWD, installFolder.c_str(), RENAME_EXCHANGE) == 0) {
    return;
  }
  installFailed(util::ErrorKind::Io, std::string("the new copy could not take the old one's place: ") +
                                         std::strerror(errno));
}

}  // namespace

// "/opt/quillmark" gives "/opt/.quillmark.update". The shared parent keeps both folders on one
// filesystem, which renameat2 needs.
fs::path portableStagingFolder(const fs::path& installFolder) {
  return installFolder.parent_path() / ("." + installFolder.filename().string() + ".update");
}

fs::path installPortableUpdate(const fs::path& archive, const fs::path& installFolder,
                               const PortableStepHook& beforeStep) {
  const auto step = [&](PortableStep next) {
    if (beforeStep) beforeStep(next);
  };
  const fs::path staging = portableStagingFolder(installFolder);
  step(PortableStep::Clean);
  removeFolder(staging);
  step(PortableStep::Unpack);
  unpack(archive, staging);
  step(PortableStep::Check);
  const fs::path newCopy = unpackedCopy(staging);
  flushToDisk(staging);
  step(PortableStep::Swap);
  exchange(newCopy, installFolder);
  step(PortableStep::RemoveOld);
  std::error_code ignored;
  fs::remove_all(staging, ignored);  // the old copy; a leftover is removed by the next install
  // The exchange keeps the install folder's name, so the new program sits where the old one did.
  return installFolder / kProgramName;
}

}  // namespace quillmark::updates
