#pragma once
// What a ZIP written by a test holds, read back through libzip.

#include <filesystem>
#include <string>
#include <vector>

namespace quillmark::testing {

// Entry names of a ZIP with whether each is stored uncompressed, and their contents.
struct ZipEntry {
  std::string name;
  bool stored = false;
  std::string content;
};
std::vector<ZipEntry> readZip(const std::filesystem::path& zip);

}  // namespace quillmark::testing
