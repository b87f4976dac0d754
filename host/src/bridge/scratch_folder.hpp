#pragma once
// A private folder a file is made in before it is handed to the saved-files road; removed with
// whatever is left in it when the command ends, however it ends.

#include "core/util/uuid.hpp"

#include <filesystem>
#include <system_error>

namespace quillmark::host {

class ScratchFolder {
public:
  ScratchFolder()
      : path_(std::filesystem::temp_directory_path() / ("quillmark-export-" + util::randomUuid())) {
    std::filesystem::create_directories(path_);
  }
  ~ScratchFolder() {
    std::error_code error;
    std::filesystem::remove_all(path_, error);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

private:
  std::filesystem::path path_;
};

}  // namespace quillmark::host
