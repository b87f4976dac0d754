/*
 * Holds a run's matches as per-page counts and maps row ranges in a chosen order back to page
 * slices. `add` appends one Group per page and source that has matches, plus one arrival Unit
 * whose `end` is the running row total. Documents are stored once each, keyed by library id and
 * hash. For the file-name and page-number orders, `unitsFor` rebuilds a sorted view lazily; the
 * rebuild pairs a page's two groups into one Unit. `slices` binary-searches a view's cumulative
 * ends and cuts a skip/take window per page. Every public member takes `mutex_`.
 */
#include "core/search/run/result_store.hpp"

#include "core/search/run/file_name_key.hpp"

#include <algorithm>
#include <numeric>
#include <tuple>

namespace quillmark::search {

std::optional<SortKey> sortKeyNamed(const std::string& name) {
  if (name == "fileName") return SortKey::FileName;
  if (name == "pageNumber") return SortKey::PageNumber;
  if (name == "arrival") return SortKey::Arrival;
  return std::nullopt;
}

// Called with `mutex_` held. The newline-joined key keeps one hash found in two libraries as two
// documents.
std::uint32_t ResultStore::documentIndex(const SearchedDocument& document) {
  const std::string key = document.libraryId + '\n' + document.docHash;
  const auto found = byKey_.find(key);
  if (found != byKey_.end()) return found->second;
  const auto index = static_cast<std::uint32_t>(documents_.size());
  documents_.push_back({document, fileNameKey(document.fileName)});
  byKey_.emplace(key, index);
  return index;
}

void ResultStore::add(const std::vector<PageHits>& pages) {
  const std::lock_guard lock(mutex_);
  for (const PageHits& page : pages) {
    // Dropping pages without matches gives every group at least one row, so unit ends strictly
    // increase.
    if (page.matches.empty()) continue;
    groups_.push_back({documentIndex(page.document), static_cast<std::uint32_t>(page.pageNumber),
                       static_cast<std::uint32_t>(page.matches.size()), page.source});
    Unit unit;
    // An arrival unit always holds exactly one group, so a page's text-layer and clean-up matches
    // arrive as separate runs of rows.
    unit.groups[0] = static_cast<std::uint32_t>(groups_.size() - 1);
    unit.size = 1;
    // Example: the previous unit ends at 3 and this page has 4 matches, so `end` is 7 and the page
    // holds rows 3 to 6.
    unit.end = (arrival_.empty() ? 0 : arrival_.back().end) + page.matches.size();
    arrival_.push_back(unit);
  }
}

std::int64_t ResultStore::count() const {
  const std::lock_guard lock(mutex_);
  return arrival_.empty() ? 0 : arrival_.back().end;
}

// Sorts group indices rather than groups, so `groups_` keeps its arrival order. With FileName the
// leading value is 0 for every group, which makes the file key decide first. With PageNumber the
// page number leads, so page 1 of "b" comes before page 2 of "a".
void ResultStore::buildSorted(SortKey key, SortedView& view) {
  std::vector<std::uint32_t> order(groups_.size());
  std::iota(order.begin(), order.end(), 0);
  // The document index keeps a page's two groups together and two documents of one name apart.
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    // Built one side at a time: the tuples hold references into each side's own values.
    const std::uint32_t firstA = key == SortKey::FileName ? 0 : groups_[a].pageNumber;
    const std::uint32_t firstB = key == SortKey::FileName ? 0 : groups_[b].pageNumber;
    const Document& da = documents_[groups_[a].document];
    const Document& db = documents_[groups_[b].document];
    return std::tie(firstA, da.fileKey, da.names.relativePath, groups_[a].document, groups_[a].pageNumber,
                    groups_[a].source) < std::tie(firstB, db.fileKey, db.names.relativePath, groups_[b].document,
                                                  groups_[b].pageNumber, groups_[b].source);
  });
  view.units.clear();
  std::int64_t end = 0;
  for (const std::uint32_t index : order) {
    const Group& group = groups_[index];
    end += group.count;
    if (!view.units.empty()) {
      Unit& last = view.units.back();
      const Group& previous = groups_[last.groups[0]];
      // Only groups adjacent after the sort, sharing both document and page, are joined. The `size
      // == 1` test caps a unit at the two slots of `groups`.
      if (last.size == 1 && previous.document == group.document && previous.pageNumber == group.pageNumber) {
        last.groups[last.size++] = index;
        last.end = end;
        continue;
      }
    }
    Unit unit;
    unit.groups[0] = index;
    unit.size = 1;
    unit.end = end;
    view.units.push_back(unit);
  }
  // Recording the group count lets `unitsFor` tell when groups have arrived since this build.
  view.groupsAtBuild = groups_.size();
  view.builtAt = std::chrono::steady_clock::now();
}

