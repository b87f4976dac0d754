/*
 * Gathers every quillmark-cli verb into one table. Each verb's factory is declared here and
 * defined in its own file, and verbTable calls them all, in the order listed, and passes the
 * result through withDamagedBatchHints.
 */
#include "cli/damaged_batch_hint.hpp"
#include "cli/verb.hpp"

namespace quillmark::cli {

// Each verb file defines its verb; cli/README.md says how to add one.
Verb pathsVerb();
Verb folderVerb();
Verb batchesVerb();
Verb batchVerb();
Verb cleanVerb();
Verb usageVerb();
Verb grepVerb();
Verb renderVerb();
Verb prepareVerb();
Verb transcribePageVerb();
Verb cleanupTextVerb();
Verb keyVerb();
Verb settingsVerb();
Verb ocrVerb();
Verb transcribeVerb();
Verb jobsVerb();  // verb_jobs.cpp
Verb resumeVerb();
Verb modelsVerb();
Verb estimateVerb();
Verb exportVerb();
Verb libraryVerb();
Verb groupsVerb();  // verb_groups.cpp

const std::vector<Verb>& verbTable() {
  // A function-local static, so the factories run only on the first call and every later call
  // returns the same vector; C++ makes that first initialisation thread-safe.
  static const std::vector<Verb> verbs = withDamagedBatchHints({
      pathsVerb(),
      folderVerb(),
      batchesVerb(),
      batchVerb(),
      cleanVerb(),
      usageVerb(),
      grepVerb(),
      renderVerb(),
      prepareVerb(),
      transcribePageVerb(),
      cleanupTextVerb(),
      keyVerb(),
      settingsVerb(),
      ocrVerb(),
      transcribeVerb(),
      jobsVerb(),
      resumeVerb(),
      modelsVerb(),
      estimateVerb(),
      exportVerb(),
      libraryVerb(),
      groupsVerb(),
  });
  return verbs;
}

}  // namespace quillmark::cli
