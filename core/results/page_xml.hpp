#pragma once
// One page as a PAGE XML document (content schema 2019-07-15): the page's size, one text
// region holding the placed text lines and the page's text with its versions.

#include "core/images/pdf_document.hpp"
#include "core/storage/records.hpp"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quillmark::results {

inline constexpr const char* kPageNamespace = "http://schema.primaresearch.org/PAGE/gts/pagecontent/2019-07-15";

struct ImagePoint {
  double x = 0;
  double y = 0;
};

// A text line placed on the source image: four corners in source pixels, or none.
struct PlacedLine {
  std::string text;
  std::optional<std::array<ImagePoint, 4>> points;
  std::string source;  // "gemini", "ocr", "pdf", "hand"
};

// Places the text's lines on an image of that size from the page's line-box record.
using LinePlacer = std::function<std::vector<PlacedLine>(const std::string& text, const storage::Json& positions,
                                                         int width, int height)>;

// The line positions of the transcription engine.
LinePlacer engineLinePlacer();

// `exportTime` is ISO 8601, the same for every page of one export. Never throws on content.
std::string generatePageXml(const storage::TranscriptionRecord& record, images::PageSize size,
                            const std::vector<storage::VersionRecord>& versions, const std::string& exportTime,
                            const LinePlacer& placeLines = engineLinePlacer());

}  // namespace quillmark::results
