#pragma once
// The Unicode font a PDF export embeds for characters the standard PDF fonts cannot show
// (long s, Greek, Cyrillic, combining marks...): DejaVu, from the system's font folders.

#include <filesystem>

namespace quillmark::results {

enum class FontStyle { Sans, SansBold, Serif, SerifBold };

// The font file for that style. Looks in QUILLMARK_FONT_DIR first, then the font folders of
// XDG_DATA_DIRS and the usual system ones (searched below them once per process). Throws
// util::Error (Io) naming the file and the package that provides it when it is not found.
std::filesystem::path unicodeFontFile(FontStyle style);

}  // namespace quillmark::results
