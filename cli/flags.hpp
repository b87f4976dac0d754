#pragma once
// A verb's flags, each declared once: its name, the value it takes, its line in --help and what
// it does to the verb's options. The usage line, the option list of "--help" and the parsing
// are all made from the declarations, so they cannot drift apart. cli/README.md says how to add
// a verb.

#include "cli/verb.hpp"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quillmark::cli {

template <typename Options>
struct Flag {
  std::string name;   // "--workers"
  std::string value;  // the value's name in the help, "N"; empty for a switch
  // The help column; "\n" continues it on the next line, indented to the column.
  std::string help;
  // Sets the option; a switch is given "". Throws UsageError for a value it cannot take.
  std::function<void(Options&, const std::string&)> apply;
  std::string alias = {};  // "-c"
  bool repeats = false;    // may be given more than once: "[--model M]..."
  bool required = false;   // shown without brackets in the usage line
};

template <typename Options>
struct VerbDeclaration {
  std::string name = {};
  std::string summary = {};   // one line for the verb list, without a full stop
  std::string operands = {};  // their part of the usage line: "PATH...", "BATCH_ID"
  std::string description = {};  // the help before the option list
  std::string notes = {};        // the help after it; may be empty
  std::string exitStatus = {};   // "Exit status: ..."
  std::vector<Flag<Options>> flags = {};
  bool workingFolder = false;  // uses the working folder: "[--working-folder DIR]" in the usage
  bool json = true;            // "[--json]" in the usage
  std::string jsonHelp = {};   // when set, --json is listed among the options with this help
  // The operands may start with '-' (a query such as -obituary); "--" still ends the flags.
  bool dashOperands = false;
  // Takes the operands in order; none given: the verb takes no operands. Throws UsageError.
  std::function<void(Options&, std::vector<std::string>)> takeOperands = {};
  std::function<int(const Options&, const CommonOptions&)> run = {};
};

// --- Shared by every verb; not for direct use ---

// A flag as the usage line and the help show it.
struct FlagText {
  std::string name;
  std::string alias;
  std::string value;
  std::string help;
  bool repeats = false;
  bool required = false;
};

struct VerbText {
  std::string name;
  std::string operands;
  std::string description;
  std::string notes;
  std::string exitStatus;
  std::vector<FlagText> flags;
  bool workingFolder = false;
  bool json = true;
  std::string jsonHelp;
};

std::string usageLine(const VerbText& verb);    // after "quillmark-cli {name} "
std::string helpText(const VerbText& verb);     // after the usage line and the summary
// The flag `argument` names ("--out" or "--out=DIR" or "-c"), and the value after '=' if any.
std::pair<std::string, std::optional<std::string>> splitFlag(const std::string& argument);

// --- Turning a declaration into a verb ---

template <typename Options>
const Flag<Options>* findFlag(const std::vector<Flag<Options>>& flags, const std::string& name) {
  for (const Flag<Options>& flag : flags) {
    if (flag.name == name || (!flag.alias.empty() && flag.alias == name)) return &flag;
  }
  return nullptr;
}

// The options the arguments give. Throws UsageError.
template <typename Options>
Options parseFlags(const VerbDeclaration<Options>& declaration, const std::vector<std::string>& arguments) {
  Options options{};
  std::vector<std::string> operands;
  bool flagsEnded = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (!flagsEnded && argument == "--") {
      flagsEnded = true;
      continue;
    }
    if (flagsEnded || argument.size() < 2 || argument[0] != '-') {
      operands.push_back(argument);
      continue;
    }
    const auto [name, inlineValue] = splitFlag(argument);
    const Flag<Options>* flag = findFlag(declaration.flags, name);
    if (!flag) {
      if (!declaration.dashOperands) throw UsageError{"unknown option '" + argument + "'"};
      operands.push_back(argument);
      continue;
    }
    if (flag->value.empty()) {
      if (inlineValue) throw UsageError{flag->name + " takes no value"};
      flag->apply(options, "");
    } else if (inlineValue) {
      flag->apply(options, *inlineValue);
    } else if (i + 1 < arguments.size()) {
      flag->apply(options, arguments[++i]);
    } else {
      throw UsageError{flag->name + " needs a value"};
    }
  }
  if (declaration.takeOperands) {
    declaration.takeOperands(options, std::move(operands));
  } else if (!operands.empty()) {
    throw UsageError{declaration.name + " takes no arguments"};
  }
  return options;
}

template <typename Options>
VerbText verbText(const VerbDeclaration<Options>& declaration) {
  VerbText text{declaration.name,          declaration.operands, declaration.description,
                declaration.notes,         declaration.exitStatus, {},
                declaration.workingFolder, declaration.json,     declaration.jsonHelp};
  for (const Flag<Options>& flag : declaration.flags) {
    text.flags.push_back({flag.name, flag.alias, flag.value, flag.help, flag.repeats, flag.required});
  }
  return text;
}

template <typename Options>
Verb makeVerb(VerbDeclaration<Options> declaration) {
  const VerbText text = verbText(declaration);
  Verb verb{.name = declaration.name,
            .synopsis = usageLine(text),
            .summary = declaration.summary,
            .help = helpText(text),
            .run = {}};
  verb.run = [declaration = std::move(declaration)](const VerbArguments& arguments) {
    const Options options = parseFlags(declaration, arguments.rest);
    return declaration.run(options, arguments.common);
  };
  return verb;
}

// A verb whose first word names what to do, each such command a verb of its own made by
// makeVerb with the name "{name} {word}" ("library add"), with its own flags, usage and help.
// The group's help lists every command's usage line and summary; no word or an unknown one is a
// usage error.
Verb makeVerbGroup(std::string name, std::string summary, std::string description, std::vector<Verb> subverbs);

// The options of a verb that takes no flags of its own, or whose first word names what to do
// ("set DIR", "show"): its operands as given.
struct Operands {
  std::vector<std::string> rest;
};

inline void keepOperands(Operands& options, std::vector<std::string> operands) { options.rest = std::move(operands); }

// --- Values ---

// A whole number from `low` to `high`; UsageError "{flag} needs a whole number from {low} to
// {high}, got '{text}'" otherwise.
int wholeNumber(const std::string& flag, const std::string& text, int low, int high);

}  // namespace quillmark::cli
