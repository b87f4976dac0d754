// quillmark-cli grep: the search language over plain UTF-8 text files, a grep that understands
// OCR errors. A file is one page, or several separated by form feeds. Exit status as grep's:
// 0 something matched, 1 nothing did, 2 an error (a file that cannot be read, a bad query).
// Files are searched on several threads; output keeps the order of the files given.

#include "cli/output.hpp"
#include "cli/flags.hpp"
#include "core/search/page_search.hpp"
#include "core/search/page_stream.hpp"
#include "core/search/query_matcher.hpp"
#include "core/search/query_parser.hpp"
#include "core/platform/file_bytes.hpp"
#include "core/util/error.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace quillmark::cli {
namespace {

constexpr int kExitMatched = 0;
constexpr int kExitNoMatch = 1;
constexpr int kExitError = 2;
// Files searched at once; more threads than cores only add memory.
constexpr std::size_t kMaxWorkers = 8;

struct GrepOptions {
  std::string query;
  std::vector<std::string> files;
  bool count = false;
  bool json = false;
};

struct FileResult {
  std::size_t matches = 0;
  std::string output;  // lines to print, each ending in a newline
  std::string error;   // why the file could not be searched; empty when it was
};

void addMatchLine(const GrepOptions& options, const std::string& path, std::size_t page,
                  const search::PageMatch& match, FileResult& result) {
  if (!options.json) {
    result.output += path + ":" + std::to_string(page) + ": " + match.context + "\n";
    return;
  }
  const nlohmann::ordered_json line = {
      {"type", "match"},          {"file", path},   {"page", page},
      {"start", match.range.start}, {"length", match.range.length}, {"line", match.position.line},
      {"column", match.position.offset}, {"context", match.context}};
  result.output += line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

// Read through a window of bounded size (search::searchStream), so one large file costs no
// more memory than many small ones.
FileResult searchFile(const GrepOptions& options, const search::PageSearcher& searcher, const std::string& path) {
  platform::FileReader file(path);
  const search::ByteSource source = [&](char* into, std::size_t capacity) { return file.read(into, capacity); };
  FileResult result;
  if (options.count) {
    result.matches = search::countStream(searcher, source);
    return result;
  }
  search::searchStream(searcher, source, true, [&](std::size_t page, search::PageMatch&& match) {
    ++result.matches;
    addMatchLine(options, path, page, match, result);
  });
  return result;
}

void printCount(const GrepOptions& options, const std::string& path, std::size_t matches) {
  if (options.json) {
    printJsonLine({{"type", "count"}, {"file", path}, {"matches", matches}});
  } else {
    printLine(path + ":" + std::to_string(matches));
  }
}

FileResult searchPath(const GrepOptions& options, const search::PageSearcher& searcher, const std::string& path) {
  // Runs on a worker thread: every failure comes back as a value.
  try {
    return searchFile(options, searcher, path);
  } catch (const util::Error& failure) {  // its message names the file
    return FileResult{0, "", failure.what()};
  } catch (const std::exception& failure) {
    return FileResult{0, "", path + ": " + failure.what()};
  }
}

// Searches the files on several threads and hands each result to `report` in the order the
// files were given, so output reads as if the files were searched one after another.
template <typename Report>
void searchInOrder(const GrepOptions& options, const search::PageSearcher& searcher, Report report) {
  const std::size_t count = options.files.size();
  std::vector<std::optional<FileResult>> results(count);
  std::mutex lock;
  std::condition_variable ready;
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    for (std::size_t index = next++; index < count; index = next++) {
      FileResult result = searchPath(options, searcher, options.files[index]);
      std::lock_guard guard(lock);
      results[index] = std::move(result);
      ready.notify_all();
    }
  };
  const std::size_t workerCount = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, kMaxWorkers);
  std::vector<std::jthread> workers;
  for (std::size_t i = 0; i < std::min(workerCount, count); ++i) workers.emplace_back(work);
  for (std::size_t index = 0; index < count; ++index) {
    std::unique_lock guard(lock);
    ready.wait(guard, [&] { return results[index].has_value(); });
    FileResult result = std::move(*results[index]);
    results[index].reset();
    guard.unlock();
    report(options.files[index], result);
  }
}

int runGrep(GrepOptions options, const CommonOptions& common) {
  options.json = common.json;
  std::string queryText;
  try {
    queryText = search::checkedQueryText(options.query);
  } catch (const util::Error& error) {
    printError(error.what());
    return kExitError;
  }
  const search::CompiledQuery query(search::parseQuery(queryText));
  const search::PageSearcher searcher(query);
  bool failed = false;
  std::size_t total = 0;
  searchInOrder(options, searcher, [&](const std::string& path, FileResult& result) {
    if (!result.error.empty()) {
      printError(result.error);
      failed = true;
      return;
    }
    total += result.matches;
    if (options.count) printCount(options, path, result.matches);
    if (!result.output.empty()) {
      result.output.pop_back();
      printLine(result.output);
    }
  });
  if (failed) return kExitError;
  return total > 0 ? kExitMatched : kExitNoMatch;
}

}  // namespace

Verb grepVerb() {
  return makeVerb<GrepOptions>({
      .name = "grep",
      .summary = "Search text files with the OCR-tolerant query language",
      .operands = "QUERY FILE...",
      .description = "Searches UTF-8 text files with the Quillmark query language and prints each\n"
                     "match as FILE:PAGE: context, the match between \u27E6 and \u27E7. A file is one page,\n"
                     "or several separated by form feeds. The query is one argument: quote it.\n\n"
                     "  word          whole word; ? one character, * any run (Car*, Jens?n)\n"
                     "  \"a phrase\"    exact phrase           +word / -word   must include / reject page\n"
                     "  word~         OCR-tolerant word      ~\"a phrase\"~L   OCR-tolerant phrase, level 1-5\n"
                     "  \"a b\"~N       within N words         -word~N         drop matches within N words\n"
                     "  word~N        N edits (at most 2)    word~~N         same, joining split words",
      .exitStatus = "Exit status: 0 something matched, 1 nothing matched, 2 an error (a file that\n"
                    "cannot be read, a query under 3 characters, a usage error).",
      .flags = {{"--count", "", "print the number of matches per file instead",
                 [](GrepOptions& options, const std::string&) { options.count = true; }, "-c"}},
      .jsonHelp = "JSON Lines: {\"type\":\"match\"|\"count\", ...}",
      // A query may start with '-' (-obituary).
      .dashOperands = true,
      .takeOperands =
          [](GrepOptions& options, std::vector<std::string> operands) {
            if (operands.size() < 2) throw UsageError{"grep needs a query and at least one file"};
            options.query = operands.front();
            options.files.assign(operands.begin() + 1, operands.end());
          },
      .run = runGrep,
  });
}

}  // namespace quillmark::cli
