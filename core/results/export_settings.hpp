#pragma once
// The export settings (`exports` in the settings record) and the page geometry they stand for.

#include <nlohmann/json.hpp>

#include <string>

namespace quillmark::results {

struct ExportSettings {
  std::string pageSize = "letter";      // "letter" or "a4"
  std::string fontSize = "medium";      // "small", "medium" or "large"
  std::string fontFamily = "sans-serif";  // "sans-serif" or "serif"
};

// Unknown or missing values fall back to the defaults, as the settings' normalisation does.
ExportSettings exportSettingsFrom(const nlohmann::ordered_json& exports);

struct PaperSize {
  double width = 0;  // PDF points
  double height = 0;
};

struct FontSizes {
  double body = 0;
  double title = 0;
  double footer = 0;
};

PaperSize paperSize(const ExportSettings& settings);
FontSizes fontSizes(const ExportSettings& settings);
bool usesSerif(const ExportSettings& settings);

}  // namespace quillmark::results
