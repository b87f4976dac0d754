/*
 * Chains OCR fragments into numbered lines. Every ordered pair of fragments is tested and scored
 * as a possible link, the links are sorted best first, and a greedy pass keeps each link whose
 * source has no successor yet and whose target no predecessor. Chains are then walked from their
 * heads in fragment order, each fragment taking the next line number and its words boxes scaled to
 * fractions.
 */
#include "core/platform/ocr_lines.hpp"

#include <algorithm>
#include <cmath>
#include <compare>
#include <optional>

namespace quillmark::platform {
namespace {

struct Candidate {
  std::size_t from = 0;
  std::size_t to = 0;
  double score = 0;
  double overlap = 0;
};

// Whether `next` may continue `previous`, and how well: lower scores fit better.
std::optional<Candidate> joinCandidate(const OcrFragment& previous, const OcrFragment& next,
                                       double cellWidth) {
  const bool nextColumn = next.column == previous.column + 1;
  const bool adjacentRow = next.column == previous.column && std::abs(next.row - previous.row) == 1;
  // Only the tile one column to the right, or the tile directly above or below in the same column,
  // may continue a fragment.
  if (!nextColumn && !adjacentRow) return std::nullopt;

  const OcrBox& last = previous.words.back().box;
  const OcrBox& first = next.words.front().box;
  const double lastHeight = last.bottom - last.top;
  const double firstHeight = first.bottom - first.top;
  const double hMin = std::min(lastHeight, firstHeight);
  const double hMax = std::max(lastHeight, firstHeight);
  // Written as a negation so a NaN height is refused as well as a zero or negative one.
  if (!(hMin > 0)) return std::nullopt;
  const double overlap = std::min(last.bottom, first.bottom) - std::max(last.top, first.top);
  // The last and first words must overlap vertically by half the shorter height; heights 20 and 30
  // need 10 pixels.
  if (overlap < 0.5 * hMin) return std::nullopt;
  const double gap = first.left - last.right;

  bool accepted = false;
  if (nextColumn) {
    const double border = (previous.column + 1) * cellWidth;
    const double reach = 1.5 * hMax;
    // Across a column border: either a gap within reach and no wider than the larger of the two
    // words' distances from the border, or an overlap of half the taller height with both words
    // within reach of the border.
    accepted = (gap <= reach && gap <= std::max(last.right - border, border - first.left)) ||
               (overlap >= 0.5 * hMax && last.right >= border - reach &&
                first.left <= border + reach);
  } else {
    // In one column the next words must start after the previous ones end, by at most half the
    // shorter height, and right of where the previous fragment starts.
    accepted = gap >= 0 && gap <= 0.5 * hMin && first.left > previous.words.front().box.left;
  }
  if (!accepted) return std::nullopt;

  const double centreShift =
      std::abs((last.top + last.bottom) / 2 - (first.top + first.bottom) / 2);
  // Gap 10, hMax 20, hMin 16, overlap 16 and centre shift 2 give 10/20 + (0 + 2)/16 = 0.625.
  const double score = std::max(gap, 0.0) / hMax +
                       (std::max(0.5 * hMax - overlap, 0.0) + centreShift) / hMin;
  return Candidate{0, 0, score, overlap};
}

bool fitsBetter(const Candidate& a, const Candidate& b) {
  // strong_order orders doubles totally; ties go to the larger overlap, then lower indices, so the
  // ranking is the same every run.
  if (const auto byScore = std::strong_order(a.score, b.score); byScore != 0) return byScore < 0;
  if (const auto byOverlap = std::strong_order(b.overlap, a.overlap); byOverlap != 0) {
    return byOverlap < 0;
  }
  if (a.from != b.from) return a.from < b.from;
  return a.to < b.to;
}

std::vector<Candidate> rankedCandidates(const std::vector<OcrFragment>& fragments,
                                        double cellWidth) {
  std::vector<Candidate> candidates;
  for (std::size_t p = 0; p < fragments.size(); ++p) {
    for (std::size_t q = 0; q < fragments.size(); ++q) {
      if (p == q) continue;
      if (auto candidate = joinCandidate(fragments[p], fragments[q], cellWidth)) {
        candidate->from = p;
        candidate->to = q;
        candidates.push_back(*candidate);
      }
    }
  }
  std::sort(candidates.begin(), candidates.end(), fitsBetter);
  return candidates;
}

}  // namespace

std::vector<WordRecord> numberOcrLines(const std::vector<OcrFragment>& fragments,
                                       double cellWidth, int imageWidth, int imageHeight) {
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::vector<std::size_t> successor(fragments.size(), kNone);
  std::vector<bool> hasPredecessor(fragments.size(), false);
  for (const Candidate& candidate : rankedCandidates(fragments, cellWidth)) {
    // Skipped when a better-ranked link already took the source's successor or the target's
    // predecessor.
    if (successor[candidate.from] != kNone || hasPredecessor[candidate.to]) continue;
    successor[candidate.from] = candidate.to;
    hasPredecessor[candidate.to] = true;
  }

  std::vector<WordRecord> records;
  int line = 0;
  const double width = imageWidth;
  const double height = imageHeight;
  for (std::size_t start = 0; start < fragments.size(); ++start) {
    if (hasPredecessor[start]) continue;
    // Links never form a loop (each goes one column right, or keeps the column and starts
    // further right), so following successors from every start reaches every fragment once.
    for (std::size_t at = start; at != kNone; at = successor[at], ++line) {
      for (const OcrWord& word : fragments[at].words) {
        records.push_back({word.text,
                           {word.box.left / width, word.box.top / height, word.box.right / width,
                            word.box.bottom / height},
                           line});
      }
    }
  }
  return records;
}

}  // namespace quillmark::platform
