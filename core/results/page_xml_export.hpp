#pragma once
// The PAGE XML format: one document per page in a ZIP, each carrying its image's pixel size,
// which only the source images can give.

#include "core/images/pdf_document.hpp"
#include "core/results/export_text.hpp"
#include "core/results/page_xml.hpp"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quillmark::results {

// A page's image size in pixels, or nothing when its image cannot be found or read.
using PageSizer = std::function<std::optional<images::PageSize>(const storage::TranscriptionRecord&)>;

// Looks each record's source file up among the folder's top-level entries: a PDF page's size at
// 300 dpi (each file's sizes computed once), or an image's decoded size. Not thread-safe.
PageSizer sourcePageSizer(const std::filesystem::path& sourceFolder);

// Writes "page/{unique base name}.xml" per page that has a size and returns the file names of
// the pages left out; when every page is left out no file is written. Throws util::Error (Io).
std::vector<std::string> generatePageXmlZip(const std::filesystem::path& path,
                                            const std::vector<storage::TranscriptionRecord>& records,
                                            const PageSizer& sizer, const VersionsMap* versions,
                                            const std::string& exportTime,
                                            const LinePlacer& placeLines = engineLinePlacer());

// What the user is told after an export that left pages out, or nothing when none were.
std::optional<std::string> pageXmlLeftOutMessage(const std::vector<std::string>& leftOut, size_t pageCount);

inline constexpr const char* kPageXmlNeedsSource =
    "PAGE XML records each page image\u2019s size, so it needs the original images. Choose their folder to "
    "export it.";

}  // namespace quillmark::results
