// The transcription editor: a saved batch's pages, their versions, saves, the compare view's
// difference, line boxes over the shown picture, search within the batch. Every command names
// the batch and page it acts on; nothing here remembers which page a window shows, so a save
// queued before a page switch still reaches its own page.

#include "host/src/bridge/command_arguments.hpp"
#include "host/src/bridge/command_table.hpp"
#include "host/src/bridge/core_context.hpp"
#include "host/src/bridge/folder_reply.hpp"
#include "host/src/bridge/host_services.hpp"
#include "host/src/bridge/window_runs.hpp"
#include "host/src/bridge/window_stops.hpp"

#include "core/engine/stop_kind.hpp"
#include "core/frontend/reprocess_request.hpp"
#include "core/images/source_page.hpp"
#include "core/lines/line_mapping.hpp"
#include "core/review/batch_search.hpp"
#include "core/review/page_overlay.hpp"
#include "core/review/page_save.hpp"
#include "core/review/reprocess.hpp"
#include "core/review/version_labels.hpp"
#include "core/review/word_diff.hpp"
#include "core/storage/batch_list.hpp"
#include "core/storage/batch_store.hpp"
#include "core/storage/layout.hpp"
#include "core/storage/page_store.hpp"
#include "core/storage/source_folders.hpp"
#include "core/storage/versions.hpp"
#include "core/storage/working_folder.hpp"
#include "core/util/error.hpp"

