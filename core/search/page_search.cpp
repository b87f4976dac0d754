#include "core/search/page_search.hpp"

#include "core/search/ascii_needle.hpp"
#include "core/search/unicode_text.hpp"
#include "core/search/utf8_tally.hpp"

#include <algorithm>
#include <optional>

namespace quillmark::search {
namespace {

// A candidate line longer than this sends the page down the whole-page road: the context of a
// match is decoded from its line and the bytes around it, which must stay small.
constexpr std::size_t kLongestCandidateLine = 4096;
// Bytes decoded on each side of a candidate line for snippets. A UTF-16 unit takes at most three
// bytes (a malformed sequence of three becomes one U+FFFD), so this holds more than the snippet's
// context plus the one unit that tells whether the text was cut.
constexpr std::size_t kContextBytes = 400;
static_assert(kContextBytes > 3 * (kSnippetContext + 1));

bool isAscii(char byte) { return static_cast<unsigned char>(byte) < 0x80; }

std::optional<std::string> asciiCoreOf(const std::string& pattern, bool isPhrase) {
  const std::string core = isPhrase ? PhrasePattern(pattern).asciiCore() : WordPattern(pattern).asciiCore();
  if (core.empty()) return std::nullopt;
  return core;
}

// A byte offset where UTF-8 decoding starts afresh: the page's edges, or just after an ASCII byte.
std::size_t syncedBackward(std::string_view page, std::size_t at) {
  while (at > 0 && !isAscii(page[at - 1])) --at;
  return at;
}

std::size_t syncedForward(std::string_view page, std::size_t at) {
  while (at > 0 && at < page.size() && !isAscii(page[at - 1])) ++at;
  return at;
}

}  // namespace

// [begin, end) of a page's bytes: a line with its line break, or the page's last line.
struct PageSearcher::ByteLine {
  std::size_t begin = 0;
  std::size_t end = 0;
  friend bool operator==(const ByteLine&, const ByteLine&) = default;
  friend auto operator<=>(const ByteLine&, const ByteLine&) = default;
};

namespace {

std::size_t requiredTolerantWords(const ParsedQuery& parsed) {
  const auto required = [](const FuzzyTerm& term) { return term.required; };
  return static_cast<std::size_t>(std::count_if(parsed.fuzzyTerms.begin(), parsed.fuzzyTerms.end(), required) +
                                  std::count_if(parsed.joinedFuzzyTerms.begin(), parsed.joinedFuzzyTerms.end(), required));
}

// A page matches only when each required part is found in it, and then shows the optional
// words wherever they are. One required part alone, or optional words alone, therefore match
// wherever they are found; anything else asks the whole page.
bool matchesLocally(const ParsedQuery& parsed) {
  if (!parsed.excludedTerms.empty() || !parsed.excludedPhrases.empty()) return false;
  const std::size_t requiredWords = requiredTolerantWords(parsed);
  const std::size_t required = parsed.requiredTerms.size() + parsed.phrases.size() + parsed.proximityQueries.size() +
                               parsed.fuzzyPhrases.size() + requiredWords;
  const std::size_t optional =
      parsed.terms.size() + parsed.fuzzyTerms.size() + parsed.joinedFuzzyTerms.size() - requiredWords;
  return required == 0 || (required == 1 && optional == 0);
}

}  // namespace

PageSearcher::PageSearcher(const CompiledQuery& query) : query_(query), local_(matchesLocally(query.parsed())) {
  const ParsedQuery& parsed = query.parsed();
  // Tokens, tolerant words and nearness reach across lines and need no literal text at all.
  const bool exactOnly = parsed.proximityQueries.empty() && parsed.fuzzyPhrases.empty() &&
                         parsed.fuzzyTerms.empty() && parsed.joinedFuzzyTerms.empty() && parsed.excludeNear.empty();
  const auto addAll = [](const std::vector<std::string>& patterns, bool isPhrase, std::vector<AsciiNeedle>& needles) {
    for (const std::string& pattern : patterns) {
      // A phrase across a line break would be split by the line-by-line reading.
      if (isPhrase && pattern.find('\n') != std::string::npos) return false;
      const auto core = asciiCoreOf(pattern, isPhrase);
      if (!core) return false;
      needles.emplace_back(*core);
    }
    return true;
  };
  usable_ = exactOnly && addAll(parsed.terms, false, positive_) && addAll(parsed.requiredTerms, false, positive_) &&
            addAll(parsed.phrases, true, positive_) && addAll(parsed.excludedTerms, false, excluded_) &&
            addAll(parsed.excludedPhrases, true, excluded_);
}

PageSearcher::~PageSearcher() = default;

PageSearcher::Road PageSearcher::chooseRoad(std::string_view page, std::vector<ByteLine>& lines) const {
  if (!usable_ || mustSearchWhole(page) || !collectCandidateLines(page, lines)) return Road::Whole;
  return lines.empty() ? Road::NoMatch : Road::Lines;
}

std::vector<PageMatch> PageSearcher::search(std::string_view page, bool withContext) const {
  std::vector<ByteLine> lines;
  switch (chooseRoad(page, lines)) {
    case Road::NoMatch:
      return {};
    case Road::Lines:
      return searchLines(page, lines, withContext);
    case Road::Whole:
      break;
  }
  return searchWhole(page, withContext);
}

std::size_t PageSearcher::count(std::string_view page) const {
  std::vector<ByteLine> lines;
  std::vector<std::size_t> joinedStarts;
  switch (chooseRoad(page, lines)) {
    case Road::NoMatch:
      return 0;
    case Road::Lines:
      return query_.matchRanges(joinLines(page, lines, joinedStarts)).size();
    case Road::Whole:
      break;
  }
  thread_local std::u16string text;  // reused: a fresh buffer per page costs page faults
  toUtf16(page, text);
  return query_.matchRanges(text).size();
}

// An exclusion anywhere rejects the page, and a character that folds onto a needle hides a
// match from the byte test: either way only the whole page can tell.
bool PageSearcher::mustSearchWhole(std::string_view page) const {
  for (const AsciiNeedle& needle : excluded_) {
    if (needle.find(page) != std::string_view::npos || needle.foldsOntoNeedle(page)) return true;
  }
  return std::any_of(positive_.begin(), positive_.end(),
                     [&](const AsciiNeedle& needle) { return needle.foldsOntoNeedle(page); });
}

// The lines holding a needle, in page order; false when one is too long to read on its own.
bool PageSearcher::collectCandidateLines(std::string_view page, std::vector<ByteLine>& lines) const {
  for (const AsciiNeedle& needle : positive_) {
    for (std::size_t at = needle.find(page); at != std::string_view::npos;) {
      const std::size_t lineBreak = page.rfind('\n', at);
      const std::size_t begin = lineBreak == std::string_view::npos ? 0 : lineBreak + 1;
      const std::size_t nextBreak = page.find('\n', at);
      const std::size_t end = nextBreak == std::string_view::npos ? page.size() : nextBreak + 1;
      if (end - begin > kLongestCandidateLine) return false;
      lines.push_back({begin, end});
      at = needle.find(page, end);
    }
  }
  std::sort(lines.begin(), lines.end());
  lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
  return true;
}

std::vector<PageMatch> PageSearcher::searchWhole(std::string_view page, bool withContext) const {
  thread_local std::u16string text;  // reused: a fresh buffer per page costs page faults
  toUtf16(page, text);
  std::vector<PageMatch> matches;
  std::size_t line = 1;
  std::size_t lineStart = 0;
  std::size_t scanned = 0;  // ranges come sorted: line breaks are counted once, walking forward
  for (const MatchRange& range : query_.matchRanges(text)) {
    for (; scanned < range.start; ++scanned) {
      if (text[scanned] != u'\n') continue;
      ++line;
      lineStart = scanned + 1;
    }
    PageMatch match{range, {line, range.start - lineStart}, {}};
    if (withContext) match.context = matchContext(text, range.start, range.length);
    matches.push_back(std::move(match));
  }
  return matches;
}

std::u16string PageSearcher::joinLines(std::string_view page, const std::vector<ByteLine>& lines,
                                       std::vector<std::size_t>& starts) {
  std::u16string joined;
  for (const ByteLine& line : lines) {
    starts.push_back(joined.size());
    joined += toUtf16(page.substr(line.begin, line.end - line.begin));
  }
  return joined;
}

// The text around one candidate line, decoded once for all of its matches.
struct PageSearcher::ContextWindow {
  std::size_t line = std::string_view::npos;  // index of the candidate line
  std::u16string text;
  std::size_t start = 0;  // UTF-16 offset of `text` in the page

