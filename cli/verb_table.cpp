#include "cli/verb.hpp"

namespace quillmark::cli {

int runPaths(const VerbArguments& arguments);
int runFolder(const VerbArguments& arguments);
int runBatches(const VerbArguments& arguments);
int runBatch(const VerbArguments& arguments);
int runClean(const VerbArguments& arguments);
int runUsage(const VerbArguments& arguments);
Verb grepVerb();
Verb renderVerb();
Verb prepareVerb();
Verb transcribePageVerb();
Verb cleanupTextVerb();
Verb keyVerb();
Verb settingsVerb();
Verb ocrVerb();
Verb transcribeVerb();
Verb resumeVerb();
Verb modelsVerb();
Verb estimateVerb();
Verb exportVerb();
Verb libraryVerb();

const std::vector<Verb>& verbTable() {
  static const std::vector<Verb> verbs = {
      {.name = "paths",
       .synopsis = "[--json]",
       .summary = "Show where settings, the app database and downloads live",
       .help = "Prints the host settings file, the app database, the cache folder and the\n"
               "default downloads folder of the current user.\n\n"
               "Exit status: 0 success, 2 usage error.",
       .run = runPaths},
      {.name = "folder", .synopsis = "set DIR | show | disconnect [--json]", .summary = "Choose, show or forget the working folder", .help = "set DIR makes DIR the working folder (it gets batches/ and config.json) for the CLI and the\ndesktop app; show prints it; disconnect forgets it and leaves the files alone.\n\nExit status: 0 success, 1 failed, 2 usage error.", .run = runFolder},
      {.name = "batches", .synopsis = "[--working-folder DIR] [--json]", .summary = "List the saved batches, newest first", .help = "One row per batch: id, status derived from the saved pages, complete/all documents,\ncreation time and name.\n\nExit status: 0 success, 1 failed, 2 usage error.", .run = runBatches},
      {.name = "batch", .synopsis = "show ID | rename ID NAME | delete ID | page ID PAGE [--version V] | edit ID PAGE --text-file FILE [--version V] | diff ID PAGE --against VERSION [--version V] [--working-folder DIR] [--json]", .summary = "Show, rename or delete one saved batch; show, correct or compare one of its pages", .help = "PAGE is a page id or the page's number in the batch (from 1). page prints the page's text,\nor a version's with --version (an id or its first characters); --json adds the record and\nthe page's versions. edit saves the text of FILE ('-' reads standard input; one final line\nbreak is dropped) as the page's text, or the version's, as the editor saves it. diff prints\nthe word difference of the page's text (or --version) against VERSION ('primary' for the\npage's own text) as [-removed-]{+added+}; --json gives each change's ranges (UTF-16 offsets).\n\nExit status: 0 success, 1 failed (for example no such batch), 2 usage error.", .run = runBatch},
      {.name = "clean", .synopsis = "--older-than DAYS [--working-folder DIR] [--json]", .summary = "Delete completed batches older than DAYS days", .help = "Only batches whose every document is complete are deleted; unfinished, failed and\nsubmitted batches stay.\n\nExit status: 0 success, 1 failed, 2 usage error.", .run = runClean},
      {.name = "usage", .synopsis = "[--working-folder DIR] [--json]", .summary = "Show how many batches there are and the room they take", .help = "Exit status: 0 success, 1 failed, 2 usage error.", .run = runUsage},
      grepVerb(),
      renderVerb(),
      prepareVerb(),
      transcribePageVerb(),
      cleanupTextVerb(),
      keyVerb(),
      settingsVerb(),
      ocrVerb(),
      transcribeVerb(),
      resumeVerb(),
      modelsVerb(),
      estimateVerb(),
      exportVerb(),
      libraryVerb(),
  };
  return verbs;
}

}  // namespace quillmark::cli
