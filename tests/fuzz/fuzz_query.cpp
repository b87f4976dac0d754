// The search language on anything a user can type, matched against any page text. Input is
// the query, a line break, then the page. Besides crashes it checks what callers rely on: the
// match count equals the matches returned, and every match is sorted, apart and inside the page.

#include "fuzz_input.hpp"

#include "core/search/page_search.hpp"
#include "core/search/query_matcher.hpp"
#include "core/search/query_parser.hpp"
#include "core/search/unicode_text.hpp"

using namespace quillmark;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = fuzz::bytesOf(data, size);
  const std::size_t split = input.find('\n');
  const std::string_view query = input.substr(0, split);
  const std::string_view page = split == std::string_view::npos ? std::string_view{} : input.substr(split + 1);
  fuzz::expectOwnErrors("query", [&] {
    const search::CompiledQuery compiled(search::parseQuery(query));
    const search::PageSearcher searcher(compiled);
    const std::vector<search::PageMatch> matches = searcher.search(page, true);
    fuzz::require(searcher.count(page) == matches.size(), "count differs from the matches found");
    const std::size_t pageUnits = search::utf16Length(page);
    std::size_t end = 0;
    for (const search::PageMatch& match : matches) {
      fuzz::require(match.range.start >= end, "matches overlap or are out of order");
      end = match.range.start + match.range.length;
      fuzz::require(end <= pageUnits, "a match ends past the page");
    }
  });
  return 0;
}
