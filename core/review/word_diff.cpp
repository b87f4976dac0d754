/*
 * Builds a word-level difference of two texts, and its JSON form. Each text is split into
 * alternating runs of white space and non-space, and equal runs on either side get the same
 * number. lcsSteps over those numbers drives DiffBuilder, which emits each equal item at once.
 * Between equal items, DiffBuilder pairs deleted items with inserted ones as changes, and each
 * change gets a character-level difference of its own. EntryList joins neighbouring entries the
 * way the view shows them, and all offsets are counted in UTF-16 code units, matching JavaScript
 * string indices.
 */
#include "core/review/word_diff.hpp"

#include "core/review/lcs_steps.hpp"
#include "core/util/utf8.hpp"

#include <algorithm>
#include <unordered_map>

namespace quillmark::review {
namespace {

using Json = nlohmann::ordered_json;

// The white space of JavaScript's \s, so the interface and the core split text alike.
bool isSpace(char32_t c) {
  switch (c) {
    case U' ': case U'\t': case U'\n': case U'\v': case U'\f': case U'\r':
    case 0x00A0: case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000: case 0xFEFF:
      return true;
    default:
      // U+2000 through U+200A are the remaining space characters of that set.
      return c >= 0x2000 && c <= 0x200A;
  }
}

// Code points above U+FFFF take a surrogate pair in UTF-16; an invalid sequence counts as one
// unit.
std::size_t utf16Units(char32_t c) { return c != util::kInvalidCodePoint && c > 0xFFFF ? 2 : 1; }

struct Item {
  std::string_view text;
  // The range is in UTF-16 units; `space` tells which kind of run the item is.
  TextRange range;
  bool space = false;
};

struct Items {
  std::vector<Item> items;
  // The text's whole length in UTF-16 units.
  std::size_t length16 = 0;
  // Where item `index` starts; the end of the text past the last item.
  std::size_t offsetOf(std::size_t index) const { return index < items.size() ? items[index].range.start : length16; }
};

Items splitItems(std::string_view text) {
  Items split;
  std::size_t position = 0;
  // Each item is a maximal run of one kind: "ab  cd" splits into "ab", "  " and "cd", with ranges
  // {0,2}, {2,2} and {4,2}.
  while (position < text.size()) {
    Item item;
    const std::size_t begin = position;
    item.range.start = split.length16;
    const char32_t first = util::nextCodePoint(text, position);
    item.space = isSpace(first);
    split.length16 += utf16Units(first);
    while (position < text.size()) {
      // Reading into a copy leaves a code point of the other kind unread, to start the next item.
      std::size_t next = position;
      const char32_t c = util::nextCodePoint(text, next);
      if (isSpace(c) != item.space) break;
      split.length16 += utf16Units(c);
      position = next;
    }
    item.text = text.substr(begin, position - begin);
    item.range.length = split.length16 - item.range.start;
    split.items.push_back(item);
  }
  return split;
}

// Equal items get equal symbols, on both sides.
void numberItems(const Items& left, const Items& right, std::vector<std::uint32_t>& leftSymbols,
                 std::vector<std::uint32_t>& rightSymbols) {
  std::unordered_map<std::string_view, std::uint32_t> symbols;
  const auto symbolOf = [&symbols](std::string_view text) {
    // try_emplace keeps an existing number, and a new text gets the current map size, so numbers
    // run 0, 1, 2… in first-seen order over both sides.
    return symbols.try_emplace(text, static_cast<std::uint32_t>(symbols.size())).first->second;
  };
  for (const Item& item : left.items) leftSymbols.push_back(symbolOf(item.text));
  for (const Item& item : right.items) rightSymbols.push_back(symbolOf(item.text));
}

// One number and one byte slice per code point, at matching indices, so a step's index finds the
// original bytes.
std::vector<std::uint32_t> codePoints(std::string_view text, std::vector<std::string_view>& pieces) {
  std::vector<std::uint32_t> points;
  std::size_t position = 0;
  while (position < text.size()) {
    const std::size_t begin = position;
    points.push_back(util::nextCodePoint(text, position));
    pieces.push_back(text.substr(begin, position - begin));
  }
  return points;
}

void appendRun(std::vector<CharRun>& runs, std::string_view piece, bool differs) {
  // A piece with the same flag as the last run extends it, so runs alternate between differing and
  // not.
  if (!runs.empty() && runs.back().differs == differs) {
    runs.back().text += piece;
  } else {
    runs.push_back(CharRun{std::string(piece), differs});
  }
}

void diffCharacters(DiffEntry& entry) {
  std::vector<std::string_view> leftPieces, rightPieces;
  const auto left = codePoints(entry.left, leftPieces);
  const auto right = codePoints(entry.right, rightPieces);
  // Above the cell limit, each whole side is marked as differing instead of going through the
  // character LCS.
  if (left.size() * right.size() > kMaxCharDiffCells) {
    entry.leftChars = {CharRun{entry.left, true}};
    entry.rightChars = {CharRun{entry.right, true}};
    return;
  }
  std::size_t l = 0, r = 0;
  for (const Step step : lcsSteps(left, right)) {
    // Equal and Delete consume the left side, Equal and Insert the right; a piece is marked only
    // by its own side's change.
    if (step != Step::Insert) appendRun(entry.leftChars, leftPieces[l++], step == Step::Delete);
    if (step != Step::Delete) appendRun(entry.rightChars, rightPieces[r++], step == Step::Insert);
  }
}

// Collects the entries, joining neighbours as the view shows them.
class EntryList {
public:
  void add(DiffEntry entry, bool space) {
    if (!entries_.empty() && joins(entries_.back(), entry, space)) {
      DiffEntry& last = entries_.back();
      last.left += entry.left;
      last.right += entry.right;
      last.leftRange.length += entry.leftRange.length;
      last.rightRange.length += entry.rightRange.length;
      return;
    }
    entries_.push_back(std::move(entry));
  }
  std::vector<DiffEntry> take() { return std::move(entries_); }

private:
  static bool joins(const DiffEntry& last, const DiffEntry& next, bool nextIsSpace) {
    if (last.kind != next.kind) return false;
    // Equal neighbours always join, and Changed entries never do. A deleted or inserted entry
    // joins only when it is white space, so deleting "a", " ", "b" gives entries "a " and "b".
    if (next.kind == DiffKind::Equal) return true;
    return nextIsSpace && (next.kind == DiffKind::Deleted || next.kind == DiffKind::Inserted);
  }

