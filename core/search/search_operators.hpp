#pragma once
// The operators of the search language as the operator help and the help topic list them.

#include <string>
#include <vector>

namespace quillmark::search {

struct SearchOperator {
  std::string syntax;
  std::string description;
  std::string example;
  std::string detail;
};

const std::vector<SearchOperator>& searchOperators();

}  // namespace quillmark::search
