#pragma once
// The query language's parser: quoted groups first (left to right), then the white-space
// separated rest. Parsing never fails: text that fits no operator is an ordinary word.

#include "core/search/parsed_query.hpp"

#include <string_view>

namespace quillmark::search {

ParsedQuery parseQuery(std::string_view query);

// Throws util::Error (Invalid) "Enter at least 3 characters" when the trimmed query is shorter
// than the language accepts; returns the trimmed query otherwise.
std::string checkedQueryText(std::string_view query);

}  // namespace quillmark::search