  std::vector<DiffEntry> entries_;
};

DiffEntry entryOf(DiffKind kind, std::string_view left, std::string_view right, TextRange leftRange, TextRange rightRange) {
  DiffEntry entry;
  entry.kind = kind;
  entry.left = std::string(left);
  entry.right = std::string(right);
  entry.leftRange = leftRange;
  entry.rightRange = rightRange;
  return entry;
}

class DiffBuilder {
public:
  DiffBuilder(const Items& left, const Items& right) : left_(left), right_(right) {}

  void step(Step step) {
    if (step == Step::Delete) {
      // Deletions and insertions are only queued; they become entries when the next equal item or
      // finish flushes them.
      deleted_.push_back(l_++);
    } else if (step == Step::Insert) {
      inserted_.push_back(r_++);
    } else {
      // Flushing first keeps the queued changes ahead of the equal item in the output.
      flushChanges();
      const Item& item = left_.items[l_++];
      list_.add(entryOf(DiffKind::Equal, item.text, item.text, item.range, right_.items[r_++].range), false);
    }
  }

  std::vector<DiffEntry> finish() {
    flushChanges();
    return list_.take();
  }

private:
  // One stretch between equal items: pairs first, then what is left of either side.
  void flushChanges() {
    // Queued items pair up in order: with two deleted and three inserted, the first two of each
    // become Changed and the third stays Inserted.
    const std::size_t pairs = std::min(deleted_.size(), inserted_.size());
    // A deletion's empty right range sits where the inserted items start or, with none, at the
    // next right item; an insertion's empty left range sits at the next left item.
    const std::size_t rightPlace = inserted_.empty() ? right_.offsetOf(r_) : right_.offsetOf(inserted_.front());
    for (std::size_t k = 0; k < pairs; ++k) {
      const Item& gone = left_.items[deleted_[k]];
      const Item& come = right_.items[inserted_[k]];
      DiffEntry entry = entryOf(DiffKind::Changed, gone.text, come.text, gone.range, come.range);
      diffCharacters(entry);
      list_.add(std::move(entry), false);
    }
    for (std::size_t k = pairs; k < deleted_.size(); ++k) {
      const Item& gone = left_.items[deleted_[k]];
      // The item's space flag lets a white-space deletion join the deletion before it.
      list_.add(entryOf(DiffKind::Deleted, gone.text, {}, gone.range, {rightPlace, 0}), gone.space);
    }
    for (std::size_t k = pairs; k < inserted_.size(); ++k) {
      const Item& come = right_.items[inserted_[k]];
      list_.add(entryOf(DiffKind::Inserted, {}, come.text, {left_.offsetOf(l_), 0}, come.range), come.space);
    }
    deleted_.clear();
    inserted_.clear();
  }

