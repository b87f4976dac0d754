#pragma once
// Runs a program as a user would and collects what it printed, for end-to-end CLI tests.

#include <nlohmann/json.hpp>

#include <string>
#include <utility>
#include <vector>

namespace quillmark::testing {

struct ProcessResult {
  int exitStatus = -1;
  std::string out;
  std::string err;
};

// `environment` entries are added to (or replace those of) the test's own environment.
ProcessResult runProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const std::vector<std::pair<std::string, std::string>>& environment = {});

// What a --json run printed: one JSON value per line.
std::vector<nlohmann::json> jsonLines(const std::string& out);

}  // namespace quillmark::testing
