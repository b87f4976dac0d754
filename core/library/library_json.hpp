#pragma once
// JSON files of the library cache: written whole and atomically into folders made on demand.

#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>

namespace quillmark::library {

// Creates the file's folder, then replaces the file atomically. Throws util::Error (Io)
// naming what failed; the old file is untouched then.
void writeCacheJson(const std::filesystem::path& file, const nlohmann::ordered_json& value);

// The file's JSON, or std::nullopt when it is missing, unreadable or not JSON: a cache file
// that cannot be used is made again rather than reported.
std::optional<nlohmann::ordered_json> readCacheJson(const std::filesystem::path& file);

// `parse` applied to the file's JSON; std::nullopt as readCacheJson, and also when `parse`
// throws nlohmann::json::exception (the file is not what it should be).
template <typename Parse>
auto readCacheRecord(const std::filesystem::path& file, Parse parse) -> decltype(parse(nlohmann::ordered_json())) {
  const auto json = readCacheJson(file);
  if (!json) return std::nullopt;
  try {
    return parse(*json);
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
}

}  // namespace quillmark::library
