// A file searched through a small window must report what searching each of its pages whole
// reports: the same pages, ranges, line positions and snippets, whatever the query and however
// the bytes arrive.

#include "core/search/page_search.hpp"
#include "core/search/page_stream.hpp"
#include "core/search/query_parser.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace quillmark::search {
namespace {

struct Found {
  std::size_t page;
  PageMatch match;
  friend bool operator==(const Found&, const Found&) = default;
};

void PrintTo(const Found& found, std::ostream* out) {
  *out << "page " << found.page << " at " << found.match.range.start << " line " << found.match.position.line
       << ": " << found.match.context;
}

// Pages of many lines (the longest several times the test's window) with the words the queries
// look for spread over them: hyphenated over line breaks, misread, beside non-ASCII text.
std::string document() {
  const char* lines[] = {
      "filler ünïcode text of a line 😀 with Harrington in it",
      "the Harr-",
      "ington estate and Henry Jones of the parish",
      "Hamngton wrote to Smith",
      "nothing here but words",
      "Jones met Smith at the mill 😀😀",
      "a letter for Henry",
  };
  std::string text;
  for (int page = 0; page < 6; ++page) {
    const int lineCount = page == 2 ? 0 : (page % 3 + 1) * 70;
    for (int i = 0; i < lineCount; ++i) {
      if (page == 4 && i == 45) text += "Judith ";
      if (page == 3 && i == 10) text += "an obituary ";
      text += lines[(i * 5 + page) % std::size(lines)];
      text += i % 11 == 0 ? "\r\n" : "\n";
    }
    text += "\f";
  }
  return text + "last page Harrington";
}

std::vector<Found> wholePageMatches(const PageSearcher& searcher, std::string_view text) {
  std::vector<Found> found;
  std::size_t page = 1;
  for (std::size_t from = 0; from <= text.size(); ++page) {
    const std::size_t end = std::min(text.find('\f', from), text.size());
    for (PageMatch& match : searcher.search(text.substr(from, end - from), true)) found.push_back({page, match});
    from = end + 1;
  }
  return found;
}

TEST(PageStream, ReportsWhatEachWholePageDoes) {
  const std::string text = document();
  const StreamWindow window{1000, 400};
  const char* queries[] = {"harrington",      "harrington~",      "\"henry jones\"",  "smith jones",
                           "\"smith jones\"~3", "+judith smith",     "smith -obituary",  "jones -henry~2",
                           "~\"henry jones\"~2"};
  for (const char* queryText : queries) {
    const CompiledQuery query(parseQuery(queryText));
    const PageSearcher searcher(query);
    const std::vector<Found> expected = wholePageMatches(searcher, text);
    EXPECT_GT(expected.size(), 3u) << queryText;
    for (const std::size_t piece : {std::size_t{7}, std::size_t{1} << 16}) {
      std::size_t at = 0;
      const ByteSource source = [&](char* into, std::size_t capacity) {
        const std::size_t size = std::min({capacity, piece, text.size() - at});
        std::memcpy(into, text.data() + at, size);
        at += size;
        return size;
      };
      std::vector<Found> streamed;
      searchStream(searcher, source, true, [&](std::size_t page, PageMatch&& match) {
        streamed.push_back({page, std::move(match)});
      }, window);
      EXPECT_EQ(streamed, expected) << queryText << ", read " << piece << " bytes at a time";
      at = 0;
      EXPECT_EQ(countStream(searcher, source, window), expected.size()) << queryText;
    }
  }
}

}  // namespace
}  // namespace quillmark::search
