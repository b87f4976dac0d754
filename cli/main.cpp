// quillmark-cli: the Quillmark engine from a terminal. Parses the verb and the options every
// verb shares, runs the verb, and turns any failure into a message and an exit status.
// Built as quillmark-cli-full with every verb; the quillmark-cli users start (cli/launcher)
// runs the verbs that need none of the engine's heavy libraries itself and hands every other
// command line to this program.

#include "cli/output.hpp"
#include "cli/status_line.hpp"
#include "cli/verb.hpp"
#include "cli/verb_runner.hpp"
#include "core/platform/http_client.hpp"

#include <csignal>
#include <iostream>
#include <string>

namespace quillmark::cli {
namespace {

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

}  // namespace
}  // namespace quillmark::cli

int main(int argc, char** argv) {
  using namespace quillmark::cli;
  std::signal(SIGPIPE, SIG_IGN);  // a closed pipe ends quietly through a failed write
  quillmark::platform::initHttpGlobal();
  installDiagnosticsSink();

  if (argc < 2) {
    printUsage(std::cerr);
    return kExitUsage;
  }
  const std::string first = argv[1];
  if (answeredVersion(first)) return kExitSuccess;
  if (first == "--help" || first == "-h" || first == "help") {
    printHelp();
    return kExitSuccess;
  }
  const Verb* verb = findVerb(verbTable(), first);
  if (!verb) {
    printError("unknown verb '" + first + "'");
    printUsage(std::cerr);
    return kExitUsage;
  }
  return runVerb(*verb, argc, argv);
}
