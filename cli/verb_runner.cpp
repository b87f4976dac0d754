#include "cli/verb_runner.hpp"

#include "cli/output.hpp"
#include "core/build_config.hpp"
#include "core/util/error.hpp"

#include <iostream>
#include <string>

namespace quillmark::cli {
namespace {

void printVerbHelp(const Verb& verb) {
  std::cout << "usage: " << kProgram << " " << verb.name << " " << verb.synopsis << "\n\n"
            << verb.summary << ".\n\n" << verb.help << "\n";
}

// Takes the shared options out of the argument list; the verb parses the rest.
VerbArguments splitArguments(int argc, char** argv, int first) {
  VerbArguments arguments;
  for (int i = first; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--json") {
      arguments.common.json = true;
    } else if (argument == "--working-folder") {
      if (i + 1 >= argc) throw UsageError{"--working-folder needs a folder"};
      arguments.common.workingFolder = argv[++i];
    } else if (argument.rfind("--working-folder=", 0) == 0) {
      arguments.common.workingFolder = argument.substr(std::string("--working-folder=").size());
    } else {
      arguments.rest.push_back(argument);
    }
  }
  return arguments;
}

// The subverb the first word names, taken off the arguments; else the verb itself.
const Verb& chosenVerb(const Verb& verb, VerbArguments& arguments) {
  if (arguments.rest.empty()) return verb;
  for (const Verb& subverb : verb.subverbs) {
    if (subverb.name == verb.name + " " + arguments.rest.front()) {
      arguments.rest.erase(arguments.rest.begin());
      return subverb;
    }
  }
  return verb;
}

// The one place a failure becomes an exit status: 130 for a cancelled operation, which says
// nothing (Ctrl+C asked for it); 1 for any other, with its message. An exception that is not
// the core's own is a fault we did not foresee, and says so. Usage errors exit 2 above.
int exitAfter(const std::exception& failure) {
  const auto* error = dynamic_cast<const util::Error*>(&failure);
  if (error && error->kind() == util::ErrorKind::Cancelled) return kExitCancelled;
  printError(error ? std::string(failure.what()) : std::string("internal error: ") + failure.what());
  return kExitFailed;
}

}  // namespace

const Verb* findVerb(const std::vector<Verb>& verbs, std::string_view name) {
  for (const Verb& verb : verbs) {
    if (verb.name == name) return &verb;
  }
  return nullptr;
}

bool answeredVersion(std::string_view first) {
  if (first != "--version" && first != "-V") return false;
  std::cout << kProgram << " " << build::kVersion << "\n";
  return true;
}

int runVerb(const Verb& verb, int argc, char** argv) {
  const Verb* running = &verb;
  try {
    VerbArguments arguments = splitArguments(argc, argv, 2);
    running = &chosenVerb(verb, arguments);
    for (const std::string& argument : arguments.rest) {
      if (argument == "--help" || argument == "-h") {
        printVerbHelp(*running);
        return kExitSuccess;
      }
    }
    return running->run(arguments);
  } catch (const UsageError& usage) {
    printError(usage.message);
    std::cerr << "usage: " << kProgram << " " << running->name << " " << running->synopsis << "\n";
    return kExitUsage;
  } catch (const std::exception& failure) {
    return exitAfter(failure);
  }
}

}  // namespace quillmark::cli
