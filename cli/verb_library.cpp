// quillmark-cli library: register folders of OCR'd PDFs, build their search cache, read the
// page text the index holds. Shares the registry and folder references with the desktop app,
// so a library added here appears there and the reverse.

#include "cli/verb_library.hpp"

#include "cli/interrupt.hpp"
#include "cli/output.hpp"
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

#include <cstdio>

namespace quillmark::cli {

namespace fs = std::filesystem;
using library::LibraryContext;

// Builds the context every library command uses from the resolved working folder, the shared app
// database and the given log. The header defaults the log to stderrLog(); callers pass their own
// log when messages must go to a progress bar instead.
LibraryContext libraryContext(const CommonOptions& common, library::LibraryLog log) {
  return {resolveWorkingFolder(common), platform::AppDatabase::shared(), std::move(log)};
}

// Lists every library of the context and picks the one whose id or name equals key. An unmatched
// key surfaces as whatever findLibraryByIdOrName throws, so callers get a found folder or an
// exception.
library::LibraryFolder findLibrary(const LibraryContext& context, const std::string& key) {
  return library::findLibraryByIdOrName(library::listLibraries(context), key);
}

// Turns FILE into the path the library uses. If FILE names an existing regular file under root,
// the result is its path below root with forward slashes: root /data/papers and FILE
// /data/papers/1901/a.pdf give "1901/a.pdf". Otherwise FILE is returned unchanged, so a path
// already written relative to the library still works.
std::string relativePathOf(const fs::path& root, const std::string& file) {
  std::error_code error;
  // FILE is made absolute against the current directory before canonicalising, so a path typed
  // from inside the library folder resolves the same as an absolute one.
  const fs::path given = fs::weakly_canonical(fs::absolute(file, error), error);
  if (!error && fs::is_regular_file(given, error)) {
    const fs::path relative = given.lexically_relative(fs::weakly_canonical(root, error));
    // A relative path starting with ".." means the file lies outside root, and an empty one means
    // it is root itself; both fall through to returning FILE as written.
    if (!relative.empty() && *relative.begin() != "..") return relative.generic_string();
  }
  return file;
}

// Resolves LIB and FILE in one go for commands that read one PDF. The library is found first, then
// its readable root, then FILE is made relative to that root; a failed lookup throws before any
// file is opened.
NamedLibraryFile namedLibraryFile(const CommonOptions& common, const std::string& key, const std::string& file) {
  LibraryContext context = libraryContext(common);
  auto folder = findLibrary(context, key);
  fs::path root = library::readableRoot(context, folder);
  std::string relativePath = relativePathOf(root, file);
  return {std::move(context), std::move(folder), std::move(root), std::move(relativePath)};
}

// Checks the count of positional operands against the expected names and returns them unchanged
// when they match. Too many operands reports the first extra one: names {"LIB"} with operands
// {"a","b"} give "unexpected argument 'b'". Too few lists every name, e.g. "library text needs LIB
// FILE".
std::vector<std::string> takeOperands(const std::string& command, std::vector<std::string> operands,
                                      const std::vector<std::string>& names) {
  if (operands.size() == names.size()) return operands;
  std::string wanted;
  // Joins the names with single spaces; the result is only used for the too-few message.
  for (const auto& name : names) wanted += (wanted.empty() ? "" : " ") + name;
  if (operands.size() > names.size()) throw UsageError{"unexpected argument '" + operands[names.size()] + "'"};
  throw UsageError{command + " needs " + wanted};
}

namespace {

// Shared first sentence of the description of each verb here that takes LIB.
const std::string kLibHelp = "LIB is a library's id or name.";

// Parsed form of library add: the DIR operand and the optional --name value.
struct AddOptions {
  std::string folder;
  std::optional<std::string> name;
};

// Registers the folder, then counts its PDFs under a progress bar and prints the library's row.
// The InterruptStop is created first, so Ctrl+C during the count stops it through the token.
int runAdd(const AddOptions& options, const CommonOptions& common) {
  const InterruptStop interrupt;
  // The add itself runs with no log; the count below gets the progress bar's log instead.
  const LibraryContext context = libraryContext(common, {});
  const auto added = library::addLibrary(context, options.folder, options.name);
  // A folder that was in the Library before is reattached; the notice goes to stderr so stdout
  // keeps only the row.
  if (added.reattached) printError("\"" + added.library.name + "\" was in the Library before: its cache is kept");
  LibraryProgressBar bar;
  // Same working folder and database as the add, with only the log swapped for the bar's, so
  // messages during the count go through the bar.
  const LibraryContext counting{context.workingFolder, context.database, bar.log()};
  const auto counted = library::countLibrary(counting, added.library, added.root, library::CountReason::Added,
                                             [&](const library::LibraryProgress& p) { bar.show(p); }, interrupt.token());
  // The status line is closed before the row is printed, so the row starts on a clean line.
  bar.finish();
  auto shown = added.library;
  // On a cancelled count the row keeps the file count addLibrary returned rather than a partial
  // number.
  if (!counted.cancelled) shown.fileCount = counted.count;
  printLibrary(shown, added.root, common.json);
  // A cancelled count still leaves the library added; only the exit status differs.
  return counted.cancelled ? kExitCancelled : kExitSuccess;
}

Verb addVerb() {
  return makeVerb<AddOptions>({
      .name = "library add",
      .summary = "Register a folder of OCR'd PDFs (subfolders included) and count its PDFs",
      .operands = "DIR",
      .description = "Adds DIR to the Library and prints its row, as 'library list' does. A folder that was\n"
                     "in the Library before comes back under its old id, with its cache and clean-ups.",
      .exitStatus = "Exit status: 0 success, 1 failed (not a folder, already in the Library), 2 usage error,\n"
                    "130 Ctrl+C stopped the count.",
      .flags = {{"--name", "N", "the library's name; default: the folder's name",
                 [](AddOptions& options, const std::string& value) { options.name = value; }}},
      .workingFolder = true,
      .takeOperands =
          [](AddOptions& options, std::vector<std::string> operands) {
            // Exactly one operand: index 0 always exists because takeOperands throws on any other
            // count.
            options.folder = takeOperands("library add", std::move(operands), {"DIR"})[0];
          },
      .run = runAdd,
  });
}

// Prints one row per library in the order listLibraries returns them, each with the folder stored
// for its id in the database.
int runList(const Operands&, const CommonOptions& common) {
  const LibraryContext context = libraryContext(common);
  library::LibraryAccess access(context.database);
  for (const auto& folder : library::listLibraries(context)) {
    printLibrary(folder, access.storedFolder(folder.id), common.json);
  }
  return kExitSuccess;
}

Verb listVerb() {
  return makeVerb<Operands>({
      .name = "library list",
      .summary = "One row per library: id, name, PDFs, last indexed, folder",
      .description = "Rows are tab-separated, in the order the libraries were added.",
      .exitStatus = "Exit status: 0 success, 1 failed (the Library list cannot be read), 2 usage error.",
      .workingFolder = true,
      .run = runList,
  });
}

// Options of the verbs that take only LIB.
struct LibraryOperand {
  std::string library;
};

// The command name is passed in so the usage error names the verb that was called.
void takeLibrary(LibraryOperand& options, std::vector<std::string> operands, const std::string& command) {
  options.library = takeOperands(command, std::move(operands), {"LIB"})[0];
}

// Prints the failures the build kept, walking recentFailures from its last entry back to its
// first. It then prints one summary line, or one JSON "index" line that also carries a cancelled
// field.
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
    // Text form, e.g. "120 PDFs: 5 built, 112 cached, 3 failed"; a cancelled build adds that the
    // index is partial.
    printLine(std::to_string(progress.scanned) + " PDFs: " + std::to_string(progress.built) + " built, " +
              std::to_string(progress.skipped) + " cached, " + std::to_string(progress.failed) + " failed" +
              (outcome.cancelled ? " (cancelled; the index is partial)" : ""));
  }
}

