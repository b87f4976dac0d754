// quillmark-cli groups: named, coloured groups of library PDFs, shared with the desktop app
// through library/groups.json in the working folder. Changes take the same lock the app's
// windows take, so a script adding files while the app is open loses nothing.

#include "cli/output.hpp"
#include "cli/verb_library.hpp"
#include "core/groups/group_operations.hpp"
#include "core/groups/group_summary.hpp"
#include "core/library/doc_hash.hpp"
#include "core/library/library_access.hpp"
#include "core/library/list_libraries.hpp"
#include "core/library/registry.hpp"
#include "core/util/error.hpp"

#include <algorithm>

namespace quillmark::cli {
namespace {

namespace fs = std::filesystem;
using groups::LibraryGroup;
using library::LibraryContext;

// Put in front of the description of each subcommand that takes a GROUP operand.
const std::string kGroupHelp = "GROUP is a group's id or name.";
// Exit text shared by the subcommands whose failures are a missing group or an unreadable groups
// file; color and add state their own.
const std::string kChangeExit = "Exit status: 0 success, 1 failed (no such group, the groups file cannot be read), 2 usage error.";

// "{id}\t{name}\t{colour}\t{N files}[ · {K} unavailable]", or --json {"type": "group", ...}.
void printGroup(const groups::GroupSummary& summary, bool json) {
  if (json) {
    printJsonLine(typedLine("group", summary));
    return;
  }
  // The unavailable count is appended only when it is above zero. For 5 members with 2
  // unavailable, the field is fileCount(5) followed by " · 2 unavailable".
  std::string count = groups::fileCount(summary.group.members.size());
  if (summary.unavailable > 0) count += " · " + std::to_string(summary.unavailable) + " unavailable";
  // Tab-separated so scripts can split the row; the id comes first because it names the group even
  // after a rename.
  printLine(summary.group.id + "\t" + summary.group.name + "\t" + summary.displayColor + "\t" + count);
}

// Takes the optional that a group operation returns; an empty one means the group vanished between
// lookup and change, and that is thrown instead of printed.
void printChanged(const LibraryContext& context, const std::optional<LibraryGroup>& group, bool json) {
  // The group was found a moment ago; another process deleting it since is a failure too.
  if (!group) throw util::Error(util::ErrorKind::Invalid, "The group was deleted meanwhile");
  // Summarised against the current context, so the unavailable count reflects the libraries
  // registered now.
  printGroup(groups::summariseGroup(context, *group), json);
}

// Reads the groups file afresh on each call and matches the key as an id or a name; what happens
// on no match is left to findGroupByIdOrName.
LibraryGroup namedGroup(const LibraryContext& context, const std::string& key) {
  return groups::findGroupByIdOrName(groups::listGroups(context.workingFolder), key);
}

// Ignores its operands and prints one row per summary, in the order summariseGroups returns them.
int runList(const Operands&, const CommonOptions& common) {
  const LibraryContext context = libraryContext(common);
  for (const auto& summary : groups::summariseGroups(context)) printGroup(summary, common.json);
  return kExitSuccess;
}

Verb listVerb() {
  return makeVerb<Operands>({
      .name = "groups list",
      .summary = "One row per group: id, name, colour, files (also 'groups' alone)",
      .description = "Rows are tab-separated, in the order the groups were made. Files whose library is no\n"
                     "longer registered are counted as unavailable.",
      .exitStatus = "Exit status: 0 success, 1 failed (the groups file cannot be read), 2 usage error.",
      .workingFolder = true,
      .run = runList,
  });
}

struct CreateOptions {
  std::string name;
};

int runCreate(const CreateOptions& options, const CommonOptions& common) {
  const LibraryContext context = libraryContext(common);
  // The new group is printed from what createGroup returns, so its row shows the name and colour
  // actually given.
  printChanged(context, groups::createGroup(context.workingFolder, options.name), common.json);
  return kExitSuccess;
}

Verb createVerb() {
  return makeVerb<CreateOptions>({
      .name = "groups create",
      .summary = "Make a new, empty group",
      .operands = "NAME",
      .description = "A blank NAME makes \"Untitled group\". The group takes the palette colour fewest groups\n"
                     "have. Prints its row, as 'groups list' does.",
      .exitStatus = kChangeExit,
      .workingFolder = true,
      .takeOperands =
          [](CreateOptions& options, std::vector<std::string> operands) {
            // The single operand labelled NAME becomes the new group's name.
            options.name = takeOperands("groups create", std::move(operands), {"NAME"})[0];
          },
      .run = runCreate,
  });
}

struct GroupValueOptions {
  std::string group;
  std::string value;
};

// Builds the operand reader shared by rename and color; the command and label are captured by
// value so the reader outlives this call.
std::function<void(GroupValueOptions&, std::vector<std::string>)> takeGroupValue(const std::string& command,
                                                                                  const std::string& value) {
  return [command, value](GroupValueOptions& options, std::vector<std::string> operands) {
    // Exactly the two labelled operands are expected: the GROUP first, then the value.
    const auto taken = takeOperands(command, std::move(operands), {"GROUP", value});
    options.group = taken[0];
    options.value = taken[1];
  };
}

Verb renameVerb() {
  return makeVerb<GroupValueOptions>({
      .name = "groups rename",
      .summary = "Give a group a new name",
      .operands = "GROUP NAME",
      .description = kGroupHelp + " A blank NAME keeps the old one.",
      .exitStatus = kChangeExit,
      .workingFolder = true,
      .takeOperands = takeGroupValue("groups rename", "NAME"),
      .run =
          [](const GroupValueOptions& options, const CommonOptions& common) {
            const LibraryContext context = libraryContext(common);
            // The group is looked up first and then changed by its id, so a key given as a name
            // still reaches the right group.
            const auto group = namedGroup(context, options.group);
            printChanged(context, groups::renameGroup(context.workingFolder, group.id, options.value), common.json);
            return kExitSuccess;
          },
  });
}

Verb colorVerb() {
  return makeVerb<GroupValueOptions>({
      .name = "groups color",
      .summary = "Give a group another colour",
      .operands = "GROUP COLOR",
      .description = kGroupHelp + " COLOR is '#' and six (or three) hexadecimal digits, such as #46A758.",
      .exitStatus = "Exit status: 0 success, 1 failed (no such group, not a colour), 2 usage error.",
      .workingFolder = true,
      .takeOperands = takeGroupValue("groups color", "COLOR"),
      .run =
          [](const GroupValueOptions& options, const CommonOptions& common) {
            const LibraryContext context = libraryContext(common);
            const auto group = namedGroup(context, options.group);
            // Checking that the value is a colour is left to setGroupColour.
            printChanged(context, groups::setGroupColour(context.workingFolder, group.id, options.value), common.json);
            return kExitSuccess;
          },
  });
}

struct GroupOperand {
  std::string group;
};

Verb deleteVerb() {
  return makeVerb<GroupOperand>({
      .name = "groups delete",
      .summary = "Delete a group; its files are not touched",
      .operands = "GROUP",
      .description = kGroupHelp + " Only the group and its references are removed.",
      .exitStatus = kChangeExit,
      .workingFolder = true,
      .takeOperands =
          [](GroupOperand& options, std::vector<std::string> operands) {
            options.group = takeOperands("groups delete", std::move(operands), {"GROUP"})[0];
          },
      .run =
          [](const GroupOperand& options, const CommonOptions& common) {
            const LibraryContext context = libraryContext(common);
            // Nothing is printed on success in either mode; the exit status alone reports it.
            groups::deleteGroup(context.workingFolder, namedGroup(context, options.group).id);
            return kExitSuccess;
          },
  });
}

int runShow(const GroupOperand& options, const CommonOptions& common) {
  const LibraryContext context = libraryContext(common);
  // Each resolved member carries a state that tells whether its library and its file can still be
  // found.
  for (const auto& member : groups::resolveMembers(context, namedGroup(context, options.group))) {
    if (common.json) {
      printJsonLine(typedLine("member", member));
      continue;
    }
    // A member whose library is no longer registered has no library to take a name from, so a
    // fixed text stands in its column.
    const std::string library = member.state == groups::MemberState::LibraryMissing
                                    ? std::string("(library no longer registered)")
                                    : member.libraryName;
    // Columns are library, path inside the library, then the state name.
    printLine(library + "\t" + member.member.relativePath + "\t" + groups::memberStateName(member.state));
  }
  return kExitSuccess;
}

Verb showVerb() {
  return makeVerb<GroupOperand>({
      .name = "groups show",
      .summary = "The files of a group: library, path, state",
      .operands = "GROUP",
      .description = kGroupHelp + " Rows are tab-separated, in the order the files were added. The state\n"
                                  "is available, libraryMissing (the library is no longer registered) or\n"
                                  "fileMissing (no file at that path any more).",
      .exitStatus = kChangeExit,
      .workingFolder = true,
      .takeOperands =
          [](GroupOperand& options, std::vector<std::string> operands) {
            options.group = takeOperands("groups show", std::move(operands), {"GROUP"})[0];
          },
      .run = runShow,
  });
}

struct MembersOptions {
  std::string group;
  std::string library;
  std::vector<std::string> files;
};

// Needs at least three operands: the group, the library, then every remaining operand as a file,
// in the order given. "G L a.pdf b.pdf" gives files a.pdf and b.pdf.
std::function<void(MembersOptions&, std::vector<std::string>)> takeMembers(const std::string& command) {
  return [command](MembersOptions& options, std::vector<std::string> operands) {
    if (operands.size() < 3) throw UsageError{command + " needs GROUP LIB FILE..."};
    options.group = operands[0];
    options.library = operands[1];
    options.files.assign(operands.begin() + 2, operands.end());
  };
}

// Builds a member from a library id and a relative path. The hash comes from docHashOf over that
// path, and the display name is its last component: "scans/a.pdf" gives "a.pdf". The last field is
// left empty.
groups::GroupMember memberAt(const std::string& libraryId, const std::string& relativePath) {
  return {libraryId, library::docHashOf(relativePath), relativePath, fs::path(relativePath).filename().string(), ""};
}

int runAdd(const MembersOptions& options, const CommonOptions& common) {
  const LibraryContext context = libraryContext(common);
  const auto group = namedGroup(context, options.group);
  const auto folder = findLibrary(context, options.library);
  // Files are checked under this root, the library folder as readable from here.
  const fs::path root = library::readableRoot(context, folder);
  std::vector<groups::GroupMember> members;
  for (const auto& file : options.files) {
    // Turns either a path inside the library or a path on disk into the path relative to the root.
    const std::string relativePath = relativePathOf(root, file);
    std::error_code error;
    // The error_code overload makes a failed stat count as "not a regular file" instead of
    // throwing. Since the throw comes before addMembers, one bad FILE leaves the group unchanged.
    if (!fs::is_regular_file(root / relativePath, error)) {
      throw util::Error(util::ErrorKind::Invalid, "No PDF " + relativePath + " in \"" + folder.name + "\"");
    }
    members.push_back(memberAt(folder.id, relativePath));
  }
  // All files go to the group in one call.
  printChanged(context, groups::addMembers(context.workingFolder, group.id, members), common.json);
  return kExitSuccess;
}

// A library no longer registered is named by its id, as 'groups show --json' gives it, so its
// files can still be taken out of the group.
std::string libraryIdFor(const LibraryContext& context, const LibraryGroup& group, const std::string& key,
                         std::optional<fs::path>& root) {
  const auto registered = library::listLibraries(context);
  // True only when some member uses the key as its library id and no registered library has that
  // id.
  const bool heldUnregistered = std::any_of(group.members.begin(), group.members.end(), [&](const auto& member) {
    return member.libraryId == key && !library::findLibrary(registered, key);
  });
  // For an unregistered library the key is used as the id and root stays empty, so file operands
  // are taken verbatim.
  if (heldUnregistered) return key;
  const auto folder = library::findLibraryByIdOrName(registered, key);
  // For a registered library, root is set to its granted folder so disk paths can be made
  // relative.
  root = library::LibraryAccess(context.database).grantedFolder(folder.id);
  return folder.id;
}

int runRemove(const MembersOptions& options, const CommonOptions& common) {
  const LibraryContext context = libraryContext(common);
  const auto group = namedGroup(context, options.group);
  std::optional<fs::path> root;
  const std::string libraryId = libraryIdFor(context, group, options.library, root);
  std::vector<groups::GroupMember> members;
  // With a root each file is made relative first; without one it is used exactly as typed.
  for (const auto& file : options.files) members.push_back(memberAt(libraryId, root ? relativePathOf(*root, file) : file));
  printChanged(context, groups::removeMembers(context.workingFolder, group.id, members), common.json);
  return kExitSuccess;
}

Verb addVerb() {
  return makeVerb<MembersOptions>({
      .name = "groups add",
      .summary = "Add library PDFs to a group; the files are not moved or copied",
      .operands = "GROUP LIB FILE...",
      .description = kGroupHelp + " LIB is a library's id or name; FILE is a PDF's path inside the\n"
                                  "library, or its path on disk. A file already in the group keeps its place.",
      .exitStatus = "Exit status: 0 success, 1 failed (no such group, library or PDF), 2 usage error.",
      .workingFolder = true,
      .takeOperands = takeMembers("groups add"),
      .run = runAdd,
  });
}

Verb removeVerb() {
  return makeVerb<MembersOptions>({
      .name = "groups remove",
      .summary = "Take PDFs out of a group; the files are not touched",
      .operands = "GROUP LIB FILE...",
      .description = kGroupHelp + " LIB is a library's id or name (the id for a library no longer\n"
                                  "registered); FILE is the PDF's path inside the library.",
      .exitStatus = kChangeExit,
      .workingFolder = true,
      .takeOperands = takeMembers("groups remove"),
      .run = runRemove,
  });
}

}  // namespace

Verb groupsVerb() {
  Verb verb = makeVerbGroup("groups", "Gather library PDFs into named, coloured groups across libraries",
                            "Groups are kept in the working folder and shared with the desktop app. 'groups'\n"
                            "alone lists them.",
                            {listVerb(), createVerb(), renameVerb(), colorVerb(), deleteVerb(), showVerb(), addVerb(),
                             removeVerb()});
  // The first subverb is listVerb, copied here before the verb's run is replaced below.
  const Verb list = verb.subverbs.front();
  // Brackets show that the subcommand may be omitted.
  verb.synopsis = "[" + verb.synopsis + "]";
  // An empty operand list runs the list subcommand; anything else goes to the original group
  // dispatcher, captured by value before being overwritten.
  verb.run = [group = verb.run, list](const VerbArguments& arguments) {
    return arguments.rest.empty() ? list.run(arguments) : group(arguments);
  };
  return verb;
}

}  // namespace quillmark::cli
