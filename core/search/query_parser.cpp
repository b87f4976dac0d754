/*
 * Turns query text into a ParsedQuery in two passes over a UTF-16 copy whose typographic quotes
 * have been straightened. takeQuotedGroups cuts out each quoted group, with its sign and tilde
 * prefixes and its `~N` suffixes, routes it through handleQuotedGroup and leaves a space in its
 * place. The text left over is split on white space and each token goes through handleWord. Every
 * construct is appended to one of the ParsedQuery lists. parseQuery has no path that rejects
 * input: a token that fits no operator is stored as an ordinary term, and only checkedQueryText
 * refuses a query.
 */
#include "core/search/query_parser.hpp"

#include "core/search/unicode_text.hpp"
#include "core/util/error.hpp"

#include <algorithm>
#include <optional>

namespace quillmark::search {
namespace {

using Text = std::u16string;
using View = std::u16string_view;

// A number as typed after a `~`; huge values saturate instead of overflowing.
struct Number {
  // Never above kSaturatedNumber, because readNumber caps it while reading.
  int value = 0;
};

constexpr int kSaturatedNumber = 1'000'000;

// Curly double quotes and double primes become `"`, and curly single quotes and primes become `'`,
// so quotes pasted from a word processor still open and close groups.
Text straightenQuotes(Text text) {
  for (char16_t& unit : text) {
    if (unit == u'\u201C' || unit == u'\u201D' || unit == u'\u201F' || unit == u'\u2033' || unit == u'\u2036') {
      unit = u'"';
    } else if (unit == u'\u2018' || unit == u'\u2019' || unit == u'\u201B' || unit == u'\u2032' ||
               unit == u'\u2035') {
      unit = u'\'';
    }
  }
  return text;
}

bool isDigit(char16_t unit) { return unit >= u'0' && unit <= u'9'; }

// Reads the digits at `pos`; advances `pos` past them.
std::optional<Number> readNumber(View text, std::size_t& pos) {
  // Returns std::nullopt without moving `pos` when no digit is there, so a caller can try another
  // form at the same place.
  if (pos >= text.size() || !isDigit(text[pos])) return std::nullopt;
  long long value = 0;
  while (pos < text.size() && isDigit(text[pos])) {
    // The cap is applied at every digit, so the running value stays at most 10 * 1'000'000 + 9 and
    // fits easily in a long long. For example "99999999999" yields 1'000'000.
    value = std::min<long long>(value * 10 + (text[pos] - u'0'), kSaturatedNumber);
    ++pos;
  }
  return Number{static_cast<int>(value)};
}

int clampDistance(int value) { return std::clamp(value, 1, kMaxDistance); }
int clampAllowance(int value) { return std::clamp(value, 1, kMaxFixedAllowance); }
int levelOf(std::optional<Number> number) {
  // A missing number and an explicit 0 both give kDefaultLevel, and any other value is clamped, so
  // `~0` and no suffix behave alike.
  return !number || number->value == 0 ? kDefaultLevel : std::clamp(number->value, kMinLevel, kMaxLevel);
}

std::string utf8(View text) { return toUtf8(text); }

// The parts are views into `text`, so `text` must outlive them; parseQuery keeps `rest` as a named
// local for this reason.
std::vector<View> splitOnSpace(View text) {
  std::vector<View> parts;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && isSpace(text[i])) ++i;
    const std::size_t start = i;
    while (i < text.size() && !isSpace(text[i])) ++i;
    if (i > start) parts.push_back(text.substr(start, i - start));
  }
  return parts;
}

// `sign` is 0, '+' or '-'. `tilde` is set when a `~` stands directly before the opening quote.
// `first` and `second` are the numbers of the `~N~M` suffix, in that order.
struct QuotedGroup {
  char16_t sign = 0;
  bool tilde = false;
  View body;
  std::optional<Number> first;
  std::optional<Number> second;
};

// `X~N` / `X~~N` with X not empty and free of `~`.
struct FixedSuffix {
  View word;
  bool joined = false;
  int number = 0;
};

// Digits are scanned back from the end. For "colour~2" the run starts at 7, part[6] is '~', and
// the word is "colour". For "colour~~2" part[5] is also '~', so joined is true. "~2", "12" and
// "a~b~2" give std::nullopt.
std::optional<FixedSuffix> fixedSuffix(View part) {
  std::size_t digits = part.size();
  while (digits > 0 && isDigit(part[digits - 1])) --digits;
  if (digits == part.size() || digits == 0 || part[digits - 1] != u'~') return std::nullopt;
  std::size_t pos = digits;
  // readNumber cannot return std::nullopt here, because part[digits] is the first of the trailing
  // digits.
  const int number = readNumber(part, pos)->value;
  const bool joined = digits >= 2 && part[digits - 2] == u'~';
  const View word = part.substr(0, digits - (joined ? 2 : 1));
  if (word.empty() || word.find(u'~') != View::npos) return std::nullopt;
  return FixedSuffix{word, joined, number};
}

