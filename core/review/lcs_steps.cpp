#include "core/review/lcs_steps.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <unordered_map>
#include <utility>

namespace quillmark::review {
namespace {

using Word = std::uint64_t;
constexpr std::size_t kWordBits = 64;

std::size_t wordsFor(std::size_t bits) { return (bits + kWordBits - 1) / kWordBits; }

// For each symbol of the right-hand sequence, the bit mask of the places it occurs. Frequent
// symbols (white space, short words, common letters) keep a mask of their own; the rest are
// set into one scratch mask on demand and cleared on the next call, so the masks of all
// symbols together never take more than a few rows.
class MatchMasks {
public:
  explicit MatchMasks(std::span<const std::uint32_t> right) : words_(wordsFor(right.size())), scratch_(words_, 0) {
    for (std::size_t j = 0; j < right.size(); ++j) places_[right[j]].push_back(static_cast<std::uint32_t>(j));
    // A symbol whose own mask would cost no more than setting its bits row after row.
    const std::size_t denseFrom = std::max<std::size_t>(words_ / 4, 8);
    for (auto& [symbol, places] : places_) {
      if (places.size() < denseFrom) continue;
      std::vector<Word> mask(words_, 0);
      for (const std::uint32_t j : places) mask[j / kWordBits] |= Word(1) << (j % kWordBits);
      dense_.emplace(symbol, std::move(mask));
    }
  }

  std::size_t words() const { return words_; }

  // The symbol's mask, valid until the next call; empty when the symbol never occurs.
  std::span<const Word> mask(std::uint32_t symbol) {
    clearScratch();
    if (const auto found = dense_.find(symbol); found != dense_.end()) return found->second;
    const auto found = places_.find(symbol);
    if (found == places_.end()) return {};
    for (const std::uint32_t j : found->second) scratch_[j / kWordBits] |= Word(1) << (j % kWordBits);
    scratchSet_ = &found->second;
    return scratch_;
  }

private:
  void clearScratch() {
    if (!scratchSet_) return;
    for (const std::uint32_t j : *scratchSet_) scratch_[j / kWordBits] = 0;
    scratchSet_ = nullptr;
  }

  std::size_t words_;
  std::unordered_map<std::uint32_t, std::vector<std::uint32_t>> places_;
  std::unordered_map<std::uint32_t, std::vector<Word>> dense_;
  std::vector<Word> scratch_;
  const std::vector<std::uint32_t>* scratchSet_ = nullptr;
};

// One row of the table as bits: bit j is 0 exactly where L[i][j+1] = L[i][j] + 1. The next
// row after a symbol with match mask M is (V + U) | (V - U) with U = V & M; as U is a subset
// of V, V - U is V & ~U and only the addition carries from word to word.
void nextRow(std::span<Word> row, std::span<const Word> mask) {
  if (mask.empty()) return;  // a symbol the other side lacks leaves the row as it was
  Word carry = 0;
  for (std::size_t w = 0; w < row.size(); ++w) {
    const Word v = row[w];
    const Word u = v & mask[w];
    const Word sum = v + u;
    const Word total = sum + carry;
    carry = static_cast<Word>(sum < v) | static_cast<Word>(total < sum);
    row[w] = total | (v & ~u);
  }
}

// L[i][j] from row i: the zero bits below bit j.
std::size_t lengthAt(std::span<const Word> row, std::size_t j) {
  std::size_t ones = 0;
  const std::size_t full = j / kWordBits;
  for (std::size_t w = 0; w < full; ++w) ones += static_cast<std::size_t>(std::popcount(row[w]));
  if (const std::size_t rest = j % kWordBits) {
    ones += static_cast<std::size_t>(std::popcount(row[full] & ((Word(1) << rest) - 1)));
  }
  return j - ones;
}

// The table's rows: every k-th kept from the forward pass, and one band of k + 1 rows at a
// time rebuilt from its kept row while walking back.
class RowBands {
public:
  RowBands(std::span<const std::uint32_t> left, MatchMasks& masks)
      : left_(left), masks_(masks), words_(masks.words()),
        band_(std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil(std::sqrt(double(left.size())))))) {
    kept_.assign((left.size() / band_ + 1) * words_, 0);
    std::vector<Word> row(words_, ~Word(0));
    std::copy(row.begin(), row.end(), kept_.begin());
    for (std::size_t i = 1; i <= left.size(); ++i) {
      nextRow(row, masks_.mask(left[i - 1]));
      if (i % band_ == 0) std::copy(row.begin(), row.end(), kept_.begin() + (i / band_) * words_);
    }
    rows_.assign((band_ + 1) * words_, 0);
  }

  // Rows i - 1 and i (0 < i <= n), both from the band loaded for i; valid until the next call.
  std::pair<std::span<const Word>, std::span<const Word>> rowsAbove(std::size_t i) {
    const std::size_t start = band_ * ((i - 1) / band_);
    if (start != loaded_) load(start);
    const std::span<const Word> rows(rows_);
    return {rows.subspan((i - 1 - start) * words_, words_), rows.subspan((i - start) * words_, words_)};
  }

private:
  void load(std::size_t start) {
    std::copy_n(kept_.begin() + (start / band_) * words_, words_, rows_.begin());
    for (std::size_t r = 1; r <= band_ && start + r <= left_.size(); ++r) {
      const auto previous = rows_.begin() + (r - 1) * words_;
      std::copy_n(previous, words_, previous + words_);
      nextRow(std::span<Word>(rows_).subspan(r * words_, words_), masks_.mask(left_[start + r - 1]));
    }
    loaded_ = start;
  }

  std::span<const std::uint32_t> left_;
  MatchMasks& masks_;
  std::size_t words_;
  std::size_t band_;
  std::vector<Word> kept_;
  std::vector<Word> rows_;
  std::size_t loaded_ = static_cast<std::size_t>(-1);
};

}  // namespace

std::vector<Step> lcsSteps(std::span<const std::uint32_t> left, std::span<const std::uint32_t> right) {
  std::vector<Step> steps;
  steps.reserve(left.size() + right.size());
  std::size_t i = left.size(), j = right.size();
  // The walk back takes equal symbols at the ends before anything else, so a shared ending
  // needs no table.
  while (i > 0 && j > 0 && left[i - 1] == right[j - 1]) {
    steps.push_back(Step::Equal);
    --i;
    --j;
  }
  if (i > 0 && j > 0) {
    MatchMasks masks(right.first(j));
    RowBands rows(left.first(i), masks);
    while (i > 0 && j > 0) {
      if (left[i - 1] == right[j - 1]) {
        steps.push_back(Step::Equal);
        --i;
        --j;
        continue;
      }
      const auto [previous, current] = rows.rowsAbove(i);
      const std::size_t inserting = lengthAt(current, j - 1);
      const std::size_t deleting = lengthAt(previous, j);
      if (inserting >= deleting) {
        steps.push_back(Step::Insert);
        --j;
      } else {
        steps.push_back(Step::Delete);
        --i;
      }
    }
  }
  steps.insert(steps.end(), i, Step::Delete);
  steps.insert(steps.end(), j, Step::Insert);
  std::reverse(steps.begin(), steps.end());
  return steps;
}

}  // namespace quillmark::review
