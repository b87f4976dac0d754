// quillmark-cli library split|cleanup|cleanups: one page of a library PDF cut into its column
// parts as a clean-up would send it, cleaned with the user's AI provider and stored, and the
// clean-ups a library holds.

#include "cli/interrupt.hpp"
#include "cli/output.hpp"
#include "cli/provider_choice.hpp"
#include "cli/verb_library.hpp"
#include "core/cleanup/cleanup_store.hpp"
#include "core/engine/cleanup_error.hpp"
#include "core/cleanup/library_cleanups.hpp"
#include "core/cleanup/library_page_cleanup.hpp"
#include "core/cleanup/split_page.hpp"
#include "core/library/doc_hash.hpp"
#include "core/library/document_text_access.hpp"
#include "core/library/library_access.hpp"
#include "core/library/list_libraries.hpp"
#include "core/library/search_index.hpp"
#include "core/platform/atomic_file.hpp"
#include "core/util/base64.hpp"
#include "core/util/error.hpp"

#include <cmath>
#include <cstdio>

namespace quillmark::cli {
namespace {

namespace fs = std::filesystem;
using library::LibraryContext;
using Json = nlohmann::ordered_json;

// Converts a render scale to dots per inch: a part scale of 2.0 gives 144 dpi.
constexpr double kPointsPerInch = 72;

// Options shared by split and cleanup; page stays 0 until --page sets it.
struct PageOptions {
  std::string library;
  std::string file;
  int page = 0;
  std::optional<fs::path> out;  // split: where the parts' images go
  ProviderFlags provider;       // cleanup
};

// Takes LIB and FILE and refuses a run without --page, since these verbs work on one page and 0
// means none was given.
void takeLibraryFile(PageOptions& options, std::vector<std::string> operands, const std::string& command) {
  const auto taken = takeOperands(command, std::move(operands), {"LIB", "FILE"});
  options.library = taken[0];
  options.file = taken[1];
  if (options.page == 0) throw UsageError{command + " needs --page N"};
}

// A fraction of the page with three decimals.
std::string fraction(double value) {
  // Three decimals, e.g. 0.5 gives "0.500".
  char text[16];
  std::snprintf(text, sizeof text, "%.3f", value);
  return text;
}

// The part's box, in fractions of the page, for the JSON output.
Json rectJson(const images::PageArea& rect) {
  return {{"x0", rect.x0}, {"x1", rect.x1}, {"y0", rect.y0}, {"y1", rect.y1}};
}

// {stem}-p{page}-part-{i}.jpg in DIR, written whole.
fs::path writePartImage(const fs::path& folder, const std::string& relativePath, int page, size_t part,
                        const std::string& imageBase64) {
  // The name is built from the file's stem, the page and the 1-based part: "1901/a.pdf", page 3,
  // part 2 give "a-p3-part-2.jpg" inside folder.
  const fs::path path = folder / (fs::path(relativePath).stem().string() + "-p" + std::to_string(page) + "-part-" +
                                  std::to_string(part) + ".jpg");
  // The image arrives base64-encoded and is decoded to bytes before the atomic write.
  platform::writeFileAtomic(path, util::base64Decode(imageBase64));
  return path;
}

void printSplitHead(const std::string& relativePath, int page, const cleanup::PageSplit& split, bool json) {
  // No parts means the page was not split.
  const size_t parts = split.parts ? split.parts->size() : 0;
  // partRenderScale derives the render scale from the native scale; times 72 points per inch it
  // gives the dpi, which is rounded when printed.
  const double dpi = cleanup::partRenderScale(split.nativeScale) * kPointsPerInch;
  if (json) {
    printJsonLine({{"type", "split"}, {"file", relativePath}, {"pageNumber", page}, {"nativeScale", split.nativeScale},
                   {"partDpi", std::lround(dpi)}, {"parts", parts}});
    return;
  }
  printLine(relativePath + " page " + std::to_string(page) + ": native image scale " + fraction(split.nativeScale) +
            ", parts drawn at " + std::to_string(std::lround(dpi)) + " dpi; " +
            (parts == 0 ? "not split, the page is cleaned whole" : std::to_string(parts) + " parts"));
}

// Prints one part. In JSON this is its rect, size, text and the image path if one was written; in
// text it is a blank line, a summary line and then the OCR text.
void printPart(size_t index, const cleanup::PagePart& part, const std::optional<fs::path>& image, bool json) {
  if (json) {
    Json line{{"type", "part"}, {"part", index}, {"rect", rectJson(part.rect)}, {"small", part.small},
              {"characters", part.ocrText.size()}, {"ocrText", part.ocrText}};
    if (image) line["image"] = image->string();
    printJsonLine(line);
    return;
  }
  printLine("");
  printLine("part " + std::to_string(index) + ": x " + fraction(part.rect.x0) + "-" + fraction(part.rect.x1) + ", y " +
            fraction(part.rect.y0) + "-" + fraction(part.rect.y1) + ", " + std::to_string(part.ocrText.size()) +
            " characters" + (part.small ? ", small" : "") + (image ? ", " + image->string() : ""));
  printLine(part.ocrText);
}

// Opens the PDF, checks that the page exists, splits it, then prints the head and each part
// numbered from 1. Part images are written only when --out is given.
int runSplit(const PageOptions& options, const CommonOptions& common) {
  const InterruptStop interrupt;
  const auto [context, folder, root, relativePath] = namedLibraryFile(common, options.library, options.file);
  const auto pdf = library::resolveLibraryFile(root, relativePath);
  // A null result from resolveLibraryFile is reported as no such PDF in the library.
  if (!pdf) throw util::Error(util::ErrorKind::Invalid, "No PDF " + relativePath + " in \"" + folder.name + "\"");
  images::PdfDocument document = images::PdfDocument::open(*pdf, interrupt.token());
  if (options.page > document.pageCount()) {
    throw util::Error(util::ErrorKind::Invalid, relativePath + " has no page " + std::to_string(options.page));
  }
  const cleanup::PageSplit split = cleanup::splitPage(document, options.page, interrupt.token());
  printSplitHead(relativePath, options.page, split, common.json);
  // An unsplit page prints only the head, and --out then creates no folder.
  if (!split.parts) return kExitSuccess;
  // The folder is created once before the loop, so each part's write finds it.
  if (options.out) fs::create_directories(*options.out);
  for (size_t i = 0; i < split.parts->size(); ++i) {
    const cleanup::PagePart& part = (*split.parts)[i];
    std::optional<fs::path> image;
    if (options.out) image = writePartImage(*options.out, relativePath, options.page, i + 1, part.imageBase64);
    printPart(i + 1, part, image, common.json);
  }
  return kExitSuccess;
}

// Description opening shared by the verbs that take LIB and FILE.
const std::string kFileHelp =
    "LIB is a library's id or name; FILE the PDF's path inside the library, or its path on disk.";

Verb splitVerb() {
  return makeVerb<PageOptions>({
      .name = "library split",
      .summary = "Cut a newspaper page into the column parts a clean-up sends",
      .operands = "LIB FILE",
      .description = kFileHelp + "\nPrints the page's native image scale and, for each part in reading order, its box (as\n"
                                 "fractions of the page), its length, whether it is small (an empty answer is accepted for\n"
                                 "it) and its OCR text. A page without a regular column grid is not split.",
      .exitStatus = "Exit status: 0 success (split or not), 1 failed, 2 usage error.",
      .flags =
          {
              pageFlag(&PageOptions::page, "the page, from 1", true),
              {"--out", "DIR", "also write each part's image (JPEG, as it is sent) into DIR",
               [](PageOptions& options, const std::string& value) { options.out = value; }},
          },
      .workingFolder = true,
      .takeOperands = [](PageOptions& options,
                         std::vector<std::string> operands) { takeLibraryFile(options, std::move(operands), "library split"); },
      .run = runSplit,
  });
}

// Cleans one page and stores the result. The cleaned text goes to stdout and the summary with its
// cost to stderr, so stdout holds the text alone.
int runCleanup(const PageOptions& options, const CommonOptions& common) {
  const InterruptStop interrupt;
  const LibraryContext context = libraryContext(common);
  const auto folder = findLibrary(context, options.library);
  // FILE is made relative to the folder stored for the library, or to an empty path when none is
  // stored, instead of to the readable root that namedLibraryFile uses.
  const std::string relativePath =
      relativePathOf(library::LibraryAccess(context.database).storedFolder(folder.id).value_or(fs::path()), options.file);
  const ProviderChoice choice = chooseProvider(options.provider);
  try {
    const auto stored = cleanup::cleanAndStorePage(
        context, {folder, relativePath, options.page, cleanupRequestFor(choice)}, interrupt.token());
    // The part count is mentioned only when the page was cleaned in parts.
    const std::string parts = stored.pieces ? " in " + std::to_string(*stored.pieces) + " parts" : "";
    if (common.json) {
      Json line = typedLine("cleanup", cleanup::toJson(stored.record));
      line["file"] = relativePath;
      if (stored.pieces) line["pieces"] = *stored.pieces;
      printJsonLine(line);
    } else {
      printLine(stored.record.cleanedText);
    }
    printError("cleaned page " + std::to_string(options.page) + " of " + relativePath + parts + " with " +
               stored.record.model + ", cost " + dollars(stored.record.cost));
    return kExitSuccess;
  } catch (const engine::CleanupError& error) {
    // Nothing was stored, but the requests made were paid for: say what they cost.
    printError(error.what());
    printError("cost " + dollars(error.cost()));
    return kExitFailed;
  }
}

Verb cleanupVerb() {
  // --page is required here, and the provider flags follow it.
  std::vector<Flag<PageOptions>> flags{pageFlag(&PageOptions::page, "the page, from 1", true)};
  for (auto& flag : providerFlags(&PageOptions::provider)) flags.push_back(std::move(flag));
  return makeVerb<PageOptions>({
      .name = "library cleanup",
      .summary = "Clean one page of a library PDF with AI and store the clean-up",
      .operands = "LIB FILE",
      .description = kFileHelp + "\nSends the page's OCR text with a picture of the page to the provider, a large newspaper\n"
                                 "page in its column parts four at a time, and stores the clean-up beside the library as\n"
                                 "the desktop app does. The cleaned text goes to stdout, the cost to stderr; --json\n"
                                 "prints the stored record instead.",
      .notes = "The key comes from QUILLMARK_API_KEY when set, else from the credential store. A page\n"
               "that fails in any part stores nothing.",
      .exitStatus = "Exit status: 0 success, 1 the clean-up failed (the cost so far is on stderr), 2 usage\n"
                    "error, 130 cancelled with Ctrl+C.",
      .flags = std::move(flags),
      .workingFolder = true,
      .takeOperands = [](PageOptions& options, std::vector<std::string> operands) {
        takeLibraryFile(options, std::move(operands), "library cleanup");
      },
      .run = runCleanup,
  });
}

// LIB and the optional FILE of library cleanups.
struct CleanupsOptions {
  std::string library;
  std::optional<std::string> file;
};

// A record without a cost prints "-".
std::string costText(const std::optional<double>& cost) { return cost ? dollars(cost) : "-"; }

// Lists the clean-ups of one PDF, found by the hash of its relative path, one line per stored
// record.
void listDocument(const cleanup::CleanupPlaces& places, const std::string& relativePath, bool json) {
  for (const auto& record : cleanup::loadDocumentCleanups(places, library::docHashOf(relativePath))) {
    if (json) {
      Json line = typedLine("cleanup", cleanup::toJson(record));
      line["file"] = relativePath;
      printJsonLine(line);
    } else {
      printLine("page " + std::to_string(record.pageNumber) + "\t" + record.provider + "\t" + record.model + "\t" +
                record.createdAt + "\t" + costText(record.cost));
    }
  }
}

// Every cleaned document, by its path where the search index knows it, else by its hash.
void listLibrary(const cleanup::CleanupPlaces& places, const std::string& id, const std::optional<fs::path>& root,
                 bool json) {
  // The index is only consulted when a root is known; without one, every document is listed by its
  // hash.
  std::shared_ptr<library::LibraryIndex> index;
  if (root) index = library::IndexCache::shared().get(id, *root);
  // Each entry pairs a document hash with its cleaned page numbers.
  for (const auto& [docHash, pages] : cleanup::cleanupListing(places, id)) {
    const auto entry = index ? index->find(docHash) : std::nullopt;
    if (json) {
      Json line{{"type", "document"}, {"docHash", docHash}};
      // A hash the index does not know gives a null file in the JSON line.
      line["file"] = entry ? Json(entry->relativePath) : Json();
      line["pages"] = pages;
      printJsonLine(line);
      continue;
    }
    std::string numbers;
    // Page numbers joined as "1, 4, 7".
    for (const int page : pages) numbers += (numbers.empty() ? "" : ", ") + std::to_string(page);
    printLine((entry ? entry->relativePath : docHash) + "\tpages " + numbers);
  }
}

// With FILE it lists that PDF's clean-ups, otherwise every cleaned document. The root here is the
// granted folder, which may be absent.
int runCleanups(const CleanupsOptions& options, const CommonOptions& common) {
  const LibraryContext context = libraryContext(common);
  const auto folder = findLibrary(context, options.library);
  const auto root = library::LibraryAccess(context.database).grantedFolder(folder.id);
  const cleanup::CleanupPlaces places = cleanup::LibraryCleanups(context, folder.id).places();
  if (options.file) {
    listDocument(places, relativePathOf(root.value_or(fs::path()), *options.file), common.json);
  } else {
    listLibrary(places, folder.id, root, common.json);
  }
  return kExitSuccess;
}

Verb cleanupsVerb() {
  return makeVerb<CleanupsOptions>({
      .name = "library cleanups",
      .summary = "List the stored AI clean-ups of a library, or of one of its PDFs",
      .operands = "LIB [FILE]",
      .description = kFileHelp + "\nWithout FILE: one row per cleaned PDF with its cleaned pages. With FILE: one row per\n"
                                 "cleaned page (provider, model, time, cost); --json adds the cleaned text.",
      .exitStatus = "Exit status: 0 success, 1 failed, 2 usage error.",
      .workingFolder = true,
      .takeOperands =
          [](CleanupsOptions& options, std::vector<std::string> operands) {
            // A second operand is FILE and is popped, so only LIB is left to check. With three
            // operands nothing is popped and takeOperands reports the second: {"a","b","c"} gives
            // "unexpected argument 'b'".
            if (operands.size() == 2) options.file = operands[1];
            if (operands.size() == 2) operands.pop_back();
            options.library = takeOperands("library cleanups", std::move(operands), {"LIB"})[0];
          },
      .run = runCleanups,
  });
}

}  // namespace

// The entry points the header declares, forwarding to the builders above.
Verb librarySplitVerb() { return splitVerb(); }
Verb libraryCleanupVerb() { return cleanupVerb(); }
Verb libraryCleanupsVerb() { return cleanupsVerb(); }

}  // namespace quillmark::cli
