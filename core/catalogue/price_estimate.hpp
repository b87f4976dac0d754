#pragma once
// What a run will cost before it starts: the page total of a queue, and the estimate the New
// screen and `quillmark-cli estimate` show, either from a test run's measured cost per page or
// from each model's benchmark cost per page in the catalogue.

#include "core/catalogue/model_index.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmark::catalogue {

// Pages of the short test run the estimate refers to.
inline constexpr int kTestRunPages = 5;
// Provider batch services charge about half.
inline constexpr double kBatchPriceMultiplier = 0.5;

inline constexpr const char* kCountingPagesText = "counting pages…";
inline constexpr const char* kNoPriceDataText = "no price data";

// Providers whose batch services a run can be sent to.
bool isBatchCapableProvider(std::string_view provider);

struct DocumentPages {
  bool pdf = false;
  std::optional<int> pageCount;  // PDFs, once counted
  bool countFailed = false;      // a PDF that could not be counted
};

struct PageTotal {
  long long pages = 0;
  bool counting = false;  // some PDF is neither counted nor failed
};

// A counted PDF gives its count; an image, an uncounted and a failed PDF 1 each.
PageTotal pageTotal(const std::vector<DocumentPages>& documents);

// The cost per page a test run measured, for one provider and its models in order.
struct TestRunCalibration {
  std::string provider;
  std::vector<std::string> models;
  double costPerPage = 0;
};

struct EstimateRequest {
  std::string provider;
  std::vector<std::string> models;  // primary first, then the version models
  long long pages = 0;
  bool batchMode = false;  // in force: a batch-capable provider in batch mode
  std::optional<TestRunCalibration> calibration;
};

struct PriceEstimate {
  std::optional<double> dollars;       // nothing when no model has a price
  std::vector<std::string> unpriced;   // models without a positive cost per page
  bool fromTestRun = false;
  std::string explanation;
};

// `locale` (an ICU locale name such as "en" or "de_DE") groups the page count in the text.
// Never throws.
PriceEstimate estimatePrice(const EstimateRequest& request, const ModelIndex& catalogue,
                            const std::string& locale = "en");

// "<$0.01" below a cent, "$" with two decimals below 10, else "$" and whole dollars grouped
// in `locale` ("$1,234" in English). Halves round up.
std::string formatEstimateDollars(double dollars, const std::string& locale = "en");
// "~" and the amount, or "no price data".
std::string estimateBadge(const PriceEstimate& estimate, const std::string& locale = "en");
// A count grouped in `locale`: "1,234".
std::string formatCount(long long count, const std::string& locale = "en");

}  // namespace quillmark::catalogue
