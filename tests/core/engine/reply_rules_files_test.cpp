// Runs the reply-rule data files in tests/fixtures/engine/reply_rules: one test per file.
//
// A file starts with "# what it covers" and "function: NAME", then cases:
//   === case name
//   input lines...
//   --- expect
//   expected lines...
// Trailing empty lines of the expected block are ignored. For classifyStop the first input
// line is the finish reason ("-" for none) and the expected output is a kind or "none";
// isRefusal expects "true" or "false".

#include "core/engine/repetition.hpp"
#include "core/engine/reply_text.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

namespace quillmark::engine {
namespace {

namespace fs = std::filesystem;

// Turns each data file in the reply-rules fixture folder into its own GoogleTest test.
// readRuleFile parses a file into a function name and its cases. ruleFunctions maps that name to a
// string-to-string adapter around the engine function. RuleFileTest runs every case through the
// adapter and compares the output with the expected text. Registration runs in the initialiser of
// a namespace-scope flag during static initialisation, so a missing folder makes
// directory_iterator throw at start-up.
struct RuleCase {
  std::string name;
  std::string input;
  std::string expected;
};

struct RuleFile {
  std::string function;
  std::vector<RuleCase> cases;
};

// Lines are rejoined with newlines and no final newline. Only the expected block drops trailing
// empty lines; input keeps them. For {"a", "", ""} with dropping, the result is "a".
std::string joinLines(const std::vector<std::string>& lines, bool dropTrailingEmpty) {
  std::size_t count = lines.size();
  while (dropTrailingEmpty && count > 0 && lines[count - 1].empty()) --count;
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += (i ? "\n" : "") + lines[i];
  return text;
}

RuleFile readRuleFile(const fs::path& path) {
  std::ifstream in(path);
  RuleFile file;
  std::string line;
  std::vector<std::string> input, expected;
  bool inExpected = false;
  // Stores the collected lines into the latest case and empties the buffers; before any case
  // exists it returns at once.
  auto flush = [&] {
    if (file.cases.empty()) return;
    file.cases.back().input = joinLines(input, false);
    file.cases.back().expected = joinLines(expected, true);
    input.clear();
    expected.clear();
  };
  while (std::getline(in, line)) {
    if (line.rfind("=== ", 0) == 0) {
      flush();
      file.cases.push_back({line.substr(4), "", ""});
      inExpected = false;
    } else if (file.cases.empty()) {
      if (line.rfind("function: ", 0) == 0) file.function = line.substr(10);
    } else if (line == "--- expect") {
      inExpected = true;
    } else {
      (inExpected ? expected : input).push_back(line);
    }
  }
  // The last case has no following header to trigger a flush, so it is flushed here.
  flush();
  return file;
}

std::string runClassifyStop(const std::string& input) {
  const auto newline = input.find('\n');
  std::string reason = input.substr(0, newline);
  // "-" stands for no finish reason and is passed on as an empty string.
  if (reason == "-") reason.clear();
  const std::string text = newline == std::string::npos ? "" : input.substr(newline + 1);
  const auto kind = classifyStop(reason, text);
  return kind ? stopKindName(*kind) : "none";
}

// Built once on first use and shared by every test; a file's function line must match a key here
// exactly.
const std::map<std::string, std::function<std::string(const std::string&)>>& ruleFunctions() {
  static const std::map<std::string, std::function<std::string(const std::string&)>> functions = {
      {"extractTranscription", [](const std::string& in) { return extractTranscription(in); }},
      {"stripFences", [](const std::string& in) { return stripFences(in); }},
      {"stripLineNumbers", [](const std::string& in) { return stripLineNumbers(in); }},
      {"cutLoop", [](const std::string& in) { return cutLoop(in); }},
      {"isRefusal", [](const std::string& in) { return std::string(isRefusal(in) ? "true" : "false"); }},
      {"classifyStop", runClassifyStop},
  };
  return functions;
}

class RuleFileTest : public ::testing::Test {
public:
  explicit RuleFileTest(fs::path path) : path_(std::move(path)) {}
  void TestBody() override {
    const RuleFile file = readRuleFile(path_);
    const auto function = ruleFunctions().find(file.function);
    ASSERT_NE(function, ruleFunctions().end()) << "unknown function '" << file.function << "'";
    // A file that parses to no cases fails instead of passing with nothing checked.
    ASSERT_FALSE(file.cases.empty());
    for (const RuleCase& ruleCase : file.cases) {
      EXPECT_EQ(function->second(ruleCase.input), ruleCase.expected) << "case: " << ruleCase.name;
    }
  }

private:
  fs::path path_;
};

const bool registered = [] {
  const fs::path folder = fs::path(QUILLMARK_FIXTURES_DIR) / "engine" / "reply_rules";
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path());
  // Sorting fixes the registration order, which directory iteration does not guarantee.
  std::sort(files.begin(), files.end());
  for (const fs::path& path : files) {
    ::testing::RegisterTest("ReplyRuleFiles", path.stem().string().c_str(), nullptr, nullptr,
                            __FILE__, __LINE__, [path]() -> ::testing::Test* { return new RuleFileTest(path); });
  }
  return true;
}();

}  // namespace
}  // namespace quillmark::engine
