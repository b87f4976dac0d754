/*
 * Estimates the dollar cost of a run before it starts, and formats it. estimatePrice uses a
 * test-run calibration only when its provider and model list match the request exactly. Otherwise
 * fromCatalogue sums each model's catalogue cost per image times the page count. Both paths apply
 * the batch multiplier. The formatting helpers share groupedWholeNumber, which asks ICU for locale
 * grouping and falls back to plain digits.
 */
#include "core/catalogue/price_estimate.hpp"

#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/unistr.h>

#include <cstdio>
#include <memory>

namespace quillmark::catalogue {
namespace {

constexpr double kSmallestShown = 0.01;
constexpr double kCentsBelow = 10;

// Whole numbers grouped as the locale writes them; plain digits if ICU cannot serve it.
std::string groupedWholeNumber(double value, const std::string& locale) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::NumberFormat> format(icu::NumberFormat::createInstance(icu::Locale(locale.c_str()), status));
  // The fallback adds 0.5 before truncating, so 12.5 becomes 13, matching the half-up rounding set
  // below.
  if (U_FAILURE(status) || !format) return std::to_string(static_cast<long long>(value + 0.5));
  format->setMaximumFractionDigits(0);
  // Half-up rounding with no fraction digits: 1234.5 shows as "1,235" in English.
  format->setRoundingMode(icu::NumberFormat::kRoundHalfUp);
  icu::UnicodeString text;
  format->format(value, text);
  std::string utf8;
  return text.toUTF8String(utf8);
}

std::string joined(const std::vector<std::string>& names) {
  std::string text;
  // The separator is added only once text holds a name: {"a", "b"} gives "a, b", and an empty list
  // gives "".
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

std::string batchNote(bool batchMode) { return batchMode ? ", halved for batch pricing" : ""; }

std::string testRunName() { return "Test " + std::to_string(kTestRunPages) + " pages"; }

// The calibration must have the same provider and the same models in the same order. The same
// models in another order fall back to the catalogue.
bool calibrationMatches(const EstimateRequest& request) {
  return request.calibration && request.calibration->provider == request.provider &&
         request.calibration->models == request.models;
}

PriceEstimate fromCatalogue(const EstimateRequest& request, const ModelIndex& catalogue,
                            const std::string& locale, double multiplier) {
  PriceEstimate estimate;
  double sum = 0;
  for (const std::string& model : request.models) {
    const CatalogueEntry* entry = catalogue.findModel(model, request.provider);
    // A model that is not found, has no cost, or has a cost of 0 or below counts as unpriced and
    // adds nothing to the sum.
    if (entry && entry->costPerImage && *entry->costPerImage > 0) {
      sum += *entry->costPerImage * static_cast<double>(request.pages);
    } else {
      estimate.unpriced.push_back(model);
    }
  }
  // When every model is unpriced, dollars stays empty, and estimateBadge then shows the
  // no-price-data text.
  if (estimate.unpriced.size() == request.models.size()) {
    estimate.explanation = "No price data for " + joined(request.models) + ", so no estimate. Run " +
                           testRunName() + " to see the real cost.";
    return estimate;
  }
  // Two models at 0.002 and 0.003 per page over 100 pages in batch mode: (0.2 + 0.3) × 0.5 = 0.25.
  estimate.dollars = sum * multiplier;
  estimate.explanation = "Approximate: each model's benchmark cost per page × " +
                         formatCount(request.pages, locale) + (request.pages == 1 ? " page" : " pages") +
                         batchNote(request.batchMode) +
                         ". Dense pages and models that reason first cost more. Run " + testRunName() +
                         " for a figure based on your documents.";
  // A partial estimate names the models it left out, because the sum covers only the priced ones.
  if (!estimate.unpriced.empty()) estimate.explanation += " No price data for " + joined(estimate.unpriced) + ".";
  return estimate;
}

}  // namespace

bool isBatchCapableProvider(std::string_view provider) { return provider == "anthropic" || provider == "google"; }

PageTotal pageTotal(const std::vector<DocumentPages>& documents) {
  PageTotal total;
  for (const DocumentPages& document : documents) {
    // Images, uncounted PDFs and failed PDFs each count as one page: PDFs of 12 and 3 pages, one
    // image and one failed PDF give 17.
    const bool counted = document.pdf && document.pageCount && !document.countFailed;
    total.pages += counted ? *document.pageCount : 1;
    // Only a PDF still waiting for its count sets counting; a failed count does not.
    if (document.pdf && !document.pageCount && !document.countFailed) total.counting = true;
  }
  return total;
}

PriceEstimate estimatePrice(const EstimateRequest& request, const ModelIndex& catalogue,
                            const std::string& locale) {
  const double multiplier = request.batchMode ? kBatchPriceMultiplier : 1.0;
  // With no models the result is empty, with no dollars and no explanation, and the calibration is
  // not checked.
  if (request.models.empty()) return {};
  if (!calibrationMatches(request)) return fromCatalogue(request, catalogue, locale, multiplier);
  PriceEstimate estimate;
  estimate.fromTestRun = true;
  // A calibration of 0.004 per page over 250 pages in batch mode gives 0.004 × 250 × 0.5 = 0.5.
  estimate.dollars = request.calibration->costPerPage * static_cast<double>(request.pages) * multiplier;
  estimate.explanation = "Based on your test run's real cost per page" + batchNote(request.batchMode) + ".";
  return estimate;
}

std::string formatEstimateDollars(double dollars, const std::string& locale) {
  // The order of checks matters: 0.004 gives "<$0.01"; 9.999 passes the second check and prints
  // "$10.00" through printf rounding; 10 and above become grouped whole dollars.
  if (dollars < kSmallestShown) return "<$0.01";
  if (dollars < kCentsBelow) {
    char text[32];
    std::snprintf(text, sizeof text, "$%.2f", dollars);
    return text;
  }
  std::string text = "$";
  return text.append(groupedWholeNumber(dollars, locale));
}

std::string estimateBadge(const PriceEstimate& estimate, const std::string& locale) {
  // An estimate without dollars shows the no-price-data text. This includes the empty estimate
  // returned for no models.
  if (!estimate.dollars) return kNoPriceDataText;
  std::string badge = "~";
  return badge.append(formatEstimateDollars(*estimate.dollars, locale));
}

std::string formatCount(long long count, const std::string& locale) {
  return groupedWholeNumber(static_cast<double>(count), locale);
}

}  // namespace quillmark::catalogue