// Length is measured in UTF-16 units of the term, and on a tie the earlier word wins. An empty
// list gives 0, which is why addFuzzyPhrase returns before calling it.
std::size_t longestWordIndex(const std::vector<AutoWord>& words) {
  std::size_t best = 0;
  for (std::size_t i = 1; i < words.size(); ++i) {
    if (toUtf16(words[i].term).size() > toUtf16(words[best].term).size()) best = i;
  }
  return best;
}

void addFuzzyPhrase(ParsedQuery& query, std::vector<AutoWord> words) {
  if (words.empty()) return;
  const std::size_t anchor = longestWordIndex(words);
  query.fuzzyPhrases.push_back(FuzzyPhrase{std::move(words), anchor});
}

std::string cleanedLower(View word) { return utf8(cleaned(lowerCase(word))); }

// Words whose term makeAutoWord returns empty are dropped, so a phrase of nothing but such words
// adds nothing.
std::vector<AutoWord> autoWords(View body, int level) {
  std::vector<AutoWord> words;
  for (View part : splitOnSpace(body)) {
    AutoWord word = makeAutoWord(utf8(part), level);
    if (!word.term.empty()) words.push_back(std::move(word));
  }
  return words;
}

void handleTolerantPhrase(ParsedQuery& query, const QuotedGroup& group) {
  std::vector<AutoWord> words = autoWords(group.body, levelOf(group.first));
  // An excluded tolerant phrase is not kept as a phrase: each of its words is excluded as a
  // separate term.
  if (group.sign == u'-') {
    for (AutoWord& word : words) query.excludedTerms.push_back(std::move(word.term));
    return;
  }
  addFuzzyPhrase(query, std::move(words));
}

// The checks run in order: fixed `~N`/`~~N`, then a bare trailing `~`, then literal. When cleaning
// empties a fixed word, the part falls through and ends up Literal, because it ends in a digit and
// not in `~`.
ProximityWord classifyProximityPart(View part, int level) {
  if (const auto fixed = fixedSuffix(part)) {
    const std::string term = cleanedLower(fixed->word);
    if (!term.empty()) {
      return ProximityWord{fixed->joined ? ProximityKind::JoinedFuzzy : ProximityKind::Fuzzy, "", term,
                           clampAllowance(fixed->number), 0};
    }
  }
  // The size check keeps a lone "~" literal.
  if (part.size() > 1 && part.back() == u'~') {
    const AutoWord word = makeAutoWord(utf8(part.substr(0, part.size() - 1)), level);
    if (!word.term.empty()) return ProximityWord{ProximityKind::AutoFuzzy, "", word.term, 0, word.budget};
  }
  return ProximityWord{ProximityKind::Literal, utf8(part), "", 0, 0};
}

// Only reached with `group.first` set, which holds the distance; `group.second` holds the
// tolerance level. A single word has no partner to be near, so it becomes the matching kind of
// plain, fuzzy or auto-fuzzy term, never required.
void handleProximity(ParsedQuery& query, const QuotedGroup& group) {
  const int level = levelOf(group.second);
  std::vector<ProximityWord> words;
  for (View part : splitOnSpace(group.body)) words.push_back(classifyProximityPart(part, level));
  if (words.size() >= 2) {
    query.proximityQueries.push_back(ProximityQuery{std::move(words), clampDistance(group.first->value)});
    return;
  }
  if (words.empty()) return;
  ProximityWord& word = words.front();
  switch (word.kind) {
    case ProximityKind::Literal: query.terms.push_back(word.pattern); break;
    case ProximityKind::Fuzzy: query.fuzzyTerms.push_back({word.term, word.distance, false}); break;
    case ProximityKind::JoinedFuzzy: query.joinedFuzzyTerms.push_back({word.term, word.distance, false}); break;
    case ProximityKind::AutoFuzzy: addFuzzyPhrase(query, {AutoWord{word.term, word.budget}}); break;
  }
}

void handleQuotedGroup(ParsedQuery& query, const QuotedGroup& group) {
  // The tilde is checked before the sign and the numbers, so in `~"a b"~3` the 3 is read as a
  // level by handleTolerantPhrase and not as a distance. A '+' sign has no effect on any quoted
  // group.
  if (group.tilde) return handleTolerantPhrase(query, group);
  if (group.sign == u'-') {
    if (group.first) {
      // The `true` here and the `false` in handleWord tell a quoted body apart from a single word
      // in the same list.
      query.excludeNear.push_back({utf8(group.body), true, clampDistance(group.first->value)});
    } else {
      query.excludedPhrases.push_back(utf8(group.body));
    }
    return;
  }
  if (group.first) return handleProximity(query, group);
  query.phrases.push_back(utf8(group.body));
}

