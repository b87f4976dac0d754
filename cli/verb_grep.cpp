// quillmark-cli grep: the search language over plain UTF-8 text files, a grep that understands
// OCR errors. A file is one page, or several separated by form feeds. Exit status as grep's:
// 0 something matched, 1 nothing did, 2 an error (a file that cannot be read, a bad query).

#include "cli/output.hpp"
#include "cli/verb.hpp"
#include "core/library/query_matcher.hpp"
#include "core/library/query_parser.hpp"
#include "core/library/snippet.hpp"
#include "core/library/unicode_text.hpp"
#include "core/util/error.hpp"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>

namespace quillmark::cli {
namespace {

constexpr int kExitMatched = 0;
constexpr int kExitNoMatch = 1;
constexpr int kExitError = 2;
constexpr char kPageSeparator = '\f';

struct GrepOptions {
  std::string query;
  std::vector<std::string> files;
  bool count = false;
  bool json = false;
};

GrepOptions parseGrepArguments(const VerbArguments& arguments) {
  GrepOptions options;
  options.json = arguments.common.json;
  std::vector<std::string> positional;
  bool optionsEnded = false;
  for (const std::string& argument : arguments.rest) {
    if (!optionsEnded && argument == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && (argument == "-c" || argument == "--count")) {
      options.count = true;
    } else {
      positional.push_back(argument);  // a query may start with '-' (-obituary)
    }
  }
  if (positional.size() < 2) throw UsageError{"grep needs a query and at least one file"};
  options.query = positional.front();
  options.files.assign(positional.begin() + 1, positional.end());
  return options;
}

// The whole file, or nothing with the reason printed.
std::optional<std::string> readTextFile(const std::string& path) {
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) {
    printError(path + ": Is a directory");
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) {
    printError(path + ": " + std::strerror(errno));
    return std::nullopt;
  }
  std::string content(static_cast<std::size_t>(std::max<std::streamoff>(in.tellg(), 0)), '\0');
  in.seekg(0);
  in.read(content.data(), static_cast<std::streamsize>(content.size()));
  if (in.bad() || in.gcount() != static_cast<std::streamsize>(content.size())) {
    printError(path + ": read failed");
    return std::nullopt;
  }
  return content;
}

struct FileResult {
  std::size_t matches = 0;
  std::string output;  // lines to print, each ending in a newline
};

void addMatchLine(const GrepOptions& options, const std::string& path, std::size_t page,
                  const std::u16string& text, const library::MatchRange& range, FileResult& result) {
  const std::string context = library::matchContext(text, range.start, range.length);
  if (!options.json) {
    result.output += path + ":" + std::to_string(page) + ": " + context + "\n";
    return;
  }
  const library::LinePosition position = library::linePosition(text, range.start);
  const nlohmann::ordered_json line = {{"type", "match"}, {"file", path},          {"page", page},
                                       {"start", range.start}, {"length", range.length}, {"line", position.line},
                                       {"column", position.offset}, {"context", context}};
  result.output += line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

FileResult searchFile(const GrepOptions& options, const library::CompiledQuery& query, const std::string& path,
                      const std::string& content) {
  FileResult result;
  std::size_t page = 1;
  thread_local std::u16string text;  // reused: a fresh buffer per page costs page faults
  for (std::size_t from = 0; from <= content.size(); ++page) {
    const std::size_t end = std::min(content.find(kPageSeparator, from), content.size());
    library::toUtf16(std::string_view(content).substr(from, end - from), text);
    const std::vector<library::MatchRange> ranges = query.matchRanges(text);
    result.matches += ranges.size();
    if (!options.count) {
      for (const library::MatchRange& range : ranges) addMatchLine(options, path, page, text, range, result);
    }
    from = end + 1;
  }
  return result;
}

void printCount(const GrepOptions& options, const std::string& path, std::size_t matches) {
  if (options.json) {
    printJsonLine({{"type", "count"}, {"file", path}, {"matches", matches}});
  } else {
    printLine(path + ":" + std::to_string(matches));
  }
}

}  // namespace

int runGrep(const VerbArguments& arguments) {
  const GrepOptions options = parseGrepArguments(arguments);
  std::string queryText;
  try {
    queryText = library::checkedQueryText(options.query);
  } catch (const util::Error& error) {
    printError(error.what());
    return kExitError;
  }
  const library::CompiledQuery query(library::parseQuery(queryText));
  bool failed = false;
  std::size_t total = 0;
  for (const std::string& path : options.files) {
    const std::optional<std::string> content = readTextFile(path);
    if (!content) {
      failed = true;
      continue;
    }
    FileResult result = searchFile(options, query, path, *content);
    total += result.matches;
    if (options.count) printCount(options, path, result.matches);
    if (!result.output.empty()) {
      result.output.pop_back();
      printLine(result.output);
    }
  }
  if (failed) return kExitError;
  return total > 0 ? kExitMatched : kExitNoMatch;
}

Verb grepVerb() {
  return {.name = "grep",
          .synopsis = "QUERY FILE... [-c] [--json]",
          .summary = "Search text files with the OCR-tolerant query language",
          .help = "Searches UTF-8 text files with the Quillmark query language and prints each\n"
                  "match as FILE:PAGE: context, the match between \u27E6 and \u27E7. A file is one page,\n"
                  "or several separated by form feeds. The query is one argument: quote it.\n\n"
                  "  word          whole word; ? one character, * any run (Car*, Jens?n)\n"
                  "  \"a phrase\"    exact phrase           +word / -word   must include / reject page\n"
                  "  word~         OCR-tolerant word      ~\"a phrase\"~L   OCR-tolerant phrase, level 1-5\n"
                  "  \"a b\"~N       within N words         -word~N         drop matches within N words\n"
                  "  word~N        N edits (at most 2)    word~~N         same, joining split words\n\n"
                  "  -c, --count   print the number of matches per file instead\n"
                  "  --json        JSON Lines: {\"type\":\"match\"|\"count\", ...}\n\n"
                  "Exit status: 0 something matched, 1 nothing matched, 2 an error (a file that\n"
                  "cannot be read, a query under 3 characters, a usage error).",
          .run = runGrep};
}

}  // namespace quillmark::cli
