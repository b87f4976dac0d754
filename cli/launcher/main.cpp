// quillmark-cli as users start it. A command must start in milliseconds, and the whole engine
// cannot: the shared libraries of its pixels (OpenCV), text recognition, HTTP and the credential
// store take a tenth to a fifth of a second to load before main() runs. So this program carries
// the verbs whose code reaches none of them, linked so that it loads only the libraries those
// verbs call (ICU, SQLite, the C++ runtime), and hands every other command line, unchanged, to
// quillmark-cli-full beside it, which holds every verb. A verb joins the list below only if
// `ldd quillmark-cli` still shows none of those libraries afterwards (bench/startup measures it).

#include "cli/damaged_batch_hint.hpp"
#include "cli/output.hpp"
#include "cli/status_line.hpp"
#include "cli/verb_runner.hpp"
#include "core/platform/sibling_program.hpp"

#include <csignal>

namespace quillmark::cli {

Verb grepVerb();
Verb pathsVerb();
Verb folderVerb();
Verb batchesVerb();
Verb cleanVerb();
Verb usageVerb();

namespace {

const std::vector<Verb>& launcherVerbs() {
  static const std::vector<Verb> verbs =
      withDamagedBatchHints({grepVerb(), pathsVerb(), folderVerb(), batchesVerb(), cleanVerb(), usageVerb()});
  return verbs;
}

}  // namespace
}  // namespace quillmark::cli

int main(int argc, char** argv) {
  using namespace quillmark::cli;
  if (argc >= 2) {
    if (answeredVersion(argv[1])) return kExitSuccess;
    if (const Verb* verb = findVerb(launcherVerbs(), argv[1])) {
      std::signal(SIGPIPE, SIG_IGN);  // a closed pipe ends quietly through a failed write
      installDiagnosticsSink();
      return runVerb(*verb, argc, argv);
    }
  }
  printError(quillmark::platform::replaceWithSiblingProgram("quillmark-cli-full", argv));
  return kExitFailed;
}
