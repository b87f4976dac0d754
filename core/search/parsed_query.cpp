/*
 * Computes the automatic edit allowance for OCR-tolerant words and renders a ParsedQuery as
 * ordered JSON. autoBudget shifts the length-based allowance from baseBudget by how far the level
 * sits from kDefaultLevel and clamps the result, while makeAutoWord lower-cases, cleans and
 * measures a raw word in UTF-16 before asking for that allowance. toJson builds each list through
 * small helpers that write only the fields each entry kind uses, and ordered_json keeps the keys
 * in insertion order.
 */
#include "core/search/parsed_query.hpp"

#include "core/search/unicode_text.hpp"

#include <algorithm>

namespace quillmark::search {
namespace {

// Allowance at the default level by cleaned length: up to 3 characters none, then one more
// from 4, 7 and 11 characters.
int baseBudget(std::size_t length) {
  if (length <= 3) return 0;
  if (length <= 6) return 1;
  if (length <= 10) return 2;
  return 3;
}

// A value outside the four enumerators falls through the switch to the final return, so a name is
// always produced.
const char* kindName(ProximityKind kind) {
  switch (kind) {
    case ProximityKind::Literal: return "literal";
    case ProximityKind::Fuzzy: return "fuzzy";
    case ProximityKind::JoinedFuzzy: return "joinedFuzzy";
    case ProximityKind::AutoFuzzy: return "autoFuzzy";
  }
  return "literal";
}

nlohmann::ordered_json wordJson(const ProximityWord& word) {
  nlohmann::ordered_json out = {{"kind", kindName(word.kind)}};
  // Each kind writes only the fields it uses: Literal its pattern, Fuzzy and JoinedFuzzy their
  // term and fixed distance, AutoFuzzy its term and budget.
  switch (word.kind) {
    case ProximityKind::Literal: out["pattern"] = word.pattern; break;
    case ProximityKind::Fuzzy:
    case ProximityKind::JoinedFuzzy: out["term"] = word.term; out["distance"] = word.distance; break;
    case ProximityKind::AutoFuzzy: out["term"] = word.term; out["budget"] = word.budget; break;
  }
  return out;
}

nlohmann::ordered_json fuzzyTermsJson(const std::vector<FuzzyTerm>& terms) {
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  for (const FuzzyTerm& term : terms) {
    out.push_back({{"term", term.term}, {"distance", term.distance}, {"required", term.required}});
  }
  return out;
}

nlohmann::ordered_json autoWordsJson(const std::vector<AutoWord>& words) {
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  for (const AutoWord& word : words) out.push_back({{"term", word.term}, {"budget", word.budget}});
  return out;
}

}  // namespace

// Example: a 7-unit term has base 2, which gives 2+5-3=4 at level 5 and 0 at level 1; a 12-unit
// term at level 5 would give 5, clamped to kMaxShiftedAllowance (4).
int autoBudget(std::size_t length, int level) {
  return std::clamp(baseBudget(length) + level - kDefaultLevel, 0, kMaxShiftedAllowance);
}

AutoWord makeAutoWord(const std::string& raw, int level) {
  const std::u16string term(cleaned(lowerCase(toUtf16(raw))));
  // Length is counted in UTF-16 code units after cleaning, so surrounding punctuation never raises
  // the allowance; a term left empty gets budget 0 without calling autoBudget.
  return AutoWord{toUtf8(term), term.empty() ? 0 : autoBudget(term.size(), level)};
}

nlohmann::ordered_json toJson(const ParsedQuery& query) {
  nlohmann::ordered_json excludeNear = nlohmann::ordered_json::array();
  for (const ExcludeNear& entry : query.excludeNear) {
    excludeNear.push_back({{"pattern", entry.pattern}, {"isPhrase", entry.isPhrase}, {"distance", entry.distance}});
  }
  nlohmann::ordered_json proximity = nlohmann::ordered_json::array();
  for (const ProximityQuery& entry : query.proximityQueries) {
    nlohmann::ordered_json words = nlohmann::ordered_json::array();
    for (const ProximityWord& word : entry.words) words.push_back(wordJson(word));
    proximity.push_back({{"words", words}, {"distance", entry.distance}});
  }
  nlohmann::ordered_json phrases = nlohmann::ordered_json::array();
  for (const FuzzyPhrase& phrase : query.fuzzyPhrases) {
    phrases.push_back({{"words", autoWordsJson(phrase.words)}, {"anchorIndex", phrase.anchorIndex}});
  }
  // String lists convert directly; the key order written here is the order the JSON shows.
  return {{"requiredTerms", query.requiredTerms},   {"excludedTerms", query.excludedTerms},
          {"excludedPhrases", query.excludedPhrases}, {"excludeNear", excludeNear},
          {"phrases", query.phrases},               {"terms", query.terms},
          {"proximityQueries", proximity},          {"fuzzyTerms", fuzzyTermsJson(query.fuzzyTerms)},
          {"joinedFuzzyTerms", fuzzyTermsJson(query.joinedFuzzyTerms)},
          {"fuzzyPhrases", phrases}};
}

}  // namespace quillmark::search
