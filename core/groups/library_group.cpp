/*
 * Converts group members and groups to and from the JSON objects stored in the groups file.
 */
#include "core/groups/library_group.hpp"

namespace quillmark::groups {

void to_json(nlohmann::ordered_json& json, const GroupMember& member) {
  json = {{"libraryId", member.libraryId},
          {"docHash", member.docHash},
          {"relativePath", member.relativePath},
          {"fileName", member.fileName},
          {"addedAt", member.addedAt}};
}

void from_json(const nlohmann::ordered_json& json, GroupMember& member) {
  member.libraryId = json.at("libraryId").get<std::string>();
  member.docHash = json.at("docHash").get<std::string>();
  member.relativePath = json.at("relativePath").get<std::string>();
  member.fileName = json.at("fileName").get<std::string>();
  // A missing addedAt reads as an empty string rather than failing.
  member.addedAt = json.value("addedAt", std::string());
}

void to_json(nlohmann::ordered_json& json, const LibraryGroup& group) {
  json = {{"id", group.id}, {"name", group.name}, {"createdAt", group.createdAt}};
  // No key is written for a group without a colour, so such a group reads back without one.
  if (group.color) json["color"] = *group.color;
  json["members"] = group.members;
}

void from_json(const nlohmann::ordered_json& json, LibraryGroup& group) {
  group.id = json.at("id").get<std::string>();
  group.name = json.at("name").get<std::string>();
  group.createdAt = json.value("createdAt", std::string());
  // Reset first because the target may already hold a colour; a colour that is null or not a
  // string also reads as none.
  group.color.reset();
  if (const auto color = json.find("color"); color != json.end() && color->is_string()) {
    group.color = color->get<std::string>();
  }
  group.members = json.at("members").get<std::vector<GroupMember>>();
}

}  // namespace quillmark::groups
