#pragma once
// Installing a verified Debian package through the system's package installer, behind the
// desktop's privilege prompt (pkexec). apt-get installs the package's new dependencies too;
// dpkg keeps the installed version in place until the new one is fully unpacked.

#include <filesystem>

namespace quillmark::updates {

// Returns the program to restart. Throws util::Error (Io) whose message says the update could
// not be installed, when the prompt was dismissed or the installer failed.
std::filesystem::path installDebianPackage(const std::filesystem::path& package);

}  // namespace quillmark::updates
