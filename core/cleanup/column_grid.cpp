/*
 * Finds the page's column grid from per-column gutter votes. Peaks are local maxima of the votes.
 * Each pair of peaks at a plausible spacing seeds an evenly spaced grid, which is followed both
 * ways through nearby peak-worthy columns, and the grid with the highest summed vote is kept.
 * findColumnGrid rejects grids that are too small, centres each interior line in its plateau and
 * refines it band by band. bestGrid needs the peaks ascending, as findGutterPeaks gives them.
 */
#include "core/cleanup/column_grid.hpp"

#include "core/images/rounding.hpp"

#include <algorithm>
#include <bit>

namespace quillmark::cleanup {
namespace {

using images::roundHalfUpToInt;

// Peak-worthy means open through at least a quarter of the 24 bands, that is 6 or more.
bool isPeakVote(int votes) { return votes >= kPeakVote * kBands; }

// The largest vote over any range in constant time: the grid search asks for hundreds of
// thousands of windows on a dense page.
class RangeMax {
public:
  // Level k holds the maximum of every window of 2^k values starting at i, built from two windows
  // of level k-1. Levels stop at the largest power of two not above the size.
  explicit RangeMax(const std::vector<int>& values) : levels_{values} {
    for (size_t span = 1; span * 2 <= values.size(); span *= 2) {
      const std::vector<int>& previous = levels_.back();
      std::vector<int> next(values.size() - span * 2 + 1);
      for (size_t i = 0; i < next.size(); ++i) next[i] = std::max(previous[i], previous[i + span]);
      levels_.push_back(std::move(next));
    }
  }
  // Over first..last, both included and in range.
  int max(int first, int last) const {
    // Two windows of the largest power of two not above the count cover the range from both ends
    // and may overlap. For 3..9 the count is 7, giving level 2 and windows 3..6 and 6..9.
    const auto count = static_cast<unsigned>(last - first + 1);
    const int level = std::bit_width(count) - 1;
    return std::max(levels_[level][first], levels_[level][last - (1 << level) + 1]);
  }

private:
  std::vector<std::vector<int>> levels_;
};

class GridFollower {
public:
  GridFollower(const GutterVotes& votes, const RangeMax& ranges) : votes_(votes), ranges_(ranges) {}

  // The column of the highest peak-worthy vote within the window around `expected`, nearer
  // `expected` first on equal votes; -1 when none.
  int bestNear(int expected, int halfWindow) const {
    const int first = std::max(0, expected - halfWindow);
    const int last = std::min(votes_.width - 1, expected + halfWindow);
    if (first > last) return -1;
    const int best = ranges_.max(first, last);
    if (!isPeakVote(best)) return -1;
    // Searches outwards from expected, left column before right at each distance, so among equal
    // votes the nearer, then the left, wins.
    for (int distance = 0; distance <= halfWindow; ++distance) {
      for (const int x : {expected - distance, expected + distance}) {
        if (x >= first && x <= last && votes_.votes[x] == best) return x;
      }
    }
    return -1;  // unreachable: the maximum lies in the window
  }

  std::vector<int> follow(int start, int spacing) const {
    // The window is 12% of the spacing either side: a spacing of 400 looks 48 columns each way.
    const int halfWindow = roundHalfUpToInt(kGridWindow * spacing);
    std::vector<int> lines{start};
    // Each line must land strictly right of the previous one, so a window that finds the same line
    // again or one behind it ends the walk instead of looping.
    for (int next = bestNear(start + spacing, halfWindow); next > lines.back();
         next = bestNear(lines.back() + spacing, halfWindow)) {
      lines.push_back(next);
    }
    std::vector<int> before;
    // The same walk leftwards, never below 0, collected outwards and reversed so the lines stay
    // ascending.
    for (int previous = start, next = bestNear(start - spacing, halfWindow); next >= 0 && next < previous;
         previous = next, next = bestNear(previous - spacing, halfWindow)) {
      before.push_back(next);
    }
    lines.insert(lines.begin(), before.rbegin(), before.rend());
    return lines;
  }

