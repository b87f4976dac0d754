/*
 * Finds each transcribed line among the recognised words and gives it a box. The page's words are
 * joined into one string of normalised characters, and each character records its word. Each
 * normalised line is searched for approximately, starting at a cursor that moves to the end of the
 * previous match, so text in reading order needs only small windows. A line scoring below its
 * length-dependent minimum is left unplaced. Otherwise the words the match mostly covers are
 * grouped into rows: one row gives one box, and several rows split the line into one part per row.
 */
#include "core/lines/line_placement.hpp"

#include "core/lines/line_rows.hpp"
#include "core/lines/line_text_match.hpp"

#include <algorithm>

namespace quillmark::lines {
namespace {

// The page's words as one string of normalised characters, each knowing its word.
struct CharacterIndex {
  // `text` concatenates the words' normalised text, `wordOf` holds one word index per character of
  // `text`, and `wordLength` holds one length per word.
  std::u32string text;
  std::vector<std::size_t> wordOf;
  std::vector<std::size_t> wordLength;
};

CharacterIndex indexWords(const std::vector<PageWord>& words) {
  CharacterIndex index;
  for (std::size_t w = 0; w < words.size(); ++w) {
    const std::u32string normalized = normalizedText(words[w].text);
    index.text += normalized;
    // A word whose normalised text is empty adds no characters but still gets a length of 0, so
    // `wordLength` stays indexed by word.
    index.wordOf.insert(index.wordOf.end(), normalized.size(), w);
    index.wordLength.push_back(normalized.size());
  }
  return index;
}

double scoreOf(const ApproximateMatch& match, std::size_t length) {
  // Three edits on a 20-character line give 1 - 3/20 = 0.85, which just counts as sure.
  return 1.0 - static_cast<double>(match.distance) / static_cast<double>(length);
}

// Near the cursor first; wider only when that found nothing sure, so well-ordered text costs
// one bounded search per line.
ApproximateMatch findLine(const std::u32string& needle, const CharacterIndex& index, std::size_t cursor) {
  const std::size_t n = needle.size();
  // The forward window is 200 times the line's length; a 10-character line searches up to 2000
  // characters past the cursor.
  const std::size_t ahead = cursor + kForwardWindow * n;
  ApproximateMatch best = approximateSearch(needle, index.text, cursor, ahead);
  if (scoreOf(best, n) >= kSurePlacement) return best;
  // The lower bound is clamped at 0 so the unsigned subtraction cannot wrap.
  const std::size_t behind = cursor > kBackwardWindow * n ? cursor - kBackwardWindow * n : 0;
  const ApproximateMatch wider = approximateSearch(needle, index.text, behind, ahead);
  // The wider result replaces the near one only when it needs strictly fewer edits, so ties keep
  // the match nearer the cursor.
  if (wider.distance < best.distance) best = wider;
  if (scoreOf(best, n) >= kSurePlacement) return best;
  // The whole page is searched only when both bounded searches fell short of a sure score.
  const ApproximateMatch whole = approximateSearch(needle, index.text, 0, index.text.size());
  return whole.distance < best.distance ? whole : best;
}

// The caller's minimum wins only when it is stricter. With a caller minimum of 0.5, a 10-character
// line needs 0.75, a 200-character line needs 0.7, and a 50-character line needs 0.5.
double minimumScoreFor(std::size_t length, double callerMinimum) {
  if (length < kShortLineLength) return std::max(kShortLineMinimum, callerMinimum);
  if (length > kLongLineLength) return std::max(kLongLineMinimum, callerMinimum);
  return callerMinimum;
}

// Words with at least half of their characters inside the match, in word order.
std::vector<std::size_t> matchedWords(const ApproximateMatch& match, const CharacterIndex& index) {
  std::vector<std::size_t> inside(index.wordLength.size(), 0);
  for (std::size_t at = match.start; at < match.end; ++at) ++inside[index.wordOf[at]];
  std::vector<std::size_t> matched;
  for (std::size_t w = 0; w < inside.size(); ++w) {
    // For example, a 5-letter word with 3 characters inside is kept (6 >= 5), but one with 2
    // inside is not. The `>= 1` test keeps zero-length words out.
    if (inside[w] >= 1 && 2 * inside[w] >= index.wordLength[w]) matched.push_back(w);
  }
  return matched;
}

}  // namespace

std::vector<PageWord> pageWordsFrom(const std::vector<platform::WordRecord>& records) {
  std::vector<PageWord> words;
  words.reserve(records.size());
  for (const auto& record : records) words.push_back({record.text, record.box, record.line});
  return words;
}

std::vector<LinePlacement> placeLinesOnWords(const std::vector<std::string>& lines,
                                             const std::vector<PageWord>& words,
                                             double minimumSimilarity) {
  const CharacterIndex index = indexWords(words);
  std::vector<LinePlacement> placements;
  std::size_t cursor = 0;
  for (std::size_t of = 0; of < lines.size(); ++of) {
    const std::u32string needle = normalizedText(lines[of]);
    const auto unplaced = [&] { placements.push_back({lines[of], std::nullopt, std::nullopt, of}); };
    // Lines shorter than 4 normalised characters, and pages with no characters at all, are left
    // unplaced without searching.
    if (needle.size() < kMinPlacedLength || index.text.empty()) {
      unplaced();
      continue;
    }
    const ApproximateMatch match = findLine(needle, index, cursor);
    const double score = scoreOf(match, needle.size());
    if (score < minimumScoreFor(needle.size(), minimumSimilarity)) {
      unplaced();
      continue;
    }
    // Only a match that passes its minimum moves the cursor, so an unplaced line does not pull
    // later searches off course.
    cursor = match.end;
    const std::vector<std::size_t> matched = matchedWords(match, index);
    if (matched.empty()) {
      unplaced();
      continue;
    }
    const RowContext context{words, index.wordLength};
    const auto rows = groupIntoRows(context, matched);
    if (rows.size() == 1) {
      // Only a line placed whole on one row carries a score, and line_record's isSure requires
      // that score.
      placements.push_back({lines[of], boxOnOneRow(context, rows[0], needle.size()), score, of});
      continue;
    }
    for (auto& placement : splitAcrossRows(context, rows, lines[of])) {
      // Each part keeps the line index `of`, which shows that the parts belong to one transcribed
      // line.
      placements.push_back({std::move(placement.text), placement.box, std::nullopt, of});
    }
  }
  return placements;
}

}  // namespace quillmark::lines