// The returned reference is read by `slices` while it still holds `mutex_`, since `add` and
// `buildSorted` change these vectors. A stale view is rebuilt at once when `settled`, otherwise
// only once kSortInterval has passed since its last build.
const std::vector<ResultStore::Unit>& ResultStore::unitsFor(SortKey key, bool settled) {
  if (key == SortKey::Arrival) return arrival_;
  SortedView& view = key == SortKey::FileName ? byFileName_ : byPage_;
  const bool stale = view.groupsAtBuild != groups_.size() || (view.units.empty() && !groups_.empty());
  if (stale && (settled || std::chrono::steady_clock::now() - view.builtAt >= kSortInterval)) buildSorted(key, view);
  return view.units;
}

// `upper_bound` finds the first unit whose `end` exceeds `from`, which is the unit holding row
// `from`. Example: with ends 3, 7, 9 and rows [5, 8), the first slice is the unit ending at 7 with
// begin 3, skip 2 and take 2. The second is the unit ending at 9 with skip 0 and take 1.
std::vector<PageSlice> ResultStore::ascendingSlices(const std::vector<Unit>& units, std::int64_t from,
                                                    std::int64_t to) const {
  std::vector<PageSlice> slices;
  auto unit = std::upper_bound(units.begin(), units.end(), from,
                               [](std::int64_t row, const Unit& candidate) { return row < candidate.end; });
  for (std::int64_t row = from; row < to && unit != units.end(); ++unit) {
    const std::int64_t begin = unit == units.begin() ? 0 : std::prev(unit)->end;
    PageSlice slice;
    const Group& first = groups_[unit->groups[0]];
    slice.document = documents_[first.document].names;
    slice.pageNumber = static_cast<int>(first.pageNumber);
    // Marks both sources when the unit joins two groups, so ResultRows searches both and merges
    // them by start.
    for (std::uint8_t i = 0; i < unit->size; ++i) {
      (groups_[unit->groups[i]].source == ResultSource::Ocr ? slice.ocr : slice.cleanup) = true;
    }
    slice.skip = static_cast<std::size_t>(row - begin);
    slice.take = static_cast<std::size_t>(std::min(to, unit->end) - row);
    row += static_cast<std::int64_t>(slice.take);
    slices.push_back(std::move(slice));
  }
  return slices;
}

std::vector<PageSlice> ResultStore::slices(std::int64_t offset, std::int64_t count, SortOrder order, bool settled,
                                           std::int64_t* rowsInOrder) {
  const std::lock_guard lock(mutex_);
  const std::vector<Unit>& units = unitsFor(order.key, settled);
  const std::int64_t total = units.empty() ? 0 : units.back().end;
  if (rowsInOrder) *rowsInOrder = total;
  // Offset is clamped into [0, total], and a negative count reads as 0, so the window never passes
  // the rows the order holds.
  offset = std::clamp<std::int64_t>(offset, 0, total);
  const std::int64_t end = std::clamp<std::int64_t>(offset + std::max<std::int64_t>(count, 0), offset, total);
  if (!order.descending) return ascendingSlices(units, offset, end);
  // Descending reads the ascending rows [total - end, total - offset) backwards.
  auto slices = ascendingSlices(units, total - end, total - offset);
  std::reverse(slices.begin(), slices.end());
  for (PageSlice& slice : slices) slice.reversed = true;
  return slices;
}

}  // namespace quillmark::search
