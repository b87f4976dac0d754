/*
 * Matches one UTF-16 text against a compiled query and collects the ranges that made it match.
 * CompiledQuery's constructor turns each list of the ParsedQuery into a matcher and records
 * whether the query has any positive part and any optional part; match runs a fresh Run over the
 * text. Run checks page-wide exclusions, then each required kind, then optional fuzzy words and
 * plain terms, and finally removes ranges near near-exclusions, failing at the first step that
 * fails. matchRanges also passes the result through nonOverlapping.
 */
#include "core/search/query_matcher.hpp"

#include "core/search/tokens.hpp"
#include "core/search/unicode_text.hpp"

#include <algorithm>

namespace quillmark::search {

// One text matched against the query. The folded copy and the tokens are made on first use:
// a query of plain words never tokenizes, a purely tolerant one never folds.
class CompiledQuery::Run {
public:
  Run(const CompiledQuery& query, std::u16string_view text) : query_(query), text_(text) {}

  std::optional<std::vector<MatchRange>> match() {
    if (!query_.hasPositivePart_) return std::nullopt;  // exclusions alone select nothing
    // Short-circuiting stops at the first failing step, so a text holding an excluded term is
    // rejected before anything is tokenized.
    if (!passesExclusions() || !addRequired() || !addProximity() || !addFuzzyPhrases()) return std::nullopt;
    bool optionalMatched = false;
    if (!addFuzzyTerms(optionalMatched)) return std::nullopt;
    addTerms(optionalMatched);
    // When the query has optional parts, at least one of them must have hit; a query of only
    // required parts skips this check.
    if (query_.hasOptionalPart_ && !optionalMatched) return std::nullopt;
    // Near-exclusions run last because they prune the ranges that every earlier step collected.
    if (!dropRangesNearExclusions()) return std::nullopt;
    return std::move(ranges_);
  }

private:
  std::u16string_view folded() {
    if (!folded_) {
      // Reused page after page on this thread: a fresh buffer per page costs more in page
      // faults than the folding itself.
      thread_local std::u16string scratch;
      // folded_ is a view into this thread's scratch buffer; the next fold on the same thread
      // overwrites what it shows.
      foldCase(text_, scratch);
      folded_ = scratch;
    }
    return *folded_;
  }

  const TokenizedText& tokens() {
    // Tokens are built from the original text, not from the folded copy.
    if (!tokens_) tokens_.emplace(text_);
    return *tokens_;
  }

  void append(const std::vector<MatchRange>& ranges) { ranges_.insert(ranges_.end(), ranges.begin(), ranges.end()); }

  bool passesExclusions() {
    for (const WordPattern& term : query_.excludedTerms_) {
      // Any occurrence of an excluded word or phrase anywhere in the text rejects it outright.
      if (term.occursIn(folded())) return false;
    }
    for (const PhrasePattern& phrase : query_.excludedPhrases_) {
      if (phrase.occursIn(folded())) return false;
    }
    return true;
  }

  bool addRequired() {
    for (const WordPattern& term : query_.requiredTerms_) {
      const auto found = term.findAll(folded());
      // Each required term and phrase must occur at least once, and all of its occurrences are
      // added as ranges.
      if (found.empty()) return false;
      append(found);
    }
    for (const PhrasePattern& phrase : query_.phrases_) {
      const auto found = phrase.findAll(folded());
      if (found.empty()) return false;
      append(found);
    }
    return true;
  }

  bool addProximity() {
    for (const ProximityMatcher& proximity : query_.proximity_) {
      const auto found = proximity.match(tokens());
      if (!found) return false;
      append(*found);
    }
    return true;
  }

  bool addFuzzyPhrases() {
    for (const TolerantPhrase& phrase : query_.fuzzyPhrases_) {
      const auto found = phrase.ranges(tokens());
      if (found.empty()) return false;
      append(found);
    }
    return true;
  }

  bool addFuzzyTerms(bool& optionalMatched) {
    for (const auto& [word, required] : query_.fuzzyTerms_) {
      const std::vector<TokenHit> hits = word.hits(tokens());
      // A missing required fuzzy word fails the match; an optional one only sets optionalMatched
      // when it hits, and the hits of both are kept.
      if (hits.empty() && required) return false;
      if (!hits.empty() && !required) optionalMatched = true;
      for (const TokenHit& hit : hits) ranges_.push_back(hit.range);
    }
    return true;
  }

  void addTerms(bool& optionalMatched) {
    for (const WordPattern& term : query_.terms_) {
      const auto found = term.findAll(folded());
      // Plain terms are always optional: a miss adds nothing and fails nothing.
      if (!found.empty()) optionalMatched = true;
      append(found);
    }
  }

