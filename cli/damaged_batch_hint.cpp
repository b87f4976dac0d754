/*
 * Wraps a verb's run so that a storage::DamagedBatchError it throws is printed, followed by a
 * repair hint when the error reports itself repairable, and turned into the failure exit status;
 * withDamagedBatchHints applies this to a list of verbs.
 */
#include "cli/damaged_batch_hint.hpp"

#include "cli/output.hpp"
#include "cli/verb_runner.hpp"
#include "core/storage/batch_check.hpp"

namespace quillmark::cli {

Verb withDamagedBatchHint(Verb verb) {
  // The old run is moved into the closure, and exceptions of any other type pass through
  // unchanged.
  verb.run = [run = std::move(verb.run)](const VerbArguments& arguments) {
    try {
      return run(arguments);
    } catch (const storage::DamagedBatchError& damaged) {
      printError(damaged.what());
      if (damaged.repairable()) {
        printError("'" + std::string(kProgram) + " batch repair " + damaged.batchId() +
                   "' mends it; 'export' gives its pages as they stand");
      }
      return static_cast<int>(kExitFailed);
    }
  };
  return verb;
}

std::vector<Verb> withDamagedBatchHints(std::vector<Verb> verbs) {
  for (Verb& verb : verbs) verb = withDamagedBatchHint(std::move(verb));
  return verbs;
}

}  // namespace quillmark::cli
