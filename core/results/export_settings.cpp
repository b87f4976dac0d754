/*
 * Reads the three export settings from a JSON object, keeping a value only when it is one of the
 * listed strings, and maps the result to a paper size in points, a set of font sizes and a serif
 * flag.
 */
#include "core/results/export_settings.hpp"

namespace quillmark::results {
namespace {

// Paper sizes in PDF points at 72 per inch: Letter is 8.5 x 72 by 11 x 72.
constexpr PaperSize kLetter{612, 792};
constexpr PaperSize kA4{595, 842};
// Sizes in the field order of FontSizes: body, title, footer.
constexpr FontSizes kSmall{10, 12, 7};
constexpr FontSizes kMedium{12, 14, 8};
constexpr FontSizes kLarge{14, 16, 9};

std::string pick(const nlohmann::ordered_json& exports, const char* key, std::initializer_list<const char*> allowed,
                 const std::string& fallback) {
  // A non-object, a missing key, a value that is not a string, or an unlisted string all give the
  // fallback; the comparison is exact, so "A4" falls back to "letter".
  if (!exports.is_object()) return fallback;
  const auto found = exports.find(key);
  if (found == exports.end() || !found->is_string()) return fallback;
  const std::string value = found->get<std::string>();
  for (const char* candidate : allowed) {
    if (value == candidate) return value;
  }
  return fallback;
}

}  // namespace

ExportSettings exportSettingsFrom(const nlohmann::ordered_json& exports) {
  const ExportSettings defaults;
  ExportSettings settings;
  settings.pageSize = pick(exports, "pageSize", {"letter", "a4"}, defaults.pageSize);
  settings.fontSize = pick(exports, "fontSize", {"small", "medium", "large"}, defaults.fontSize);
  settings.fontFamily = pick(exports, "fontFamily", {"sans-serif", "serif"}, defaults.fontFamily);
  return settings;
}

// Any value other than "a4" means Letter, so only the two listed sizes can result.
PaperSize paperSize(const ExportSettings& settings) { return settings.pageSize == "a4" ? kA4 : kLetter; }

// Any value other than "small" or "large" gives the medium sizes.
FontSizes fontSizes(const ExportSettings& settings) {
  if (settings.fontSize == "small") return kSmall;
  if (settings.fontSize == "large") return kLarge;
  return kMedium;
}

bool usesSerif(const ExportSettings& settings) { return settings.fontFamily == "serif"; }

}  // namespace quillmark::results
