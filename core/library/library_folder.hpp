#pragma once
// One registered library as the registry file and the page hold it.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace quillmark::library {

struct LibraryFolder {
  std::string id;    // random UUID; reused when a removed folder is added again
  std::string name;  // display name: the folder's own name unless given or renamed
  bool recursive = true;
  std::string createdAt;                     // ISO time of registration
  std::optional<std::int64_t> fileCount;     // PDFs found by the last count
  std::optional<std::string> lastIndexedAt;  // ISO time of the last completed build
};

// {id, name, recursive, createdAt, fileCount?, lastIndexedAt?}
void to_json(nlohmann::ordered_json& json, const LibraryFolder& folder);
// Throws nlohmann::json::exception when `id` or `name` is missing or not a string.
void from_json(const nlohmann::ordered_json& json, LibraryFolder& folder);

}  // namespace quillmark::library