// Builds the search cache of one library. The build stops on the run's token, not on the
// interrupt's; the stop_callback forwards Ctrl+C to run.stop().
int runIndex(const LibraryOperand& options, const CommonOptions& common) {
  const InterruptStop interrupt;
  LibraryProgressBar bar;
  const LibraryContext context = libraryContext(common, bar.log());
  const auto folder = findLibrary(context, options.library);
  const fs::path root = library::readableRoot(context, folder);
  // Registers this build with the shared LibraryRuns under the library id; the returned run
  // supplies the stop token the build watches.
  auto run = library::LibraryRuns::shared().begin(folder.id);
  // Declared after run, so it is destroyed first and the callback can never reach a run that is
  // already gone.
  const std::stop_callback onInterrupt(interrupt.token(), [&run] { run.stop(); });
  const auto outcome = library::buildSearchCache(
      {context.workingFolder, folder, root}, {[&](const library::LibraryProgress& p) { bar.show(p); }, context.log},
      run.token());
  bar.finish();
  printOutcome(outcome, common.json);
  // Cancellation wins over failures. A cancelled build with failed PDFs exits kExitCancelled; a
  // finished one with any failure exits kExitSomeFailed.
  if (outcome.cancelled) return kExitCancelled;
  return outcome.progress.failed > 0 ? kExitSomeFailed : kExitSuccess;
}

