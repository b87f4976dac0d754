/*
 * Works out a state for each group member from the library registry and the folder library access
 * grants, and counts members whose library is no longer registered.
 */
#include "core/groups/member_state.hpp"

#include "core/library/library_access.hpp"
#include "core/library/registry.hpp"

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>

namespace quillmark::groups {

const char* memberStateName(MemberState state) {
  switch (state) {
    case MemberState::Available: return "available";
    case MemberState::LibraryMissing: return "libraryMissing";
    case MemberState::FileMissing: return "fileMissing";
  }
  // Reached only for a value outside the three enumerators.
  return "available";
}

std::vector<ResolvedMember> resolveMembers(const library::LibraryContext& context, const LibraryGroup& group) {
  const auto registered = library::readRegistry(context.workingFolder);
  library::LibraryAccess access(context.database);
  std::map<std::string, std::optional<std::filesystem::path>> roots;  // readable folders, by library id
  std::vector<ResolvedMember> resolved;
  for (const auto& member : group.members) {
    const auto library = library::findLibrary(registered, member.libraryId);
    if (!library) {
      resolved.push_back({member, MemberState::LibraryMissing, {}});
      continue;
    }
    // grantedFolder is asked once per library and remembered, so a group of many files from one
    // library does one lookup.
    if (!roots.contains(member.libraryId)) roots[member.libraryId] = access.grantedFolder(member.libraryId);
    const auto& root = roots[member.libraryId];
    std::error_code error;
    // With no readable root the member stays Available; the error_code form does not throw, and a
    // failed check returns false, which counts as FileMissing.
    const bool missing = root && !std::filesystem::is_regular_file(*root / member.relativePath, error);
    resolved.push_back({member, missing ? MemberState::FileMissing : MemberState::Available, library->name});
  }
  return resolved;
}

std::size_t unavailableCount(const std::vector<library::LibraryFolder>& registered, const LibraryGroup& group) {
  return static_cast<std::size_t>(std::count_if(group.members.begin(), group.members.end(), [&](const GroupMember& member) {
    return !library::findLibrary(registered, member.libraryId).has_value();
  }));
}

}  // namespace quillmark::groups
