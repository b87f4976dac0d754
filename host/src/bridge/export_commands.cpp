// Exports of a saved batch. The file is made in a private folder and handed to the user through
// the saved-files road, as every download is: it lands in the save folder under a free name and
// every window shows the saved-file notice. The file is moved or copied there from disk, never
// held in memory, so an export of thousands of pages costs what the page-at-a-time writer
// costs. Each window's exports can be cancelled, and closing the window cancels them.

#include "host/src/bridge/command_table.hpp"
#include "host/src/bridge/core_context.hpp"
#include "host/src/bridge/host_services.hpp"
#include "host/src/bridge/scratch_folder.hpp"
#include "host/src/bridge/window_runs.hpp"
#include "host/src/bridge/window_stops.hpp"

#include "core/frontend/export_request.hpp"
#include "core/results/page_xml_export.hpp"
#include "core/util/error.hpp"

#include <filesystem>

namespace quillmark::host {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

constexpr const char* kErrorName = "Operation";

// The exports each window has in flight, so that export_cancel and a closing window can stop
// them.
WindowStops& windowExports() {
  static WindowStops exports;
  return exports;
}

frontend::ExportOverrides exportOverrides(const Json& args) {
  frontend::ExportOverrides overrides;
  overrides.batchId = args.at("batchId").get<std::string>();
  overrides.format = results::parseExportFormat(args.at("format").get<std::string>());
  overrides.versions = args.value("versions", false);
  return overrides;
}

// export_batch {batchId, format, versions?} -> {saved: {name, path} | null, leftOut, message | null}.
// The batch's remembered source folder gives the page images and PAGE XML's page sizes.
Json exportBatch(const Json& args, CommandContext& context) {
  HostServices& services = context.requireServices();
  const frontend::ExportOverrides overrides = exportOverrides(args);
  const results::ExportRequest request = frontend::exportRequest(currentSettings(), overrides, coreContext());
  const WindowStops::Entry running(windowExports(), context.windowLabel);
  const ScratchFolder scratch;
  const results::ExportResult result = results::generateOutput(request, scratch.path(), running.token());
  Json saved;
  if (result.path) {
    const fs::path path = services.saveFinishedFile(context.windowLabel, result.path->filename().string(), *result.path);
    saved = Json{{"name", path.filename().string()}, {"path", path.string()}};
  }
  const auto message = results::pageXmlLeftOutMessage(result.leftOut, request.records.size());
  return Json{{"saved", saved}, {"leftOut", result.leftOut}, {"message", message ? Json(*message) : Json()}};
}

}  // namespace

void addExportCommands(CommandTable& table) {
  table.addWindowEnd(endWindowExports);
  table.add("export_batch", [](const Json& args, CommandContext& context) {
    try {
      return exportBatch(args, context);
    } catch (const util::Error& error) {
      // The page logs a failed export in the Activity Log by its name.
      if (!error.name().empty()) throw;
      throw util::Error(error.kind(), error.what(), kErrorName);
    }
  });
  // export_cancel {}: stops this window's exports in flight; each answers a cancelled error
  // and leaves no file behind.
  table.add("export_cancel", [](const Json&, CommandContext& context) {
    windowExports().cancel(context.windowLabel);
    return Json();
  });
}

void endWindowExports(const std::string& windowLabel) { windowExports().cancel(windowLabel); }

}  // namespace quillmark::host
