#include "core/search/page_stream.hpp"

#include "core/search/utf8_tally.hpp"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

namespace quillmark::search {
namespace {

constexpr char kPageSeparator = '\f';
constexpr char kLineBreak = '\n';

// A stretch of one page handed to the searcher: `view` holds whole lines, of which the bytes
// [ownBegin, ownEnd) are this piece's own; the rest are margins shared with its neighbours.
struct PagePiece {
  std::size_t page = 1;
  std::string_view view;
  std::size_t ownBegin = 0;
  std::size_t ownEnd = 0;
  Utf8Tally before;  // the page's UTF-16 units and line breaks before the view
  bool wholePage = false;
};

// Cuts what `source` gives into pages, and pages larger than the window into pieces, holding
// about one view and its margins at a time (more only for a line longer than the window).
class PageCutter {
public:
  PageCutter(const ByteSource& source, StreamWindow window, bool wholePages)
      : source_(source), window_(window), wholePages_(wholePages) {}

  template <typename OnPiece>
  void run(OnPiece onPiece) {
    for (;;) {
      const std::size_t separator = held().find(kPageSeparator, scanned_);
      if (separator != std::string::npos) {
        endPage(separator, onPiece);
        continue;
      }
      scanned_ = size_;
      if (ended_) {
        endPage(size_, onPiece);
        return;
      }
      if (!wholePages_ && size_ - viewStart_ >= window_.view + 2 * window_.margin && cut(onPiece)) continue;
      readMore();
    }
  }

private:
  template <typename OnPiece>
  void endPage(std::size_t end, OnPiece& onPiece) {
    onPiece(piece(end, end, !cutOnce_));
    ++page_;
    before_ = {};
    cutOnce_ = false;
    viewStart_ = pieceStart_ = scanned_ = end + 1;
  }

  // A piece whose own part ends at a line break with a margin of whole lines after it.
  template <typename OnPiece>
  bool cut(OnPiece& onPiece) {
    const std::size_t lastBreak = held().rfind(kLineBreak);
    if (lastBreak == std::string::npos || lastBreak + 1 < pieceStart_ + 2 * window_.margin) return false;
    const std::size_t viewEnd = lastBreak + 1;
    const std::size_t ownLimit = viewEnd - window_.margin;
    const std::size_t ownBreak = held().rfind(kLineBreak, ownLimit - 1);
    if (ownBreak == std::string::npos || ownBreak + 1 <= pieceStart_) return false;
    const std::size_t ownEnd = ownBreak + 1;
    onPiece(piece(ownEnd, viewEnd, false));
    // The next view starts at the line that leaves a margin before its own part.
    std::size_t nextView = viewStart_;
    if (ownEnd - viewStart_ > window_.margin) {
      const std::size_t marginBreak = held().rfind(kLineBreak, ownEnd - window_.margin - 1);
      if (marginBreak != std::string::npos && marginBreak + 1 > viewStart_) nextView = marginBreak + 1;
    }
    const Utf8Tally step = tallyUtf8(held().substr(viewStart_, nextView - viewStart_));
    before_ = {before_.units + step.units, before_.newlines + step.newlines};
    viewStart_ = nextView;
    pieceStart_ = ownEnd;
    cutOnce_ = true;
    return true;
  }

  PagePiece piece(std::size_t ownEnd, std::size_t viewEnd, bool wholePage) const {
    const std::string_view view = held().substr(viewStart_, viewEnd - viewStart_);
    return {page_, view, pieceStart_ - viewStart_, ownEnd - viewStart_, before_, wholePage};
  }

  std::string_view held() const { return {buffer_.data(), size_}; }

  void readMore() {
    if (viewStart_ > 0) {  // what the next view needs moves to the front
      std::memmove(buffer_.data(), buffer_.data() + viewStart_, size_ - viewStart_);
      size_ -= viewStart_;
      pieceStart_ -= viewStart_;
      scanned_ -= viewStart_;
      viewStart_ = 0;
    }
    const std::size_t chunk = std::max<std::size_t>(window_.view / 4, 4096);
    if (buffer_.size() < size_ + chunk) buffer_.resize(size_ + chunk);
    const std::size_t got = source_(buffer_.data() + size_, chunk);
    size_ += got;
    ended_ = got == 0;
  }

  const ByteSource& source_;
  StreamWindow window_;
  bool wholePages_;
  // Reused file after file on this thread: only its first `size_` bytes are held. A fresh
  // buffer per file would cost page faults for every one of many small files.
  static thread_local std::string buffer_;
  std::size_t size_ = 0;
  std::size_t viewStart_ = 0;   // where the current view begins in the buffer
  std::size_t pieceStart_ = 0;  // where the current piece's own part begins
  std::size_t scanned_ = 0;     // bytes already looked at for a page separator
  std::size_t page_ = 1;
  Utf8Tally before_;
  bool cutOnce_ = false;  // the current page was cut: its last piece is not the whole page
  bool ended_ = false;
};

thread_local std::string PageCutter::buffer_;

// The matches of a piece that start in its own part, placed in the page.
template <typename OnMatch>
void searchPiece(const PageSearcher& searcher, const PagePiece& piece, bool withContext, OnMatch onMatch) {
  std::vector<PageMatch> matches = searcher.search(piece.view, withContext);
  if (piece.wholePage) {
    for (PageMatch& match : matches) onMatch(std::move(match));
    return;
  }
  const std::size_t ownBegin = tallyUtf8(piece.view.substr(0, piece.ownBegin)).units;
  const bool toTheEnd = piece.ownEnd == piece.view.size();
  const std::size_t ownEnd =
      toTheEnd ? std::numeric_limits<std::size_t>::max()
               : ownBegin + tallyUtf8(piece.view.substr(piece.ownBegin, piece.ownEnd - piece.ownBegin)).units;
  for (PageMatch& match : matches) {
    if (match.range.start < ownBegin || match.range.start >= ownEnd) continue;
    match.range.start += piece.before.units;
    match.position.line += piece.before.newlines;
    onMatch(std::move(match));
  }
}

}  // namespace

void searchStream(const PageSearcher& searcher, const ByteSource& source, bool withContext,
                  const std::function<void(std::size_t page, PageMatch&& match)>& onMatch, StreamWindow window) {
  PageCutter(source, window, !searcher.matchesAreLocal()).run([&](const PagePiece& piece) {
    searchPiece(searcher, piece, withContext, [&](PageMatch&& match) { onMatch(piece.page, std::move(match)); });
  });
}

std::size_t countStream(const PageSearcher& searcher, const ByteSource& source, StreamWindow window) {
  std::size_t count = 0;
  PageCutter(source, window, !searcher.matchesAreLocal()).run([&](const PagePiece& piece) {
    if (piece.wholePage) {
      count += searcher.count(piece.view);
      return;
    }
    searchPiece(searcher, piece, false, [&](PageMatch&&) { ++count; });
  });
  return count;
}

}  // namespace quillmark::search
