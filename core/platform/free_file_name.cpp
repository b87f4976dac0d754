#include "core/platform/free_file_name.hpp"

#include "core/platform/stale_partials.hpp"
#include "core/util/error.hpp"

#include <array>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <system_error>

namespace quillmark::platform {
namespace fs = std::filesystem;

namespace {

bool pathTaken(const fs::path& path) {
  std::error_code error;
  return fs::exists(fs::symlink_status(path, error));
}

// rename(2) that fails with EEXIST instead of replacing. File systems without the flag get
// a check before the rename, which is not one step but still never replaces a file seen there.
std::error_code renameWithoutReplacing(const fs::path& from, const fs::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
  if (errno != EINVAL && errno != ENOSYS) return {errno, std::generic_category()};
  if (pathTaken(to)) return std::make_error_code(std::errc::file_exists);
  std::error_code error;
  fs::rename(from, to, error);
  return error;
}

constexpr std::string_view kPartialSuffix = ".part";

// The kinds of file the app saves: only partial copies of these are taken for ours.
constexpr std::array<std::string_view, 5> kSavedExtensions = {".pdf", ".csv", ".txt", ".zip", ".png"};

// ".{name}.part" or ".{name} ({n}).part", the names a copy across file systems is written
// under, for a `name` of a kind the app saves.
bool isOurPartialCopy(const std::string& file) {
  if (file.size() <= 1 + kPartialSuffix.size() || file[0] != '.' || !file.ends_with(kPartialSuffix)) return false;
  std::string name = file.substr(1, file.size() - 1 - kPartialSuffix.size());
  if (name.ends_with(')')) {
    const auto open = name.rfind(" (");
    const bool numbered = open != std::string::npos && open + 3 < name.size() &&
                          name.find_first_not_of("0123456789", open + 2) == name.size() - 1;
    if (numbered) name.erase(open);
  }
  const std::string extension = fs::path(name).extension().string();
  for (const std::string_view saved : kSavedExtensions) {
    if (extension == saved) return true;
  }
  return false;
}

[[noreturn]] void failSaving(const std::string& name, const std::error_code& error) {
  throw util::Error(util::ErrorKind::Io, "Could not save " + name + ": " + error.message());
}

// Renames `from` to the first free name; a name taken in between is skipped, not replaced.
fs::path renameToFreeName(const fs::path& from, const fs::path& folder, const std::string& name,
                          std::error_code& error) {
  fs::path target;
  freeFileName(folder, name, [&](const fs::path& candidate) {
    error = renameWithoutReplacing(from, candidate);
    target = candidate;
    return error == std::errc::file_exists;
  });
  return target;
}

}  // namespace

fs::path freeFileName(const fs::path& folder, const std::string& name,
                      const std::function<bool(const fs::path&)>& taken) {
  fs::path candidate = folder / name;
  if (!taken(candidate)) return candidate;
  const auto dot = name.rfind('.');
  const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
  const std::string extension = dot == std::string::npos ? "" : name.substr(dot);
  for (unsigned n = 2;; ++n) {
    candidate = folder / (stem + " (" + std::to_string(n) + ")" + extension);
    if (!taken(candidate)) return candidate;
  }
}

fs::path moveToFreeName(const fs::path& file, const fs::path& folder, const std::string& name) {
  removeStalePartials(folder, isOurPartialCopy);  // left by a save killed mid-copy
  std::error_code error;
  fs::path saved = renameToFreeName(file, folder, name, error);
  if (!error) return saved;
  if (error != std::errc::cross_device_link) failSaving(name, error);
  // Another file system: the kernel copies beside the destination, then the copy is renamed.
  const fs::path partial = freeFileName(folder, "." + name + std::string(kPartialSuffix), pathTaken);
  fs::copy_file(file, partial, fs::copy_options::none, error);
  if (!error) saved = renameToFreeName(partial, folder, name, error);
  std::error_code ignored;
  if (!error) {
    fs::remove(file, ignored);  // a copy left behind is the caller's scratch file, not data
    return saved;
  }
  fs::remove(partial, ignored);
  failSaving(name, error);
}

}  // namespace quillmark::platform
