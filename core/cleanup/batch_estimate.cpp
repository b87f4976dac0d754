/*
 * Estimates what a batch clean-up will cost from a plan. Each planned page's OCR length becomes
 * input and output token counts. The model name picks how many tokens a page image costs, and the
 * price lookup's per-million rates turn tokens into dollars. estimatedParts decides how many parts
 * a long page is sent in, and each part carries the prompt and an image again. estimateLine turns
 * the result into the sentence shown before sending.
 */
#include "core/cleanup/batch_estimate.hpp"

#include "core/catalogue/price_estimate.hpp"
#include "core/cleanup/clean_page.hpp"
#include "core/jobs/batch_service.hpp"
#include "core/util/text_helpers.hpp"

#include <cmath>
#include <vector>

namespace quillmark::cleanup {
namespace {

constexpr double kTokensPerMillion = 1'000'000;
constexpr int kLargeImageMajor = 5;
constexpr int kLargeImageMinorOfFour = 7;
constexpr std::size_t kMaxMinorDigits = 2;  // longer digit runs are dates

bool allDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

bool allLetters(std::string_view text) {
  return !text.empty() && text.find_first_not_of("abcdefghijklmnopqrstuvwxyz") == std::string_view::npos;
}

// Splits at every '-' and '.', keeping empty pieces: "family-4-7" gives {"family", "4", "7"}, and
// a trailing '-' adds an empty last piece.
std::vector<std::string_view> stepsOf(std::string_view text) {
  std::vector<std::string_view> steps;
  std::size_t start = 0;
  // Running to i == size lets the last piece be pushed without a separator after it.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '-' || text[i] == '.') {
      steps.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return steps;
}

// claude-{family}-{major}[-{minor}], the minor one or two digits.
bool isLargeImageClaude(std::string_view name) {
  const auto at = name.find("claude-");
  if (at == std::string_view::npos) return false;
  // Reads what follows the seven characters of "claude-": the family must be lowercase letters and
  // the major one or two digits, or the name does not count as large.
  const auto steps = stepsOf(name.substr(at + 7));
  if (steps.size() < 2 || !allLetters(steps[0]) || !allDigits(steps[1]) || steps[1].size() > kMaxMinorDigits) {
    return false;
  }
  // stoi cannot overflow here because the major has at most two digits.
  const int major = std::stoi(std::string(steps[1]));
  int minor = 0;
  // A third step of three or more digits leaves minor at 0, so "claude-x-4-20250514" is not large
  // while "claude-x-4-7" and "claude-x-5" are.
  if (steps.size() > 2 && allDigits(steps[2]) && steps[2].size() <= kMaxMinorDigits) minor = std::stoi(std::string(steps[2]));
  return major >= kLargeImageMajor || (major == 4 && minor >= kLargeImageMinorOfFour);
}

}  // namespace

long long imageTokensOf(std::string_view model) {
  // Lowercasing first makes the matching case-blind and satisfies allLetters, which only accepts
  // lowercase letters.
  const std::string name = util::asciiLower(std::string(model));
  if (name.find("claude") != std::string::npos) {
    const bool large = name.find("fable") != std::string::npos || name.find("mythos") != std::string::npos ||
                       isLargeImageClaude(name);
    return large ? kLargeImageTokens : kImageTokens;
  }
  if (name.find("gemini") != std::string::npos) return kGeminiImageTokens;
  return kImageTokens;
}

long long estimatedParts(std::size_t characters) {
  if (characters < kSplitTextLength) return 1;
  // At kSplitTextLength characters and above the count is rounded to the nearest part, so 40,000
  // characters give 11.43, which rounds to 11.
  return std::llround(static_cast<double>(characters) / kCharactersPerPart);
}

CleanupEstimate estimateCleanup(const catalogue::PriceLookup& prices, const std::string& provider,
                                const std::string& model, const PlanSummary& plan, std::size_t promptLength,
                                bool batch) {
  CleanupEstimate estimate;
  estimate.pages = plan.pagesTotal;
  const auto price = prices.findPrice(model, provider);
  // With no price, or both rates zero, dollars stays empty while pages is still set, so
  // estimateLine reports no price data.
  if (!price || (price->inputPerMillion == 0 && price->outputPerMillion == 0)) return estimate;
  const long long imageTokens = imageTokensOf(model);
  double input = 0;
  double output = 0;
  for (const CleanupPlan& file : plan.plans) {
    for (const PlannedPage& page : file.pages) {
      const auto parts = static_cast<double>(estimatedParts(page.characters));
      const auto characters = static_cast<double>(page.characters);
      // The prompt and an image are paid once per part but the text only once: a 4,000-character
      // page in one part, with a 2,000-character prompt and 1,600 image tokens, gives 6,000 ÷ 4 +
      // 1,600 = 3,100 input tokens and 1,000 output tokens.
      input += (parts * static_cast<double>(promptLength) + characters) / kCharactersPerToken +
               parts * static_cast<double>(imageTokens);
      output += characters / kCharactersPerToken;
    }
  }
  // At $3 and $15 per million, that page costs (3,100 × 3 + 1,000 × 15) ÷ 1,000,000 = $0.0243
  // before the batch multiplier.
  double dollars = (input * price->inputPerMillion + output * price->outputPerMillion) / kTokensPerMillion;
  if (batch) dollars *= jobs::kBatchPriceMultiplier;
  estimate.dollars = dollars;
  return estimate;
}

std::string estimateLine(const CleanupEstimate& estimate, const std::string& model) {
  if (!estimate.dollars) return "No price data for " + model;
  return "About " + catalogue::formatEstimateDollars(*estimate.dollars) + " for " + std::to_string(estimate.pages) +
         (estimate.pages == 1 ? " page" : " pages");
}

}  // namespace quillmark::cleanup
