// quillmark-cli library search: the search language over the page texts and clean-ups of the
// Library, as the desktop app's search bar runs it. Results are printed as the run hands them
// over; exit status as grep's.

#include "cli/interrupt.hpp"
#include "cli/output.hpp"
#include "cli/verb_library.hpp"
#include "core/search/run/search_run.hpp"
#include "core/util/error.hpp"

#include <map>

namespace quillmark::cli {
namespace {

// These follow grep's convention. 0 is returned when at least one result was printed or counted,
// and 1 when none was. 2 is returned when the library context or the request could not be built,
// or when the run reports a denied permission.
constexpr int kExitMatched = 0;
constexpr int kExitNoMatch = 1;
constexpr int kExitError = 2;
// This is the upper bound for --limit. wholeNumber is called with a lower bound of 1, so a limit
// of 0 can only mean that --limit was not given.
constexpr int kMaxLimit = 1'000'000'000;

struct SearchOptions {
  std::string query;
  std::optional<std::string> library;
  std::vector<std::string> folders;
  bool count = false;
  std::int64_t limit = 0;  // 0: every result
};

// Prints results as they come, up to the limit, and keeps the counts per file for -c.
class ResultPrinter {
public:
  // The printer keeps references to the options and the stop source. In runSearch both are locals
  // declared before the printer, so they outlive it.
  ResultPrinter(const SearchOptions& options, bool json, bool severalLibraries, std::stop_source& stop)
      : options_(options), json_(json), severalLibraries_(severalLibraries), stop_(stop) {}

  // This is called once per batch that the search listener hands over. A batch is either counted
  // whole, or expanded into results one by one with the limit checked before each. Reaching the
  // limit requests a stop on the shared source. Any batch that still arrives afterwards returns at
  // its first result.
  void print(const std::vector<search::PageHits>& pages, const std::map<std::string, std::string>& names) {
    for (const auto& page : pages) {
      // This applies to a count with no limit. The page's match count is added at once, with no
      // need to expand results. printed_ still grows by the match count, so the exit status
      // reflects matches found.
      if (options_.count && options_.limit == 0) {
        countPage(fileOf(page.document, names), page.matches.size());
        printed_ += static_cast<std::int64_t>(page.matches.size());
        continue;
      }
      for (const auto& result : search::resultsOf(page)) {
        // The check comes before the increment, so exactly `limit` results get through. With a
        // limit of 3, results 1–3 are handled and the fourth triggers the stop.
        if (options_.limit > 0 && printed_ >= options_.limit) {
          stop_.request_stop();
          return;
        }
        ++printed_;
        const std::string file = fileOf(result.document, names);
        // This applies to a count with a limit. Counting goes one result at a time, so a file's
        // count stops where the limit cut the run off.
        if (options_.count) {
          countPage(file, 1);
        } else if (json_) {
          // "type" and "file" come first in the ordered object. The result's own fields are merged
          // after them, and update replaces any key with the same name.
          nlohmann::ordered_json line = {{"type", "match"}, {"file", file}};
          line.update(nlohmann::ordered_json(result));
          printJsonLine(line);
        } else {
          // The whole line, file path included, goes through terminalSafe. Example:
          // "Letters/1901.pdf:4:ocr: …context…".
          printLine(terminalSafe(file + ":" + std::to_string(result.pageNumber) + ":" + search::sourceName(result.source) +
                                 ": " + result.context));
        }
      }
    }
  }

  // This is called once after the run. Files appear in order of first appearance through order_,
  // not in the key order of counts_. When -c was not given, counts_ is empty and nothing is
  // printed.
  void printCounts() const {
    for (const auto& file : order_) {
      if (json_) {
        printJsonLine({{"type", "count"}, {"file", file}, {"matches", counts_.at(file)}});
      } else {
        printLine(terminalSafe(file + ":" + std::to_string(counts_.at(file))));
      }
    }
  }

  std::int64_t printed() const { return printed_; }

private:
  // A file is added to order_ only on first sight, so each file prints once. A page counted with 0
  // matches still creates an entry.
  void countPage(const std::string& file, std::size_t matches) {
    if (!counts_.contains(file)) order_.push_back(file);
    counts_[file] += static_cast<std::int64_t>(matches);
  }

  // The path inside the library, after the library's name when several are searched.
  std::string fileOf(const search::SearchedDocument& document, const std::map<std::string, std::string>& names) const {
    // Every libraryId that reaches here must be a key of names, or at() throws. runSearch fills
    // names from the request's libraries.
    if (!severalLibraries_) return document.relativePath;
    return names.at(document.libraryId) + "/" + document.relativePath;
  }

