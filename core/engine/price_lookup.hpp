#pragma once
// Prices of models, per million tokens, for costing a request. The model catalogue will feed
// its full list through this interface; until then built-in rows cover the default models.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quillmark::engine {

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

struct PriceRow {
  std::string name;
  std::string provider;
  ModelPrice price;
};

// Finds a model by its lower-cased name; by "{provider}:{name}"; by the last path segment of a
// provider's entries ("claude-sonnet-4.5" finds "anthropic/claude-sonnet-4.5" for openrouter);
// and for anthropic also with dots between digits read as hyphens.
class PriceIndex final : public PriceLookup {
public:
  explicit PriceIndex(std::vector<PriceRow> rows);
  std::optional<ModelPrice> findPrice(std::string_view model,
                                      std::string_view provider) const override;

private:
  std::vector<PriceRow> rows_;
  std::unordered_map<std::string, std::size_t> keys_;
};

// The built-in rows (default and fallback models of each provider). Borrowed; lives for the
// whole process.
const PriceLookup& builtInPrices();

// Input tokens × input price / 1e6 + output tokens × output price / 1e6, times `multiplier`.
// Empty when both counts are 0, when the total is exactly 0, or when the model has no price
// (which logs "[CostCalculator] No pricing data found for model: ..." to stderr).
std::optional<double> requestCost(const PriceLookup& prices, std::string_view model,
                                  std::string_view provider, long long inputTokens,
                                  long long outputTokens, double multiplier = 1.0);

}  // namespace quillmark::engine
