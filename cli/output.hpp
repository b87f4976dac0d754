#pragma once
// Results go to stdout, diagnostics to stderr prefixed with the program name. A lock keeps
// lines from different threads whole.

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace quillmark::cli {

void printLine(std::string_view text);
void printJsonLine(const nlohmann::ordered_json& value);
// The message after "quillmark-cli: ", passed through terminalSafe.
void printError(std::string_view message);

// `text` with the control characters a terminal would act on (escape sequences in a file name,
// a carriage return that overwrites the line) written out as \x1B or \u009B; line breaks and
// tabs stay.
std::string terminalSafe(std::string_view text);

}  // namespace quillmark::cli
