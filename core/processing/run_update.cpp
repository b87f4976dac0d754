/*
 * Turns one RunUpdate into the window event's payload under fixed keys in a fixed order; empty
 * arrays are still written, and "view" is added only when set.
 */
#include "core/processing/run_update.hpp"

namespace quillmark::processing {

nlohmann::ordered_json RunUpdate::toJson() const {
  nlohmann::ordered_json json = {{"fields", runFieldsToJson(fields)}, {"clearResults", clearResults}};
  json["results"] = nlohmann::ordered_json::array();
  for (const auto& record : results) json["results"].push_back(record);
  json["logs"] = nlohmann::ordered_json::array();
  for (const auto& entry : logs) json["logs"].push_back(logEntryToJson(entry));
  json["queue"] = nlohmann::ordered_json::array();
  for (const auto& change : queue) {
    nlohmann::ordered_json item = {{"id", change.id}};
    // Each queue item starts with the change's id, and then the change's fields are merged over
    // it, so an "id" key inside those fields would replace it.
    item.update(change.fields);
    json["queue"].push_back(item);
  }
  json["clearQueue"] = clearQueue;
  if (view) json["view"] = *view;
  return json;
}

}  // namespace quillmark::processing