  const Items& left_;
  const Items& right_;
  std::size_t l_ = 0, r_ = 0;
  std::vector<std::size_t> deleted_, inserted_;
  EntryList list_;
};

Json rangeJson(const TextRange& range, const std::string& text, const std::vector<CharRun>& chars) {
  // "chars" appears only when runs exist, which here is only for Changed entries, the only ones
  // diffCharacters fills.
  Json json{{"start", range.start}, {"length", range.length}, {"text", text}};
  if (!chars.empty()) {
    Json runs = Json::array();
    for (const CharRun& run : chars) runs.push_back({{"text", run.text}, {"differs", run.differs}});
    json["chars"] = std::move(runs);
  }
  return json;
}

}  // namespace

std::vector<DiffEntry> diffWords(std::string_view left, std::string_view right) {
  const Items leftItems = splitItems(left);
  const Items rightItems = splitItems(right);
  std::vector<std::uint32_t> leftSymbols, rightSymbols;
  numberItems(leftItems, rightItems, leftSymbols, rightSymbols);
  DiffBuilder builder(leftItems, rightItems);
  for (const Step step : lcsSteps(leftSymbols, rightSymbols)) builder.step(step);
  return builder.finish();
}

bool hasChanges(const std::vector<DiffEntry>& entries) {
  return std::any_of(entries.begin(), entries.end(), [](const DiffEntry& entry) { return entry.kind != DiffKind::Equal; });
}

const char* diffKindName(DiffKind kind) {
  switch (kind) {
    case DiffKind::Equal: return "equal";
    case DiffKind::Deleted: return "deleted";
    case DiffKind::Inserted: return "inserted";
    case DiffKind::Changed: return "changed";
  }
  // Reached only for a value outside the four named kinds.
  return "equal";
}

Json diffToJson(const std::vector<DiffEntry>& entries, bool withEqual) {
  Json list = Json::array();
  for (const DiffEntry& entry : entries) {
    // Without withEqual only changes are listed; an inserted entry gets no left part and a deleted
    // one no right part.
    if (entry.kind == DiffKind::Equal && !withEqual) continue;
    Json json{{"kind", diffKindName(entry.kind)}};
    if (entry.kind != DiffKind::Inserted) json["left"] = rangeJson(entry.leftRange, entry.left, entry.leftChars);
    if (entry.kind != DiffKind::Deleted) json["right"] = rangeJson(entry.rightRange, entry.right, entry.rightChars);
    list.push_back(std::move(json));
  }
  return list;
}

}  // namespace quillmark::review
