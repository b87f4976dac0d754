/*
 * Serves model prices per million tokens from a ModelIndex and uses them to cost a request.
 * PriceIndex wraps one fixed list. The process-wide lookup is a ReplaceablePrices, which starts
 * from the built-in list and is swapped whole by useModelPrices. requestCost turns token counts
 * into dollars through any PriceLookup.
 */
#include "core/catalogue/price_lookup.hpp"

#include "core/catalogue/built_in_models.hpp"
#include "core/util/log.hpp"

#include <memory>
#include <mutex>

namespace quillmark::catalogue {
namespace {

constexpr std::string_view kCostTag = "CostCalculator";

// A pricing index whose list can be replaced while clients on other threads price requests:
// each lookup holds the index it started with.
class ReplaceablePrices final : public PriceLookup {
public:
  explicit ReplaceablePrices(std::vector<CatalogueEntry> entries)
      : current_(std::make_shared<const PriceIndex>(std::move(entries))) {}

  std::optional<ModelPrice> findPrice(std::string_view model, std::string_view provider) const override {
    // snapshot() copies the shared pointer under the lock, and the lookup runs after the lock is
    // released. A replace that runs at the same time cannot free the index this lookup is using.
    return snapshot()->findPrice(model, provider);
  }

  void replace(std::vector<CatalogueEntry> entries) {
    // The new index is built before the lock is taken, so lookups wait only for the pointer swap,
    // not for the build.
    auto next = std::make_shared<const PriceIndex>(std::move(entries));
    const std::lock_guard lock(mutex_);
    current_ = std::move(next);
  }

private:
  std::shared_ptr<const PriceIndex> snapshot() const {
    const std::lock_guard lock(mutex_);
    return current_;
  }

  mutable std::mutex mutex_;
  std::shared_ptr<const PriceIndex> current_;
};

ReplaceablePrices& processPrices() {
  // A function-local static: it is built from the built-in list on first use, and the language
  // makes that initialisation thread-safe.
  static ReplaceablePrices prices(builtInModels());
  return prices;
}

}  // namespace

PriceIndex::PriceIndex(std::vector<CatalogueEntry> entries) : index_(std::move(entries)) {}

std::optional<ModelPrice> PriceIndex::findPrice(std::string_view model, std::string_view provider) const {
  const CatalogueEntry* entry = index_.findModel(model, provider);
  if (!entry) return std::nullopt;
  // The price is returned by value, so it stays valid after the index is replaced.
  return ModelPrice{entry->inputCost, entry->outputCost};
}

const PriceLookup& builtInPrices() {
  static const PriceIndex index(builtInModels());
  return index;
}

const PriceLookup& modelPrices() { return processPrices(); }

void useModelPrices(std::vector<CatalogueEntry> entries) {
  // An empty list would find no price for any model, so the current index is kept instead.
  if (entries.empty()) return;
  processPrices().replace(std::move(entries));
}

std::optional<double> requestCost(const PriceLookup& prices, std::string_view model,
                                  std::string_view provider, long long inputTokens,
                                  long long outputTokens, double multiplier) {
  if (inputTokens <= 0 && outputTokens <= 0) return std::nullopt;
  const auto price = prices.findPrice(model, provider);
  if (!price) {
    util::logWarning(kCostTag, "No pricing data found for model: " + std::string(model) +
                                   " (provider: " + std::string(provider) + ")");
    return std::nullopt;
  }
  // 1,000 input tokens at 3 per million plus 500 output tokens at 15 per million give (3,000 +
  // 7,500) / 1e6 = 0.0105, then times multiplier.
  const double cost = (static_cast<double>(inputTokens) * price->inputPerMillion +
                       static_cast<double>(outputTokens) * price->outputPerMillion) /
                      1'000'000.0 * multiplier;
  // A total of exactly 0, as with zero prices, is reported as no cost rather than as 0.
  if (cost == 0) return std::nullopt;
  return cost;
}

}  // namespace quillmark::catalogue
