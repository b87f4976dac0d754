// The estimate of what a run will cost: page totals, the test-run figure, the catalogue
// figure, and the texts the New screen and quillmark-cli show.

#include "core/catalogue/price_estimate.hpp"

#include <gtest/gtest.h>

namespace quillmark::catalogue {
namespace {

// Builds a catalogue entry under provider "anthropic" with status "success"; passing std::nullopt
// for perPage gives a model with no cost per page at all.
CatalogueEntry priced(std::string name, std::optional<double> perPage) {
  CatalogueEntry entry;
  entry.name = std::move(name);
  entry.provider = "anthropic";
  entry.status = "success";
  entry.costPerImage = perPage;
  return entry;
}

// The function-local static is built on first call and then shared by every test here. It holds
// two priced models, one with no cost and one at zero. The catalogue test below expects "zero" to
// be named among the models with no price data, so a zero cost counts as unpriced.
const ModelIndex& catalogue() {
  static const ModelIndex index({priced("a", 0.002), priced("b", 0.01), priced("unmeasured", std::nullopt),
                                 priced("zero", 0)});
  return index;
}

TEST(PageTotal, CountsEachDocumentOnceUntilItsPdfIsCounted) {
  // Expected total 4 + 1 + 1 = 6: the counted PDF gives its 4 pages, and the non-PDF and the PDF
  // whose count failed give one page each. Nothing is still waiting, so counting is false.
  const PageTotal total = pageTotal({{.pdf = true, .pageCount = 4, .countFailed = false},
                                             {.pdf = false, .pageCount = {}, .countFailed = false},
                                             {.pdf = true, .pageCount = {}, .countFailed = true}});
  EXPECT_EQ(total.pages, 6);
  EXPECT_FALSE(total.counting);
  // The counted PDF gives 12 and the PDF with no count yet and no failure gives 1, so 13. That
  // pending document keeps counting true.
  const PageTotal counting = pageTotal({{.pdf = true, .pageCount = 12, .countFailed = false},
                                                {.pdf = true, .pageCount = {}, .countFailed = false}});
  EXPECT_EQ(counting.pages, 13);
  EXPECT_TRUE(counting.counting);
}

struct MoneyCase {
  const char* label;
  double dollars;
  const char* locale;
  const char* text;
};

// Each MoneyCase row becomes one test, named by its label in the instantiation below.
class EstimateMoney : public ::testing::TestWithParam<MoneyCase> {};

TEST_P(EstimateMoney, IsShownAsTheScreenShowsIt) {
  EXPECT_EQ(formatEstimateDollars(GetParam().dollars, GetParam().locale), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Estimate, EstimateMoney,
    ::testing::Values(MoneyCase{"below_a_cent", 0.004, "en", "<$0.01"},
                      MoneyCase{"a_cent", 0.01, "en", "$0.01"},
                      MoneyCase{"cents_below_ten", 9.994, "en", "$9.99"},
                      MoneyCase{"whole_dollars_grouped", 1234.4, "en", "$1,234"},
                      MoneyCase{"half_a_dollar_rounds_up", 10.5, "en", "$11"},
                      MoneyCase{"grouped_as_the_locale_groups", 1234567.8, "de_DE", "$1.234.568"}),
    [](const auto& info) { return info.param.label; });

// Calibration starts empty, so the estimate comes from the catalogue unless a test sets a test-run
// figure.
EstimateRequest request(std::vector<std::string> models, long long pages, bool batch = false) {
  return {.provider = "anthropic", .models = std::move(models), .pages = pages, .batchMode = batch, .calibration = {}};
}

TEST(Estimate, TestRunFigureNeedsTheSameProviderAndModelsInOrder) {
  EstimateRequest same = request({"a", "b"}, 100, true);
  // Test-run figure: $0.05 per page × 100 pages = $5, halved for batch mode = $2.50.
  same.calibration = TestRunCalibration{"anthropic", {"a", "b"}, 0.05};
  const PriceEstimate fromTest = estimatePrice(same, catalogue());
  EXPECT_TRUE(fromTest.fromTestRun);
  EXPECT_DOUBLE_EQ(*fromTest.dollars, 2.5);
  EXPECT_EQ(fromTest.explanation, "Based on your test run's real cost per page, halved for batch pricing.");

  // The same two models in the other order do not match the calibration. This request is also not
  // in batch mode.
  EstimateRequest reversed = request({"b", "a"}, 100);
  reversed.calibration = TestRunCalibration{"anthropic", {"a", "b"}, 0.05};
  EXPECT_FALSE(estimatePrice(reversed, catalogue()).fromTestRun);
  EstimateRequest otherProvider = request({"a", "b"}, 100);
  otherProvider.calibration = TestRunCalibration{"google", {"a", "b"}, 0.05};
  EXPECT_FALSE(estimatePrice(otherProvider, catalogue()).fromTestRun);
}

TEST(Estimate, CatalogueFigureSumsThePricedModelsAndNamesTheOthers) {
  // (0.002 + 0.01) × 1234 × 0.5 = 7.404. The badge prefixes "~" and keeps cents because the figure
  // is under ten dollars. The text groups the page count as "1,234" and names the unpriced models
  // in request order.
  const PriceEstimate estimate = estimatePrice(request({"a", "b", "unmeasured", "zero"}, 1234, true), catalogue());
  EXPECT_DOUBLE_EQ(*estimate.dollars, (0.002 + 0.01) * 1234 * 0.5);
  EXPECT_EQ(estimateBadge(estimate), "~$7.40");
  EXPECT_EQ(estimate.explanation,
            "Approximate: each model's benchmark cost per page × 1,234 pages, halved for batch pricing. Dense "
            "pages and models that reason first cost more. Run Test 5 pages for a figure based on your "
            "documents. No price data for unmeasured, zero.");

  // One page at $0.002 is under a cent, so the badge reads "~<$0.01" and the text uses the
  // singular "page".
  const PriceEstimate onePage = estimatePrice(request({"a"}, 1), catalogue());
  EXPECT_EQ(estimateBadge(onePage), "~<$0.01");
  EXPECT_NE(onePage.explanation.find("× 1 page. Dense"), std::string::npos);
}

TEST(Estimate, NoFigureWhenNoModelIsPriced) {
  // "not-listed" is absent from the catalogue and is named the same way as the model listed
  // without a cost. With no priced model, dollars stays empty.
  const PriceEstimate estimate = estimatePrice(request({"unmeasured", "not-listed"}, 10), catalogue());
  EXPECT_FALSE(estimate.dollars);
  EXPECT_EQ(estimateBadge(estimate), "no price data");
  EXPECT_EQ(estimate.explanation,
            "No price data for unmeasured, not-listed, so no estimate. Run Test 5 pages to see the real cost.");
}

}  // namespace
}  // namespace quillmark::catalogue
