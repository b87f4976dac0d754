#pragma once
// What a batch clean-up will roughly cost, from each planned page's OCR length: the prompt
// and text as input tokens (four characters a token), a picture per page or per part, and the
// cleaned text as output tokens. Approximate by nature; shown before anything is sent.

#include "core/catalogue/price_lookup.hpp"
#include "core/cleanup/batch_plan.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace quillmark::cleanup {

inline constexpr double kCharactersPerToken = 4;
inline constexpr double kCharactersPerPart = 3'500;  // a split page is counted as this many parts
inline constexpr long long kLargeImageTokens = 4'800;
inline constexpr long long kImageTokens = 1'600;
inline constexpr long long kGeminiImageTokens = 1'120;

// Tokens a model reads from one page image. Newer Claude models read larger pictures; the
// date that follows some names ("claude-sonnet-4-20250514") is not a minor version.
long long imageTokensOf(std::string_view model);

// Parts a page of `characters` OCR characters is sent in: round(c ÷ 3,500) from 35,000, else 1.
long long estimatedParts(std::size_t characters);

struct CleanupEstimate {
  std::optional<double> dollars;  // nothing: the model has no price
  long long pages = 0;
};

// `promptLength` is that of the clean-up prompt in use; `batch` halves the price.
CleanupEstimate estimateCleanup(const catalogue::PriceLookup& prices, const std::string& provider,
                                const std::string& model, const PlanSummary& plan, std::size_t promptLength,
                                bool batch);

// "About {amount} for {N} pages", or "No price data for {model}".
std::string estimateLine(const CleanupEstimate& estimate, const std::string& model);

}  // namespace quillmark::cleanup
