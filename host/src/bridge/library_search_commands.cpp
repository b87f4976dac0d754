// The Library's search: each window has its own search session in the core; its state goes to
// that window alone as "qm:library-search" {state} (null once cleared), at most every 100 ms
// while a search runs. The panel reads its rows a window at a time.

#include "host/src/bridge/command_table.hpp"
#include "host/src/bridge/host_services.hpp"
#include "host/src/bridge/library_context.hpp"
#include "host/src/bridge/window_runs.hpp"

#include "core/search/query_builder.hpp"
#include "core/search/run/scope_subfolders.hpp"
#include "core/search/run/search_session.hpp"
#include "core/util/error.hpp"

#include <map>
#include <memory>
#include <mutex>

namespace quillmark::host {
namespace {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;
constexpr const char* kSearchEvent = "qm:library-search";
constexpr std::int64_t kDefaultRows = 100;

// One session per window label, made by the window's first search; it lives until the window
// closes, so a reloaded page finds its results again.
class SearchSessions {
public:
  std::shared_ptr<search::SearchSession> forWindow(const CommandContext& context) {
    const std::lock_guard lock(mutex_);
    auto& session = sessions_[context.windowLabel];
    if (!session) {
      HostServices* services = context.services;
      const std::string label = context.windowLabel;
      session = std::make_shared<search::SearchSession>(
          libraryContextFor(context), [services, label](const search::SearchState* state) {
            if (services) services->emitEvent(label, kSearchEvent, Json{{"state", state ? Json(OrderedJson(*state)) : Json()}});
          });
    }
    return session;
  }
  std::shared_ptr<search::SearchSession> find(const std::string& label) {
    const std::lock_guard lock(mutex_);
    const auto found = sessions_.find(label);
    return found == sessions_.end() ? nullptr : found->second;
  }
  std::shared_ptr<search::SearchSession> release(const std::string& label) {
    const std::lock_guard lock(mutex_);
    const auto found = sessions_.find(label);
    if (found == sessions_.end()) return nullptr;
    auto session = std::move(found->second);
    sessions_.erase(found);
    return session;
  }

private:
  std::mutex mutex_;
  std::map<std::string, std::shared_ptr<search::SearchSession>> sessions_;  // guarded by mutex_
};

SearchSessions& sessions() {
  static SearchSessions all;
  return all;
}

search::SearchScopeChoice scopeOf(const Json& args) {
  search::SearchScopeChoice scope;
  if (args.contains("libraryIds") && args["libraryIds"].is_array()) {
    scope.libraries = args["libraryIds"].get<std::vector<std::string>>();
    if (scope.libraries.empty()) throw util::Error(util::ErrorKind::Invalid, "Select at least one library first.");
  }
  if (args.contains("subfoldersByLibrary") && args["subfoldersByLibrary"].is_object()) {
    scope.subfolders = args["subfoldersByLibrary"].get<std::map<std::string, std::vector<std::string>>>();
  }
  return scope;
}

search::SortOrder sortOf(const Json& args) {
  const auto key = search::sortKeyNamed(args.value("key", "arrival"));
  if (!key) throw util::Error(util::ErrorKind::Invalid, "Unknown sort key", "Data");
  return {*key, args.value("dir", "asc") == "desc"};
}

search::SearchedDocument documentOf(const Json& args) {
  return {args.at("libraryId").get<std::string>(), args.at("docHash").get<std::string>(),
          args.value("fileName", ""), args.at("relativePath").get<std::string>()};
}

search::AdvancedSearchFields fieldsOf(const Json& args) {
  search::AdvancedSearchFields fields;
  fields.word = args.value("word", "");
  fields.mode = args.value("mode", "ocr") == "exact" ? search::AdvancedMode::Exact : search::AdvancedMode::Ocr;
  fields.level = args.value("level", 3.0);
  fields.nearWord = args.value("nearWord", "");
  if (args.contains("nearDistance") && args["nearDistance"].is_number()) fields.nearDistance = args["nearDistance"].get<double>();
  fields.exclude = args.value("exclude", "");
  fields.excludeScope = args.value("excludeScope", "near") == "page" ? search::ExcludeScope::Page : search::ExcludeScope::Near;
  if (args.contains("excludeDistance") && args["excludeDistance"].is_number()) {
    fields.excludeDistance = args["excludeDistance"].get<double>();
  }
  return fields;
}

Json stateReply(const std::optional<search::SearchState>& state) { return state ? Json(OrderedJson(*state)) : Json(); }

}  // namespace

void endWindowSearch(const std::string& windowLabel) {
  // The last holder's destructor aborts the run and joins its thread.
  sessions().release(windowLabel).reset();
}

void addLibrarySearchCommands(CommandTable& table) {
  table.addWindowEnd(endWindowSearch);
  // library_search_start {query, libraryIds?, subfoldersByLibrary?} -> SearchState. No
  // libraryIds: every library. Aborts this window's running search.
  table.add("library_search_start", [](const Json& args, CommandContext& context) {
    const auto request = search::librarySearchRequest(libraryContextFor(context), args.at("query").get<std::string>(),
                                                      scopeOf(args));
    return Json(OrderedJson(sessions().forWindow(context)->start(request)));
  });
  // library_search_stop {}: ends the search; what was found stays.
  table.add("library_search_stop", [](const Json&, CommandContext& context) {
    if (auto session = sessions().find(context.windowLabel)) session->stop();
    return Json();
  });
  // library_search_clear {}: aborts the search and forgets its results.
  table.add("library_search_clear", [](const Json&, CommandContext& context) {
    if (auto session = sessions().find(context.windowLabel)) session->clear();
    return Json();
  });
  // library_search_state {} -> SearchState or null.
  table.add("library_search_state", [](const Json&, CommandContext& context) {
    auto session = sessions().find(context.windowLabel);
    return session ? stateReply(session->state()) : Json();
  });
  // library_search_rows {offset, count?, key, dir} -> {total, offset, rows: LibrarySearchResult[]}.
  table.add("library_search_rows", [](const Json& args, CommandContext& context) {
    Json reply{{"total", 0}, {"offset", args.value("offset", std::int64_t{0})}, {"rows", Json::array()}};
    auto session = sessions().find(context.windowLabel);
    if (!session) return reply;
    const auto page = session->rows(args.value("offset", std::int64_t{0}), args.value("count", kDefaultRows), sortOf(args));
    reply["total"] = page.total;
    for (const auto& row : page.rows) reply["rows"].push_back(Json(OrderedJson(row)));
    return reply;
  });
  // library_search_page {libraryId, docHash, relativePath, pageNumber, source} -> {text,
  // pageWidth, pageHeight} or null: the text a result was found in.
  table.add("library_search_page", [](const Json& args, CommandContext& context) {
    auto session = sessions().find(context.windowLabel);
    if (!session) return Json();
    const auto source = args.value("source", "ocr") == "cleanup" ? search::ResultSource::Cleanup : search::ResultSource::Ocr;
    const auto page = session->page(documentOf(args), args.at("pageNumber").get<int>(), source);
    if (!page) return Json();
    return Json{{"text", page->text}, {"pageWidth", page->pageWidth}, {"pageHeight", page->pageHeight}};
  });
  // library_subfolders {id} -> [{name, count}]: the scope picker's subfolders of a library.
  table.add("library_subfolders", [](const Json& args, CommandContext& context) {
    Json reply = Json::array();
    for (const auto& subfolder : search::scopeSubfolders(libraryContextFor(context), args.at("id").get<std::string>())) {
      reply.push_back({{"name", subfolder.name}, {"count", subfolder.count ? Json(*subfolder.count) : Json()}});
    }
    return reply;
  });
  // search_build_query {word, mode, level, nearWord, nearDistance, exclude, excludeScope,
  // excludeDistance} -> {query}: the Advanced Search panel's query.
  table.add("search_build_query", [](const Json& args, CommandContext&) {
    return Json{{"query", search::buildQuery(fieldsOf(args))}};
  });
}

}  // namespace quillmark::host
