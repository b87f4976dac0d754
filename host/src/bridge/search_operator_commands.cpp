// The search language's operators, for the help's operator table and the search boxes' operator
// help: the page shows the core's own list, so the two never drift apart.

#include "core/search/search_operators.hpp"
#include "host/src/bridge/command_table.hpp"

namespace quillmark::host {

void addSearchOperatorCommands(CommandTable& table) {
  // search_operators {} -> [{syntax, description, example, detail}] in the order the help lists them.
  table.add("search_operators", [](const nlohmann::json&, CommandContext&) {
    nlohmann::json operators = nlohmann::json::array();
    for (const search::SearchOperator& op : search::searchOperators()) {
      operators.push_back({{"syntax", op.syntax}, {"description", op.description}, {"example", op.example}, {"detail", op.detail}});
    }
    return operators;
  });
}

}  // namespace quillmark::host
