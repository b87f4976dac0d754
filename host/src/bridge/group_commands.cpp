// Groups of library files. The groups file is shared by every window and by quillmark-cli;
// after each change every window hears "qm:groups-changed" {} and reads the groups again.

#include "host/src/bridge/command_table.hpp"
#include "host/src/bridge/host_services.hpp"
#include "host/src/bridge/library_context.hpp"

#include "core/groups/group_operations.hpp"
#include "core/groups/group_summary.hpp"

#include <algorithm>

namespace quillmark::host {
namespace {

using Json = nlohmann::json;
using groups::LibraryGroup;
constexpr const char* kChangedEvent = "qm:groups-changed";

void announceChange(const CommandContext& command) {
  if (command.services) command.services->emitEvent(std::nullopt, kChangedEvent, Json::object());
}

std::string idOf(const Json& args) { return args.at("id").get<std::string>(); }

std::vector<groups::GroupMember> membersOf(const Json& args) {
  return nlohmann::ordered_json(args.at("members")).get<std::vector<groups::GroupMember>>();
}

Json summaryReply(const library::LibraryContext& libraries, const LibraryGroup& group) {
  return Json(nlohmann::ordered_json(groups::summariseGroup(libraries, group)));
}

// The changed group as a summary, or null when no group had the id.
Json changedReply(CommandContext& context, const library::LibraryContext& libraries,
                  const std::optional<LibraryGroup>& group) {
  if (!group) return Json();
  announceChange(context);
  return summaryReply(libraries, *group);
}

// groups_delete {id} -> {deleted}: asks first on the window; declining deletes nothing.
Json deleteGroup(const Json& args, CommandContext& context) {
  const auto libraries = libraryContextFor(context);
  const auto all = groups::listGroups(libraries.workingFolder);
  const auto group = std::find_if(all.begin(), all.end(), [&](const LibraryGroup& held) { return held.id == idOf(args); });
  if (group == all.end()) return Json{{"deleted", false}};
  const ChoiceQuestion question{"Delete group \"" + group->name + "\"?",
                                "Original files are not affected. Only the group and its references are removed.",
                                "Delete group", "Cancel"};
  if (context.services && !context.services->askChoice(context.windowLabel, question)) return Json{{"deleted", false}};
  const bool deleted = groups::deleteGroup(libraries.workingFolder, group->id).has_value();
  if (deleted) announceChange(context);
  return Json{{"deleted", deleted}};
}

// groups_toggle_members {id, groupIds, members} -> {added, groups}: one click in the add-to-group
// dialog; the clicked group `id` decides between adding and removing.
Json toggleMembers(const Json& args, CommandContext& context) {
  const auto libraries = libraryContextFor(context);
  const auto change = groups::toggleMembers(libraries.workingFolder, idOf(args),
                                            args.at("groupIds").get<std::vector<std::string>>(), membersOf(args));
  Json changed = Json::array();
  for (const auto& group : change.changed) changed.push_back(summaryReply(libraries, group));
  if (!change.changed.empty()) announceChange(context);
  return Json{{"added", change.added}, {"groups", changed}};
}

}  // namespace

void addGroupCommands(CommandTable& table) {
  // groups_list {} -> [{...LibraryGroup, displayColor, unavailableCount}] in creation order.
  table.add("groups_list", [](const Json&, CommandContext& context) {
    return Json(nlohmann::ordered_json(groups::summariseGroups(libraryContextFor(context))));
  });
  // groups_members {id} -> {group, members: [{...GroupMember, state, libraryName}]} or null.
  table.add("groups_members", [](const Json& args, CommandContext& context) {
    const auto libraries = libraryContextFor(context);
    for (const auto& group : groups::listGroups(libraries.workingFolder)) {
      if (group.id != idOf(args)) continue;
      return Json{{"group", summaryReply(libraries, group)},
                  {"members", Json(nlohmann::ordered_json(groups::resolveMembers(libraries, group)))}};
    }
    return Json();
  });
  // groups_create {name, members?} -> the new group.
  table.add("groups_create", [](const Json& args, CommandContext& context) {
    const auto libraries = libraryContextFor(context);
    const auto members = args.contains("members") ? membersOf(args) : std::vector<groups::GroupMember>{};
    const auto created = groups::createGroup(libraries.workingFolder, args.at("name").get<std::string>(), members);
    announceChange(context);
    return summaryReply(libraries, created);
  });
  // groups_rename {id, name} -> the group, or null for an unknown id.
  table.add("groups_rename", [](const Json& args, CommandContext& context) {
    const auto libraries = libraryContextFor(context);
    return changedReply(context, libraries,
                        groups::renameGroup(libraries.workingFolder, idOf(args), args.at("name").get<std::string>()));
  });
  // groups_set_color {id, color} -> the group, or null.
  table.add("groups_set_color", [](const Json& args, CommandContext& context) {
    const auto libraries = libraryContextFor(context);
    return changedReply(context, libraries,
                        groups::setGroupColour(libraries.workingFolder, idOf(args), args.at("color").get<std::string>()));
  });
  table.add("groups_delete", deleteGroup);
  table.add("groups_toggle_members", toggleMembers);
  // groups_remove_member {id, libraryId, docHash} -> the group, or null.
  table.add("groups_remove_member", [](const Json& args, CommandContext& context) {
    const auto libraries = libraryContextFor(context);
    const groups::GroupMember member{args.at("libraryId").get<std::string>(), args.at("docHash").get<std::string>(), "", "", ""};
    return changedReply(context, libraries, groups::removeMembers(libraries.workingFolder, idOf(args), {member}));
  });
}

}  // namespace quillmark::host
