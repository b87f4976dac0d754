/*
 * Carries out each user change to groups as one read-modify-write through changeGroups, which
 * holds the groups lock and writes only when its callback returns true. Edits to one group go
 * through changeGroup, which finds the group by id, applies a lambda and returns a copy.
 * createGroup, deleteGroup and toggleMembers call changeGroups directly because they add, remove
 * or touch several groups. Members and colours are checked before the lock is taken, and members
 * are matched by library id and doc hash, never by path.
 */
#include "core/groups/group_operations.hpp"

#include "core/groups/group_colour.hpp"
#include "core/groups/groups_file.hpp"
#include "core/library/doc_hash.hpp"
#include "core/storage/iso_time.hpp"
#include "core/util/error.hpp"
#include "core/util/text_helpers.hpp"
#include "core/util/uuid.hpp"

#include <algorithm>
#include <cctype>

namespace quillmark::groups {
namespace {

namespace fs = std::filesystem;
using Groups = std::vector<LibraryGroup>;

constexpr std::size_t kShortColourDigits = 3;
constexpr std::size_t kLongColourDigits = 6;

// Returns a pointer into `groups`, or nullptr when no id matches; it stays valid only while the
// vector is not resized, which is why deleteGroup turns it into an index before erasing.
LibraryGroup* lookupGroup(Groups& groups, const std::string& id) {
  const auto found = std::find_if(groups.begin(), groups.end(), [&](const auto& group) { return group.id == id; });
  return found == groups.end() ? nullptr : &*found;
}

// Runs `change` on the group with `id` under the lock; writes only when the group exists.
template <typename Change>
std::optional<LibraryGroup> changeGroup(const fs::path& workingFolder, const std::string& id, Change change) {
  std::optional<LibraryGroup> result;
  changeGroups(workingFolder, [&](Groups& groups) {
    LibraryGroup* group = lookupGroup(groups, id);
    if (!group) return false;
    change(*group);
    // Copied after the change, so the caller gets the group as written; when the id is missing
    // `result` stays empty and the false return skips the write.
    result = *group;
    return true;
  });
  return result;
}

// Called on every member before any lock is taken, so one bad member refuses the whole call and
// the file is neither read nor written.
void checkMember(const GroupMember& member) {
  if (member.libraryId.empty() || member.relativePath.empty()) {
    throw util::Error(util::ErrorKind::Invalid, "A group member needs a library and a file path");
  }
  library::checkDocHash(member.docHash);
}

bool holds(const LibraryGroup& group, const GroupMember& member) {
  return std::any_of(group.members.begin(), group.members.end(),
                     [&](const GroupMember& held) { return held.sameFile(member); });
}

void putMembers(LibraryGroup& group, const std::vector<GroupMember>& members, const std::string& now) {
  for (const auto& member : members) {
    const auto held = std::find_if(group.members.begin(), group.members.end(),
                                   [&](const GroupMember& other) { return other.sameFile(member); });
    // A member already held keeps its addedAt and takes the new path and file name; this also
    // folds duplicates within `members`, since a second entry for one file finds the one just
    // appended.
    if (held != group.members.end()) {
      held->relativePath = member.relativePath;
      held->fileName = member.fileName;
      continue;
    }
    group.members.push_back(member);
    // The caller's addedAt is replaced with `now`.
    group.members.back().addedAt = now;
  }
}

void takeMembers(LibraryGroup& group, const std::vector<GroupMember>& members) {
  // Entries of `members` that match nothing are ignored, so removing a file the group lacks is not
  // an error.
  std::erase_if(group.members, [&](const GroupMember& held) {
    return std::any_of(members.begin(), members.end(), [&](const GroupMember& member) { return held.sameFile(member); });
  });
}

void checkColour(const std::string& colour) {
  // The `!colour.empty()` test makes an empty string fail whatever `digits` holds. Example: "#1a2"
  // has 3 digits and "#11aa22" has 6, both accepted; "#1a2b" has 4 and is refused.
  const std::size_t digits = colour.size() - 1;
  const bool hex = !colour.empty() && colour.front() == '#' &&
                   (digits == kShortColourDigits || digits == kLongColourDigits) &&
                   std::all_of(colour.begin() + 1, colour.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
  if (!hex) throw util::Error(util::ErrorKind::Invalid, "Not a colour: " + colour);
}

std::string lowerAscii(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace

std::vector<LibraryGroup> listGroups(const fs::path& workingFolder) { return readGroups(workingFolder); }

LibraryGroup findGroupByIdOrName(const std::vector<LibraryGroup>& groups, const std::string& key) {
  for (const auto& group : groups) {
    if (group.id == key) return group;
  }
  const auto matching = [&](auto same) {
    std::vector<const LibraryGroup*> found;
    for (const auto& group : groups) {
      if (same(group.name)) found.push_back(&group);
    }
    return found;
  };
  auto found = matching([&](const std::string& name) { return name == key; });
  // The case-blind pass runs only when no name matches exactly: with groups "Notes" and "notes",
  // key "notes" returns the second, while key "NOTES" matches both and throws.
  if (found.empty()) found = matching([&](const std::string& name) { return lowerAscii(name) == lowerAscii(key); });
  if (found.size() != 1) throw util::Error(util::ErrorKind::Invalid, "No group \"" + key + "\"");
  return *found.front();
}

LibraryGroup createGroup(const fs::path& workingFolder, const std::string& name, const std::vector<GroupMember>& members) {
  std::for_each(members.begin(), members.end(), checkMember);
  const std::string trimmed(util::trimSpace(name));
  LibraryGroup created{.id = util::randomUuid(),
                       .name = trimmed.empty() ? kUntitledGroupName : trimmed,
                       .createdAt = storage::nowIso(),
                       .color = std::nullopt,
                       .members = {}};
  // The colour is chosen inside the lock so newGroupColour sees the groups as they are when
  // written; members get the creation time as their addedAt.
  changeGroups(workingFolder, [&](Groups& groups) {
    created.color = newGroupColour(groups);
    putMembers(created, members, created.createdAt);
    groups.push_back(created);
    return true;
  });
  return created;
}

std::optional<LibraryGroup> renameGroup(const fs::path& workingFolder, const std::string& id, const std::string& name) {
  const std::string trimmed(util::trimSpace(name));
  return changeGroup(workingFolder, id, [&](LibraryGroup& group) {
    // A blank name leaves the group unchanged, but the file is still written because changeGroup
    // writes whenever the group exists.
    if (!trimmed.empty()) group.name = trimmed;
  });
}

std::optional<LibraryGroup> setGroupColour(const fs::path& workingFolder, const std::string& id, const std::string& colour) {
  checkColour(colour);
  return changeGroup(workingFolder, id, [&](LibraryGroup& group) { group.color = colour; });
}

std::optional<LibraryGroup> deleteGroup(const fs::path& workingFolder, const std::string& id) {
  std::optional<LibraryGroup> removed;
  changeGroups(workingFolder, [&](Groups& groups) {
    LibraryGroup* group = lookupGroup(groups, id);
    if (!group) return false;
    removed = *group;
    // Pointer minus data() gives the index: a group found at index 2 erases begin() + 2.
    groups.erase(groups.begin() + (group - groups.data()));
    return true;
  });
  return removed;
}

std::optional<LibraryGroup> addMembers(const fs::path& workingFolder, const std::string& id,
                                       const std::vector<GroupMember>& members) {
  std::for_each(members.begin(), members.end(), checkMember);
  // One timestamp for the whole call, so every newly added member shares the same addedAt.
  const std::string now = storage::nowIso();
  return changeGroup(workingFolder, id, [&](LibraryGroup& group) { putMembers(group, members, now); });
}

std::optional<LibraryGroup> removeMembers(const fs::path& workingFolder, const std::string& id,
                                          const std::vector<GroupMember>& members) {
  return changeGroup(workingFolder, id, [&](LibraryGroup& group) { takeMembers(group, members); });
}

MembershipChange toggleMembers(const fs::path& workingFolder, const std::string& decidingId,
                               const std::vector<std::string>& groupIds, const std::vector<GroupMember>& members) {
  std::for_each(members.begin(), members.end(), checkMember);
  const std::string now = storage::nowIso();
  MembershipChange result;
  changeGroups(workingFolder, [&](Groups& groups) {
    const LibraryGroup* deciding = lookupGroup(groups, decidingId);
    if (!deciding) return false;
    // Decided once before any group changes, so the deciding group may also appear in `groupIds`
    // without changing the outcome. With no members all_of is true, so the call counts as a
    // removal.
    result.added = !std::all_of(members.begin(), members.end(), [&](const auto& member) { return holds(*deciding, member); });
    for (const auto& id : groupIds) {
      LibraryGroup* group = lookupGroup(groups, id);
      if (!group) continue;
      if (result.added) putMembers(*group, members, now);
      else takeMembers(*group, members);
      result.changed.push_back(*group);
    }
    // Writes only when at least one listed id exists; a missing deciding group returns `added`
    // false and nothing changed.
    return !result.changed.empty();
  });
  return result;
}

}  // namespace quillmark::groups
