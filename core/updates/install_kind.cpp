#include "core/updates/install_kind.hpp"

namespace quillmark::updates {
namespace {

constexpr const char* kPackagedProgramFolder = "/usr/bin";
// Installed by the Debian package alone (a build tree has none).
constexpr const char* kPackageCopyright = "/usr/share/doc/quillmark/copyright";

}  // namespace

InstallKind installKindOf(const std::filesystem::path& programFolder) {
  std::error_code ignored;
  if (std::filesystem::exists(programFolder / kPortableMarker, ignored)) return InstallKind::Portable;
  if (programFolder == kPackagedProgramFolder && std::filesystem::exists(kPackageCopyright, ignored)) {
    return InstallKind::Debian;
  }
  return InstallKind::Unmanaged;
}

}  // namespace quillmark::updates
