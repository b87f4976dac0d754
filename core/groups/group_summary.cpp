/*
 * Builds display summaries of groups, pairing each group with the colour colourOf gives it and a
 * count of members whose library is not in the registry, and turns summaries and resolved members
 * into JSON.
 */
#include "core/groups/group_summary.hpp"

#include "core/groups/group_colour.hpp"
#include "core/groups/groups_file.hpp"
#include "core/library/registry.hpp"

namespace quillmark::groups {

std::vector<GroupSummary> summariseGroups(const library::LibraryContext& context) {
  const auto groups = readGroups(context.workingFolder);
  const auto registered = library::readRegistry(context.workingFolder);
  std::vector<GroupSummary> summaries;
  // The registry is read once and shared by every group, while summariseGroup reads it on each
  // call.
  for (const auto& group : groups) summaries.push_back({group, colourOf(group), unavailableCount(registered, group)});
  return summaries;
}

GroupSummary summariseGroup(const library::LibraryContext& context, const LibraryGroup& group) {
  return {group, colourOf(group), unavailableCount(library::readRegistry(context.workingFolder), group)};
}

void to_json(nlohmann::ordered_json& json, const GroupSummary& summary) {
  // Starts from the LibraryGroup JSON and appends the display fields after it.
  json = summary.group;
  json["displayColor"] = summary.displayColor;
  json["unavailableCount"] = summary.unavailable;
}

void to_json(nlohmann::ordered_json& json, const ResolvedMember& member) {
  json = member.member;
  json["state"] = memberStateName(member.state);
  json["libraryName"] = member.libraryName;
}

// Only a count of exactly 1 is singular: 0 gives "0 files".
std::string fileCount(std::size_t count) { return std::to_string(count) + (count == 1 ? " file" : " files"); }

}  // namespace quillmark::groups
