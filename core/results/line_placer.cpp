/*
 * Adapts the engine's line mapping for the PAGE XML writer: each mapped line becomes a PlacedLine
 * that keeps its text, its four corners when it was mapped, and its source or an empty one.
 */
#include "core/lines/line_mapping.hpp"
#include "core/results/page_xml.hpp"

namespace quillmark::results {

LinePlacer engineLinePlacer() {
  return [](const std::string& text, const storage::Json& positions, int width, int height) {
    std::vector<PlacedLine> placed;
    for (lines::MappedLine& line : lines::mapLinesToImage(text, positions, width, height)) {
      PlacedLine entry{std::move(line.text), std::nullopt, line.source.value_or("")};
      if (line.points) {
        std::array<ImagePoint, 4> points;
        // Each corner arrives as an [x, y] pair and is copied into an ImagePoint.
        for (size_t i = 0; i < points.size(); ++i) points[i] = {(*line.points)[i][0], (*line.points)[i][1]};
        entry.points = points;
      }
      placed.push_back(std::move(entry));
    }
    return placed;
  };
}

}  // namespace quillmark::results