  long score(const std::vector<int>& lines) const {
    long total = 0;
    for (const int x : lines) total += votes_.votes[x];
    return total;
  }

private:
  const GutterVotes& votes_;
  const RangeMax& ranges_;
};

std::vector<int> bestGrid(const GutterVotes& votes, const std::vector<int>& peaks) {
  const RangeMax ranges(votes.votes);
  const GridFollower follower(votes, ranges);
  const double minSpacing = kMinSpacing * votes.width;
  const double maxSpacing = kMaxSpacing * votes.width;
  std::vector<int> best;
  long bestScore = -1;
  for (size_t i = 0; i < peaks.size(); ++i) {
    for (size_t j = i + 1; j < peaks.size(); ++j) {
      const int spacing = peaks[j] - peaks[i];
      if (spacing < minSpacing) continue;
      if (spacing > maxSpacing) break;  // peaks are in order
      std::vector<int> lines = follower.follow(peaks[i], spacing);
      const long score = follower.score(lines);
      // Only a strictly higher score replaces the best, so on equal scores the earliest pair's
      // grid wins. The -1 start lets the first grid in.
      if (score > bestScore) {
        bestScore = score;
        best = std::move(lines);
      }
    }
  }
  return best;
}

// Every interior line moves to the middle of the run of columns voting at least 80% of it.
void centreLines(const GutterVotes& votes, std::vector<int>& lines) {
  for (size_t i = 1; i + 1 < lines.size(); ++i) {
    const double floor = kCentreVote * votes.votes[lines[i]];
    int left = lines[i];
    int right = lines[i];
    while (left > 0 && votes.votes[left - 1] >= floor) --left;
    while (right + 1 < votes.width && votes.votes[right + 1] >= floor) ++right;
    const int centre = (left + right) / 2;
    // The centre is taken only if it stays strictly between its neighbours, keeping the lines
    // ascending. A line at 500 with vote 20 has a floor of 16, and a run 492..512 moves it to 502.
    if (centre > lines[i - 1] && centre < lines[i + 1]) lines[i] = centre;
  }
}

// The gutter's x within one band: the middle of the open run next to it, unless the band is
// not open there at all or open everywhere around it (a blank band says nothing).
int refineInBand(const std::vector<double>& fraction, int x, int radius) {
  const int width = static_cast<int>(fraction.size());
  const int first = std::max(0, x - radius);
  const int last = std::min(width - 1, x + radius);
  // Strictly greater keeps the leftmost of equal maxima; the line's own column then wins any tie.
  int best = first;
  for (int column = first; column <= last; ++column) {
    if (fraction[column] > fraction[best]) best = column;
  }
  if (fraction[x] == fraction[best]) best = x;
  if (fraction[best] < kOpenBand) return x;
  // The open run may reach twice the radius either side. Touching both limits means open all
  // around, while a run clipped on one side still gives its midpoint.
  const int lowLimit = std::max(0, x - 2 * radius);
  const int highLimit = std::min(width - 1, x + 2 * radius);
  int left = best;
  int right = best;
  while (left > lowLimit && fraction[left - 1] >= kOpenBand) --left;
  while (right < highLimit && fraction[right + 1] >= kOpenBand) ++right;
  if (left == lowLimit && right == highLimit) return x;
  return (left + right) / 2;
}

}  // namespace

std::vector<int> findGutterPeaks(const GutterVotes& votes) {
  // At a width of 2000 the radius is 12, and no column within 12 of either edge can be a peak.
  const int radius = roundHalfUpToInt(kPeakRadius * votes.width);
  std::vector<int> peaks;
  const int end = votes.width - radius;
  for (int start = radius; start < end;) {
    int last = start;
    while (last + 1 < end && votes.votes[last + 1] == votes.votes[start]) ++last;
    const int value = votes.votes[start];
    if (isPeakVote(value)) {
      const int from = std::max(0, start - radius);
      const int to = std::min(votes.width - 1, last + radius);
      // Equal votes within the radius do not disqualify a run, so neighbouring plateaus of one
      // height each give peaks.
      if (*std::max_element(votes.votes.begin() + from, votes.votes.begin() + to + 1) <= value) {
        peaks.push_back(start);
        if (last > start) peaks.push_back(last);
      }
    }
    start = last + 1;
  }
  return peaks;
}

std::optional<ColumnGrid> findColumnGrid(const GutterVotes& votes, const std::vector<int>& peaks) {
  std::vector<int> lines = bestGrid(votes, peaks);
  if (static_cast<int>(lines.size()) < kMinGridLines ||
      lines.back() - lines.front() < kMinGridSpan * votes.width) {
    return std::nullopt;
  }
  centreLines(votes, lines);
  ColumnGrid grid{votes.width, votes.bands, lines, {}};
  const int radius = roundHalfUpToInt(kPeakRadius * votes.width);
  for (size_t line = 0; line < lines.size(); ++line) {
    std::vector<int> perBand(kBands, lines[line]);
    if (line > 0 && line + 1 < lines.size()) {
      for (int band = 0; band < kBands; ++band) {
        perBand[band] = refineInBand(votes.openFraction[band], lines[line], radius);
      }
    }
    grid.refined.push_back(std::move(perBand));
  }
  return grid;
}

}  // namespace quillmark::cleanup
