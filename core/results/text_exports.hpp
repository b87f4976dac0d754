#pragma once
// The plain-text formats: the CSV table, the merged text file and the text of one page's file
// in the TXT ZIP. They never fail on content.

#include "core/results/export_text.hpp"

#include <string>
#include <vector>

namespace quillmark::results {

// Header unquoted; every data field quoted with its quotes doubled; LF between lines, none at
// the end. The status column appears when any exported record or version stopped early.
std::string generateCsv(const std::vector<storage::TranscriptionRecord>& records, const VersionsMap* versions);

// One block per record (with its versions), blocks joined by two line feeds.
std::string generateTxt(const std::vector<storage::TranscriptionRecord>& records, const VersionsMap* versions);

// The content of "{unique base name}.txt" in the TXT ZIP.
std::string txtZipEntry(const storage::TranscriptionRecord& record, const VersionsMap* versions);

}  // namespace quillmark::results
