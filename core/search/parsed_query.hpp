#pragma once
// A parsed search query: what the user asked for, before anything is compiled. One form serves
// every search box. Strings are UTF-8; auto-word and fuzzy terms are already lower-cased and
// cleaned of leading and trailing characters that are neither letters nor numbers.

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace quillmark::search {

constexpr int kMaxFixedAllowance = 2;
constexpr int kMaxDistance = 50;
constexpr int kDefaultExcludeDistance = 20;
constexpr int kDefaultProximityDistance = 5;
constexpr int kMaxJoinedTokens = 4;
constexpr int kMaxJunkTokensInPhrase = 2;
constexpr int kMinLevel = 1;
constexpr int kMaxLevel = 5;
constexpr int kDefaultLevel = 3;
constexpr int kMaxShiftedAllowance = 4;
constexpr int kMinQueryLength = 3;
constexpr int kSnippetContext = 100;

struct AutoWord {
  std::string term;
  int budget = 0;
};

struct ExcludeNear {
  std::string pattern;
  bool isPhrase = false;
  int distance = 0;
};

struct FuzzyTerm {
  std::string term;
  int distance = 0;
  bool required = false;
};

enum class ProximityKind { Literal, Fuzzy, JoinedFuzzy, AutoFuzzy };

struct ProximityWord {
  ProximityKind kind = ProximityKind::Literal;
  std::string pattern;  // Literal: the word pattern as typed
  std::string term;     // the other kinds
  int distance = 0;     // Fuzzy, JoinedFuzzy: the fixed allowance
  int budget = 0;       // AutoFuzzy
};

struct ProximityQuery {
  std::vector<ProximityWord> words;
  int distance = 0;
};

struct FuzzyPhrase {
  std::vector<AutoWord> words;
  std::size_t anchorIndex = 0;
};

struct ParsedQuery {
  std::vector<std::string> requiredTerms;
  std::vector<std::string> excludedTerms;
  std::vector<std::string> excludedPhrases;
  std::vector<ExcludeNear> excludeNear;
  std::vector<std::string> phrases;
  std::vector<std::string> terms;
  std::vector<ProximityQuery> proximityQueries;
  std::vector<FuzzyTerm> fuzzyTerms;
  std::vector<FuzzyTerm> joinedFuzzyTerms;
  std::vector<FuzzyPhrase> fuzzyPhrases;
};

// The auto allowance of a cleaned term of `length` UTF-16 code units at tolerance `level`.
int autoBudget(std::size_t length, int level);
// `raw` lower-cased and cleaned, with its allowance at `level`; an empty term when nothing is
// left after cleaning.
AutoWord makeAutoWord(const std::string& raw, int level);

// The query as the interface and `quillmark-cli grep --json` show it: the ten lists with their
// field names, empty lists included.
nlohmann::ordered_json toJson(const ParsedQuery& query);

}  // namespace quillmark::search
