// quillmark-cli library write-back|restore|page-xml|clip: a library PDF's stored clean-ups
// embedded into the file as an invisible text layer (after a .bak.pdf backup), the backup put
// back, the file exported as PAGE XML, and an article clipped from a page into a PNG.

#include "cli/output.hpp"
#include "cli/verb_library.hpp"
#include "cli/interrupt.hpp"
#include "core/pdfedit/library_clip.hpp"
#include "core/pdfedit/library_page_xml.hpp"
#include "core/pdfedit/write_back.hpp"

#include <charconv>
#include <cmath>
#include <iostream>
#include <unistd.h>

namespace quillmark::cli {
namespace {

namespace fs = std::filesystem;

// This opening line is shared by the descriptions of all four verbs in this file.
const std::string kFileHelp =
    "LIB is a library's id or name; FILE the PDF's path inside the library, or its path on disk.";

// Both write-back and restore use these options. Only write-back defines the --yes flag that sets
// yes.
struct FileOptions {
  std::string library;
  std::string file;
  bool yes = false;
};

// The operands are taken in order, the library first and the file second.
void takeLibraryFile(FileOptions& options, std::vector<std::string> operands, const std::string& command) {
  const auto taken = takeOperands(command, std::move(operands), {"LIB", "FILE"});
  options.library = taken[0];
  options.file = taken[1];
}

// The question on the terminal, answered "y" or "yes". Without a terminal to ask on, only
// --yes lets a PDF be changed.
bool confirmed(const std::string& question) {
  // When stdin is not a terminal, nothing is read. A UsageError is thrown instead, pointing at
  // --yes. Only "y", "Y" and "yes" agree. "Yes", "YES" or end of input (an empty answer) all
  // decline.
  if (::isatty(STDIN_FILENO) != 1) throw UsageError{"write-back changes the PDF: confirm with --yes"};
  std::cerr << question << " [y/N] " << std::flush;
  std::string answer;
  std::getline(std::cin, answer);
  return answer == "y" || answer == "Y" || answer == "yes";
}

int runWriteBack(const FileOptions& options, const CommonOptions& common) {
  const auto [context, folder, root, relativePath] = namedLibraryFile(common, options.library, options.file);
  // The question is asked only when --yes is missing and the file has cleaned pages. With 0
  // cleaned pages, writeBack runs without asking.
  if (!options.yes) {
    const int pages = pdfedit::cleanedPageCount(context, folder.id, relativePath);
    if (pages > 0 && !confirmed(pdfedit::writeBackQuestion(pages))) {
      printError("nothing written");
      // A declined question exits with kExitFailed, which the exit-status text describes as
      // "failed or declined".
      return kExitFailed;
    }
  }
  // The counts from writeBack are printed only in JSON mode. Plain output says nothing on success.
  const pdfedit::WriteBackResult result = pdfedit::writeBack(context, folder.id, relativePath);
  if (common.json) {
    printJsonLine({{"type", "write-back"},
                   {"file", relativePath},
                   {"pagesWritten", result.pagesWritten},
                   {"pagesSkipped", result.pagesSkipped},
                   {"backupCreated", result.backupCreated}});
  }
  return kExitSuccess;
}

Verb writeBackVerb() {
  return makeVerb<FileOptions>({
      .name = "library write-back",
      .summary = "Embed a PDF's AI clean-ups into the file as an invisible text layer",
      .operands = "LIB FILE",
      .description = kFileHelp + "\nWrites the newest clean-up of each page into the PDF as text no one sees, so desktop\n"
                                 "search tools find the corrected words; the page looks as it did and its own text layer\n"
                                 "stays. Before the first write-back the file is copied to \"{name}.bak.pdf\" beside it\n"
                                 "(an existing backup is kept as it is). The Library itself keeps reading the file's\n"
                                 "original OCR.",
      .notes = "Asks before changing the PDF; --yes answers for you (needed without a terminal).",
      .exitStatus = "Exit status: 0 written, 1 failed or declined (the PDF is as it was), 2 usage error.",
      .flags = {{"--yes", "", "change the PDF without asking",
                 [](FileOptions& options, const std::string&) { options.yes = true; }}},
      .workingFolder = true,
      .takeOperands = [](FileOptions& options, std::vector<std::string> operands) {
        takeLibraryFile(options, std::move(operands), "library write-back");
      },
      .run = runWriteBack,
  });
}

// Unlike write-back, restore asks no question before replacing the PDF.
int runRestore(const FileOptions& options, const CommonOptions& common) {
  const auto [context, folder, root, relativePath] = namedLibraryFile(common, options.library, options.file);
  pdfedit::restoreBackup(context, folder.id, relativePath);
  if (common.json) printJsonLine({{"type", "restore"}, {"file", relativePath}});
  return kExitSuccess;
}

Verb restoreVerb() {
  return makeVerb<FileOptions>({
      .name = "library restore",
      .summary = "Put a written-back PDF's .bak.pdf backup back in its place",
      .operands = "LIB FILE",
      .description = kFileHelp + "\nReplaces the PDF with its \"{name}.bak.pdf\" backup and deletes the backup; text embedded\n"
                                 "by write-back is gone with it.",
      .exitStatus = "Exit status: 0 restored, 1 failed (no backup; the PDF is as it was), 2 usage error.",
      .workingFolder = true,
      .takeOperands = [](FileOptions& options, std::vector<std::string> operands) {
        takeLibraryFile(options, std::move(operands), "library restore");
      },
      .run = runRestore,
  });
}

// out has no default; takeOperands rejects an empty out.
struct PageXmlOptions {
  std::string library;
  std::string file;
  fs::path out;
};

// The interrupt token goes to the exporter, so Ctrl+C is observed during the export. The page
// count it returns appears only in the JSON line.
int runPageXml(const PageXmlOptions& options, const CommonOptions& common) {
  const InterruptStop interrupt;
  const auto [context, folder, root, relativePath] = namedLibraryFile(common, options.library, options.file);
  const int pages = pdfedit::exportLibraryPageXml(context, folder, relativePath, options.out, {}, interrupt.token());
  if (common.json) {
    printJsonLine({{"type", "page-xml"}, {"file", relativePath}, {"pages", pages}, {"out", options.out.string()}});
  }
  return kExitSuccess;
}

Verb pageXmlVerb() {
  return makeVerb<PageXmlOptions>({
      .name = "library page-xml",
      .summary = "Export a library PDF as a ZIP of page images with PAGE XML",
      .operands = "LIB FILE",
      .description = kFileHelp + "\nWrites a ZIP (PAGE XML 2019-07-15) for transcription platforms: each page's image at its\n"
                                 "scan's resolution as \"{name} (Page {n}).jpg\", and \"page/{name} (Page {n}).xml\" with the\n"
                                 "position of every line from the OCR. A page with an AI clean-up carries the cleaned lines,\n"
                                 "with the OCR text as the extra reading \"ocr\".",
      .exitStatus = "Exit status: 0 success, 1 failed (no ZIP is written), 2 usage error, 130 cancelled with Ctrl+C.",
      .flags = {{"--out", "ZIP", "the ZIP file to write",
                 [](PageXmlOptions& options, const std::string& value) { options.out = value; }, "", false, true}},
      .workingFolder = true,
      .takeOperands =
          [](PageXmlOptions& options, std::vector<std::string> operands) {
            const auto taken = takeOperands("library page-xml", std::move(operands), {"LIB", "FILE"});
            options.library = taken[0];
            options.file = taken[1];
            // The flag handler only stores the path, so a missing --out is caught here, once
            // operands and flags have been taken.
            if (options.out.empty()) throw UsageError{"library page-xml needs --out ZIP"};
          },
      .run = runPageXml,
  });
}

// page stays 0 when --page is not given. Regions keep the order of their --region flags, which
// sets the column order.
struct ClipOptions {
  std::string library;
  std::string file;
  int page = 0;
  std::vector<pdfedit::ClipRegion> regions;
  std::optional<std::string> caption;
  double rotation = 0;
  fs::path out;
};

// The whole text must be consumed and the value must be finite. For example, "12.5" passes, while
// "12.5pt", "", " 3" and "inf" are all rejected with a UsageError.
double decimal(const std::string& flag, std::string_view text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    throw UsageError{flag + " takes numbers, not '" + std::string(text) + "'"};
  }
  return value;
}

// "x,y,w,h" in points from the page's top left, or "x,y,w,h,header".
pdfedit::ClipRegion regionOf(const std::string& text) {
  // The text is split at every comma. "10,20,300,400" gives 4 parts. "10,20,300,400,header" gives
  // 5 parts with header set. A trailing comma, as in "10,20,300,400,", gives a fifth empty part
  // and is rejected.
  std::vector<std::string_view> parts;
  std::string_view rest = text;
  for (size_t comma = rest.find(','); comma != std::string_view::npos; comma = rest.find(',')) {
    parts.push_back(rest.substr(0, comma));
    rest.remove_prefix(comma + 1);
  }
  parts.push_back(rest);
  const bool header = parts.size() == 5 && parts[4] == "header";
  if (parts.size() != 4 && !header) throw UsageError{"--region takes x,y,w,h (points), optionally followed by ,header"};
  // Only the shape and number format are checked here. The minimum region size from the notes is
  // not tested in this function.
  return {decimal("--region", parts[0]), decimal("--region", parts[1]), decimal("--region", parts[2]),
          decimal("--region", parts[3]), header};
}

int runClip(const ClipOptions& options, const CommonOptions& common) {
  const InterruptStop interrupt;
  const auto [context, folder, root, relativePath] = namedLibraryFile(common, options.library, options.file);
  // value_or applies only when --caption was absent. An empty --caption stays empty rather than
  // taking the default.
  const std::string caption =
      options.caption.value_or(pdfedit::defaultClipName(folder.name, fs::path(relativePath).filename().string()));
  // A folder as --out takes the clip under the caption's name, made safe as a file name.
  const fs::path out = fs::is_directory(options.out) ? options.out / pdfedit::clipFileName(caption) : options.out;
  // The returned size is the pixel size of the written PNG. It is reported in both output modes.
  const images::PageSize size = pdfedit::clipLibraryPage(
      context, folder, {relativePath, options.page, options.regions, caption, options.rotation}, out, interrupt.token());
  if (common.json) {
    printJsonLine({{"type", "clip"}, {"file", relativePath}, {"out", out.string()}, {"width", size.width},
                   {"height", size.height}});
  } else {
    // Plain output is the path with its size, for example "clip.png (1200 × 800 px)".
    printLine(out.string() + " (" + std::to_string(size.width) + " \u00D7 " + std::to_string(size.height) + " px)");
  }
  return kExitSuccess;
}

Verb clipVerb() {
  return makeVerb<ClipOptions>({
      .name = "library clip",
      .summary = "Clip an article from a page of a library PDF into a captioned PNG",
      .operands = "LIB FILE",
      .description = kFileHelp + "\nCuts the regions from the page at its scan's own resolution and composes them: regions\n"
                                 "marked header stretched across the top, the others side by side as columns in the order\n"
                                 "given, and the caption in a black bar at the bottom.",
      .notes = "Regions are in points from the page's top left and at least 8 by 8 points; --rotate turns\n"
               "the page beneath them (clockwise, up to 15 degrees either way in steps of 0.25).",
      .exitStatus = "Exit status: 0 success, 1 failed (no PNG is written), 2 usage error, 130 cancelled with Ctrl+C.",
      .flags =
          {
              pageFlag(&ClipOptions::page, "the page, from 1", true),
              {"--region", "x,y,w,h", "a region to clip; add \",header\" to stretch it across the top",
               [](ClipOptions& options, const std::string& value) { options.regions.push_back(regionOf(value)); },
               "", true, true},
              {"--caption", "TEXT", "the caption (default: \"{library name} - {PDF name}\"); empty for none",
               [](ClipOptions& options, const std::string& value) { options.caption = value; }},
              {"--rotate", "DEG", "turn the page clockwise by DEG degrees (negative: anticlockwise)",
               [](ClipOptions& options, const std::string& value) {
                 // The rotation is checked while flags are parsed. An out-of-range value's
                 // util::Error is rethrown as a UsageError, so it exits as a usage error rather
                 // than a failure.
                 options.rotation = decimal("--rotate", value);
                 try {
                   pdfedit::checkClipRotation(options.rotation);
                 } catch (const util::Error& error) {
                   throw UsageError{error.what()};
                 }
               }},
              {"--out", "PNG", "the PNG file to write, or a folder to write it into under the caption's name",
               [](ClipOptions& options, const std::string& value) { options.out = value; }, "", false, true},
          },
      .workingFolder = true,
      .takeOperands =
          [](ClipOptions& options, std::vector<std::string> operands) {
            const auto taken = takeOperands("library clip", std::move(operands), {"LIB", "FILE"});
            options.library = taken[0];
            options.file = taken[1];
            // Since page defaults to 0, an absent --page is detected here along with the other
            // required values.
            if (options.page == 0) throw UsageError{"library clip needs --page N"};
            if (options.regions.empty()) throw UsageError{"library clip needs at least one --region"};
            if (options.out.empty()) throw UsageError{"library clip needs --out PNG"};
          },
      .run = runClip,
  });
}

}  // namespace

// These exported functions wrap the verb builders kept in the anonymous namespace.
Verb libraryWriteBackVerb() { return writeBackVerb(); }
Verb libraryRestoreVerb() { return restoreVerb(); }
Verb libraryPageXmlVerb() { return pageXmlVerb(); }
Verb libraryClipVerb() { return clipVerb(); }

}  // namespace quillmark::cli
