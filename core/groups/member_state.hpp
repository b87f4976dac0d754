#pragma once
// Where a group's members stand now. Members are never dropped when their library is removed
// or their file moves: a removed library's members are unavailable until the folder is
// registered again (it comes back under the same id), and a file no longer at its path shows as
// missing until it is added again from its new place or removed by the user.

#include "core/groups/library_group.hpp"
#include "core/library/library_context.hpp"
#include "core/library/library_folder.hpp"

#include <cstddef>
#include <string>
#include <vector>

namespace quillmark::groups {

enum class MemberState {
  Available,
  LibraryMissing,  // its library is no longer registered
  FileMissing,     // its library folder can be read and holds no file at its path
};

// "available", "libraryMissing", "fileMissing"
const char* memberStateName(MemberState state);

struct ResolvedMember {
  GroupMember member;
  MemberState state = MemberState::Available;
  std::string libraryName;  // empty when the library is no longer registered
};

// The members of `group` in stored order with their state. A library whose folder cannot be
// read now (a drive not attached) leaves its members Available: the viewer asks for the folder
// when one is opened. Throws util::Error when the registry cannot be read.
std::vector<ResolvedMember> resolveMembers(const library::LibraryContext& context, const LibraryGroup& group);

// How many members of `group` point to a library `registered` does not hold.
std::size_t unavailableCount(const std::vector<library::LibraryFolder>& registered, const LibraryGroup& group);

}  // namespace quillmark::groups