// Reads the `~N`, `~~N`, `~N` suffixes after a closing quote at `pos`.
void readGroupSuffix(View text, std::size_t& pos, QuotedGroup& group) {
  // Both `~~N` and `~N` set `first` the same way. When neither is followed by digits, `pos` does
  // not move, so the tildes stay in the leftover text and join the next token.
  for (std::size_t tildes : {2u, 1u}) {
    std::size_t at = pos;
    if (at + tildes > text.size() || text.substr(at, tildes) != View(u"~~").substr(0, tildes)) continue;
    at += tildes;
    if (auto number = readNumber(text, at)) {
      group.first = number;
      pos = at;
      break;
    }
  }
  // A second number is read only after a first one. For `"a b"~5~2` the result is first 5 and
  // second 2.
  if (!group.first || pos >= text.size() || text[pos] != u'~') return;
  std::size_t at = pos + 1;
  if (auto number = readNumber(text, at)) {
    group.second = number;
    pos = at;
  }
}

// Removes every quoted group from `text` (each becomes a space) and handles it.
Text takeQuotedGroups(ParsedQuery& query, View text) {
  Text rest;
  std::size_t copied = 0;
  std::size_t open = text.find(u'"');
  while (open != View::npos) {
    const std::size_t close = text.find(u'"', open + 1);
    if (close == View::npos) break;
    // Making the second quote the new opener means `"""x y"` reads as the group "x y".
    if (close == open + 1) {  // `""` holds nothing: the second quote may open a group
      open = close;
      continue;
    }
    QuotedGroup group;
    std::size_t begin = open;
    // `begin > copied` keeps a prefix from being taken out of the previous group's suffix or out
    // of text that has already been copied.
    if (begin > copied && text[begin - 1] == u'~') {
      group.tilde = true;
      --begin;
    }
    if (begin > copied && (text[begin - 1] == u'+' || text[begin - 1] == u'-')) {
      group.sign = text[begin - 1];
      --begin;
    }
    group.body = text.substr(open + 1, close - open - 1);
    std::size_t end = close + 1;
    readGroupSuffix(text, end, group);
    handleQuotedGroup(query, group);
    // The space keeps the words around the group apart: `a"b c"d` leaves "a  d", which gives two
    // tokens and not "ad". An unpaired final quote ends the loop and stays in the leftover text as
    // an ordinary character.
    rest.append(text.substr(copied, begin - copied)).push_back(u' ');
    copied = end;
    open = text.find(u'"', end);
  }
  rest.append(text.substr(copied));
  return rest;
}

void handleWord(ParsedQuery& query, View token) {
  // `token` is never empty, because splitOnSpace drops empty parts.
  const char16_t sign = token[0] == u'+' || token[0] == u'-' ? token[0] : 0;
  const View body = sign ? token.substr(1) : token;
  if (const auto fixed = fixedSuffix(body)) {
    if (sign == u'-') {
      // `-word~~N` excludes the word outright and ignores N. `-word~N` keeps the raw word with its
      // distance, and in both cases the word is not cleaned or lower-cased.
      if (fixed->joined) query.excludedTerms.push_back(utf8(fixed->word));
      else query.excludeNear.push_back({utf8(fixed->word), false, clampDistance(fixed->number)});
      return;
    }
    const std::string term = cleanedLower(fixed->word);
    if (term.empty()) return;
    auto& list = fixed->joined ? query.joinedFuzzyTerms : query.fuzzyTerms;
    // Only a '+' makes the fuzzy term required.
    list.push_back({term, clampAllowance(fixed->number), sign == u'+'});
    return;
  }
  if (!body.empty() && body.back() == u'~') {
    AutoWord word = makeAutoWord(utf8(body.substr(0, body.size() - 1)), kDefaultLevel);
    if (word.term.empty()) return;
    // `-word~` excludes the stem outright. `+word~` is not marked required: it becomes a fuzzy
    // phrase just as `word~` does.
    if (sign == u'-') query.excludedTerms.push_back(std::move(word.term));
    else addFuzzyPhrase(query, {std::move(word)});
    return;
  }
  // The size check sends a lone "+" or "-" on to the last line, where it is stored as a literal
  // term.
  if (sign && token.size() >= 2) {
    (sign == u'+' ? query.requiredTerms : query.excludedTerms).push_back(utf8(body));
    return;
  }
  query.terms.push_back(utf8(token));
}

}  // namespace

ParsedQuery parseQuery(std::string_view queryText) {
  ParsedQuery query;
  // Quoted groups must be taken before splitting, or their inner spaces would break them into
  // separate tokens.
  const Text rest = takeQuotedGroups(query, straightenQuotes(toUtf16(queryText)));
  for (View token : splitOnSpace(rest)) handleWord(query, token);
  return query;
}

// Trims white space at both ends and measures what is left in UTF-16 units, so a character outside
// the Basic Multilingual Plane counts as two. The trimmed text is returned, not the text as given.
std::string checkedQueryText(std::string_view query) {
  const std::u16string text = toUtf16(query);
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && isSpace(text[begin])) ++begin;
  while (end > begin && isSpace(text[end - 1])) --end;
  if (end - begin < static_cast<std::size_t>(kMinQueryLength)) {
    throw util::Error(util::ErrorKind::Invalid,
                      "Enter at least " + std::to_string(kMinQueryLength) + " characters");
  }
  return toUtf8(View(text).substr(begin, end - begin));
}

}  // namespace quillmark::search
