#pragma once
// Write-back: a document's stored clean-ups embedded into the PDF itself as an invisible text
// layer, so desktop search tools and reference managers find the corrected words. The visible
// page and the PDF's own text layer stay as they were; the library's own reading of the file
// skips the written layer (core/library/written_text_mark.hpp).

#include "core/library/library_context.hpp"
#include "core/pdfedit/line_wrapping.hpp"
#include "core/pdfedit/pdf_text_layer.hpp"

#include <string>
#include <vector>

namespace quillmark::pdfedit {

inline constexpr double kLayerLeading = 10;  // points from baseline to baseline
inline constexpr double kLayerMargin = 36;   // points on every side

struct WriteBackResult {
  int pagesWritten = 0;
  int pagesSkipped = 0;
  bool backupCreated = false;
};

// How many pages of the library file have a stored clean-up: the N of "Write back ({N})".
int cleanedPageCount(const library::LibraryContext& context, const std::string& libraryId,
                     const std::string& relativePath);

// "Embed {N} AI cleanups into the original PDF?", a blank line, and the backup note.
std::string writeBackQuestion(int cleanedPages);
inline constexpr const char* kRestoreQuestion =
    "Restore the original PDF from its .bak.pdf backup? Any embedded cleanups in the current file will be lost.";

// A page's clean-up set on the page: folded to WinAnsi, wrapped to the width within the
// margins, baselines from the top margin down, as many lines as fit above the bottom margin.
std::vector<LayerLine> layoutLayerText(const std::string& cleanedText, images::PageBox box, const TextWidth& width);

// Embeds the newest clean-up of each page of the library file. Crash points: before the backup
// exists nothing has changed; the backup ("{name}.bak.pdf", never overwritten, made only when
// missing) takes its name only once it is flushed and opens with the PDF's page count; the PDF
// is replaced by a rename only once its new version is flushed and opens the same way, so at
// any moment the PDF is the old or the new file. A page number beyond the document is skipped.
// Logs "Wrote {N} cleaned pages into {file name} (backup created)" ("... (backup already
// existed)"). Throws util::Error: (Io) "Write permission denied - cannot modify the original
// PDF.", (Invalid) "No AI cleanups exist for this document", and what reading, editing or
// writing the PDF throws; the PDF is then as it was.
WriteBackResult writeBack(const library::LibraryContext& context, const std::string& libraryId,
                          const std::string& relativePath);

// Puts the backup back over the PDF and deletes it; logs "Restored {file name} from backup.".
// Throws util::Error: (Io) "Write permission denied - cannot restore the original PDF.",
// (Invalid) "No backup found — nothing to restore", (Format) when the backup is not a PDF that
// opens (it is then left as it is, and so is the PDF).
void restoreBackup(const library::LibraryContext& context, const std::string& libraryId,
                   const std::string& relativePath);

}  // namespace quillmark::pdfedit
