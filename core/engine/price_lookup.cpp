/*
 * Indexes price rows for lookup by model name and provider, and turns token counts into a dollar
 * cost. The constructor fills keys_ with each lower-cased name and, for names with a slash, a
 * "provider:lastSegment" key. findPrice tries those keys first, then scans the provider's rows by
 * last segment. requestCost calls findPrice and scales the counts by the per-million prices and
 * the multiplier.
 */
#include "core/engine/price_lookup.hpp"

#include "core/engine/text_helpers.hpp"

#include <iostream>
#include <mutex>

namespace quillmark::engine {
namespace {

std::string lastSegment(const std::string& name) {
  const auto slash = name.rfind('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

}  // namespace

PriceIndex::PriceIndex(std::vector<PriceRow> rows) : rows_(std::move(rows)) {
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const std::string name = asciiLower(rows_[i].name);
    // emplace keeps an existing key, so for repeated names the first row wins.
    keys_.emplace(name, i);
    // The first entry to claim a short key keeps it.
    if (name.find('/') != std::string::npos) {
      // E.g. "openai/gpt-5.4-nano" under openrouter also answers to "openrouter:gpt-5.4-nano".
      keys_.emplace(rows_[i].provider + ":" + lastSegment(name), i);
    }
  }
}

std::optional<ModelPrice> PriceIndex::findPrice(std::string_view model,
                                                std::string_view provider) const {
  const std::string name = asciiLower(std::string(model));
  const std::string providerName(provider);
  // A bare name matches any provider's row. So openrouter asking for "gemini-3.5-flash-lite" finds
  // the google row before trying its own provider key.
  for (const std::string& key : {name, providerName + ":" + name}) {
    if (const auto found = keys_.find(key); found != keys_.end()) return rows_[found->second].price;
  }
  const bool anthropic = providerName == "anthropic";
  const std::string wanted = anthropic ? hyphenateDigitDots(name) : name;
  for (const PriceRow& row : rows_) {
    if (row.provider != providerName) continue;
    std::string candidate = asciiLower(lastSegment(row.name));
    if (anthropic) candidate = hyphenateDigitDots(candidate);
    // Candidates never contain a slash, so this scan only helps names given without a path.
    if (candidate == name || candidate == wanted) return row.price;
  }
  return std::nullopt;
}

const PriceLookup& builtInPrices() {
  // Built once, on the first call; the function-local static makes that initialisation
  // thread-safe.
  static const PriceIndex index({
      {"google/gemini-3.5-flash-lite", "openrouter", {0.3, 2.5}},
      {"qwen/qwen3-vl-235b-a22b-instruct", "openrouter", {0.22, 0.88}},
      {"google/gemini-3.1-pro-preview-customtools", "openrouter", {0, 0}},
      {"openai/gpt-5.4-nano", "openrouter", {0.2, 1.25}},
      {"gemini-3.5-flash-lite", "google", {0.3, 2.5}},
      {"gemini-2.5-flash-lite", "google", {0.1, 0.4}},
      {"gpt-6.1-terra", "openai", {1, 5}},
      {"gpt-5.4", "openai", {2.5, 15}},
      {"gpt-4o", "openai", {2.5, 10}},
      {"claude-sonnet-5.5", "anthropic", {2, 10}},
      {"claude-opus-5.5", "anthropic", {4, 20}},
  });
  return index;
}

std::optional<double> requestCost(const PriceLookup& prices, std::string_view model,
                                  std::string_view provider, long long inputTokens,
                                  long long outputTokens, double multiplier) {
  if (inputTokens <= 0 && outputTokens <= 0) return std::nullopt;
  const auto price = prices.findPrice(model, provider);
  if (!price) {
    static std::mutex logMutex;
    // Keeps the stderr lines of different threads from interleaving.
    const std::lock_guard lock(logMutex);
    std::cerr << "[CostCalculator] No pricing data found for model: " << model
              << " (provider: " << provider << ")\n";
    return std::nullopt;
  }
  // E.g. 1000 input tokens at 0.3 and 500 output tokens at 2.5: (300 + 1250) / 1e6 = 0.00155.
  const double cost = (static_cast<double>(inputTokens) * price->inputPerMillion +
                       static_cast<double>(outputTokens) * price->outputPerMillion) /
                      1'000'000.0 * multiplier;
  // A row priced {0, 0} yields no cost rather than a cost of zero.
  if (cost == 0) return std::nullopt;
  return cost;
}

}  // namespace quillmark::engine
