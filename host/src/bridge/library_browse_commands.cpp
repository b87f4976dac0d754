// The Library browser: one folder of a library listed for the window that asked, streaming as
// "qm:library-browse" {token, kind, ...} events while the command has long returned: kind
// "subfolders" {subfolders}, "files" {files, found, finished}, "pageCounts" {counts, done,
// total}, "done" {}, "error" {message}. A window lists one folder at a time; a new listing
// stops the one before it.

#include "host/src/bridge/command_table.hpp"
#include "host/src/bridge/host_services.hpp"
#include "host/src/bridge/library_context.hpp"
#include "host/src/bridge/window_runs.hpp"

#include "core/cleanup/cleanup_store.hpp"
#include "core/cleanup/library_cleanups.hpp"
#include "core/library/library_access.hpp"
#include "core/library/list_libraries.hpp"
#include "core/util/error.hpp"
#include "core/viewer/browse_folder.hpp"
#include "core/viewer/cleanup_status.hpp"
#include "core/viewer/viewer_document.hpp"

#include <algorithm>
#include <atomic>
#include <future>
#include <map>
#include <mutex>
#include <thread>

namespace quillmark::host {
namespace {

using Json = nlohmann::json;
constexpr const char* kBrowseEvent = "qm:library-browse";

Json subfoldersJson(const std::vector<viewer::BrowseSubfolder>& subfolders) {
  Json list = Json::array();
  for (const auto& folder : subfolders) {
    list.push_back({{"name", folder.name},
                    {"subpath", folder.subpath},
                    {"pdfCount", folder.pdfCount ? Json(*folder.pdfCount) : Json()}});
  }
  return list;
}

Json filesJson(const std::vector<viewer::BrowseFile>& files) {
  Json list = Json::array();
  for (const auto& file : files) {
    list.push_back({{"name", file.name},
                    {"relativePath", file.relativePath},
                    {"docHash", file.docHash},
                    {"size", file.size},
                    {"lastModified", file.lastModified}});
  }
  return list;
}

Json countsJson(const std::vector<viewer::PageCount>& counts) {
  Json map = Json::object();
  for (const auto& count : counts) map[count.docHash] = count.textPages ? Json(*count.textPages) : Json();
  return map;
}

// The library, its readable folder and what the listing reads beside the walk.
struct OpenedLibrary {
  library::LibraryFolder folder;
  viewer::BrowseRequest request;
};

OpenedLibrary openLibrary(const library::LibraryContext& context, const Json& args) {
  const std::string id = args.at("id").get<std::string>();
  OpenedLibrary opened{viewer::registeredLibrary(context, id), {}};
  opened.request.root = library::readableRoot(context, opened.folder);
  opened.request.subpath = args.value("subpath", "");
  opened.request.cache = {context.workingFolder, id, opened.request.root};
  return opened;
}

// Each window's listing in flight. The thread of a listing lives in the map until the next
// listing of that window, or the window closing, stops and joins it.
class BrowseListings {
public:
  void start(const std::string& window, std::function<void(std::stop_token)> work) {
    std::jthread previous;
    {
      const std::lock_guard lock(mutex_);
      previous = std::move(threads_[window]);
    }
    previous.request_stop();
    if (previous.joinable()) previous.join();
    const std::lock_guard lock(mutex_);
    threads_[window] = std::jthread(std::move(work));
  }
  void end(const std::string& window) {
    std::jthread ending;
    {
      const std::lock_guard lock(mutex_);
      const auto found = threads_.find(window);
      if (found == threads_.end()) return;
      ending = std::move(found->second);
      threads_.erase(found);
    }
  }

private:
  std::mutex mutex_;
  std::map<std::string, std::jthread> threads_;  // guarded by mutex_
};

BrowseListings& listings() {
  static BrowseListings all;
  return all;
}

std::atomic<std::int64_t> nextToken{1};

void runListing(HostServices* services, const std::string& window, std::int64_t token, viewer::BrowseRequest request,
                const std::string& libraryId, std::stop_token stop) {
  const auto send = [&](const std::string& kind, Json payload) {
    payload["token"] = token;
    payload["kind"] = kind;
    if (services) services->emitEvent(window, kBrowseEvent, payload);
  };
  try {
    request.folderCounts = library::readFolderCounts(request.root);
    // The index loads beside the walk; the page counts wait for it.
    auto index = std::async(std::launch::async, [root = request.root, libraryId] {
      return library::IndexCache::shared().get(libraryId, root);
    }).share();
    request.index = [index] { return index.get(); };
    viewer::browseFolder(
        request,
        {[&](const auto& subfolders) { send("subfolders", {{"subfolders", subfoldersJson(subfolders)}}); },
         [&](const auto& files, std::int64_t found, bool finished) {
           send("files", {{"files", filesJson(files)}, {"found", found}, {"finished", finished}});
         },
         [&](const auto& counts, std::int64_t done, std::int64_t total) {
           send("pageCounts", {{"counts", countsJson(counts)}, {"done", done}, {"total", total}});
         }},
        stop);
    send("done", Json::object());
  } catch (const util::CancelledError&) {
    // A newer listing took over; it reports for itself.
  } catch (const std::exception& error) {
    send("error", {{"message", error.what()}});
  }
}

// library_browse {id, subpath} -> {token, libraryName}. Fails at once for a library that is not
// registered or not readable; everything else arrives as events carrying the token.
Json browse(const Json& args, CommandContext& context) {
  const library::LibraryContext libraries = libraryContextFor(context);
  OpenedLibrary opened = openLibrary(libraries, args);
  // Fails here, not in the events, when the folder is missing.
  viewer::listBrowseSubfolders(opened.request);
  const std::int64_t token = nextToken++;
  HostServices* services = context.services;
  const std::string window = context.windowLabel;
  listings().start(window, [services, window, token, request = opened.request, id = opened.folder.id](std::stop_token stop) {
    runListing(services, window, token, request, id, stop);
  });
  return Json{{"token", token}, {"libraryName", opened.folder.name}};
}

// library_browse_status {id, subpath} -> {cleaned: {docHash: pages}, folders: {name: {cleaned,
// partly, counted}}}: the clean-up status of the folder's rows, read again whenever clean-ups
// change.
Json browseStatus(const Json& args, CommandContext& context) {
  const library::LibraryContext libraries = libraryContextFor(context);
  const OpenedLibrary opened = openLibrary(libraries, args);
  const auto listing = cleanup::cleanupListing(cleanup::LibraryCleanups(libraries, opened.folder.id).places(), opened.folder.id);
  const auto index = library::IndexCache::shared().get(opened.folder.id, opened.request.root);
  Json folders = Json::object();
  for (const auto& [name, tally] : viewer::tallySubfolderCleanups(index->snapshot(), listing, opened.request.subpath)) {
    folders[name] = {{"cleaned", tally.cleaned}, {"partly", tally.partly}, {"counted", tally.counted}};
  }
  return Json{{"cleaned", viewer::cleanedPageCounts(listing)}, {"folders", folders}};
}

// library_grant {id} -> {granted}: the folder picker, whose choice becomes the library's folder.
Json grant(const Json& args, CommandContext& context) {
  const library::LibraryContext libraries = libraryContextFor(context);
  const std::string id = args.at("id").get<std::string>();
  const auto chosen = context.requireServices().pickFolder(context.windowLabel, "Select this library's folder", "");
  if (!chosen) return Json{{"granted", false}};
  const auto guard = library::lockLibrary(id);
  library::LibraryAccess(libraries.database).storeFolder(id, *chosen);
  return Json{{"granted", true}};
}

}  // namespace

void endWindowBrowse(const std::string& windowLabel) { listings().end(windowLabel); }

void addLibraryBrowseCommands(CommandTable& table) {
  table.addWindowEnd(endWindowBrowse);
  table.add("library_browse", browse);
  table.add("library_browse_status", browseStatus);
  table.add("library_grant", grant);
}

}  // namespace quillmark::host
