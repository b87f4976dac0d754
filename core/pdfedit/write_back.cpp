/*
 * Embeds a library document's stored clean-ups into its PDF as invisible text, and undoes that
 * from the backup. writeBack loads the clean-up records, lays out each page's text with
 * layoutLayerText and edits the whole PDF in memory. Only then does it write the backup and the
 * new PDF through writeFileAtomic, each checked by opensWithPages. restoreBackup copies the backup
 * over the PDF with the same check and removes the backup afterwards.
 */
#include "core/pdfedit/write_back.hpp"

#include "core/cleanup/cleanup_store.hpp"
#include "core/cleanup/library_cleanups.hpp"
#include "core/images/pdf_document.hpp"
#include "core/library/doc_hash.hpp"
#include "core/library/written_text_mark.hpp"
#include "core/pdfedit/library_pdf.hpp"
#include "core/pdfedit/winansi_text.hpp"
#include "core/platform/atomic_file.hpp"
#include "core/platform/file_bytes.hpp"
#include "core/util/error.hpp"

#include <filesystem>
#include <optional>

namespace quillmark::pdfedit {
namespace {

namespace fs = std::filesystem;
using library::kWrittenTextSize;

// Refuses a written copy that does not open as a PDF of `pages` pages: a torn or truncated
// file never takes the place of a good one. A copy that replaces `replaced` takes its
// permissions, so a file the user made read-only or shared with a group stays so.
platform::WrittenFileCheck opensWithPages(int pages, const std::optional<fs::path>& replaced = std::nullopt) {
  // This runs on the flushed temporary file before the rename, so a throw here leaves the target
  // as it was.
  return [pages, replaced](const fs::path& written) {
    const int found = images::PdfDocument::open(written).pageCount();
    if (found != pages) {
      throw util::Error(util::ErrorKind::Format, "The written PDF has " + std::to_string(found) + " pages, not " +
                                                     std::to_string(pages));
    }
    // Only the replacement of the PDF passes `replaced`; the backup is a new file and keeps the
    // mode it was created with.
    if (replaced) fs::permissions(written, fs::status(*replaced).permissions());
  };
}

std::string pagesText(int pages) { return std::to_string(pages) + (pages == 1 ? " cleaned page" : " cleaned pages"); }

std::vector<cleanup::CleanupRecord> documentCleanups(const library::LibraryContext& context,
                                                     const std::string& libraryId, const std::string& relativePath) {
  const cleanup::CleanupPlaces places = cleanup::LibraryCleanups(context, libraryId).places();
  return cleanup::loadDocumentCleanups(places, library::docHashOf(relativePath));
}

}  // namespace

int cleanedPageCount(const library::LibraryContext& context, const std::string& libraryId,
                     const std::string& relativePath) {
  return static_cast<int>(documentCleanups(context, libraryId, relativePath).size());
}

std::string writeBackQuestion(int cleanedPages) {
  return "Embed " + std::to_string(cleanedPages) + (cleanedPages == 1 ? " AI cleanup" : " AI cleanups") +
         " into the original PDF?\n\nA backup \".bak.pdf\" will be created next to the file before any changes.";
}

std::vector<LayerLine> layoutLayerText(const std::string& cleanedText, images::PageBox box, const TextWidth& width) {
  std::vector<LayerLine> placed;
  double baseline = box.height - kLayerMargin - kWrittenTextSize;
  // The wrap width is the page width less both margins, e.g. 612 - 72 = 540 points on a
  // 612-point-wide page.
  for (std::string& line : wrapLines(foldToWinAnsi(cleanedText), box.width - 2 * kLayerMargin, width)) {
    // Baselines count upward from the page bottom: the first sits one text size below the top
    // margin, and each later one is kLayerLeading lower. The loop stops at the first baseline
    // below the bottom margin, and the rest of the text is dropped.
    if (baseline < kLayerMargin) break;
    // A blank line still uses up its leading, so gaps between paragraphs keep their height, but it
    // adds no LayerLine.
    if (!line.empty()) placed.push_back({kLayerMargin, baseline, std::move(line)});
    baseline -= kLayerLeading;
  }
  return placed;
}

WriteBackResult writeBack(const library::LibraryContext& context, const std::string& libraryId,
                          const std::string& relativePath) {
  const LibraryPdf pdf = writableLibraryPdf(context, libraryId, relativePath,
                                            "Write permission denied - cannot modify the original PDF.");
  const auto cleanups = documentCleanups(context, libraryId, relativePath);
  if (cleanups.empty()) throw util::Error(util::ErrorKind::Invalid, "No AI cleanups exist for this document");

  std::string original;
  platform::readFileInto(pdf.path, original);
  // The same bytes are edited and later written as the backup, so the backup matches the file
  // exactly as it was read.
  EditablePdf document = EditablePdf::open(original);
  WriteBackResult result;
  const TextWidth width = [&document](std::string_view text) { return document.textWidth(text, kWrittenTextSize); };
  for (const auto& record : cleanups) {
    std::vector<LayerLine> lines;
    // A page number beyond the document gets no layout and so counts as skipped, as does a
    // clean-up whose text yields no line on the page.
    if (record.pageNumber <= document.pageCount()) {
      lines = layoutLayerText(record.cleanedText, document.pageBox(record.pageNumber), width);
    }
    if (lines.empty()) {
      ++result.pagesSkipped;
      continue;
    }
    document.addInvisibleText(record.pageNumber, lines, kWrittenTextSize);
    ++result.pagesWritten;
  }
  // Every edit happens in memory before this save. Nothing on disk has changed yet, so any throw
  // up to here leaves both files as they were.
  const std::string edited = document.save();

  // An existing backup is kept, so it still holds the file as it was before the first write-back.
  // It is written before the PDF, so a crash between the two writes never leaves a changed PDF
  // without a backup.
  if (!fs::exists(pdf.backup)) {
    platform::writeFileAtomic(pdf.backup, original, opensWithPages(document.pageCount()));
    result.backupCreated = true;
  }
  platform::writeFileAtomic(pdf.path, edited, opensWithPages(document.pageCount(), pdf.path));
  library::tell(context.log, processing::success("Wrote " + pagesText(result.pagesWritten) + " into " + pdf.fileName +
                                                 (result.backupCreated ? " (backup created)" : " (backup already existed)")));
  return result;
}

void restoreBackup(const library::LibraryContext& context, const std::string& libraryId,
                   const std::string& relativePath) {
  const LibraryPdf pdf = writableLibraryPdf(context, libraryId, relativePath,
                                            "Write permission denied - cannot restore the original PDF.");
  if (!fs::exists(pdf.backup)) throw util::Error(util::ErrorKind::Invalid, "No backup found \u2014 nothing to restore");
  // Opening the backup first means a backup that is not a readable PDF throws before anything is
  // written or removed.
  const int pages = images::PdfDocument::open(pdf.backup).pageCount();
  std::string bytes;
  platform::readFileInto(pdf.backup, bytes);
  // The restored file takes the current PDF's permissions. The backup is removed only after the
  // rename has succeeded.
  platform::writeFileAtomic(pdf.path, bytes, opensWithPages(pages, pdf.path));
  fs::remove(pdf.backup);
  library::tell(context.log, processing::success("Restored " + pdf.fileName + " from backup."));
}

}  // namespace quillmark::pdfedit
