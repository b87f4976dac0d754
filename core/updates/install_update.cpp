/*
 * Runs "Update Now": the install kind of the running copy picks the package entry,
 * downloadVerifiedUpdate fetches and checks it, and the install routine that matches that kind
 * receives the installer path. A build tree, or an offer that has no package for this kind, stops
 * before anything is downloaded.
 */
#include "core/updates/install_update.hpp"

#include "core/updates/debian_install.hpp"
#include "core/updates/install_kind.hpp"
#include "core/updates/portable_install.hpp"
#include "core/updates/update_download.hpp"
#include "core/util/error.hpp"

namespace quillmark::updates {
namespace {

[[noreturn]] void cannotInstall(const std::string& why) {
  throw util::Error(util::ErrorKind::Invalid, "The update could not be installed: " + why);
}

}  // namespace

std::filesystem::path downloadAndInstallUpdate(const UpdateOffer& offer, const UpdateInstallContext& context) {
  const InstallKind kind = installKindOf(context.programFolder);
  if (kind == InstallKind::Unmanaged) {
    cannotInstall("this copy was not installed from the Debian package or the portable archive");
  }
  // A Debian copy takes the debian entry. Any other managed copy can only be Portable here and
  // takes the portable entry.
  const auto& package = kind == InstallKind::Debian ? offer.description.debian : offer.description.portable;
  if (!package) cannotInstall("the update offers no installer for this kind of installation");
  const auto installer =
      downloadVerifiedUpdate(*package, context.downloadFolder, context.key, context.http, context.stop);
  // Both install routines return the program to restart, and that path is passed on unchanged.
  if (kind == InstallKind::Debian) return installDebianPackage(installer);
  return installPortableUpdate(installer, context.programFolder);
}

}  // namespace quillmark::updates
