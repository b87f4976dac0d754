/*
 * Turns the words a line matched into boxes. groupIntoRows walks the matched words in order and
 * starts a new row whenever a word's vertical centre or left edge does not fit the current row.
 * boxOnOneRow keeps the band of the row holding the most characters. When that band lies on one
 * recognised line not much longer than the transcription, it widens the box to the whole line.
 * splitAcrossRows aligns the transcription's words with the OCR words to share the text out among
 * the rows. All geometry uses the words' fractional boxes, with top above bottom.
 */
#include "core/lines/line_rows.hpp"

#include "core/lines/sequence_alignment.hpp"

#include "core/lines/line_text_match.hpp"

#include <algorithm>
#include <limits>
#include <sstream>

namespace quillmark::lines {
namespace {

double centreOf(const Box& box) { return (box[1] + box[3]) / 2; }
double heightOf(const Box& box) { return box[3] - box[1]; }

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  // For an even count the two middle values are averaged; {0.1, 0.3, 0.2, 0.4} gives (0.2 + 0.3) /
  // 2 = 0.25.
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

template <typename Measure>
double medianOf(const RowContext& context, const Row& row, Measure measure) {
  std::vector<double> values;
  for (const std::size_t w : row) values.push_back(measure(context.words[w].box));
  return median(std::move(values));
}

Box boundingBox(const RowContext& context, const Row& row) {
  Box box{std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
          std::numeric_limits<double>::lowest(), std::numeric_limits<double>::lowest()};
  for (const std::size_t w : row) {
    const Box& word = context.words[w].box;
    box = {std::min(box[0], word[0]), std::min(box[1], word[1]), std::max(box[2], word[2]),
           std::max(box[3], word[3])};
  }
  return box;
}

bool joinsRow(const RowContext& context, const Row& row, std::size_t word) {
  const Box& box = context.words[word].box;
  const double rowCentre = medianOf(context, row, centreOf);
  const double rowHeight = medianOf(context, row, heightOf);
  double leftmost = std::numeric_limits<double>::max();
  for (const std::size_t w : row) leftmost = std::min(leftmost, context.words[w].box[0]);
  // The taller of the word and the row sets the tolerance. With heights of 0.02, a centre may be
  // at most 0.012 off the row's median, and the left edge may be up to 0.04 left of the row's
  // leftmost word.
  return std::abs(centreOf(box) - rowCentre) < kSameRowTolerance * std::max(heightOf(box), rowHeight) &&
         box[0] >= leftmost - kRowIndentTolerance * rowHeight;
}

std::size_t characterCount(const RowContext& context, const Row& words) {
  std::size_t count = 0;
  // Normalised characters are counted rather than words, so one long word can outweigh several
  // short ones.
  for (const std::size_t w : words) count += context.normalizedLength[w];
  return count;
}

// The band of words sharing a vertical centre that holds the most characters.
Row strongestBand(const RowContext& context, Row row) {
  const double tolerance = kSameRowTolerance * medianOf(context, row, heightOf);
  // Sorting by centre lets bands form from vertically neighbouring words. The stable sort keeps
  // reading order among equal centres.
  std::stable_sort(row.begin(), row.end(), [&](std::size_t a, std::size_t b) {
    return centreOf(context.words[a].box) < centreOf(context.words[b].box);
  });
  std::vector<Row> bands;
  for (const std::size_t w : row) {
    const double centre = centreOf(context.words[w].box);
    // Each word is compared with the running median of the current band, not with the band's first
    // word, so a band can follow a slight slope.
    if (!bands.empty() && std::abs(centre - medianOf(context, bands.back(), centreOf)) <= tolerance) {
      bands.back().push_back(w);
    } else {
      bands.push_back({w});
    }
  }
  const Row* best = &bands.front();
  for (const Row& band : bands) {
    // Strictly greater means the topmost band wins a tie.
    if (characterCount(context, band) > characterCount(context, *best)) best = &band;
  }
  return *best;
}

// All words of the recognised line the band lies on, when the band is of one line and that
// line is not much longer than the transcribed one.
std::optional<Row> wholeRecognisedLine(const RowContext& context, const Row& band, std::size_t needleLength) {
  const std::optional<int> line = context.words[band.front()].line;
  // Words without a recogniser line number cannot be widened to a whole line.
  if (!line) return std::nullopt;
  for (const std::size_t w : band) {
    if (context.words[w].line != line) return std::nullopt;
  }
  Row all;
  for (std::size_t w = 0; w < context.words.size(); ++w) {
    if (context.words[w].line == line) all.push_back(w);
  }
  // For a 20-character transcription, the whole recognised line is used only if it holds at most
  // 26 characters. This keeps the box from spreading over neighbouring text on the same line.
  if (characterCount(context, all) > kWholeLineLengthRatio * static_cast<double>(needleLength)) {
    return std::nullopt;
  }
  return all;
}

std::vector<std::string> splitWords(const std::string& line) {
  std::istringstream stream(line);
  std::vector<std::string> words;
  // Words are split on whitespace, so punctuation stays attached to its word.
  for (std::string word; stream >> word;) words.push_back(word);
  return words;
}

double wordSimilarity(const std::u32string& a, const std::u32string& b) {
  // Words that normalise to nothing are never paired.
  return a.empty() || b.empty() ? 0 : similarity(a, b);
}

// For each line word, the row of the OCR word it aligns with (or none), maximising the summed
// similarity of pairs at least kWordSimilarity alike.
std::vector<std::optional<std::size_t>> alignWordsToRows(const std::vector<std::u32string>& lineWords,
                                                         const std::vector<std::u32string>& ocrWords,
                                                         const std::vector<std::size_t>& ocrRow) {
  const auto paired = alignSequences(lineWords, ocrWords, wordSimilarity, kWordSimilarity);
  std::vector<std::optional<std::size_t>> rowOf(paired.size());
  for (std::size_t i = 0; i < paired.size(); ++i) {
    if (paired[i]) rowOf[i] = ocrRow[*paired[i]];
  }
  return rowOf;
}

}  // namespace

std::vector<Row> groupIntoRows(const RowContext& context, const std::vector<std::size_t>& matched) {
  std::vector<Row> rows;
  for (const std::size_t w : matched) {
    if (!rows.empty() && joinsRow(context, rows.back(), w)) {
      rows.back().push_back(w);
    } else {
      rows.push_back({w});
    }
  }
  return rows;
}

Box boxOnOneRow(const RowContext& context, const Row& row, std::size_t needleLength) {
  const Row band = strongestBand(context, row);
  // Words of the row outside the strongest band are ignored in both cases.
  if (auto whole = wholeRecognisedLine(context, band, needleLength)) return boundingBox(context, *whole);
  return boundingBox(context, band);
}

std::vector<RowPart> splitAcrossRows(const RowContext& context, const std::vector<Row>& rows,
                                     const std::string& line) {
  const std::vector<std::string> lineWords = splitWords(line);
  std::vector<std::u32string> normalizedLine, ocrWords;
  std::vector<std::size_t> ocrRow;
  for (const auto& word : lineWords) normalizedLine.push_back(normalizedText(word));
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (const std::size_t w : rows[r]) {
      ocrWords.push_back(normalizedText(context.words[w].text));
      ocrRow.push_back(r);
    }
  }
  const auto aligned = alignWordsToRows(normalizedLine, ocrWords, ocrRow);
  std::vector<std::vector<std::string>> wordsOfRow(rows.size());
  std::size_t previousRow = 0;
  for (std::size_t i = 0; i < lineWords.size(); ++i) {
    // A word with no aligned OCR word goes to the previous word's row, or to row 0 at the start.
    // For example, aligned rows [none, 0, none, 1] give rows 0, 0, 0, 1.
    previousRow = aligned[i].value_or(previousRow);
    wordsOfRow[previousRow].push_back(lineWords[i]);
  }
  std::vector<RowPart> parts;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    // Rows that received no words are dropped, so there can be fewer parts than rows.
    if (wordsOfRow[r].empty()) continue;
    std::string text;
    for (const auto& word : wordsOfRow[r]) text += (text.empty() ? "" : " ") + word;
    // The part's box covers all of the row's matched words, not only those its text aligned with.
    parts.push_back({std::move(text), boundingBox(context, rows[r])});
  }
  return parts;
}

}  // namespace quillmark::lines
