#pragma once
// A verb that meets a damaged batch says what is wrong and how to mend it.

#include "cli/verb.hpp"

namespace quillmark::cli {

// `verb` whose run prints a damaged batch's error followed by the verbs that help (repair,
// export) and exits 1.
Verb withDamagedBatchHint(Verb verb);

// Every verb of `verbs` with the hint.
std::vector<Verb> withDamagedBatchHints(std::vector<Verb> verbs);

}  // namespace quillmark::cli