Verb indexVerb() {
  return makeVerb<LibraryOperand>({
      .name = "library index",
      .summary = "Build the search cache: the page text of every new or changed PDF",
      .operands = "LIB",
      .description = kLibHelp + " The page text goes into the library's QUILLMARK_CACHE folder; PDFs\n"
                                "whose size and time are unchanged are not opened again. A progress bar shows on a\n"
                                "terminal; PDFs that fail are listed on stderr and the build carries on.",
      .notes = "Ctrl+C stops the build and keeps what was done as a partial index.",
      .exitStatus = "Exit status: 0 success, 1 failed, 2 usage error, 3 finished with some PDFs failed,\n"
                    "130 cancelled with Ctrl+C.",
      .workingFolder = true,
      .takeOperands = [](LibraryOperand& options,
                         std::vector<std::string> operands) { takeLibrary(options, std::move(operands), "library index"); },
      .run = runIndex,
  });
}

// LIB and the new NAME of library rename.
struct RenameOptions {
  std::string library;
  std::string name;
};

int runRename(const RenameOptions& options, const CommonOptions& common) {
  const LibraryContext context = libraryContext(common);
  const auto folder = findLibrary(context, options.library);
  // Renames by the resolved id, so LIB may be given as the old name; the returned folder is what
  // gets printed.
  const auto renamed = library::renameLibrary(context, folder.id, options.name);
  printLibrary(renamed, library::LibraryAccess(context.database).storedFolder(renamed.id), common.json);
  return kExitSuccess;
}

Verb renameVerb() {
  return makeVerb<RenameOptions>({
      .name = "library rename",
      .summary = "Give a library a new name",
      .operands = "LIB NAME",
      .description = kLibHelp,
      .exitStatus = "Exit status: 0 success, 1 failed (no such library, an empty name), 2 usage error.",
      .workingFolder = true,
      .takeOperands =
          [](RenameOptions& options, std::vector<std::string> operands) {
            // Two operands in LIB NAME order; takeOperands guarantees both indices exist.
            const auto taken = takeOperands("library rename", std::move(operands), {"LIB", "NAME"});
            options.library = taken[0];
            options.name = taken[1];
          },
      .run = runRename,
  });
}

// LIB plus the core remove options, which --delete-cache and --delete-cleanups switch on.
struct RemoveOptions {
  std::string library;
  library::RemoveOptions remove;
};

int runRemove(const RemoveOptions& options, const CommonOptions& common) {
  const LibraryContext context = libraryContext(common);
  // The library is looked up before anything is removed, so an unknown LIB fails on the lookup and
  // nothing changes.
  library::removeLibrary(context, findLibrary(context, options.library).id, options.remove);
  return kExitSuccess;
}

