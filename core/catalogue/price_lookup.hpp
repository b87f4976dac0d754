#pragma once
// Prices of models, per million tokens, for costing a request. The clients see only
// PriceLookup; behind it is the model catalogue.

#include "core/catalogue/catalogue_entry.hpp"
#include "core/catalogue/model_index.hpp"

#include <optional>
#include <string_view>
#include <vector>

namespace quillmark::catalogue {

struct ModelPrice {
  double inputPerMillion = 0;
  double outputPerMillion = 0;
};

class PriceLookup {
public:
  virtual ~PriceLookup() = default;
  // Thread-safe; never throws.
  virtual std::optional<ModelPrice> findPrice(std::string_view model,
                                              std::string_view provider) const = 0;
};

// The prices of a catalogue list, found by ModelIndex::findModel.
class PriceIndex final : public PriceLookup {
public:
  explicit PriceIndex(std::vector<CatalogueEntry> entries);
  std::optional<ModelPrice> findPrice(std::string_view model,
                                      std::string_view provider) const override;

private:
  ModelIndex index_;
};

// The prices of the built-in list. Borrowed; lives for the whole process.
const PriceLookup& builtInPrices();

// The process's pricing index: the built-in list until useModelPrices() replaces it (once at
// start, from a stored remote list; later refreshes reach the pickers, not this index, until
// the next start). Borrowed; lives for the whole process; lookups are thread-safe.
const PriceLookup& modelPrices();
// Rebuilds modelPrices() from `entries`; an empty list is ignored. Thread-safe.
void useModelPrices(std::vector<CatalogueEntry> entries);

// Input tokens × input price / 1e6 + output tokens × output price / 1e6, times `multiplier`.
// Empty when both counts are 0, when the total is exactly 0, or when the model has no price
// (which logs "[CostCalculator] No pricing data found for model: ..." through util/log).
std::optional<double> requestCost(const PriceLookup& prices, std::string_view model,
                                  std::string_view provider, long long inputTokens,
                                  long long outputTokens, double multiplier = 1.0);

}  // namespace quillmark::catalogue
