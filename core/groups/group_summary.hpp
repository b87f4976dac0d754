#pragma once
// Groups as screens and quillmark-cli show them: each group with the colour it is drawn in and
// how many of its members are unavailable, and members with where they stand.

#include "core/groups/library_group.hpp"
#include "core/groups/member_state.hpp"
#include "core/library/library_context.hpp"

#include <cstddef>
#include <string>
#include <vector>

namespace quillmark::groups {

struct GroupSummary {
  LibraryGroup group;
  std::string displayColor;     // colourOf(group)
  std::size_t unavailable = 0;  // members whose library is no longer registered
};

// Every group in creation order. Throws util::Error when the groups file or the registry cannot
// be read.
std::vector<GroupSummary> summariseGroups(const library::LibraryContext& context);
GroupSummary summariseGroup(const library::LibraryContext& context, const LibraryGroup& group);

// {...LibraryGroup, displayColor, unavailableCount}
void to_json(nlohmann::ordered_json& json, const GroupSummary& summary);
// {...GroupMember, state, libraryName}
void to_json(nlohmann::ordered_json& json, const ResolvedMember& member);

// "1 file", "{n} files"
std::string fileCount(std::size_t count);

}  // namespace quillmark::groups