namespace quillmark::host {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

fs::path workingFolder() {
  auto store = rememberedFolders();
  if (auto folder = storage::restoreWorkingFolder(store)) return *folder;
  throw util::Error(util::ErrorKind::Invalid, "No working folder is set", "Operation");
}

std::string stringArg(const Json& args, const char* name) { return args.at(name).get<std::string>(); }

fs::path batchFolderOf(const Json& args) { return storage::batchFolder(workingFolder(), stringArg(args, "batchId")); }

storage::LoadedBatch loadBatchOf(const Json& args) {
  const std::string batchId = stringArg(args, "batchId");
  auto batch = storage::loadBatch(workingFolder(), batchId);
  if (!batch) throw util::Error(util::ErrorKind::Invalid, "Batch " + batchId + " not found");
  return std::move(*batch);
}

OrderedJson stopNotices() {
  OrderedJson notices = OrderedJson::object();
  for (const engine::StopKind kind : engine::kStopKinds) {
    notices[engine::stopKindName(kind)] = std::string(engine::stopNotice(kind));
  }
  return notices;
}

// editor_batch {batchId} -> {batch: {id, name, provider}, pages, stopNotices}: the pages in
// display order with their thumbnails.
Json editorBatch(const Json& args, CommandContext&) {
  const storage::LoadedBatch batch = loadBatchOf(args);
  OrderedJson pages = OrderedJson::array();
  for (const auto& record : batch.transcriptions) pages.push_back(record);
  return OrderedJson{{"batch", {{"id", batch.manifest.id}, {"name", batch.manifest.name}, {"provider", batch.manifest.provider}}},
                     {"pages", std::move(pages)},
                     {"stopNotices", stopNotices()}};
}

OrderedJson labelledVersion(const storage::VersionRecord& version) {
  OrderedJson json = version;
  json["costLabel"] = review::costLabel(version.cost);
  json["timeLabel"] = review::relativeTime(version.timestamp);
  return json;
}

// {versions (newest first, with costLabel and timeLabel), badge, primary: {costLabel, timeLabel}}
Json versionsReply(const fs::path& batchFolder, const std::string& pageId) {
  const auto versions = storage::listVersions(batchFolder, pageId);
  OrderedJson list = OrderedJson::array();
  for (const auto& version : versions) list.push_back(labelledVersion(version));
  const auto badge = review::versionsBadge(versions.size());
  OrderedJson primary;
  if (const auto record = storage::readTranscription(batchFolder, pageId)) {
    primary = {{"costLabel", review::costLabel(record->cost)}, {"timeLabel", review::relativeTime(record->timestamp)}};
  }
  return OrderedJson{{"versions", std::move(list)}, {"badge", badge ? OrderedJson(*badge) : OrderedJson()}, {"primary", primary}};
}

// editor_save {batchId, pageId, versionId?, text, positions?} -> {record | version, message}.
Json editorSave(const Json& args, CommandContext&) {
  review::PageSave save;
  save.pageId = stringArg(args, "pageId");
  save.versionId = optionalArg<std::string>(args, "versionId");
  save.text = stringArg(args, "text");
  if (args.contains("positions") && args["positions"].is_object()) save.positions = OrderedJson(args["positions"]);
  const review::SavedPage saved = review::savePage(batchFolderOf(args), save);
  OrderedJson reply{{"message", saved.message}};
  if (saved.record) reply["record"] = *saved.record;
  if (saved.version) reply["version"] = labelledVersion(*saved.version);
  return reply;
}

// The page a command names, with its batch folder and the batch's documents (where a page's
// image edits may be kept).
struct PageArgs {
  fs::path folder;
  std::string pageId;
  std::vector<storage::ManifestFile> files;
};

PageArgs pageArgs(const Json& args) {
  const fs::path working = workingFolder();
  const std::string batchId = stringArg(args, "batchId");
  PageArgs page{storage::batchFolder(working, batchId), stringArg(args, "pageId"), {}};
  if (const auto manifest = storage::readManifest(working, batchId)) page.files = manifest->files;
  return page;
}

// editor_set_primary {batchId, pageId, versionId} -> {record, message, versions...}: the text it
// replaces is kept as a version first, so the reply's versions show it.
Json editorSetPrimary(const Json& args, CommandContext&) {
  const PageArgs page = pageArgs(args);
  const auto current = storage::readTranscription(page.folder, page.pageId);
  if (!current) throw util::Error(util::ErrorKind::Invalid, "Transcription " + page.pageId + " not found");
  const auto version = review::findVersion(page.folder, page.pageId, stringArg(args, "versionId"));
  const auto record = storage::setVersionAsPrimary(page.folder, page.files, *current, version);
  OrderedJson reply = versionsReply(page.folder, page.pageId);
  reply["record"] = record;
  reply["message"] = "Set " + version.model + " version as primary";
  return reply;
}

// editor_delete_version {batchId, pageId, versionId} -> the page's versions after it.
Json editorDeleteVersion(const Json& args, CommandContext&) {
  const PageArgs page = pageArgs(args);
  storage::deleteVersion(page.folder, page.pageId, stringArg(args, "versionId"), page.files);
  return versionsReply(page.folder, page.pageId);
}

OrderedJson positionsArg(const Json& args) {
  const auto found = args.find("positions");
  return found != args.end() && found->is_object() ? OrderedJson(*found) : OrderedJson();
}

review::ShownPicture pictureArg(const Json& args) { return review::shownPictureFrom(stringArg(args, "picture")); }

// editor_overlay {text, positions?, picture: "source"|"sent", width, height} -> [{text, points?, source?}]
Json editorOverlay(const Json& args, CommandContext&) {
  const auto lines = review::overlayLines(stringArg(args, "text"), positionsArg(args), pictureArg(args),
                                          args.at("width").get<int>(), args.at("height").get<int>());
  return lines::mappedLinesToJson(lines);
}

// editor_hand_box {text, positions?, lineIndex, box: [x0, y0, x1, y1], picture, width, height}
// -> the line-box record with that line's box drawn by hand (fractions of the source image).
Json editorHandBox(const Json& args, CommandContext&) {
  const OrderedJson record = positionsArg(args);
  const auto drawn = args.at("box").get<std::array<double, 4>>();
  const lines::Box box = review::handBoxOnSource(record, pictureArg(args), drawn, args.at("width").get<int>(),
                                                  args.at("height").get<int>());
  return lines::setHandBox(stringArg(args, "text"), record, args.at("lineIndex").get<std::size_t>(), box);
}

// editor_source_image {batchId, pageId} -> a data URL of the page's full image, or null when the
// batch has no readable source folder or the file is not in it.
Json editorSourceImage(const Json& args, CommandContext&) {
  const std::string batchId = stringArg(args, "batchId");
  const auto record = storage::readTranscription(batchFolderOf(args), stringArg(args, "pageId"));
  if (!record || !record->sourceFileName) return Json();
  auto store = rememberedFolders();
  const auto folder = storage::getSourceFolder(store, batchId);
  if (!folder) return Json();
  images::SourcePageLoader loader(*folder, *record->sourceFileName);
  const auto image = loader.load(record->pageNumber);
  return image ? Json(*image) : Json();
}

// editor_search {batchId, query} -> {results, capped}: at most 500, pages in display order.
Json editorSearch(const Json& args, CommandContext&) {
  const storage::LoadedBatch batch = loadBatchOf(args);
  const auto search = review::searchTranscriptions(batch.transcriptions, batch.manifest.id, batch.manifest.name,
                                                   stringArg(args, "query"));
  OrderedJson results = OrderedJson::array();
  for (const auto& hit : search.results) results.push_back(review::hitToJson(hit));
  return OrderedJson{{"results", std::move(results)}, {"capped", search.capped}};
}

// editor_highlights {query, text} -> [{start, length}] in UTF-16 units: what the query matches.
Json editorHighlights(const Json& args, CommandContext&) {
  Json ranges = Json::array();
  for (const auto& range : review::highlightRanges(stringArg(args, "text"), stringArg(args, "query"))) {
    ranges.push_back({{"start", range.start}, {"length", range.length}});
  }
  return ranges;
}

WindowStops& windowReprocessing() {
  static WindowStops reprocessing;
  return reprocessing;
}

// editor_reprocess {batchId, pageId, models} -> {versions, cancelled}: the page sent again to
// each model with the selected provider's settings; each answer is a new version. Its log lines
// reach the window as "qm:editor-log" {level, message} while it works. Stopped by
// editor_reprocess_cancel or the window closing: the versions saved by then stay on disk and
// the reply says it was cancelled.
Json editorReprocess(const Json& args, CommandContext& context) {
  review::ReprocessRequest request = frontend::reprocessRequest(
      currentSettings(),
      {stringArg(args, "batchId"), stringArg(args, "pageId"), args.value("models", std::vector<std::string>{})},
      coreContext());
  HostServices* services = context.services;
  const std::string window = context.windowLabel;
  request.log = [services, window](const processing::LogEntry& entry) {
    if (services) services->emitEvent(window, "qm:editor-log", Json{{"level", entry.level}, {"message", entry.message}});
  };
  const WindowStops::Entry running(windowReprocessing(), window);
  request.stop = running.token();
  OrderedJson versions = OrderedJson::array();
  try {
    for (const auto& version : review::reprocessPage(request)) versions.push_back(labelledVersion(version));
  } catch (const util::CancelledError&) {
    // The user's own stop is an answer, not a failure.
    return OrderedJson{{"versions", std::move(versions)}, {"cancelled", true}};
  }
  return OrderedJson{{"versions", std::move(versions)}, {"cancelled", false}};
}

}  // namespace

