/*
 * Builds export file names. The output name joins a cleaned batch name, a local minute stamp and
 * an extension for the format. The ZIP entry names come from each page's record: forbidden and
 * control characters are replaced and device names are prefixed. Each name is then made unique by
 * comparing case-folded keys, so names that differ only in case are numbered. One table maps
 * format ids to formats in both directions.
 */
#include "core/results/export_names.hpp"

#include "core/results/local_time.hpp"
#include "core/util/error.hpp"

#include <unicode/unistr.h>

#include <array>
#include <cstdio>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace quillmark::results {
namespace {

constexpr std::string_view kForbidden = "<>:\"/\\|?*";
constexpr const char* kDefaultBase = "Transcriptions";

struct FormatName {
  ExportFormat format;
  const char* id;
};
// Both parseExportFormat and exportFormatId search this table, so a format left out of it could
// not be parsed and would get "" as its id.
constexpr std::array<FormatName, 6> kFormats = {{{ExportFormat::PdfWithImages, "pdf-with-images"},
                                                 {ExportFormat::TxtZip, "txt-zip"},
                                                 {ExportFormat::Csv, "csv"},
                                                 {ExportFormat::Pdf, "pdf"},
                                                 {ExportFormat::Txt, "txt"},
                                                 {ExportFormat::PageXml, "page-xml"}}};

// Works byte by byte, and every byte of a multi-byte UTF-8 character is 0x80 or above, so no such
// character is ever altered. Control bytes are replaced only when controlCharacters is true.
std::string replaceForbidden(std::string name, bool controlCharacters, char replacement = '-') {
  for (char& c : name) {
    const bool control = controlCharacters && (static_cast<unsigned char>(c) < 0x20 || c == 0x7F);
    if (control || kForbidden.find(c) != std::string_view::npos) c = replacement;
  }
  return name;
}

// JavaScript's trim: the white space of ASCII and the no-break space.
std::string trimmed(const std::string& text) {
  // Gives the byte length of the whitespace at the front of the text: 1 for an ASCII space, 2 for
  // the two-byte no-break space, and 0 otherwise, which ends the loop.
  const auto isSpace = [](std::string_view rest) -> size_t {
    if (rest.empty()) return 0;
    if (std::string_view(" \t\n\r\f\v").find(rest.front()) != std::string_view::npos) return 1;
    return rest.starts_with("\xC2\xA0") ? 2 : 0;
  };
  std::string_view view = text;
  while (size_t n = isSpace(view)) view.remove_prefix(n);
  // Trims from the back by the same rule, checking the last byte for ASCII space and the last two
  // bytes for the no-break space.
  while (!view.empty()) {
    if (std::string_view(" \t\n\r\f\v").find(view.back()) != std::string_view::npos) {
      view.remove_suffix(1);
    } else if (view.ends_with("\xC2\xA0")) {
      view.remove_suffix(2);
    } else {
      break;
    }
  }
  return std::string(view);
}

std::string withoutExtension(const std::string& name) {
  // Cuts at the last dot only: "scan.v2.png" becomes "scan.v2", a name without a dot stays whole,
  // and ".notes" becomes "".
  const auto dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string folded(const std::string& text) {
  std::string result;
  // Uses ICU case folding, so comparing names ignores case beyond ASCII as well.
  icu::UnicodeString::fromUTF8(text).foldCase().toUTF8String(result);
  return result;
}

bool isDeviceName(const std::string& name) {
  const std::string lower = folded(name);
  // The stem ends at the first dot, so "CON.txt" and "con.tar.gz" both count as device names; with
  // no dot, find gives npos and the whole name is kept.
  const std::string stem = lower.substr(0, lower.find('.'));
  if (stem == "con" || stem == "prn" || stem == "aux" || stem == "nul") return true;
  if (!stem.starts_with("com") && !stem.starts_with("lpt")) return false;
  // "com1" passes, while "com0", "com" (empty rest) and "com10" (two characters, not a
  // superscript) do not.
  const std::string digit = stem.substr(3);
  if (digit.size() == 1) return digit[0] >= '1' && digit[0] <= '9';
  return digit == "\xC2\xB9" || digit == "\xC2\xB2" || digit == "\xC2\xB3";  // superscript 1, 2, 3
}

const char* extensionOf(ExportFormat format) {
  switch (format) {
    case ExportFormat::PdfWithImages:
    case ExportFormat::Pdf: return ".pdf";
    case ExportFormat::TxtZip: return ".zip";
    case ExportFormat::Csv: return ".csv";
    case ExportFormat::Txt: return ".txt";
    // This suffix follows the stamp directly, giving "{base} - {stamp} - PAGE XML.zip".
    case ExportFormat::PageXml: return " - PAGE XML.zip";
  }
  return "";
}

}  // namespace

ExportFormat parseExportFormat(const std::string& id) {
  for (const FormatName& entry : kFormats) {
    if (id == entry.id) return entry.format;
  }
  throw util::Error(util::ErrorKind::Invalid, "Unknown format: " + id);
}

const char* exportFormatId(ExportFormat format) {
  for (const FormatName& entry : kFormats) {
    if (entry.format == format) return entry.id;
  }
  return "";
}

std::string exportBase(const std::string& batchName) {
  // Control characters are left in here, and trimming runs after the replacement: "  a/b " becomes
  // "a-b", and a name of only spaces trims to empty and falls back to the default.
  const std::string base = trimmed(replaceForbidden(batchName.empty() ? kDefaultBase : batchName, false));
  return base.empty() ? kDefaultBase : base;
}

std::string exportStamp(std::chrono::system_clock::time_point time) {
  const LocalTime local = localTimeOf(time);
  char text[32];
  // For month 3, day 7, hour 9 and minute 5, the result is "YYYY-03-07_09-05"; the 32-byte buffer
  // is enough for any four-digit year.
  std::snprintf(text, sizeof text, "%04d-%02d-%02d_%02d-%02d", local.year, local.month, local.day, local.hour,
                local.minute);
  return text;
}

std::string outputFileName(ExportFormat format, const std::string& batchName,
                           std::chrono::system_clock::time_point time) {
  return exportBase(batchName) + " - " + exportStamp(time) + extensionOf(format);
}

std::string exportBaseName(const storage::TranscriptionRecord& record) {
  // A PDF page needs both a page number and a parent name: page 3 of "report.pdf" becomes "report
  // (Page 3)". Otherwise the record's own file stem is used.
  std::string name = record.pageNumber && record.parentFileName
                         ? withoutExtension(*record.parentFileName) + " (Page " +
                               std::to_string(*record.pageNumber) + ")"
                         : withoutExtension(record.fileName);
  return safeFileStem(std::move(name));
}

std::string safeFileStem(std::string name, char replacement) {
  name = replaceForbidden(std::move(name), true, replacement);
  return isDeviceName(name) ? "_" + name : name;
}

std::vector<std::string> uniqueBaseNames(const std::vector<storage::TranscriptionRecord>& records) {
  std::vector<std::string> names;
  std::unordered_set<std::string> used;
  // Where the search for a free number resumes per base, so many equal names stay linear.
  std::unordered_map<std::string, int> nextNumber;
  names.reserve(records.size());
  for (const storage::TranscriptionRecord& record : records) {
    const std::string base = exportBaseName(record);
    const std::string baseKey = folded(base);
    std::string name = base;
    std::string key = baseKey;
    // try_emplace keeps an existing counter and starts a new base at 2, so later repeats of the
    // same base skip numbers already tried.
    int& n = nextNumber.try_emplace(baseKey, 2).first->second;
    // Tracing the bases "Scan", "scan", "Scan (2)": the first takes "Scan". The second collides on
    // "scan" and becomes "scan (2)". The third then collides with that folded key and, on its own
    // counter, becomes "Scan (2) (2)".
    while (used.count(key) > 0) {
      name = base + " (" + std::to_string(n++) + ")";
      key = folded(name);
    }
    // The folded key is what gets stored, so any later name that differs only in case collides
    // with it.
    used.insert(std::move(key));
    names.push_back(std::move(name));
  }
  return names;
}

}  // namespace quillmark::results
