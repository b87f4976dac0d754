/*
 * Counts, band by band, the columns that stay open from top to bottom. A column's open rows in a
 * band are spread to 2 columns either side, and the band votes for every column open through 90%
 * of its rows. Per-band fractions are kept for later refinement.
 */
#include "core/cleanup/gutter_votes.hpp"

#include "core/images/rounding.hpp"

#include <algorithm>

namespace quillmark::cleanup {
namespace {

int neighbourOffset(int width) {
  // At a width of 2000 the neighbours are 3 columns away.
  return std::max(kMinNeighbourOffset, images::roundHalfUpToInt(static_cast<double>(width) / kNeighbourDivisor));
}

bool isLight(std::uint8_t grey) { return grey > kLightGrey; }

// Open rows of every column within one band.
std::vector<int> countOpenRows(const GreyImage& grey, int firstRow, int endRow, int offset) {
  std::vector<int> open(static_cast<size_t>(grey.width), 0);
  for (int y = firstRow; y < endRow; ++y) {
    const std::uint8_t* row = grey.row(y);
    for (int x = offset; x + offset < grey.width; ++x) {
      const std::uint8_t pixel = row[x];
      // Grey from 150 to 170 is neither paper nor rule, so it closes the column. Columns within
      // the offset of either edge stay at 0.
      const bool lightOrDark = isLight(pixel) || pixel < kDarkGrey;
      open[x] += static_cast<int>(lightOrDark && isLight(row[x - offset]) && isLight(row[x + offset]));
    }
  }
  return open;
}

}  // namespace

Bands::Bands(int height) : starts_(kBands + 1), bandOfRow_(static_cast<size_t>(std::max(height, 0))) {
  for (int band = 0; band <= kBands; ++band) {
    // Widened against overflow. A height of 100 gives starts 0, 4, 8, 12, 16, 20, 25, so bands
    // hold 4 or 5 rows.
    starts_[band] = static_cast<int>(static_cast<long long>(band) * height / kBands);
  }
  for (int band = 0; band < kBands; ++band) {
    std::fill(bandOfRow_.begin() + starts_[band], bandOfRow_.begin() + starts_[band + 1], band);
  }
}

GutterVotes countGutterVotes(const GreyImage& grey) {
  GutterVotes result{grey.width, Bands(grey.height), std::vector<int>(static_cast<size_t>(grey.width), 0), {}};
  const int offset = neighbourOffset(grey.width);
  for (int band = 0; band < kBands; ++band) {
    std::vector<double> fraction(static_cast<size_t>(grey.width), 0.0);
    const int height = result.bands.height(band);
    // A page under 24 rows leaves some bands empty. They still add an all-zero row, so
    // openFraction always has 24 rows.
    if (height > 0) {
      const std::vector<int> open =
          countOpenRows(grey, result.bands.start(band), result.bands.start(band) + height, offset);
      for (int x = kOpenSpread; x + kOpenSpread < grey.width; ++x) {
        const int most = *std::max_element(open.begin() + (x - kOpenSpread), open.begin() + (x + kOpenSpread + 1));
        fraction[x] = static_cast<double>(most) / height;
        if (fraction[x] >= kOpenBand) ++result.votes[x];
      }
    }
    result.openFraction.push_back(std::move(fraction));
  }
  return result;
}

}  // namespace quillmark::cleanup
