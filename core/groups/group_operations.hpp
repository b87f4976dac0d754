#pragma once
// What a user does to groups. Each operation reads the groups file, changes it and writes it
// back whole under the groups lock (groups_file.hpp); each returns the changed group, or nothing
// when no group has that id (and then writes nothing). All throw util::Error as changeGroups
// does, and (Invalid) for arguments that cannot be stored; a failed operation leaves the file
// as it was. Thread-safe.

#include "core/groups/library_group.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quillmark::groups {

inline constexpr const char* kUntitledGroupName = "Untitled group";

// The groups in creation order.
std::vector<LibraryGroup> listGroups(const std::filesystem::path& workingFolder);

// The group with that id, else the one with that name (exactly, then ignoring case). Throws
// util::Error (Invalid) "No group "{key}"" when none matches, and when a name matches more
// than one group.
LibraryGroup findGroupByIdOrName(const std::vector<LibraryGroup>& groups, const std::string& key);

// A new group, appended: the name trimmed ("Untitled group" when blank), created now, the
// colour fewest groups show, holding `members` (see addMembers).
LibraryGroup createGroup(const std::filesystem::path& workingFolder, const std::string& name,
                         const std::vector<GroupMember>& members = {});

// The trimmed name; a blank name keeps the old one.
std::optional<LibraryGroup> renameGroup(const std::filesystem::path& workingFolder, const std::string& id,
                                        const std::string& name);

// `colour` is "#" and three or six hexadecimal digits; anything else is refused with
// util::Error (Invalid) "Not a colour: {colour}".
std::optional<LibraryGroup> setGroupColour(const std::filesystem::path& workingFolder, const std::string& id,
                                           const std::string& colour);

// Removes the group; its files are untouched. Returns the group as it was.
std::optional<LibraryGroup> deleteGroup(const std::filesystem::path& workingFolder, const std::string& id);

// A member with the same `libraryId` and `docHash` as one already there gets the new
// `relativePath` and `fileName`; any other is appended, added now. Members need a library id,
// a doc hash of 40 hexadecimal digits and a path (util::Error Invalid otherwise).
std::optional<LibraryGroup> addMembers(const std::filesystem::path& workingFolder, const std::string& id,
                                       const std::vector<GroupMember>& members);

// Removes the members with the `libraryId` and `docHash` of any of `members`.
std::optional<LibraryGroup> removeMembers(const std::filesystem::path& workingFolder, const std::string& id,
                                          const std::vector<GroupMember>& members);

// One click in the add-to-group dialog, applied to several groups in one write: when every one
// of `members` is already in the group `decidingId`, they are removed from each group of
// `groupIds`; otherwise they are added to each. Ids no group has are passed over.
struct MembershipChange {
  bool added = false;
  std::vector<LibraryGroup> changed;  // in the order of `groupIds`
};
MembershipChange toggleMembers(const std::filesystem::path& workingFolder, const std::string& decidingId,
                               const std::vector<std::string>& groupIds, const std::vector<GroupMember>& members);

}  // namespace quillmark::groups
