#include "cli/verb.hpp"

namespace quillmark::cli {

int runPaths(const VerbArguments& arguments);

const std::vector<Verb>& verbTable() {
  static const std::vector<Verb> verbs = {
      {.name = "paths",
       .synopsis = "[--json]",
       .summary = "Show where settings, the app database and downloads live",
       .help = "Prints the host settings file, the app database, the cache folder and the\n"
               "default downloads folder of the current user.\n\n"
               "Exit status: 0 success, 2 usage error.",
       .run = runPaths},
  };
  return verbs;
}

}  // namespace quillmark::cli
