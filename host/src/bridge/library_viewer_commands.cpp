// The document viewer: a library PDF opened with its fresh page text, one page's text and
// clean-up, the boxes of search matches on a page, and the page's "AI Cleanup" dialog. The
// page image itself comes through the application's scheme (library_page_scheme), not here.
// The last documents and pages opened are kept, so stepping through pages and results reads
// neither the cached text nor the page's words twice.

#include "host/src/bridge/command_arguments.hpp"
#include "host/src/bridge/command_table.hpp"
#include "host/src/bridge/host_services.hpp"
#include "host/src/bridge/library_context.hpp"
#include "host/src/bridge/window_runs.hpp"
#include "host/src/bridge/window_stops.hpp"

#include "core/cleanup/cleanup_record.hpp"
#include "core/cleanup/library_page_cleanup.hpp"
#include "core/engine/repetition.hpp"
#include "core/frontend/app_settings.hpp"
#include "core/frontend/cleanup_request.hpp"
#include "core/platform/app_database.hpp"
#include "core/platform/credential_store.hpp"
#include "core/util/error.hpp"
#include "core/viewer/page_cleanup_edits.hpp"
#include "core/viewer/viewer_document.hpp"

#include <deque>
#include <memory>
#include <mutex>

namespace quillmark::host {
namespace {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;
constexpr std::size_t kKeptDocuments = 4;
constexpr std::size_t kKeptPages = 32;
constexpr const char* kCleanupsChangedEvent = "qm:library-cleanups-changed";
constexpr const char* kDeleteQuestion = "Delete the AI cleanup for this page?";

// A small most-recently-used list, thread-safe.
template <typename Value>
class Recent {
public:
  explicit Recent(std::size_t capacity) : capacity_(capacity) {}
  std::shared_ptr<const Value> find(const std::string& key) {
    const std::lock_guard lock(mutex_);
    for (const auto& [k, value] : entries_) {
      if (k == key) return value;
    }
    return nullptr;
  }
  void put(const std::string& key, std::shared_ptr<const Value> value) {
    const std::lock_guard lock(mutex_);
    std::erase_if(entries_, [&key](const auto& entry) { return entry.first == key; });
    entries_.emplace_front(key, std::move(value));
    if (entries_.size() > capacity_) entries_.pop_back();
  }
  void drop(const std::string& prefix) {
    const std::lock_guard lock(mutex_);
    std::erase_if(entries_, [&prefix](const auto& entry) { return entry.first.rfind(prefix, 0) == 0; });
  }

private:
  std::size_t capacity_;
  std::mutex mutex_;
  std::deque<std::pair<std::string, std::shared_ptr<const Value>>> entries_;  // guarded by mutex_
};

Recent<viewer::ViewerDocument>& documents() {
  static Recent<viewer::ViewerDocument> kept(kKeptDocuments);
  return kept;
}

Recent<std::vector<viewer::TextItem>>& pageItems() {
  static Recent<std::vector<viewer::TextItem>> kept(kKeptPages);
  return kept;
}

std::string idOf(const Json& args) { return args.at("id").get<std::string>(); }
std::string pathOf(const Json& args) { return args.at("relativePath").get<std::string>(); }
int pageOf(const Json& args) { return args.at("pageNumber").get<int>(); }
std::string documentKey(const Json& args) { return idOf(args) + "\n" + pathOf(args) + "\n"; }

// The document, opened again when asked (`reload`) or when it is not kept.
std::shared_ptr<const viewer::ViewerDocument> documentOf(const Json& args, CommandContext& context, bool reload = false) {
  const std::string key = documentKey(args);
  if (!reload) {
    if (auto kept = documents().find(key)) return kept;
  }
  auto opened = std::make_shared<const viewer::ViewerDocument>(
      viewer::openViewerDocument(libraryContextFor(context), idOf(args), pathOf(args)));
  documents().put(key, opened);
  pageItems().drop(key);
  return opened;
}

Json recordJson(const std::optional<cleanup::CleanupRecord>& record) {
  return record ? Json(cleanup::toJson(*record)) : Json();
}

// The clean-up's words against the OCR's, for the dialog's warning that part of a page may be
// missing; null without a clean-up.
Json lengthRatioOf(const viewer::ViewerDocument& document, int pageNumber,
                   const std::optional<cleanup::CleanupRecord>& record) {
  if (!record) return Json();
  for (const auto& page : document.text.pages) {
    if (page.pageNumber == pageNumber) return engine::lengthRatio(page.text, record->cleanedText);
  }
  return Json();
}

// library_viewer_open {id, relativePath} -> {docHash, fileName, relativePath, libraryName,
// pages: [{width, height, textSource?, hasText}], cleanedPages}. Reads the file again, so a
// changed PDF shows its new text.
Json openDocument(const Json& args, CommandContext& context) {
  const auto document = documentOf(args, context, true);
  Json pages = Json::array();
  for (const auto& page : document->text.pages) {
    Json entry{{"width", page.viewportWidth}, {"height", page.viewportHeight}, {"hasText", !library::isBlankText(page.text)}};
    if (page.textSource) entry["textSource"] = *page.textSource;
    pages.push_back(std::move(entry));
  }
  return Json{{"docHash", document->text.docHash},
              {"fileName", document->text.fileName},
              {"relativePath", document->text.relativePath},
              {"libraryName", document->library.name},
              {"pages", pages},
              {"cleanedPages", viewer::cleanedPagesOf(libraryContextFor(context), idOf(args), document->text.docHash)}};
}

// library_viewer_page {id, relativePath, pageNumber} -> {text, textSource?, cleanup, lengthRatio}.
Json pageText(const Json& args, CommandContext& context) {
  const auto document = documentOf(args, context);
  const int number = pageOf(args);
  for (const auto& page : document->text.pages) {
    if (page.pageNumber != number) continue;
    const auto record = viewer::loadViewerCleanup(libraryContextFor(context), idOf(args), document->text.docHash, number);
    Json reply{{"text", page.text}, {"cleanup", recordJson(record)}, {"lengthRatio", lengthRatioOf(*document, number, record)}};
    if (page.textSource) reply["textSource"] = *page.textSource;
    return reply;
  }
  throw util::Error(util::ErrorKind::Invalid, "Page " + std::to_string(number) + " not found");
}

// library_viewer_boxes {id, relativePath, pageNumber, ranges: [{start, length}]} -> one list of
// {x, y, w, h} per range, in page points from the bottom left.
Json matchBoxes(const Json& args, CommandContext& context) {
  const auto document = documentOf(args, context);
  const std::string key = documentKey(args) + std::to_string(pageOf(args));
  auto items = pageItems().find(key);
  if (!items) {
    items = std::make_shared<const std::vector<viewer::TextItem>>(viewer::viewerPageItems(*document, pageOf(args)));
    pageItems().put(key, items);
  }
  Json reply = Json::array();
  for (const Json& range : args.at("ranges")) {
    Json boxes = Json::array();
    for (const auto& box : viewer::matchBoxes(*items, range.at("start").get<std::uint32_t>(), range.at("length").get<std::uint32_t>())) {
      boxes.push_back({{"x", box.x}, {"y", box.y}, {"w", box.w}, {"h", box.h}});
    }
    reply.push_back(std::move(boxes));
  }
  return reply;
}

// Every window's browser shows the clean-up status of its rows.
void announceCleanups(const CommandContext& context, const Json& args) {
  if (context.services) context.services->emitEvent(std::nullopt, kCleanupsChangedEvent, Json{{"id", idOf(args)}});
}

WindowStops& windowCleanups() {
  static WindowStops cleanups;
  return cleanups;
}

// library_viewer_cleanup {id, relativePath, pageNumber, model?} -> {record, pieces?, lengthRatio}: cleans the
// page with the selected provider and stores it. A CleanupError reaches the page as
// "CleanupError: {message}".
Json runCleanup(const Json& args, CommandContext& context) {
  const library::LibraryContext libraries = libraryContextFor(context);
  const auto document = documentOf(args, context);
  const frontend::AppSettings settings = frontend::loadAppSettings(platform::AppDatabase::shared());
  const std::optional<std::string> model = optionalArg<std::string>(args, "model");
  const WindowStops::Entry running(windowCleanups(), context.windowLabel);
  const auto stored = cleanup::cleanAndStorePage(
      libraries,
      {document->library, pathOf(args), pageOf(args),
       frontend::cleanupPageRequest(settings, platform::systemCredentialStore(), model)},
      running.token());
  announceCleanups(context, args);
  Json reply{{"record", cleanup::toJson(stored.record)}, {"lengthRatio", lengthRatioOf(*document, pageOf(args), stored.record)}};
  if (stored.pieces) reply["pieces"] = *stored.pieces;
  return reply;
}

}  // namespace

void endWindowViewer(const std::string& windowLabel) { windowCleanups().cancel(windowLabel); }

void addLibraryViewerCommands(CommandTable& table) {
  table.addWindowEnd(endWindowViewer);
  table.add("library_viewer_open", openDocument);
  table.add("library_viewer_page", pageText);
  table.add("library_viewer_boxes", matchBoxes);
  table.add("library_viewer_cleanup", runCleanup);
  // library_viewer_cleanup_cancel {}: stops this window's clean-up request.
  table.add("library_viewer_cleanup_cancel", [](const Json&, CommandContext& context) {
    windowCleanups().cancel(context.windowLabel);
    return Json();
  });
  // library_viewer_cleanup_save {id, relativePath, pageNumber, cleanedText} -> record.
  table.add("library_viewer_cleanup_save", [](const Json& args, CommandContext& context) {
    const auto document = documentOf(args, context);
    const auto record = viewer::saveEditedCleanup(libraryContextFor(context), idOf(args), document->text.docHash,
                                                  pageOf(args), args.at("cleanedText").get<std::string>());
    announceCleanups(context, args);
    return Json(cleanup::toJson(record));
  });
  // library_viewer_cleanup_delete {id, relativePath, pageNumber} -> {deleted}: asks first, as a
  // native question.
  table.add("library_viewer_cleanup_delete", [](const Json& args, CommandContext& context) {
    const auto document = documentOf(args, context);
    if (context.services && !context.services->askChoice(context.windowLabel, {"Delete cleanup", kDeleteQuestion, "Delete", "Cancel"})) {
      return Json{{"deleted", false}};
    }
    viewer::deleteViewerCleanup(libraryContextFor(context), idOf(args), document->text.docHash, pageOf(args));
    announceCleanups(context, args);
    return Json{{"deleted", true}};
  });
}

}  // namespace quillmark::host
