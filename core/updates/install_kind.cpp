#include "core/updates/install_kind.hpp"

namespace quillmark::updates {
namespace {

constexpr const char* kPackagedProgramFolder = "/usr/bin";
constexpr const char* kPackageFileList = "/var/lib/dpkg/info/quillmark.list";

}  // namespace

InstallKind installKindOf(const std::filesystem::path& programFolder) {
  std::error_code ignored;
  if (std::filesystem::exists(programFolder / kPortableMarker, ignored)) return InstallKind::Portable;
  if (programFolder == kPackagedProgramFolder && std::filesystem::exists(kPackageFileList, ignored)) {
    return InstallKind::Debian;
  }
  return InstallKind::Unmanaged;
}

}  // namespace quillmark::updates
