/*
 * Converts a LibraryFolder to and from its registry JSON object. Optional fields are written only
 * when set, and read only when present with the right JSON type.
 */
#include "core/library/library_folder.hpp"

namespace quillmark::library {

void to_json(nlohmann::ordered_json& json, const LibraryFolder& folder) {
  json = nlohmann::ordered_json{{"id", folder.id},
                                {"name", folder.name},
                                {"recursive", folder.recursive},
                                {"createdAt", folder.createdAt}};
  if (folder.fileCount) json["fileCount"] = *folder.fileCount;
  if (folder.lastIndexedAt) json["lastIndexedAt"] = *folder.lastIndexedAt;
}

void from_json(const nlohmann::ordered_json& json, LibraryFolder& folder) {
  folder.id = json.at("id").get<std::string>();
  folder.name = json.at("name").get<std::string>();
  // Any stored "recursive" value is ignored on read.
  folder.recursive = true;  // subfolders are always included
  folder.createdAt = json.value("createdAt", "");
  // Reset first so a reused struct never keeps a count from an earlier read; a fileCount that is
  // present but not a number is dropped rather than reported.
  folder.fileCount.reset();
  if (const auto count = json.find("fileCount"); count != json.end() && count->is_number()) {
    folder.fileCount = count->get<std::int64_t>();
  }
  // Likewise, a lastIndexedAt that is not a string is treated as absent.
  folder.lastIndexedAt.reset();
  if (const auto time = json.find("lastIndexedAt"); time != json.end() && time->is_string()) {
    folder.lastIndexedAt = time->get<std::string>();
  }
}

}  // namespace quillmark::library
