#pragma once
// The value score the pickers show and sort by: quality weighed against cost per page, on a
// 0 to 10 scale, relative to the cheapest and dearest measured models of the same list.

#include "core/catalogue/catalogue_entry.hpp"

#include <optional>
#include <vector>

namespace quillmark::catalogue {

inline constexpr double kValueQualityWeight = 0.7;
inline constexpr double kValueCostWeight = 0.3;

// The lowest and highest positive cost per page of the measured entries of a list.
struct CostSpread {
  double lowest = 0;
  double highest = 0;
};

// Nothing when no measured entry has a positive cost per page (then no entry has a value).
std::optional<CostSpread> costSpread(const std::vector<CatalogueEntry>& entries);

// 0.7 × score/10 + 0.3 × cost part, rounded to two decimals. The cost part is 10 for a cost
// of 0, else the entry's place between the dearest (0) and the cheapest (10), or 5 when every
// cost is the same. Nothing for an entry that is not measured, has no score or no cost per
// page, or when `spread` is nothing.
std::optional<double> valueScore(const CatalogueEntry& entry, const std::optional<CostSpread>& spread);

}  // namespace quillmark::catalogue
