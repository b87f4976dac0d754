#include "core/updates/debian_install.hpp"

#include "core/platform/child_process.hpp"
#include "core/util/error.hpp"

namespace quillmark::updates {
namespace {

constexpr const char* kInstalledProgram = "/usr/bin/quillmark";

}  // namespace

std::filesystem::path installDebianPackage(const std::filesystem::path& package) {
  // An absolute path, so apt-get reads it as a package file and not a package name.
  const std::string file = std::filesystem::absolute(package).string();
  const int status = platform::runProgramAndWait(
      {"pkexec", "apt-get", "install", "--yes", "--no-remove", file});
  if (status != 0) {
    throw util::Error(util::ErrorKind::Io,
                      "The update could not be installed: the system's package installer ended with "
                      "status " + std::to_string(status));
  }
  return kInstalledProgram;
}

}  // namespace quillmark::updates
