// quillmark-cli: the Quillmark engine from a terminal. Parses the verb and the options every
// verb shares, runs the verb, and turns any failure into a message and an exit status.

#include "cli/output.hpp"
#include "cli/verb.hpp"
#include "core/build_config.hpp"
#include "core/platform/http_client.hpp"
#include "core/util/error.hpp"

#include <csignal>
#include <iostream>
#include <string>

namespace quillmark::cli {
namespace {

constexpr const char* kProgram = "quillmark-cli";

void printUsage(std::ostream& out) {
  out << "usage: " << kProgram << " <verb> [options] [--working-folder DIR] [--json]\n"
      << "       " << kProgram << " --version | --help\n";
}

void printHelp() {
  printUsage(std::cout);
  std::cout << "\nQuillmark turns historical documents into text.\n\nVerbs:\n";
  for (const Verb& verb : verbTable()) {
    std::cout << "  " << verb.name << std::string(verb.name.size() < 16 ? 16 - verb.name.size() : 1, ' ')
              << verb.summary << "\n";
  }
  std::cout << "\nOptions every verb takes:\n"
            << "  --working-folder DIR  use DIR as the working folder\n"
            << "  --json                print results as JSON Lines\n"
            << "\nRun '" << kProgram << " <verb> --help' for a verb's own options.\n";
}

void printVerbHelp(const Verb& verb) {
  std::cout << "usage: " << kProgram << " " << verb.name << " " << verb.synopsis << "\n\n"
            << verb.summary << ".\n\n" << verb.help << "\n";
}

const Verb* findVerb(const std::string& name) {
  for (const Verb& verb : verbTable()) {
    if (verb.name == name) return &verb;
  }
  return nullptr;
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

int runVerb(const Verb& verb, int argc, char** argv) {
  try {
    const VerbArguments arguments = splitArguments(argc, argv, 2);
    for (const std::string& argument : arguments.rest) {
      if (argument == "--help" || argument == "-h") {
        printVerbHelp(verb);
        return kExitSuccess;
      }
    }
    return verb.run(arguments);
  } catch (const UsageError& usage) {
    printError(usage.message);
    std::cerr << "usage: " << kProgram << " " << verb.name << " " << verb.synopsis << "\n";
    return kExitUsage;
  } catch (const util::CancelledError&) {
    return kExitCancelled;
  } catch (const util::Error& error) {
    printError(error.what());
    return kExitFailed;
  } catch (const std::exception& error) {
    printError(std::string("internal error: ") + error.what());
    return kExitFailed;
  }
}

}  // namespace
}  // namespace quillmark::cli

int main(int argc, char** argv) {
  using namespace quillmark::cli;
  std::signal(SIGPIPE, SIG_IGN);  // a closed pipe ends quietly through a failed write
  quillmark::platform::initHttpGlobal();

  if (argc < 2) {
    printUsage(std::cerr);
    return kExitUsage;
  }
  const std::string first = argv[1];
  if (first == "--version" || first == "-V") {
    std::cout << "quillmark-cli " << quillmark::build::kVersion << "\n";
    return kExitSuccess;
  }
  if (first == "--help" || first == "-h" || first == "help") {
    printHelp();
    return kExitSuccess;
  }
  const Verb* verb = findVerb(first);
  if (!verb) {
    printError("unknown verb '" + first + "'");
    printUsage(std::cerr);
    return kExitUsage;
  }
  return runVerb(*verb, argc, argv);
}
