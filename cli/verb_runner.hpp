#pragma once
// Running one verb of quillmark-cli: the options every verb shares, "--help", and every failure
// turned into a message on stderr and an exit status.

#include "cli/verb.hpp"

namespace quillmark::cli {

inline constexpr const char* kProgram = "quillmark-cli";

// Runs `verb` with the arguments after argv[1] (the verb's name). Never throws.
int runVerb(const Verb& verb, int argc, char** argv);

}  // namespace quillmark::cli
