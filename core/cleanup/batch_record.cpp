/*
 * Converts a batch clean-up record to and from JSON. Each key of `items` is written as the request
 * id "c{N}" and read back into N, and ids that do not parse that way are dropped. A split page
 * keeps its replies as an array in which null marks an unanswered part. Known keys are read with
 * FieldReader and the rest go to `extra`, which is written back. The record file itself is parsed
 * into std::map objects, and readRemoteCleanupRecord reads its items apart from the other keys.
 */
#include "core/cleanup/batch_record.hpp"

#include "core/storage/record_fields.hpp"

#include <charconv>
#include <set>

namespace quillmark::cleanup {
namespace {

using storage::FieldReader;
using storage::putExtra;

// Every request id starts with this character, and cleanupRequestNumber rejects ids that do not.
constexpr char kRequestPrefix = 'c';

template <typename T>
void putOptional(RecordJson& json, const char* key, const std::optional<T>& value) {
  // An unset optional leaves the key out rather than writing null. optionalInt reads a missing key
  // and a null the same way.
  if (value) json[key] = *value;
}

RecordJson itemJson(const CleanupItem& item) {
  RecordJson json{{"docHash", item.docHash}, {"pageNumber", item.pageNumber}};
  putOptional(json, "part", item.part);
  putOptional(json, "parts", item.parts);
  // The flag is written only when true. itemOf reads a missing or non-boolean "optional" as false,
  // so it never throws over this key.
  if (item.optional) json["optional"] = true;
  return json;
}

// Both JSON flavours: the record file is parsed into std::map objects, since an object of
// 100,000 request ids in key order would be searched key by key on every insert.
template <typename J>
std::optional<int> optionalInt(const J& json, const char* key) {
  const auto found = json.find(key);
  if (found == json.end() || found->is_null()) return std::nullopt;
  return found->template get<int>();
}

template <typename J>
CleanupItem itemOf(const J& json) {
  CleanupItem item;
  item.docHash = json.at("docHash").template get<std::string>();
  item.pageNumber = json.at("pageNumber").template get<int>();
  item.part = optionalInt(json, "part");
  item.parts = optionalInt(json, "parts");
  const auto optional = json.find("optional");
  item.optional = optional != json.end() && optional->is_boolean() && optional->template get<bool>();
  return item;
}

template <typename J>
void readItems(const J& items, RemoteCleanupRecord& record) {
  // When "items" is missing or is not an object, `record.items` is left as it is. This covers the
  // null that readRemoteCleanupRecord passes for a record with no items.
  if (!items.is_object()) return;
  for (const auto& [id, item] : items.items()) {
    // Ids this version cannot have written are dropped: their results are ignored anyway.
    if (const auto number = cleanupRequestNumber(id); number && item.is_object()) record.items[*number] = itemOf(item);
  }
}

RecordJson partialJson(const PartialPage& page) {
  RecordJson replies = RecordJson::array();
  // An unanswered slot is written as null and an empty answer as "", so an optional part answered
  // with empty text stays apart from no answer.
  for (const auto& reply : page.replies) replies.push_back(reply ? RecordJson(*reply) : RecordJson());
  return {{"replies", std::move(replies)}, {"cost", page.cost}, {"failed", page.failed}};
}

PartialPage partialOf(const RecordJson& json) {
  PartialPage page;
  FieldReader reader(json);
  RecordJson replies = RecordJson::array();
  reader.read("replies", replies);
  reader.read("cost", page.cost);
  reader.read("failed", page.failed);
  for (const auto& reply : replies) {
    // Any reply that is not a string, null included, reads back as unanswered.
    page.replies.push_back(reply.is_string() ? std::optional<std::string>(reply.get<std::string>()) : std::nullopt);
  }
  return page;
}

// Appends without the search for an existing key that RecordJson's operator[] makes: request
// ids are unique, and a search per id made writing a large record quadratic.
void appendEntries(RecordJson& object, std::vector<std::pair<std::string, RecordJson>> entries) {
  // The cast reaches the vector underneath nlohmann's ordered_map and skips its lookup on insert.
  // Keys must therefore already be unique, which the std::map they come from ensures.
  auto& container = static_cast<RecordJson::object_t::Container&>(object.get_ref<RecordJson::object_t&>());
  container.reserve(container.size() + entries.size());
  for (auto& [key, value] : entries) container.emplace_back(std::move(key), std::move(value));
}

}  // namespace

int RemoteCleanupRecord::pagesSent() const {
  // The string_views point into the items' docHash strings, which outlive the set. Example: c1 is
  // (h, 3) part 0, c2 is (h, 3) part 1 and c3 is (h, 4), which gives 2 pages.
  std::set<std::pair<std::string_view, int>> pages;
  for (const auto& [number, item] : items) pages.emplace(item.docHash, item.pageNumber);
  return static_cast<int>(pages.size());
}

// Example: 12 gives "c12".
std::string cleanupRequestId(long long number) { return kRequestPrefix + std::to_string(number); }

std::optional<long long> cleanupRequestNumber(const std::string& id) {
  // A leading zero is rejected so each number has exactly one id. Examples: "c", "x5", "c0" and
  // "c07" give nullopt.
  if (id.size() < 2 || id[0] != kRequestPrefix || id[1] == '0') return std::nullopt;
  long long number = 0;
  const auto [end, failure] = std::from_chars(id.data() + 1, id.data() + id.size(), number);
  // Trailing characters ("c12a"), overflow and negatives ("c-3" parses as -3) are all rejected.
  // "c12" gives 12.
  if (failure != std::errc() || end != id.data() + id.size() || number <= 0) return std::nullopt;
  return number;
}

std::string partialKey(const std::string& docHash, int pageNumber) {
  return docHash + ":" + std::to_string(pageNumber);
}

void to_json(RecordJson& json, const RemoteCleanupRecord& record) {
  json = RecordJson{{"id", record.id},           {"libraryId", record.libraryId},   {"label", record.label},
                    {"provider", record.provider}, {"model", record.model},         {"mode", record.mode},
                    {"submittedAt", record.submittedAt}, {"updatedAt", record.updatedAt}};
  putOptional(json, "estimatedCostUsd", record.estimatedCostUsd);
  json["jobs"] = record.jobs;
  std::vector<std::pair<std::string, RecordJson>> entries;
  entries.reserve(record.items.size());
  // std::map iterates in ascending number order, so the ids are written c1, c2, … in numeric
  // order, with c10 after c9.
  for (const auto& [number, item] : record.items) entries.emplace_back(cleanupRequestId(number), itemJson(item));
  RecordJson items = RecordJson::object();
  appendEntries(items, std::move(entries));
  json["items"] = std::move(items);
  json["cleaned"] = record.cleaned;
  json["failed"] = record.failed;
  json["costUsd"] = record.costUsd;
  putOptional(json, "pagesPlanned", record.pagesPlanned);
  json["uploading"] = record.uploading;
  // "stopped" and "keptNewer" are written only when set, like the optional keys, and read back
  // with their defaults when absent.
  if (record.stopped) json["stopped"] = true;
  putOptional(json, "lastError", record.lastError);
  if (!record.partial.empty()) {
    RecordJson partial = RecordJson::object();
    for (const auto& [key, page] : record.partial) partial[key] = partialJson(page);
    json["partial"] = std::move(partial);
  }
  putOptional(json, "finishedAt", record.finishedAt);
  if (record.keptNewer > 0) json["keptNewer"] = record.keptNewer;
  // This puts back the keys that from_json did not know, so a newer writer's fields survive a
  // read-modify-write.
  putExtra(json, record.extra);
}

void from_json(const RecordJson& json, RemoteCleanupRecord& record) {
  FieldReader reader(json);
  RecordJson items = RecordJson::object();
  RecordJson partial = RecordJson::object();
  reader.read("id", record.id);
  reader.read("libraryId", record.libraryId);
  reader.read("label", record.label);
  reader.read("provider", record.provider);
  reader.read("model", record.model);
  reader.read("mode", record.mode);
  reader.read("submittedAt", record.submittedAt);
  reader.read("updatedAt", record.updatedAt);
  reader.read("estimatedCostUsd", record.estimatedCostUsd);
  reader.read("jobs", record.jobs);
  reader.read("items", items);
  reader.read("cleaned", record.cleaned);
  reader.read("failed", record.failed);
  reader.read("costUsd", record.costUsd);
  reader.read("pagesPlanned", record.pagesPlanned);
  reader.read("uploading", record.uploading);
  reader.read("stopped", record.stopped);
  reader.read("lastError", record.lastError);
  reader.read("partial", partial);
  reader.read("finishedAt", record.finishedAt);
  reader.read("keptNewer", record.keptNewer);
  // `rest()` is taken after every known key has been read, so `extra` holds only the keys not
  // named above.
  record.extra = reader.rest();
  // Items are parsed only after the known keys, through the same id check as the std::map path.
  readItems(items, record);
  for (const auto& [key, page] : partial.items()) {
    // A partial entry that is not an object is dropped.
    if (page.is_object()) record.partial[key] = partialOf(page);
  }
}

// `entry` is taken by value so its items can be moved out. Only the other keys are converted to
// ordered_json, and the items are read straight from the std::map form.
RemoteCleanupRecord readRemoteCleanupRecord(nlohmann::json entry) {
  nlohmann::json items;
  if (entry.is_object() && entry.contains("items")) {
    items = std::move(entry["items"]);
    entry.erase("items");
  }
  // With "items" erased, from_json finds none, and `record.items` stays empty until readItems
  // fills it.
  RemoteCleanupRecord record = RecordJson(entry).get<RemoteCleanupRecord>();
  readItems(items, record);
  return record;
}

}  // namespace quillmark::cleanup
