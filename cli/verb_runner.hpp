#pragma once
// Running one verb of quillmark-cli: the options every verb shares, "--help", and every failure
// turned into a message on stderr and an exit status.

#include "cli/verb.hpp"

#include <string_view>

namespace quillmark::cli {

inline constexpr const char* kProgram = "quillmark-cli";

// The verb of `verbs` called `name`, or null.
const Verb* findVerb(const std::vector<Verb>& verbs, std::string_view name);

// True, with "quillmark-cli VERSION" printed, when `first` (argv[1]) asks for the version.
bool answeredVersion(std::string_view first);

// Runs `verb` with the arguments after argv[1] (the verb's name). Never throws.
int runVerb(const Verb& verb, int argc, char** argv);

}  // namespace quillmark::cli