  void decode(std::string_view page, const ByteLine& around, std::size_t unitsBeforeLine) {
    const std::size_t from = syncedBackward(page, around.begin > kContextBytes ? around.begin - kContextBytes : 0);
    const std::size_t to = syncedForward(page, std::min(page.size(), around.end + kContextBytes));
    text = toUtf16(page.substr(from, to - from));
    start = unitsBeforeLine - utf16Length(page.substr(from, around.begin - from));
  }
};

// Matches the candidate lines joined into one text (each keeps its line break, so every word
// boundary reads as in the page) and maps the matches back to the page.
std::vector<PageMatch> PageSearcher::searchLines(std::string_view page, const std::vector<ByteLine>& lines,
                                                 bool withContext) const {
  std::vector<std::size_t> joinedStarts;
  const std::u16string joined = joinLines(page, lines, joinedStarts);
  std::vector<PageMatch> matches;
  Utf8Tally beforeLine;     // the page's units and line breaks before `tallied`
  std::size_t tallied = 0;  // ranges come sorted, so the tally only walks forward
  ContextWindow window;
  for (const MatchRange& found : query_.matchRanges(joined)) {
    const auto after = std::upper_bound(joinedStarts.begin(), joinedStarts.end(), found.start);
    const auto index = static_cast<std::size_t>(after - joinedStarts.begin()) - 1;
    const ByteLine& line = lines[index];
    const Utf8Tally step = tallyUtf8(page.substr(tallied, line.begin - tallied));
    beforeLine = {beforeLine.units + step.units, beforeLine.newlines + step.newlines};
    tallied = line.begin;
    const std::size_t column = found.start - joinedStarts[index];
    PageMatch match{{beforeLine.units + column, found.length}, {beforeLine.newlines + 1, column}, {}};
    if (withContext) {
      if (window.line != index) window.decode(page, line, beforeLine.units);
      window.line = index;
      match.context = matchContext(window.text, match.range.start - window.start, match.range.length);
    }
    matches.push_back(std::move(match));
  }
  return matches;
}

}  // namespace quillmark::search