  std::vector<std::size_t> exclusionTokens(const NearExclusion& exclusion) {
    const auto found = exclusion.word ? exclusion.word->findAll(folded()) : exclusion.phrase->findAll(folded());
    std::vector<std::size_t> tokenIndexes;
    // Each occurrence maps to the token at or before its start, so distances can be counted in
    // tokens.
    for (const MatchRange& occurrence : found) tokenIndexes.push_back(tokens().tokenAtOrBefore(occurrence.start));
    return tokenIndexes;
  }

  bool dropRangesNearExclusions() {
    for (const NearExclusion& exclusion : query_.excludeNear_) {
      const std::vector<std::size_t> excluded = exclusionTokens(exclusion);
      if (excluded.empty()) continue;
      std::erase_if(ranges_, [&](const MatchRange& range) {
        const std::size_t first = tokens().tokenAtOrBefore(range.start);
        // A zero-length range counts as one unit, so `last` is never before `first`.
        const std::size_t last = tokens().tokenAtOrBefore(range.start + std::max<std::size_t>(range.length, 1) - 1);
        // Example with distance 2: a range on tokens 5 to 6 is dropped when an excluded occurrence
        // lies on tokens 3 through 8; `low` stops at 0 instead of wrapping.
        const std::size_t low = first > exclusion.distance ? first - exclusion.distance : 0;
        const std::size_t high = last + exclusion.distance;
        return std::any_of(excluded.begin(), excluded.end(),
                           [&](std::size_t token) { return token >= low && token <= high; });
      });
      // Losing every range fails the whole match, even though the text matched before this step.
      if (ranges_.empty()) return false;
    }
    return true;
  }

  const CompiledQuery& query_;
  std::u16string_view text_;
  std::optional<std::u16string_view> folded_;
  std::optional<TokenizedText> tokens_;
  std::vector<MatchRange> ranges_;
};

// Each matcher is built from the kept parsed_ lists; fuzzy and joined fuzzy terms share one list,
// each paired with its required flag.
CompiledQuery::CompiledQuery(ParsedQuery query) : parsed_(std::move(query)) {
  for (const auto& term : parsed_.excludedTerms) excludedTerms_.emplace_back(term);
  for (const auto& phrase : parsed_.excludedPhrases) excludedPhrases_.emplace_back(phrase);
  for (const auto& term : parsed_.requiredTerms) requiredTerms_.emplace_back(term);
  for (const auto& phrase : parsed_.phrases) phrases_.emplace_back(phrase);
  for (const auto& proximity : parsed_.proximityQueries) proximity_.emplace_back(proximity);
  for (const auto& phrase : parsed_.fuzzyPhrases) fuzzyPhrases_.emplace_back(phrase);
  for (const auto& term : parsed_.fuzzyTerms) fuzzyTerms_.emplace_back(FuzzyWord(term.term, term.distance, false), term.required);
  for (const auto& term : parsed_.joinedFuzzyTerms) {
    fuzzyTerms_.emplace_back(FuzzyWord(term.term, term.distance, true), term.required);
  }
  for (const auto& term : parsed_.terms) terms_.emplace_back(term);
  for (const auto& entry : parsed_.excludeNear) {
    NearExclusion exclusion{std::nullopt, std::nullopt, static_cast<std::size_t>(entry.distance)};
    if (entry.isPhrase) exclusion.phrase.emplace(entry.pattern);
    else exclusion.word.emplace(entry.pattern);
    excludeNear_.push_back(std::move(exclusion));
  }
  const auto notRequired = [](const FuzzyTerm& term) { return !term.required; };
  // Optional parts are plain terms and fuzzy terms not marked required; the positive part adds
  // every kind that can select text, so a query of exclusions alone has none.
  hasOptionalPart_ = !parsed_.terms.empty() || std::any_of(parsed_.fuzzyTerms.begin(), parsed_.fuzzyTerms.end(), notRequired) ||
                     std::any_of(parsed_.joinedFuzzyTerms.begin(), parsed_.joinedFuzzyTerms.end(), notRequired);
  hasPositivePart_ = hasOptionalPart_ || !parsed_.requiredTerms.empty() || !parsed_.phrases.empty() ||
                     !parsed_.proximityQueries.empty() || !parsed_.fuzzyPhrases.empty() || !parsed_.fuzzyTerms.empty() ||
                     !parsed_.joinedFuzzyTerms.empty();
}

std::optional<std::vector<MatchRange>> CompiledQuery::match(std::u16string_view text) const {
  return Run(*this, text).match();
}

std::vector<MatchRange> CompiledQuery::matchRanges(std::u16string_view text) const {
  auto ranges = match(text);
  return ranges ? nonOverlapping(std::move(*ranges)) : std::vector<MatchRange>{};
}

}  // namespace quillmark::search
