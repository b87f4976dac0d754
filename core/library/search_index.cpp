/*
 * Loads, holds and saves each library's search index. readIndexFile parses meta.json's [docHash,
 * entry] pairs into a map keyed by docHash, and writeIndexFile writes the map back in key order.
 * LibraryIndex guards that map with one mutex for lookups and edits and a second one for writes to
 * disk. IndexCache keeps one shared LibraryIndex per library id: get loads it on first use, reload
 * replaces it, and drop marks it discarded so later writes do nothing.
 */
#include "core/library/search_index.hpp"

#include "core/library/library_json.hpp"
#include "core/library/library_paths.hpp"
#include "core/platform/json_file.hpp"
#include "core/util/error.hpp"

#include <algorithm>

namespace quillmark::library {
namespace {

nlohmann::ordered_json entryJson(const IndexEntry& entry) {
  return {{"docHash", entry.docHash},         {"fileName", entry.fileName},
          {"relativePath", entry.relativePath}, {"size", entry.size},
          {"lastModified", entry.lastModified}, {"textPages", entry.textPages}};
}

IndexEntry entryFrom(const nlohmann::ordered_json& json) {
  IndexEntry entry;
  entry.docHash = json.at("docHash").get<std::string>();
  // fileName and textPages fall back to "" and 0 when absent. docHash, relativePath, size and
  // lastModified are required: a missing one throws a json exception, which readIndexFile turns
  // into a Format error. Unread keys such as shardId are ignored.
  entry.fileName = json.value("fileName", "");
  entry.relativePath = json.at("relativePath").get<std::string>();
  entry.size = json.at("size").get<std::int64_t>();
  entry.lastModified = json.at("lastModified").get<std::int64_t>();
  entry.textPages = json.value("textPages", 0);
  return entry;
}

std::shared_ptr<LibraryIndex> loadIndex(const std::filesystem::path& libraryRoot, std::string* loadError) {
  try {
    // No file yet gives an empty index without an error.
    return std::make_shared<LibraryIndex>(readIndexFile(libraryRoot).value_or(IndexEntries{}));
  } catch (const util::Error& error) {
    // A file that cannot be read or parsed still yields an empty index so callers can carry on;
    // the reason is reported only when loadError is given.
    if (loadError) *loadError = error.what();
    return std::make_shared<LibraryIndex>(IndexEntries{});
  }
}

}  // namespace

IndexEntry indexEntryOf(const DocumentText& document) {
  // Counts pages whose text is not blank; three pages of which one is blank give textPages 2.
  const auto textPages = std::count_if(document.pages.begin(), document.pages.end(),
                                       [](const PageText& page) { return !isBlankText(page.text); });
  return {document.docHash,     document.fileName,          document.relativePath,
          document.size,        document.lastModified,      static_cast<int>(textPages)};
}

std::optional<IndexEntries> readIndexFile(const std::filesystem::path& libraryRoot) {
  const auto file = indexFile(libraryRoot);
  const auto json = platform::readJsonFile(file);
  if (!json) return std::nullopt;
  IndexEntries entries;
  try {
    // get_ref throws when the root is not an array and at(1) when a pair is too short; both become
    // the Format error. Only the entry half is read, so the map key comes from the entry's own
    // docHash, and a later pair with the same hash overwrites an earlier one.
    for (const auto& pair : json->get_ref<const nlohmann::ordered_json::array_t&>()) {
      IndexEntry entry = entryFrom(pair.at(1));
      entries[entry.docHash] = std::move(entry);
    }
  } catch (const nlohmann::json::exception&) {
    throw util::Error(util::ErrorKind::Format, file.string() + " is not a search index");
  }
  return entries;
}

void writeIndexFile(const std::filesystem::path& libraryRoot, const IndexEntries& entries) {
  nlohmann::ordered_json pairs = nlohmann::ordered_json::array();
  // std::map iterates in docHash order, so the file lists pairs sorted by hash whatever the
  // insertion order.
  for (const auto& [docHash, entry] : entries) pairs.push_back({docHash, entryJson(entry)});
  writeCacheJson(indexFile(libraryRoot), pairs);
}

std::optional<IndexEntry> LibraryIndex::find(const std::string& docHash) const {
  const std::lock_guard lock(mutex_);
  const auto found = entries_.find(docHash);
  if (found == entries_.end()) return std::nullopt;
  return found->second;
}

bool LibraryIndex::put(const IndexEntry& entry) {
  const std::lock_guard lock(mutex_);
  auto& slot = entries_[entry.docHash];
  // Returns false when an identical entry is already stored, so callers can skip writing.
  if (slot == entry) return false;
  slot = entry;
  return true;
}

size_t LibraryIndex::removeIf(const std::function<bool(const IndexEntry&)>& drop) {
  const std::lock_guard lock(mutex_);
  // drop runs with mutex_ held, so it must not call back into this index, whose mutex is not
  // recursive.
  return std::erase_if(entries_, [&](const auto& item) { return drop(item.second); });
}

size_t LibraryIndex::size() const {
  const std::lock_guard lock(mutex_);
  return entries_.size();
}

IndexEntries LibraryIndex::snapshot() const {
  const std::lock_guard lock(mutex_);
  return entries_;
}

void LibraryIndex::write(const std::filesystem::path& libraryRoot) {
  const std::lock_guard writing(writeMutex_);
  // The discarded check comes after writeMutex_ is acquired, so a write queued behind one that was
  // running when drop fired does nothing.
  if (discarded_) return;
  // snapshot copies the map under mutex_ and releases it, so puts can continue while the file is
  // written.
  writeIndexFile(libraryRoot, snapshot());
}

IndexCache& IndexCache::shared() {
  static IndexCache cache;
  return cache;
}

std::shared_ptr<LibraryIndex> IndexCache::get(const std::string& id, const std::filesystem::path& libraryRoot,
                                              std::string* loadError) {
  {
    const std::lock_guard lock(mutex_);
    // The map lock is released before loading, so two first calls for one id may both load; the
    // later reload's index is the one left cached.
    if (const auto found = indexes_.find(id); found != indexes_.end()) return found->second;
  }
  return reload(id, libraryRoot, loadError);
}

std::shared_ptr<LibraryIndex> IndexCache::reload(const std::string& id, const std::filesystem::path& libraryRoot,
                                                 std::string* loadError) {
  // Loading runs outside mutex_, so reading one library's file does not block lookups of others.
  // Holders of the previous index keep it, and it is not discarded.
  auto index = loadIndex(libraryRoot, loadError);
  const std::lock_guard lock(mutex_);
  indexes_[id] = index;
  return index;
}

void IndexCache::drop(const std::string& id) {
  std::shared_ptr<LibraryIndex> index;
  {
    const std::lock_guard lock(mutex_);
    const auto found = indexes_.find(id);
    if (found == indexes_.end()) return;
    index = found->second;
    indexes_.erase(found);
  }
  // Discard and the wait run outside the map lock, so other libraries are not blocked while a
  // running write finishes.
  index->discard();
  index->waitForWrites();
}

}  // namespace quillmark::library
