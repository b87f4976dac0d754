#pragma once
// The colour a group is drawn in. A group without a colour of its own (older files) still shows
// a stable one, picked from the palette by its id, so every window and quillmark-cli agree.

#include "core/groups/library_group.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillmark::groups {

inline constexpr std::array<std::string_view, 10> kGroupPalette = {
    "#E5484D", "#F76B15", "#FFC53D", "#46A758", "#12A594", "#0090FF", "#3E63DD", "#8E4EC6", "#D6409F", "#8D8D86"};

// Start at 0; for each UTF-16 code unit multiply by 31 and add the unit, as an unsigned 32-bit
// number. Ill-formed UTF-8 counts as U+FFFD.
std::uint32_t idHash(std::string_view id);

// The group's own colour, else the palette entry its id's hash picks.
std::string colourOf(const LibraryGroup& group);

// For a new group: the palette colour the fewest of `groups` show, the earliest on ties. A
// group whose colour is not a palette entry (a custom colour) counts for none; palette entries
// compare without regard to case.
std::string newGroupColour(const std::vector<LibraryGroup>& groups);

}  // namespace quillmark::groups
