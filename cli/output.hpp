#pragma once
// Results go to stdout, diagnostics to stderr prefixed with the program name. A lock keeps
// lines from different threads whole.

#include <nlohmann/json.hpp>

#include <string_view>

namespace quillmark::cli {

void printLine(std::string_view text);
void printJsonLine(const nlohmann::ordered_json& value);
void printError(std::string_view message);

}  // namespace quillmark::cli
