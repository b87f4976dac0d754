#pragma once
// The Advanced Search panel's fields turned into a query of the search language, so the panel
// offers nothing the language cannot say.

#include <optional>
#include <string>

namespace quillmark::search {

enum class AdvancedMode { Ocr, Exact };
enum class ExcludeScope { Near, Page };

struct AdvancedSearchFields {
  std::string word;                      // word or phrase
  AdvancedMode mode = AdvancedMode::Ocr;
  double level = 3;                      // tolerance level, rounded and clamped to 1…5
  std::string nearWord;                  // empty: no nearby word
  std::optional<double> nearDistance;    // words; default 5
  std::string exclude;                   // comma-separated entries
  ExcludeScope excludeScope = ExcludeScope::Near;
  std::optional<double> excludeDistance; // words; default 20
};

// The query the fields stand for; empty when every field is empty.
std::string buildQuery(const AdvancedSearchFields& fields);

}  // namespace quillmark::search
