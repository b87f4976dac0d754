/*
 * Computes the value score the pickers show. costSpread scans a list once for the lowest and
 * highest positive cost per image among its measured entries, and valueScore places one entry's
 * score and cost within that spread. The spread should come from the list the entry belongs to; a
 * cost outside it gives a cost part outside 0 to 10.
 */
#include "core/catalogue/model_value.hpp"

#include <algorithm>
#include <cmath>

namespace quillmark::catalogue {

std::optional<CostSpread> costSpread(const std::vector<CatalogueEntry>& entries) {
  std::optional<CostSpread> spread;
  for (const CatalogueEntry& entry : entries) {
    // Zero, negative and missing costs are left out, so a free model does not pull the lowest end
    // down to 0.
    if (!entry.measured() || !entry.costPerImage || *entry.costPerImage <= 0) continue;
    const double cost = *entry.costPerImage;
    if (!spread) {
      spread = CostSpread{cost, cost};
      continue;
    }
    spread->lowest = std::min(spread->lowest, cost);
    spread->highest = std::max(spread->highest, cost);
  }
  return spread;
}

std::optional<double> valueScore(const CatalogueEntry& entry, const std::optional<CostSpread>& spread) {
  if (!spread || !entry.measured() || !entry.score || !entry.costPerImage) return std::nullopt;
  constexpr double kScale = 10;
  const double quality = *entry.score / 100 * kScale;
  const double width = spread->highest - spread->lowest;
  double costPart = kScale / 2;
  if (*entry.costPerImage == 0) {
    costPart = kScale;
  } else if (width > 0) {
    // Linear place between the dearest and the cheapest: spread 0.01 to 0.05 and cost 0.02 give
    // (0.05 − 0.02) / 0.04 × 10 = 7.5; with a score of 80, 0.7 × 8 + 0.3 × 7.5 = 7.85.
    costPart = (spread->highest - *entry.costPerImage) / width * kScale;
  }
  const double value = kValueQualityWeight * quality + kValueCostWeight * costPart;
  return std::round(value * 100) / 100;
}

}  // namespace quillmark::catalogue
