// The document viewer's tools that take a library file out of the application: write-back of
// its clean-ups into the PDF (asked first as a native question), restore from the backup, the
// PAGE XML export and article clippings. The exports are made in a private folder and handed
// to the saved-files road as every download is; the PAGE XML export reports its pages to the
// window as "qm:library-page-xml-progress" {relativePath, done, total} and can be cancelled.

#include "host/src/bridge/clip_previews.hpp"
#include "host/src/bridge/command_table.hpp"
#include "host/src/bridge/host_services.hpp"
#include "host/src/bridge/library_context.hpp"
#include "host/src/bridge/scratch_folder.hpp"
#include "host/src/bridge/window_runs.hpp"
#include "host/src/bridge/window_stops.hpp"

#include "core/library/list_libraries.hpp"
#include "core/pdfedit/library_clip.hpp"
#include "core/pdfedit/library_page_xml.hpp"
#include "core/pdfedit/write_back.hpp"
#include "core/util/error.hpp"

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>

namespace quillmark::host {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

constexpr const char* kErrorName = "Operation";
constexpr const char* kProgressEvent = "qm:library-page-xml-progress";

WindowStops& windowPageXmlExports() {
  static WindowStops exports;
  return exports;
}

std::string idOf(const Json& args) { return args.at("id").get<std::string>(); }
std::string pathOf(const Json& args) { return args.at("relativePath").get<std::string>(); }

// The page shows a failure by its name, as the Activity Log line "{what} failed: {reason}".
Json named(const std::function<Json()>& command) {
  try {
    return command();
  } catch (const util::Error& error) {
    if (!error.name().empty()) throw;
    throw util::Error(error.kind(), error.what(), kErrorName);
  }
}

Json savedReply(const fs::path& path) { return Json{{"name", path.filename().string()}, {"path", path.string()}}; }

// library_write_back {id, relativePath} -> {written, pagesWritten?, pagesSkipped?, backupCreated?}
Json writeBack(const Json& args, CommandContext& context) {
  const library::LibraryContext libraries = libraryContextFor(context);
  const int cleaned = pdfedit::cleanedPageCount(libraries, idOf(args), pathOf(args));
  if (cleaned > 0 && !context.requireServices().askChoice(
                         context.windowLabel, {"Write back", pdfedit::writeBackQuestion(cleaned), "Write back", "Cancel"})) {
    return Json{{"written", false}};
  }
  const pdfedit::WriteBackResult result = pdfedit::writeBack(libraries, idOf(args), pathOf(args));
  return Json{{"written", true},
              {"pagesWritten", result.pagesWritten},
              {"pagesSkipped", result.pagesSkipped},
              {"backupCreated", result.backupCreated}};
}

// library_restore_backup {id, relativePath} -> {restored}
Json restoreBackup(const Json& args, CommandContext& context) {
  if (!context.requireServices().askChoice(context.windowLabel,
                                           {"Restore .bak", pdfedit::kRestoreQuestion, "Restore", "Cancel"})) {
    return Json{{"restored", false}};
  }
  pdfedit::restoreBackup(libraryContextFor(context), idOf(args), pathOf(args));
  return Json{{"restored", true}};
}

library::LibraryFolder libraryOf(const library::LibraryContext& libraries, const Json& args) {
  return library::findLibraryByIdOrName(library::listLibraries(libraries), idOf(args));
}

// library_page_xml {id, relativePath} -> {saved: {name, path}}
Json pageXml(const Json& args, CommandContext& context) {
  HostServices& services = context.requireServices();
  const library::LibraryContext libraries = libraryContextFor(context);
  const std::string relativePath = pathOf(args);
  const WindowStops::Entry running(windowPageXmlExports(), context.windowLabel);
  const ScratchFolder scratch;
  const fs::path zip = scratch.path() / pdfedit::libraryPageXmlZipName(fs::path(relativePath).filename().string());
  const std::string window = context.windowLabel;
  pdfedit::exportLibraryPageXml(
      libraries, libraryOf(libraries, args), relativePath, zip,
      [&services, &window, &relativePath](int done, int total) {
        services.emitEvent(window, kProgressEvent, Json{{"relativePath", relativePath}, {"done", done}, {"total", total}});
      },
      running.token());
  return Json{{"saved", savedReply(services.saveFinishedFile(window, zip.filename().string(), zip))}};
}

std::vector<pdfedit::ClipRegion> regionsOf(const Json& regions) {
  std::vector<pdfedit::ClipRegion> parsed;
  for (const Json& region : regions) {
    parsed.push_back({region.at("x").get<double>(), region.at("y").get<double>(), region.at("width").get<double>(),
                      region.at("height").get<double>(), region.value("isHeader", false)});
  }
  return parsed;
}

// A clip as the arguments ask for it, composed into a private folder.
struct ComposedClip {
  ScratchFolder scratch;
  fs::path png;
  images::PageSize size;
};

std::unique_ptr<ComposedClip> composeClip(const Json& args, CommandContext& context) {
  const library::LibraryContext libraries = libraryContextFor(context);
  const library::LibraryFolder folder = libraryOf(libraries, args);
  const std::string relativePath = pathOf(args);
  const std::string fallback = pdfedit::defaultClipName(folder.name, fs::path(relativePath).filename().string());
  const pdfedit::ClipRequest request{relativePath, args.at("pageNumber").get<int>(), regionsOf(args.at("regions")),
                                     args.value("caption", fallback), args.value("rotation", 0.0)};
  const WindowStops::Entry running(windowPageXmlExports(), context.windowLabel);
  auto composed = std::make_unique<ComposedClip>();
  composed->png = composed->scratch.path() / pdfedit::clipFileName(args.value("fileName", fallback));
  composed->size = pdfedit::clipLibraryPage(libraries, folder, request, composed->png, running.token());
  return composed;
}

// library_clip {id, relativePath, pageNumber, regions: [{x, y, width, height, isHeader?}],
// caption?, rotation?, fileName?} -> {saved: {name, path}, width, height}. Regions are in page
// points from the top left; the caption and the file name default to "{library} - {PDF name}".
Json clip(const Json& args, CommandContext& context) {
  HostServices& services = context.requireServices();
  const auto composed = composeClip(args, context);
  return Json{{"saved", savedReply(services.saveFinishedFile(context.windowLabel, composed->png.filename().string(), composed->png))},
              {"width", composed->size.width},
              {"height", composed->size.height}};
}

// library_clip_preview {as library_clip} -> {token, window, width, height}: the same clip kept as this
// window's preview (clip_previews.hpp) instead of being saved.
Json clipPreview(const Json& args, CommandContext& context) {
  const auto composed = composeClip(args, context);
  std::ifstream file(composed->png, std::ios::binary);
  std::string png((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const std::int64_t token = ClipPreviews::shared().put(context.windowLabel, std::move(png));
  return Json{{"token", token}, {"window", context.windowLabel}, {"width", composed->size.width}, {"height", composed->size.height}};
}

}  // namespace

void addLibraryPdfCommands(CommandTable& table) {
  table.addWindowEnd(endWindowLibraryPdfWork);
  table.add("library_write_back", [](const Json& args, CommandContext& context) {
    return named([&] { return writeBack(args, context); });
  });
  table.add("library_restore_backup", [](const Json& args, CommandContext& context) {
    return named([&] { return restoreBackup(args, context); });
  });
  table.add("library_page_xml", [](const Json& args, CommandContext& context) {
    return named([&] { return pageXml(args, context); });
  });
  table.add("library_clip", [](const Json& args, CommandContext& context) {
    return named([&] { return clip(args, context); });
  });
  table.add("library_clip_preview", [](const Json& args, CommandContext& context) {
    return named([&] { return clipPreview(args, context); });
  });
  // library_pdf_cancel {}: stops this window's PAGE XML exports and clippings in flight.
  table.add("library_pdf_cancel", [](const Json&, CommandContext& context) {
    windowPageXmlExports().cancel(context.windowLabel);
    return Json();
  });
}

void endWindowLibraryPdfWork(const std::string& windowLabel) {
  windowPageXmlExports().cancel(windowLabel);
  ClipPreviews::shared().forget(windowLabel);
}

}  // namespace quillmark::host