Verb removeVerb() {
  return makeVerb<RemoveOptions>({
      .name = "library remove",
      .summary = "Remove a library from the Library; its PDFs are never touched",
      .operands = "LIB",
      .description = kLibHelp + " The search cache and the AI clean-ups are kept unless asked\n"
                                "otherwise, so adding the folder again brings them back.",
      .exitStatus = "Exit status: 0 success, 1 failed (the cache could not be deleted; the library stays),\n"
                    "2 usage error.",
      .flags =
          {
              {"--delete-cache", "", "also delete the search cache",
               [](RemoveOptions& options, const std::string&) { options.remove.deleteSearchCache = true; }},
              {"--delete-cleanups", "", "also delete the AI clean-ups; they cannot be recovered",
               [](RemoveOptions& options, const std::string&) { options.remove.deleteCleanups = true; }},
          },
      .workingFolder = true,
      .takeOperands =
          [](RemoveOptions& options, std::vector<std::string> operands) {
            options.library = takeOperands("library remove", std::move(operands), {"LIB"})[0];
          },
      .run = runRemove,
  });
}

// Options of library text; --page fills page through pageFlag, which only accepts 1 up to
// kMaxPageNumber.
struct TextOptions {
  std::string library;
  std::string file;
  int page = 0;  // 0: every page
};

// Prints the page text of one PDF as documentTextForSearching returns it, either every page or
// only --page. A null result is reported as no such PDF in the library.
int runText(const TextOptions& options, const CommonOptions& common) {
  const InterruptStop interrupt;
  const auto [context, folder, root, relativePath] = namedLibraryFile(common, options.library, options.file);
  const auto document = library::documentTextForSearching({context.workingFolder, folder.id, root}, relativePath,
                                                          interrupt.token());
  if (!document) throw util::Error(util::ErrorKind::Invalid, "No PDF " + relativePath + " in \"" + folder.name + "\"");
  // Page 0 never exceeds the count, so runs without --page pass this check. A page beyond the last
  // is an error raised before anything is printed.
  if (options.page > static_cast<int>(document->pages.size())) {
    throw util::Error(util::ErrorKind::Invalid, relativePath + " has no page " + std::to_string(options.page));
  }
  bool first = true;
  for (const auto& page : document->pages) {
    // Pages are chosen by their pageNumber field, not by their position in the vector.
    if (options.page != 0 && page.pageNumber != options.page) continue;
    if (common.json) {
      printJsonLine(typedLine("page", page));
    } else {
      // Pages are separated by a form feed, as pdftotext separates them.
      std::fputs((first ? page.text : "\f" + page.text).c_str(), stdout);
    }
    // Set only after a page is printed, so skipped pages don't count. Three pages A, B and C print
    // as "A\fB\fC", with no trailing form feed.
    first = false;
  }
  // The text went to stdout with fputs, so it is flushed here; in JSON mode the lines went through
  // printJsonLine instead.
  if (!common.json) std::fflush(stdout);
  return kExitSuccess;
}

Verb textVerb() {
  return makeVerb<TextOptions>({
      .name = "library text",
      .summary = "The page text of a library PDF as the search cache holds it",
      .operands = "LIB FILE",
      .description = kLibHelp + " FILE is the PDF's path inside the library, or its path on disk.\n"
                                "Pages are separated by a form feed; a PDF not yet in the cache is read now.",
      .exitStatus = "Exit status: 0 success, 1 failed (no such PDF or page), 2 usage error.",
      .flags = {pageFlag(&TextOptions::page, "only this page")},
      .workingFolder = true,
      .takeOperands =
          [](TextOptions& options, std::vector<std::string> operands) {
            const auto taken = takeOperands("library text", std::move(operands), {"LIB", "FILE"});
            options.library = taken[0];
            options.file = taken[1];
          },
      .run = runText,
  });
}

}  // namespace

// Gathers the library subcommands under one "library" group: those of this file first, then the
// ones the header declares from the other files.
Verb libraryVerb() {
  return makeVerbGroup("library", "Register folders of OCR'd PDFs, build their search cache, clean pages with AI",
                       "The Library is kept in the working folder and shared with the desktop app.",
                       {addVerb(), listVerb(), indexVerb(), renameVerb(), removeVerb(), textVerb(), librarySplitVerb(),
                        libraryCleanupVerb(), libraryCleanupsVerb(), libraryCleanupBatchVerb(), libraryCleanupJobsVerb(),
                        librarySearchVerb(), libraryWriteBackVerb(),
                        libraryRestoreVerb(), libraryPageXmlVerb(), libraryClipVerb()});
}

}  // namespace quillmark::cli
