// Runs the search-language data files in tests/fixtures/search/*.test, one test per file.
//
// A file starts with a "# " header naming its feature; blocks are separated by blank lines and
// other "#" lines are comments. A block is one of:
//   query: Q / text: T / match: M ...  each text is matched against Q; M is the text with every
//                                      kept range between ⟦ and ⟧, or "none" when the text does
//                                      not satisfy the query (several text/match pairs allowed)
//   query: Q / parsed: JSON            the lists of parse(Q) that are not empty
//   query: Q / error: SUBSTRING        the query is refused with a message containing SUBSTRING
//   advanced: JSON / built: Q          the Advanced Search fields build query Q
//   text: T⟦M⟧U / snippet: S           the context of the marked range
// In text, \n stands for a line break and \t for a tab.

#include "core/search/query_builder.hpp"
#include "core/search/query_matcher.hpp"
#include "core/search/query_parser.hpp"
#include "core/search/snippet.hpp"
#include "core/search/unicode_text.hpp"
#include "core/util/error.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <map>

namespace quillmark::search {
namespace {

constexpr std::u16string_view kOpen = u"\u27E6";
constexpr std::u16string_view kClose = u"\u27E7";

struct Line {
  int number = 0;
  std::string key;
  std::string value;
};

using Block = std::vector<Line>;

std::string unescape(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 >= text.size()) {
      out += text[i];
      continue;
    }
    const char next = text[++i];
    out += next == 'n' ? '\n' : next == 'r' ? '\r' : next == 't' ? '\t' : next == 'f' ? '\f' : next;
  }
  return out;
}

std::vector<Block> readBlocks(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::vector<Block> blocks(1);
  std::string text;
  for (int number = 1; std::getline(in, text); ++number) {
    if (text.empty()) {
      if (!blocks.back().empty()) blocks.emplace_back();
      continue;
    }
    if (text[0] == '#') continue;
    const std::size_t colon = text.find(": ");
    if (colon == std::string::npos) {
      ADD_FAILURE() << file.filename() << ":" << number << ": expected 'key: value'";
      continue;
    }
    blocks.back().push_back({number, text.substr(0, colon), text.substr(colon + 2)});
  }
  if (blocks.back().empty()) blocks.pop_back();
  return blocks;
}

std::string marked(const std::u16string& text, const std::vector<MatchRange>& ranges) {
  std::u16string out;
  std::size_t at = 0;
  for (const MatchRange& range : ranges) {
    out.append(text, at, range.start - at).append(kOpen).append(text, range.start, range.length).append(kClose);
    at = range.start + range.length;
  }
  out.append(text, at);
  return toUtf8(out);
}

const Line* find(const Block& block, const std::string& key) {
  for (const Line& line : block) {
    if (line.key == key) return &line;
  }
  return nullptr;
}

void checkMatches(const Block& block, const std::string& query) {
  const CompiledQuery compiled(parseQuery(query));
  for (std::size_t i = 0; i + 1 < block.size(); ++i) {
    if (block[i].key != "text") continue;
    const Line& expected = block[i + 1];
    ASSERT_EQ(expected.key, "match") << "line " << expected.number;
    const std::u16string text = toUtf16(unescape(block[i].value));
    const auto ranges = compiled.match(text);
    const std::string actual = ranges ? marked(text, compiled.matchRanges(text)) : "none";
    EXPECT_EQ(actual, unescape(expected.value)) << "line " << expected.number << ", query " << query;
  }
}

void checkParsed(const std::string& query, const Line& expected) {
  nlohmann::json actual = toJson(parseQuery(query));
  const nlohmann::json wanted = nlohmann::json::parse(expected.value);
  for (auto& [key, value] : actual.items()) {
    EXPECT_EQ(value, wanted.contains(key) ? wanted[key] : nlohmann::json::array())
        << "line " << expected.number << ", field " << key << ", query " << query;
  }
  for (const auto& [key, value] : wanted.items()) EXPECT_TRUE(actual.contains(key)) << "unknown field " << key;
}

void checkError(const std::string& query, const Line& expected) {
  try {
    checkedQueryText(query);
    ADD_FAILURE() << "line " << expected.number << ": query accepted: " << query;
  } catch (const util::Error& error) {
    EXPECT_NE(std::string(error.what()).find(expected.value), std::string::npos)
        << "line " << expected.number << ": " << error.what();
  }
}

AdvancedSearchFields fieldsFrom(const nlohmann::json& json) {
  AdvancedSearchFields fields;
  fields.word = json.value("word", "");
  fields.mode = json.value("mode", "ocr") == "exact" ? AdvancedMode::Exact : AdvancedMode::Ocr;
  fields.level = json.value("level", 3.0);
  fields.nearWord = json.value("near", "");
  if (json.contains("nearDistance")) fields.nearDistance = json["nearDistance"].get<double>();
  fields.exclude = json.value("exclude", "");
  fields.excludeScope = json.value("excludeScope", "near") == "page" ? ExcludeScope::Page : ExcludeScope::Near;
  if (json.contains("excludeDistance")) fields.excludeDistance = json["excludeDistance"].get<double>();
  return fields;
}

void checkSnippet(const std::string& markedText, const Line& expected) {
  const std::u16string text = toUtf16(unescape(markedText));
  const std::size_t open = text.find(kOpen);
  const std::size_t close = text.find(kClose);
  ASSERT_TRUE(open != std::u16string::npos && close > open) << "line " << expected.number << ": mark the match";
  const std::u16string plain = text.substr(0, open) + text.substr(open + 1, close - open - 1) + text.substr(close + 1);
  EXPECT_EQ(matchContext(plain, open, close - open - 1), unescape(expected.value)) << "line " << expected.number;
}

void runBlock(const Block& block) {
  const Line* query = find(block, "query");
  if (const Line* advanced = find(block, "advanced")) {
    const Line* built = find(block, "built");
    ASSERT_TRUE(built) << "line " << advanced->number << ": advanced needs built";
    EXPECT_EQ(buildQuery(fieldsFrom(nlohmann::json::parse(advanced->value))), built->value) << "line " << built->number;
  } else if (const Line* snippet = find(block, "snippet")) {
    checkSnippet(find(block, "text")->value, *snippet);
  } else if (!query) {
    ADD_FAILURE() << "line " << block.front().number << ": block without query";
  } else if (const Line* parsed = find(block, "parsed")) {
    checkParsed(query->value, *parsed);
  } else if (const Line* error = find(block, "error")) {
    checkError(query->value, *error);
  } else {
    checkMatches(block, query->value);
  }
}

class QueryFile : public ::testing::Test {
public:
  explicit QueryFile(std::filesystem::path file) : file_(std::move(file)) {}
  void TestBody() override {
    std::ifstream in(file_);
    std::string header;
    std::getline(in, header);
    ASSERT_EQ(header.rfind("# ", 0), 0u) << file_ << " must start with a header naming its feature";
    for (const Block& block : readBlocks(file_)) runBlock(block);
  }

private:
  std::filesystem::path file_;
};

const bool kRegistered = [] {
  const std::filesystem::path folder = std::filesystem::path(QUILLMARK_FIXTURES_DIR) / "search";
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() == ".test") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    ::testing::RegisterTest("QueryFiles", file.stem().string().c_str(), nullptr, file.filename().string().c_str(),
                            __FILE__, __LINE__, [file]() -> ::testing::Test* { return new QueryFile(file); });
  }
  return true;
}();

}  // namespace
}  // namespace quillmark::search
