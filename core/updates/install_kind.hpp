#pragma once
// How the running copy was installed, which decides which installer an update uses: the
// Debian package (the system's package installer), the portable archive (unpacked beside the
// running copy and swapped in), or neither (a build tree, which updates never touch).

#include <filesystem>

namespace quillmark::updates {

enum class InstallKind { Debian, Portable, Unmanaged };

// The marker file the portable archive carries beside the programs.
inline constexpr const char* kPortableMarker = "quillmark.portable";

// `programFolder` is the folder of the running executable.
InstallKind installKindOf(const std::filesystem::path& programFolder);

}  // namespace quillmark::updates
