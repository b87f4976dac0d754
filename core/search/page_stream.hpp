#pragma once
// A file's pages searched through a window of bounded size, as `quillmark-cli grep` reads one
// large file: memory follows the window, not the file. Pages are split on form feeds, as ever.
// A page larger than the window is searched in views of whole lines, each with margins of
// lines on both sides (so a tolerant word hyphenated over a line break, nearness and snippets
// see what they see in the whole page), and only the matches that start in a view's own part
// are kept, their offsets and line numbers counted from the page's start. Queries whose matches
// depend on the whole page (an exclusion, a required word beside other words) read each page
// whole, so their memory follows the largest page.

#include "core/search/page_search.hpp"

#include <cstddef>
#include <functional>

namespace quillmark::search {

// Fills up to `capacity` bytes at `into`; returns how many, 0 at the end.
using ByteSource = std::function<std::size_t(char* into, std::size_t capacity)>;

struct StreamWindow {
  std::size_t view = std::size_t{1} << 20;     // bytes of a view's own part
  std::size_t margin = std::size_t{16} << 10;  // at least this many bytes of whole lines on each side
};

// Every page's matches in order, numbered from 1, as PageSearcher::search gives them for the
// whole page. `onMatch` receives the page number and the match.
void searchStream(const PageSearcher& searcher, const ByteSource& source, bool withContext,
                  const std::function<void(std::size_t page, PageMatch&& match)>& onMatch,
                  StreamWindow window = {});

// How many matches searchStream would report.
std::size_t countStream(const PageSearcher& searcher, const ByteSource& source, StreamWindow window = {});

}  // namespace quillmark::search
