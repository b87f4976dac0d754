// The Library: registered folders of OCR'd PDFs and their search cache. The libraries are
// shared by every window, so counts and builds report their progress to all windows as
// "qm:library-progress" {id, progress}, "qm:library-ended" {id} when a run ends (the registry
// may then hold new counts) and "qm:libraries-changed" {} after an add, rename or removal; what the user should read goes to the Activity Log of the window that asked, as
// "qm:library-log" {entry}.

#include "host/src/bridge/command_arguments.hpp"
#include "host/src/bridge/command_table.hpp"
#include "host/src/bridge/folder_reply.hpp"
#include "host/src/bridge/host_services.hpp"
#include "host/src/bridge/library_context.hpp"

#include "core/cleanup/library_cleanups.hpp"
#include "core/library/add_library.hpp"
#include "core/library/library_access.hpp"
#include "core/library/library_jobs.hpp"
#include "core/library/list_libraries.hpp"
#include "core/library/remove_library.hpp"
#include "core/storage/working_folder.hpp"
#include "core/util/error.hpp"

#include <memory>
#include <mutex>

namespace quillmark::host {
namespace {

using Json = nlohmann::json;
constexpr const char* kProgressEvent = "qm:library-progress";
constexpr const char* kChangedEvent = "qm:libraries-changed";
constexpr const char* kLogEvent = "qm:library-log";
constexpr const char* kEndedEvent = "qm:library-ended";

void announceChange(const CommandContext& command) {
  if (command.services) command.services->emitEvent(std::nullopt, kChangedEvent, Json::object());
}

// The runs of the process, reporting to every window. Made by the first command that needs it,
// whose host services live as long as the process.
library::LibraryJobs& jobs(const CommandContext& command) {
  static std::once_flag made;
  static std::unique_ptr<library::LibraryJobs> all;
  std::call_once(made, [&] {
    HostServices* services = command.services;
    all = std::make_unique<library::LibraryJobs>(library::LibraryJobListener{
        [services](const std::string& id, const library::LibraryProgress& progress) {
          if (services) services->emitEvent(std::nullopt, kProgressEvent, Json{{"id", id}, {"progress", Json(nlohmann::ordered_json(progress))}});
        },
        [services](const std::string& id) {
          if (services) services->emitEvent(std::nullopt, kEndedEvent, Json{{"id", id}});
        }});
  });
  return *all;
}

std::string idOf(const Json& args) { return args.at("id").get<std::string>(); }

Json libraryReply(const library::LibraryFolder& folder) { return Json(nlohmann::ordered_json(folder)); }

}  // namespace

library::LibraryContext libraryContextFor(const CommandContext& command) {
  auto store = rememberedFolders();
  const auto folder = storage::restoreWorkingFolder(store);
  if (!folder) throw util::Error(util::ErrorKind::Invalid, "Select a working folder first.", "Operation");
  HostServices* services = command.services;
  const std::string label = command.windowLabel;
  return {*folder, platform::AppDatabase::shared(), [services, label](const processing::LogEntry& entry) {
            if (services) services->emitEvent(label, kLogEvent, Json{{"entry", processing::logEntryToJson(entry)}});
          }};
}

void addLibraryCommands(CommandTable& table) {
  // library_list {} -> LibraryFolder[] in registration order.
  table.add("library_list", [](const Json&, CommandContext& context) {
    return Json(nlohmann::ordered_json(library::listLibraries(libraryContextFor(context))));
  });
  // library_add {path, name?} -> LibraryFolder, then counts its PDFs in the background.
  table.add("library_add", [](const Json& args, CommandContext& context) {
    const auto libraries = libraryContextFor(context);
    const auto added =
        library::addLibrary(libraries, args.at("path").get<std::string>(), optionalArg<std::string>(args, "name"));
    announceChange(context);
    jobs(context).startCount(libraries, added.library.id, library::CountReason::Added);
    return libraryReply(added.library);
  });
  // library_build {id}: Build search cache in the background.
  table.add("library_build", [](const Json& args, CommandContext& context) {
    jobs(context).startBuild(libraryContextFor(context), idOf(args));
    return Json();
  });
  // library_rescan {id}: counts the PDFs again in the background.
  table.add("library_rescan", [](const Json& args, CommandContext& context) {
    jobs(context).startCount(libraryContextFor(context), idOf(args), library::CountReason::Rescan);
    return Json();
  });
  // library_cancel {id}: stops the library's count or build and waits for it.
  table.add("library_cancel", [](const Json& args, CommandContext& context) {
    jobs(context).cancel(idOf(args));
    return Json();
  });
  // library_rename {id, name} -> LibraryFolder.
  table.add("library_rename", [](const Json& args, CommandContext& context) {
    const auto renamed = library::renameLibrary(libraryContextFor(context), idOf(args), args.at("name").get<std::string>());
    announceChange(context);
    return libraryReply(renamed);
  });
  // library_cleanup_count {id} -> {count}: stored AI clean-ups, null while the folder cannot be read.
  table.add("library_cleanup_count", [](const Json& args, CommandContext& context) {
    const auto count = cleanup::countCleanups(cleanup::LibraryCleanups(libraryContextFor(context), idOf(args)).places());
    return Json{{"count", count ? Json(*count) : Json()}};
  });
  // library_remove {id, deleteSearchCache?, deleteCleanups?}: removes it from the Library.
  table.add("library_remove", [](const Json& args, CommandContext& context) {
    library::removeLibrary(libraryContextFor(context), idOf(args),
                           {.deleteSearchCache = args.value("deleteSearchCache", false),
                            .deleteCleanups = args.value("deleteCleanups", false)});
    announceChange(context);
    return Json();
  });
  // library_folder {id} -> {path, name} or null: where the library lives.
  table.add("library_folder", [](const Json& args, CommandContext&) {
    return folderReply(library::LibraryAccess(platform::AppDatabase::shared()).storedFolder(idOf(args)));
  });
}

}  // namespace quillmark::host
