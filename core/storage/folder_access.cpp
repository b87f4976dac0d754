#include "core/storage/folder_access.hpp"

#include "core/util/uuid.hpp"

#include <fstream>

namespace quillmark::storage {

bool hasFolderPermission(const std::filesystem::path& folder, FolderMode mode) {
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error)) return false;
  std::filesystem::directory_iterator entries(folder, error);
  if (error) return false;
  if (mode == FolderMode::Read) return true;
  // Permission bits do not tell the whole story (read-only mounts, ACLs, root), so try it.
  const auto probe = folder / (".quillmark-probe-" + util::randomUuid());
  bool writable = false;
  {
    std::ofstream out(probe, std::ios::binary);
    writable = out.good();
  }
  std::filesystem::remove(probe, error);
  return writable;
}

}  // namespace quillmark::storage