  const SearchOptions& options_;
  bool json_;
  bool severalLibraries_;
  std::stop_source& stop_;
  // This counts the results printed or counted so far. It drives both the limit and the final exit
  // status.
  std::int64_t printed_ = 0;
  std::map<std::string, std::int64_t> counts_;
  std::vector<std::string> order_;
};

// Only the building of the context and the request sits inside the try. A util::Error there
// becomes a message and exit 2. Errors raised later are not caught in this function.
int runSearch(const SearchOptions& options, const CommonOptions& common) {
  const InterruptStop interrupt;
  std::optional<library::LibraryContext> made;
  search::LibrarySearchRequest request;
  try {
    made.emplace(libraryContext(common));
    search::SearchScopeChoice scope;
    if (options.library) scope.libraries = {*options.library};
    // takeOperands rejects --folder without --library, so the key here is always the named library
    // rather than "".
    if (!options.folders.empty()) scope.subfolders[options.library.value_or("")] = options.folders;
    request = search::librarySearchRequest(*made, options.query, scope);
  } catch (const util::Error& failure) {
    printError(failure.what());
    return kExitError;
  }
  // made is optional only so that it can be built inside the try and used after it.
  const library::LibraryContext& context = *made;
  std::map<std::string, std::string> names;
  for (const auto& scoped : request.libraries) names[scoped.folder.id] = scoped.folder.name;
  std::stop_source stop;
  // Ctrl+C is forwarded into the same stop source that the printer uses for --limit. The search
  // therefore watches one token for both reasons to stop.
  const std::stop_callback onInterrupt(interrupt.token(), [&stop] { stop.request_stop(); });
  // Library names prefix file paths only when the request holds more than one library. With
  // --library given, paths are relative to that library.
  ResultPrinter printer(options, common.json, request.libraries.size() > 1, stop);
  // Only warnings reach stderr: the closing "Found …" line would repeat what stdout shows.
  const library::LibraryLog warnings = [log = context.log](const processing::LogEntry& entry) {
    if (entry.level != "info") log(entry);
  };
  // The first callable receives each batch of hits, and its progress argument is ignored. warnings
  // receives the log entries.
  const search::SearchListener listener{
      [&](std::vector<search::PageHits>&& hits, const search::SearchProgress&) { printer.print(hits, names); },
      warnings};
  // Counting needs no snippets: a query such as *** would otherwise make one for every word.
  const auto outcome =
      search::runLibrarySearch(context, request, listener, stop.get_token(), {.withContext = !options.count});
  // Counts are printed even after a stop, so a run cut short by the limit or by Ctrl+C still shows
  // its totals so far.
  printer.printCounts();
  // A denied permission takes precedence over an interruption, and an interruption takes
  // precedence over the match or no-match status.
  if (outcome.permissionDenied) return kExitError;
  if (interrupt.interrupted()) return kExitCancelled;
  return printer.printed() > 0 ? kExitMatched : kExitNoMatch;
}

}  // namespace

Verb librarySearchVerb() {
  return makeVerb<SearchOptions>({
      .name = "library search",
      .summary = "Search the page texts and AI clean-ups of the Library with the query language",
      .operands = "QUERY",
      .description =
          "Searches every library, or the one --library names, and prints each result as it is found:\n"
          "FILE:PAGE:SOURCE: context, with the match between \u27E6 and \u27E7. SOURCE is ocr (the PDF's text\n"
          "layer) or cleanup (the page's AI clean-up). FILE is the path inside the library, after the\n"
          "library's name when several are searched. A library whose search cache was built completely is\n"
          "read from its cache; any other is walked and its new texts cached. The query language is\n"
          "the one 'quillmark-cli grep --help' shows; quote the query.",
      .notes = "Results come in the order the PDFs are read, not sorted. Ctrl+C stops the search.",
      .exitStatus = "Exit status: 0 something matched, 1 nothing matched, 2 an error (a query under 3\n"
                    "characters, an unknown library, a library that cannot be read, a usage error),\n"
                    "130 stopped with Ctrl+C.",
      .flags =
          {
              {"--library", "ID|NAME", "search only this library",
               [](SearchOptions& options, const std::string& value) { options.library = value; }},
              {"--folder", "SUBPATH", "search only this folder of the library (needs --library)",
               [](SearchOptions& options, const std::string& value) { options.folders.push_back(value); }, "", true},
              {"--count", "", "print the number of results per file instead",
               [](SearchOptions& options, const std::string&) { options.count = true; }, "-c"},
              {"--limit", "N", "stop after N results",
               [](SearchOptions& options, const std::string& value) {
                 options.limit = wholeNumber("--limit", value, 1, kMaxLimit);
               }},
          },
      .workingFolder = true,
      .jsonHelp = "JSON Lines: {\"type\":\"match\", file, libraryId, docHash, fileName, relativePath,\n"
                  "pageNumber, source, matchStart, matchLength (UTF-16 code units), context, ...} or\n"
                  "{\"type\":\"count\", file, matches}",
      .dashOperands = true,
      .takeOperands =
          [](SearchOptions& options, std::vector<std::string> operands) {
            options.query = takeOperands("library search", std::move(operands), {"QUERY"})[0];
            if (!options.folders.empty() && !options.library) throw UsageError{"--folder needs --library"};
          },
      .run = runSearch,
  });
}

}  // namespace quillmark::cli
