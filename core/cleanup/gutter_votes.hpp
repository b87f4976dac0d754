#pragma once
// Where a page's column gutters may be. A gutter is a vertical strip of paper that stays open
// from the top of a band of the page to its bottom, while the print on either side of it comes
// and goes; vertical rules count as open too, mid-grey smudges do not. Each of 24 horizontal
// bands votes for the columns x that are open through it, so a gutter running the full height
// gets every vote and a gap between two words gets none.

#include "core/cleanup/grey_image.hpp"

#include <vector>

namespace quillmark::cleanup {

constexpr int kBands = 24;
constexpr int kLightGrey = 170;       // paper: above this
constexpr int kDarkGrey = 150;        // a printed rule: below this
constexpr int kNeighbourDivisor = 600;  // the neighbours looked at are width / 600 away
constexpr int kMinNeighbourOffset = 2;
constexpr int kOpenSpread = 2;        // an open column counts for the columns 2 either side
constexpr double kOpenBand = 0.9;     // open through 90% of a band's rows

// The 24 bands: band b holds the rows from start(b) up to start(b + 1).
class Bands {
public:
  explicit Bands(int height);
  int start(int band) const { return starts_[band]; }
  int height(int band) const { return starts_[band + 1] - starts_[band]; }
  int of(int row) const { return bandOfRow_[row]; }

private:
  std::vector<int> starts_;
  std::vector<int> bandOfRow_;
};

struct GutterVotes {
  int width = 0;
  Bands bands{0};
  std::vector<int> votes;                       // per column: bands it is open through, 0..24
  std::vector<std::vector<double>> openFraction;  // [band][column] 0..1

  double vote(int x) const { return static_cast<double>(votes[x]) / kBands; }
};

GutterVotes countGutterVotes(const GreyImage& grey);

}  // namespace quillmark::cleanup
