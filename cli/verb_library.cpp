// quillmark-cli library: register folders of OCR'd PDFs, build their search cache, read the
// page text the index holds. Shares the registry and folder references with the desktop app,
// so a library added here appears there and the reverse.

#include "cli/interrupt.hpp"
#include "cli/library_printer.hpp"
#include "cli/output.hpp"
#include "cli/verb.hpp"
#include "cli/working_folder_option.hpp"
#include "core/library/add_library.hpp"
#include "core/library/build_search_cache.hpp"
#include "core/library/document_text_access.hpp"
#include "core/library/library_access.hpp"
#include "core/library/library_runs.hpp"
#include "core/library/list_libraries.hpp"
#include "core/library/remove_library.hpp"
#include "core/library/rescan_library.hpp"
#include "core/util/error.hpp"

#include <charconv>

namespace quillmark::cli {
namespace {

namespace fs = std::filesystem;
using library::LibraryContext;

// The arguments after the subcommand: positionals, and the options it accepts.
struct Parsed {
  std::vector<std::string> positionals;
  std::map<std::string, std::string> values;  // --name N, --page N
  std::set<std::string> flags;                // --delete-cache, ...
};

Parsed parse(const std::vector<std::string>& rest, const std::set<std::string>& valueOptions,
             const std::set<std::string>& flagOptions, size_t positionals) {
  Parsed parsed;
  for (size_t i = 1; i < rest.size(); ++i) {
    const std::string& argument = rest[i];
    if (valueOptions.contains(argument)) {
      if (i + 1 >= rest.size()) throw UsageError{argument + " needs a value"};
      parsed.values[argument] = rest[++i];
    } else if (flagOptions.contains(argument)) {
      parsed.flags.insert(argument);
    } else if (argument.starts_with("--")) {
      throw UsageError{"unknown option '" + argument + "'"};
    } else {
      parsed.positionals.push_back(argument);
    }
  }
  if (parsed.positionals.size() != positionals) {
    throw UsageError{"library " + rest[0] + " takes " + std::to_string(positionals) + " argument" +
                     (positionals == 1 ? "" : "s")};
  }
  return parsed;
}

LibraryContext contextFor(const VerbArguments& arguments, library::LibraryLog log = stderrLog()) {
  return {resolveWorkingFolder(arguments.common), platform::AppDatabase::shared(), std::move(log)};
}

library::LibraryFolder findLibrary(const LibraryContext& context, const std::string& key) {
  return library::findLibraryByIdOrName(library::listLibraries(context), key);
}

int runAdd(const VerbArguments& arguments) {
  const InterruptStop interrupt;
  const Parsed parsed = parse(arguments.rest, {"--name"}, {}, 1);
  const LibraryContext context = contextFor(arguments, {});
  std::optional<std::string> name;
  if (const auto given = parsed.values.find("--name"); given != parsed.values.end()) name = given->second;
  const auto added = library::addLibrary(context, parsed.positionals[0], name);
  if (added.reattached) printError("\"" + added.library.name + "\" was in the Library before: its cache is kept");
  LibraryProgressBar bar;
  const LibraryContext counting{context.workingFolder, context.database, bar.log()};
  const auto counted = library::countLibrary(counting, added.library, added.root, library::CountReason::Added,
                                             [&](const library::LibraryProgress& p) { bar.show(p); }, interrupt.token());
  bar.finish();
  auto shown = added.library;
  if (!counted.cancelled) shown.fileCount = counted.count;
  printLibrary(shown, added.root, arguments.common.json);
  return counted.cancelled ? kExitCancelled : kExitSuccess;
}

int runList(const VerbArguments& arguments) {
  parse(arguments.rest, {}, {}, 0);
  const LibraryContext context = contextFor(arguments);
  library::LibraryAccess access(context.database);
  for (const auto& folder : library::listLibraries(context)) {
    printLibrary(folder, access.storedFolder(folder.id), arguments.common.json);
  }
  return kExitSuccess;
}

void printOutcome(const library::BuildOutcome& outcome, bool json) {
  for (auto failure = outcome.progress.recentFailures.rbegin(); failure != outcome.progress.recentFailures.rend();
       ++failure) {
    printError("✗ " + failure->relativePath + ": " + failure->reason);
  }
  const auto& progress = outcome.progress;
  if (json) {
    nlohmann::ordered_json line = typedLine("index", progress);
    line["cancelled"] = outcome.cancelled;
    printJsonLine(line);
  } else {
    printLine(std::to_string(progress.scanned) + " PDFs: " + std::to_string(progress.built) + " built, " +
              std::to_string(progress.skipped) + " cached, " + std::to_string(progress.failed) + " failed" +
              (outcome.cancelled ? " (cancelled; the index is partial)" : ""));
  }
}

int runIndex(const VerbArguments& arguments) {
  const InterruptStop interrupt;
  const Parsed parsed = parse(arguments.rest, {}, {}, 1);
  LibraryProgressBar bar;
  const LibraryContext context = contextFor(arguments, bar.log());
  const auto folder = findLibrary(context, parsed.positionals[0]);
  const fs::path root = library::readableRoot(context, folder);
  auto run = library::LibraryRuns::shared().begin(folder.id);
  const std::stop_callback onInterrupt(interrupt.token(), [&run] { run.stop(); });
  const auto outcome = library::buildSearchCache(
      {context.workingFolder, folder, root}, {[&](const library::LibraryProgress& p) { bar.show(p); }, context.log},
      run.token());
  bar.finish();
  printOutcome(outcome, arguments.common.json);
  if (outcome.cancelled) return kExitCancelled;
  return outcome.progress.failed > 0 ? kExitSomeFailed : kExitSuccess;
}

int runRename(const VerbArguments& arguments) {
  const Parsed parsed = parse(arguments.rest, {}, {}, 2);
  const LibraryContext context = contextFor(arguments);
  const auto folder = findLibrary(context, parsed.positionals[0]);
  const auto renamed = library::renameLibrary(context, folder.id, parsed.positionals[1]);
  printLibrary(renamed, library::LibraryAccess(context.database).storedFolder(renamed.id), arguments.common.json);
  return kExitSuccess;
}

int runRemove(const VerbArguments& arguments) {
  const Parsed parsed = parse(arguments.rest, {}, {"--delete-cache", "--delete-cleanups"}, 1);
  const LibraryContext context = contextFor(arguments);
  const auto folder = findLibrary(context, parsed.positionals[0]);
  library::removeLibrary(context, folder.id,
                         {.deleteSearchCache = parsed.flags.contains("--delete-cache"),
                          .deleteCleanups = parsed.flags.contains("--delete-cleanups")});
  return kExitSuccess;
}

// FILE as the library names it: a path inside the library folder (absolute or from here), else
// the path relative to the library root as it is written.
std::string relativePathOf(const fs::path& root, const std::string& file) {
  std::error_code error;
  const fs::path given = fs::weakly_canonical(fs::absolute(file, error), error);
  if (!error && fs::is_regular_file(given, error)) {
    const fs::path relative = given.lexically_relative(fs::weakly_canonical(root, error));
    if (!relative.empty() && *relative.begin() != "..") return relative.generic_string();
  }
  return file;
}

int parsePage(const Parsed& parsed) {
  const auto page = parsed.values.find("--page");
  if (page == parsed.values.end()) return 0;
  int number = 0;
  const auto [end, error] = std::from_chars(page->second.data(), page->second.data() + page->second.size(), number);
  if (error != std::errc() || end != page->second.data() + page->second.size() || number < 1) {
    throw UsageError{"--page needs a page number from 1"};
  }
  return number;
}

int runText(const VerbArguments& arguments) {
  const InterruptStop interrupt;
  const Parsed parsed = parse(arguments.rest, {"--page"}, {}, 2);
  const int pageNumber = parsePage(parsed);
  const LibraryContext context = contextFor(arguments);
  const auto folder = findLibrary(context, parsed.positionals[0]);
  const fs::path root = library::readableRoot(context, folder);
  const std::string relativePath = relativePathOf(root, parsed.positionals[1]);
  const auto document = library::documentTextForSearching({context.workingFolder, folder.id, root}, relativePath,
                                                          interrupt.token());
  if (!document) throw util::Error(util::ErrorKind::Invalid, "No PDF " + relativePath + " in \"" + folder.name + "\"");
  if (pageNumber > static_cast<int>(document->pages.size())) {
    throw util::Error(util::ErrorKind::Invalid, relativePath + " has no page " + std::to_string(pageNumber));
  }
  bool first = true;
  for (const auto& page : document->pages) {
    if (pageNumber != 0 && page.pageNumber != pageNumber) continue;
    if (arguments.common.json) {
      printJsonLine(typedLine("page", page));
    } else {
      // Pages are separated by a form feed, as pdftotext separates them.
      std::fputs((first ? page.text : "\f" + page.text).c_str(), stdout);
    }
    first = false;
  }
  if (!arguments.common.json) std::fflush(stdout);
  return kExitSuccess;
}

int runLibrary(const VerbArguments& arguments) {
  if (arguments.rest.empty()) throw UsageError{"library needs add, list, index, rename, remove or text"};
  static const std::map<std::string, int (*)(const VerbArguments&)> kSubcommands = {
      {"add", runAdd},       {"list", runList},     {"index", runIndex},
      {"rename", runRename}, {"remove", runRemove}, {"text", runText}};
  const auto subcommand = kSubcommands.find(arguments.rest[0]);
  if (subcommand == kSubcommands.end()) throw UsageError{"unknown library command '" + arguments.rest[0] + "'"};
  return subcommand->second(arguments);
}

}  // namespace

Verb libraryVerb() {
  return {.name = "library",
          .synopsis = "add DIR [--name N] | list | index LIB | rename LIB NAME | remove LIB [--delete-cache] "
                      "[--delete-cleanups] | text LIB FILE [--page N]  [--working-folder DIR] [--json]",
          .summary = "Register folders of OCR'd PDFs and build their search cache",
          .help = "LIB is a library's id or name. The Library is kept in the working folder and shared with\n"
                  "the desktop app.\n\n"
                  "  add DIR        registers DIR (subfolders included) and counts its PDFs\n"
                  "  list           one row per library: id, name, PDFs, last indexed, folder\n"
                  "  index LIB      extracts the page text of every new or changed PDF into the\n"
                  "                 library's QUILLMARK_CACHE folder; unchanged PDFs are not opened.\n"
                  "                 Ctrl+C stops it and keeps what was done as a partial index\n"
                  "  rename LIB NAME\n"
                  "  remove LIB     removes it from the Library; the PDFs are never touched, the search\n"
                  "                 cache and AI clean-ups are kept unless --delete-cache and\n"
                  "                 --delete-cleanups ask otherwise\n"
                  "  text LIB FILE  the page text of FILE as the index holds it (pages separated by a\n"
                  "                 form feed); FILE is its path inside the library\n\n"
                  "Exit status: 0 success, 1 failed, 2 usage error, 3 index finished with some PDFs failed,\n"
                  "130 cancelled with Ctrl+C.",
          .run = runLibrary};
}

}  // namespace quillmark::cli
