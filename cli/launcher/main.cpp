// quillmark-cli as users start it. Searching text files must start in milliseconds, and the whole
// engine cannot: its shared libraries (images, text recognition, HTTP, the credential store)
// take about a fifth of a second to load before main() runs. So this program carries only grep
// and the search language, and hands every other command line, unchanged, to quillmark-cli-full
// beside it, which holds every verb.

#include "cli/output.hpp"
#include "cli/status_line.hpp"
#include "cli/verb_runner.hpp"
#include "core/platform/sibling_program.hpp"

#include <csignal>
#include <string_view>

namespace quillmark::cli {
Verb grepVerb();
}  // namespace quillmark::cli

int main(int argc, char** argv) {
  using namespace quillmark::cli;
  if (argc >= 2 && std::string_view(argv[1]) == "grep") {
    std::signal(SIGPIPE, SIG_IGN);  // a closed pipe ends quietly through a failed write
    installDiagnosticsSink();
    return runVerb(grepVerb(), argc, argv);
  }
  printError(quillmark::platform::replaceWithSiblingProgram("quillmark-cli-full", argv));
  return kExitFailed;
}