void addReviewCommands(CommandTable& table) {
  table.addWindowEnd(endWindowReprocessing);
  table.add("editor_batch", editorBatch);
  // editor_versions {batchId, pageId} -> {versions, badge, primary}.
  table.add("editor_versions", [](const Json& args, CommandContext&) {
    return Json(versionsReply(batchFolderOf(args), stringArg(args, "pageId")));
  });
  table.add("editor_save", editorSave);
  table.add("editor_set_primary", editorSetPrimary);
  table.add("editor_delete_version", editorDeleteVersion);
  // editor_diff {left, right} -> every entry of the word difference, equal ones included.
  table.add("editor_diff", [](const Json& args, CommandContext&) {
    return Json(review::diffToJson(review::diffWords(stringArg(args, "left"), stringArg(args, "right")), true));
  });
  table.add("editor_overlay", editorOverlay);
  table.add("editor_hand_box", editorHandBox);
  table.add("editor_source_image", editorSourceImage);
  table.add("editor_search", editorSearch);
  table.add("editor_highlights", editorHighlights);
  table.add("editor_reprocess", editorReprocess);
  // editor_reprocess_cancel {}: stops this window's reprocessing after its current request.
  table.add("editor_reprocess_cancel", [](const Json&, CommandContext& context) {
    windowReprocessing().cancel(context.windowLabel);
    return Json();
  });
}

void endWindowReprocessing(const std::string& windowLabel) { windowReprocessing().cancel(windowLabel); }

}  // namespace quillmark::host
