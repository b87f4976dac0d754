#pragma once
// A group and the file references it holds, as `library/groups.json` stores them.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace quillmark::groups {

// A library PDF, named by its library and `docHash`; the path and name are where it was when it
// was last added.
struct GroupMember {
  std::string libraryId;
  std::string docHash;
  std::string relativePath;
  std::string fileName;
  std::string addedAt;  // ISO time

  bool sameFile(const GroupMember& other) const {
    return libraryId == other.libraryId && docHash == other.docHash;
  }
};

struct LibraryGroup {
  std::string id;  // random UUID
  std::string name;
  std::string createdAt;             // ISO time
  std::optional<std::string> color;  // a CSS colour; older files have none
  std::vector<GroupMember> members;  // in the order added, each file at most once
};

// {libraryId, docHash, relativePath, fileName, addedAt}
void to_json(nlohmann::ordered_json& json, const GroupMember& member);
// Throws nlohmann::json::exception when a field is missing or not a string.
void from_json(const nlohmann::ordered_json& json, GroupMember& member);

// {id, name, createdAt, color?, members}
void to_json(nlohmann::ordered_json& json, const LibraryGroup& group);
// Throws nlohmann::json::exception when `id`, `name` or `members` is missing or of the wrong
// type; `createdAt` and `color` may be missing.
void from_json(const nlohmann::ordered_json& json, LibraryGroup& group);

}  // namespace quillmark::groups
