/*
 * Builds one page's text item by item. Each character is appended as UTF-8 while the length is
 * counted in UTF-16 code units, the unit that PageLayout offsets use. beginItem closes the
 * previous item with a line break or a space, depending on continuesLine. With layout on, addChar
 * records each character's box and grows the open line's box, and endItem closes the line at the
 * current length. finishText must come before takeLayout, because it closes the last line.
 */
#include "core/library/page_text_builder.hpp"

#include "core/util/utf8.hpp"

#include <algorithm>
#include <cmath>

namespace quillmark::library {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kMaxCodePoint = 0x10FFFF;
constexpr float kSameBaselineShare = 0.5F;   // of the larger font size
constexpr float kBackwardsShare = 0.25F;     // how far left of the previous end a line may go on

// Example: with sizes 10 and 12, size is 12. The baselines may then differ by up to 6 points, and
// the next item may start up to 3 points left of the previous x1. The floor of 1 stops zero sizes
// from requiring exact alignment.
bool continuesLine(const ItemGeometry& previous, const ItemGeometry& next) {
  if (!previous.horizontal || !next.horizontal) return false;
  const float size = std::max({previous.size, next.size, 1.0F});
  return std::fabs(previous.baseline - next.baseline) <= kSameBaselineShare * size &&
         next.x0 >= previous.x1 - kBackwardsShare * size;
}

void widen(TextBox& box, const TextBox& more) {
  box.x0 = std::min(box.x0, more.x0);
  box.y0 = std::min(box.y0, more.y0);
  box.x1 = std::max(box.x1, more.x1);
  box.y1 = std::max(box.y1, more.y1);
}

}  // namespace

char32_t storedCodePoint(char32_t codePoint) {
  if (codePoint == '\t' || codePoint == '\n' || codePoint == '\r') return ' ';
  if (codePoint < 0x20 || codePoint == 0x7F) return kReplacement;
  if (codePoint >= 0xD800 && codePoint <= 0xDFFF) return kReplacement;
  if (codePoint > kMaxCodePoint) return kReplacement;
  return codePoint;
}

void PageTextBuilder::appendCodePoint(char32_t c) {
  util::appendUtf8(text_, c);
  // Code points at U+10000 and above take a surrogate pair in UTF-16, so the offset advances by 2
  // for them.
  utf16Length_ += c >= 0x10000 ? 2 : 1;
}

void PageTextBuilder::endItem(bool endsLine) {
  if (!inItem_) return;
  inItem_ = false;
  // An item without characters adds nothing, unless it ends a line. In that case the line break is
  // still written.
  if (itemEmpty_ && !endsLine) return;
  if (endsLine) {
    if (withLayout_ && lineOpen_) {
      line_.end = utf16Length_;
      layout_.lines.push_back(line_);
    }
    lineOpen_ = false;
    appendCodePoint('\n');
  } else if (!text_.empty() && text_.back() != ' ') {
    appendCodePoint(' ');
  }
}

void PageTextBuilder::beginItem(const ItemGeometry& geometry) {
  if (inItem_) endItem(!continuesLine(current_, geometry));
  inItem_ = true;
  itemEmpty_ = true;
  current_ = geometry;
}

void PageTextBuilder::addChar(char32_t codePoint, const TextBox& box) {
  itemEmpty_ = false;
  if (withLayout_) {
    if (!lineOpen_) {
      // The line starts at its first character's offset. Its end is filled in when endItem closes
      // it, and its box starts from that first character's box.
      line_ = LineBox{utf16Length_, utf16Length_, box};
      lineOpen_ = true;
    }
    widen(line_.box, box);
    layout_.chars.push_back(CharBox{utf16Length_, box});
  }
  appendCodePoint(storedCodePoint(codePoint));
}

std::string PageTextBuilder::finishText() {
  endItem(true);
  return std::move(text_);
}

}  // namespace quillmark::library
