#pragma once
// A verb of quillmark-cli: its name, its help, and the function that runs it. Every verb is
// listed once in verbTable(); --help and dispatch both read that table. Verbs are made from
// their flag declarations by makeVerb (cli/flags.hpp).

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quillmark::cli {

// Exit statuses shared by all verbs that are not searches.
enum ExitStatus : int {
  kExitSuccess = 0,
  kExitFailed = 1,
  kExitUsage = 2,
  kExitSomeFailed = 3,
  kExitCancelled = 130,
};

// Options every verb takes, already taken out of the argument list.
struct CommonOptions {
  std::optional<std::string> workingFolder;
  bool json = false;
};

struct VerbArguments {
  CommonOptions common;
  std::vector<std::string> rest;  // what follows the verb, minus the common options
};

struct Verb {
  std::string name;
  std::string synopsis;  // the usage line after "quillmark-cli {name}"
  std::string summary;   // one line for the verb list
  std::string help;      // the rest of "quillmark-cli {name} --help"
  std::function<int(const VerbArguments&)> run;
  // A verb whose first word names one of these ("library add" for the verb "library") runs
  // that one, with its own usage and help; see makeVerbGroup (cli/flags.hpp).
  std::vector<Verb> subverbs = {};
};

const std::vector<Verb>& verbTable();

// Thrown by a verb for bad arguments; main prints it with the verb's usage and exits 2.
struct UsageError {
  std::string message;
};

}  // namespace quillmark::cli
