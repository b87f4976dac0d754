/*
 * Opens a ZIP read-only with libzip and reads each entry's name, whether it is stored
 * uncompressed, and its whole content, in index order. A failed open is reported as a gtest
 * failure and yields an empty list.
 */
#include "tests/support/zip_entries.hpp"

#include <gtest/gtest.h>
#include <zip.h>

namespace quillmark::testing {

std::vector<ZipEntry> readZip(const std::filesystem::path& path) {
  int error = 0;
  zip_t* archive = zip_open(path.string().c_str(), ZIP_RDONLY, &error);
  EXPECT_NE(archive, nullptr) << "cannot open " << path;
  std::vector<ZipEntry> entries;
  if (!archive) return entries;
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
    zip_stat_t stat;
    zip_stat_index(archive, i, 0, &stat);
    // Content is presized to the uncompressed size so zip_fread fills it in place.
    ZipEntry entry{stat.name, stat.comp_method == ZIP_CM_STORE, std::string(stat.size, '\0')};
    zip_file_t* file = zip_fopen_index(archive, i, 0);
    zip_fread(file, entry.content.data(), stat.size);
    zip_fclose(file);
    entries.push_back(std::move(entry));
  }
  zip_close(archive);
  return entries;
}

}  // namespace quillmark::testing
