/*
 * Builds a verb's usage line and --help text from its flag texts, splits "--name=value" arguments,
 * and makes verb groups and bounded whole numbers. The option list sets flags in one column and
 * their help in a second, aligned after the widest flag.
 */
#include "cli/flags.hpp"

#include "cli/verb_runner.hpp"

#include <algorithm>
#include <charconv>

namespace quillmark::cli {
namespace {

constexpr std::size_t kIndent = 2;  // before each flag in the option list
constexpr std::size_t kGap = 2;     // between the longest flag and its help

// The alias comes first, so a flag "--count" with alias "-c" and value "N" reads "-c, --count N".
std::string label(const FlagText& flag) {
  std::string text = flag.alias.empty() ? flag.name : flag.alias + ", " + flag.name;
  return flag.value.empty() ? text : text + " " + flag.value;
}

std::string optionList(const VerbText& verb) {
  std::vector<std::pair<std::string, std::string>> rows;
  for (const FlagText& flag : verb.flags) rows.emplace_back(label(flag), flag.help);
  if (!verb.jsonHelp.empty()) rows.emplace_back("--json", verb.jsonHelp);
  std::size_t widest = 0;
  for (const auto& row : rows) widest = std::max(widest, row.first.size());
  // With a widest label "-c, --count N" (13 characters), help starts at column 2 + 13 + 2 = 17,
  // and resize pads every shorter flag to it.
  const std::size_t column = kIndent + widest + kGap;
  std::string list;
  for (const auto& [flag, help] : rows) {
    if (!list.empty()) list += "\n";
    std::string line = std::string(kIndent, ' ') + flag;
    line.resize(column, ' ');
    // Each '\n' in the help starts a new line indented to the help column.
    for (std::size_t from = 0;;) {
      const std::size_t end = help.find('\n', from);
      line += help.substr(from, end == std::string::npos ? std::string::npos : end - from);
      if (end == std::string::npos) break;
      line += "\n" + std::string(column, ' ');
      from = end + 1;
    }
    list += line;
  }
  return list;
}

}  // namespace

// A flag is shown by its alias when it has one, is bracketed unless required, and gets "..." when
// it repeats: an optional repeating "--model M" gives "[--model M]...".
std::string usageLine(const VerbText& verb) {
  std::string line = verb.operands;
  const auto add = [&](const std::string& part) { line += (line.empty() ? "" : " ") + part; };
  for (const FlagText& flag : verb.flags) {
    std::string shown = flag.alias.empty() ? flag.name : flag.alias;
    if (!flag.value.empty()) shown += " " + flag.value;
    add((flag.required ? shown : "[" + shown + "]") + (flag.repeats ? "..." : ""));
  }
  if (verb.workingFolder) add("[--working-folder DIR]");
  if (verb.json) add("[--json]");
  return line;
}

// Parts are joined by blank lines and empty parts are skipped; the option list appears only when
// there are flags or --json help.
std::string helpText(const VerbText& verb) {
  std::string text;
  const auto paragraph = [&](const std::string& part) {
    if (part.empty()) return;
    text += (text.empty() ? "" : "\n\n") + part;
  };
  paragraph(verb.description);
  if (!verb.flags.empty() || !verb.jsonHelp.empty()) paragraph(optionList(verb));
  paragraph(verb.notes);
  paragraph(verb.exitStatus);
  return text;
}

// Only arguments starting with "--" are split, at the first '=': "--out=a=b" gives "--out" and
// "a=b", while "-c=3" stays whole.
std::pair<std::string, std::optional<std::string>> splitFlag(const std::string& argument) {
  const std::size_t equals = argument.find('=');
  if (!argument.starts_with("--") || equals == std::string::npos) return {argument, std::nullopt};
  return {argument.substr(0, equals), argument.substr(equals + 1)};
}

Verb makeVerbGroup(std::string name, std::string summary, std::string description, std::vector<Verb> subverbs) {
  std::string words;
  std::string commands;
  for (const Verb& subverb : subverbs) {
    // Each subverb name is expected as "{name} {word}", so cutting name.size() + 1 characters
    // leaves the word.
    const std::string word = subverb.name.substr(name.size() + 1);
    words += (words.empty() ? "" : "|") + word;
    commands += "\n  " + word + " " + subverb.synopsis + "\n      " + subverb.summary;
  }
  std::string help = description + (description.empty() ? "" : "\n\n") + "Commands:" + commands + "\n\nRun '" +
                     kProgram + " " + name + " COMMAND --help' for a command's options and exit status.";
  Verb verb{.name = name, .synopsis = words + " ...", .summary = std::move(summary), .help = std::move(help), .run = {}};
  // The group's own run never succeeds: it throws UsageError for a missing or unknown command.
  verb.run = [name, words](const VerbArguments& arguments) -> int {
    if (arguments.rest.empty()) throw UsageError{name + " needs a command: " + words};
    throw UsageError{"unknown " + name + " command '" + arguments.rest.front() + "'"};
  };
  verb.subverbs = std::move(subverbs);
  return verb;
}

int wholeNumber(const std::string& flag, const std::string& text, int low, int high) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars must consume the whole text, so "", " 5" and "12x" fail, as does a number outside
  // int; wholeNumber("--workers", "0", 1, 8) throws.
  if (error != std::errc() || end != text.data() + text.size() || value < low || value > high) {
    throw UsageError{flag + " needs a whole number from " + std::to_string(low) + " to " + std::to_string(high) +
                     ", got '" + text + "'"};
  }
  return value;
}

}  // namespace quillmark::cli
