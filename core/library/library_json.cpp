/*
 * Writes and reads whole-file JSON for the library cache, making the parent folders on write and
 * turning read failures into std::nullopt.
 */
#include "core/library/library_json.hpp"

#include "core/platform/json_file.hpp"
#include "core/util/error.hpp"

namespace quillmark::library {

void writeCacheJson(const std::filesystem::path& file, const nlohmann::ordered_json& value) {
  std::error_code error;
  // create_directories reports no error when the folder already exists.
  std::filesystem::create_directories(file.parent_path(), error);
  if (error) {
    throw util::Error(util::ErrorKind::Io, "Could not create " + file.parent_path().string() + ": " + error.message());
  }
  platform::writeJsonFile(file, value);
}

std::optional<nlohmann::ordered_json> readCacheJson(const std::filesystem::path& file) {
  try {
    return platform::readJsonFile(file);
  } catch (const util::Error&) {
    return std::nullopt;
  }
}

}  // namespace quillmark::library
