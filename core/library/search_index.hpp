#pragma once
// The search index of a library, `QUILLMARK_CACHE/index/meta.json`: one entry per document
// whose text is cached, kept as a JSON array of [docHash, entry] pairs. In memory each library
// has one index per process, shared by every window: a map from docHash to entry, writes
// serialised one after the other, and a discarded flag that turns writes queued after the
// library was dropped into nothing.

#include "core/library/document_text.hpp"

#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdint>
#include <functional>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace quillmark::library {

struct IndexEntry {
  std::string docHash;
  std::string fileName;
  std::string relativePath;
  std::int64_t size = 0;
  std::int64_t lastModified = 0;
  int textPages = 0;  // pages with non-blank text after normalisation
  bool operator==(const IndexEntry&) const = default;
};

using IndexEntries = std::map<std::string, IndexEntry>;

// The entry of a record (normalise it first: textPages counts what searches will see).
IndexEntry indexEntryOf(const DocumentText& document);

// The entries of meta.json; std::nullopt when there is none. Entries of older files may carry a
// `shardId`, which is dropped. Throws util::Error (Format) for a file that is not an index,
// (Io) when it cannot be read.
std::optional<IndexEntries> readIndexFile(const std::filesystem::path& libraryRoot);
// Creates the index folder and replaces meta.json atomically. Throws util::Error (Io).
void writeIndexFile(const std::filesystem::path& libraryRoot, const IndexEntries& entries);

// One library's index in memory. Thread-safe.
class LibraryIndex {
public:
  explicit LibraryIndex(IndexEntries entries) : entries_(std::move(entries)) {}

  std::optional<IndexEntry> find(const std::string& docHash) const;
  // Whether the entry changed.
  bool put(const IndexEntry& entry);
  // Drops every entry `keep` says no to; returns how many went.
  size_t removeIf(const std::function<bool(const IndexEntry&)>& drop);
  size_t size() const;
  IndexEntries snapshot() const;

  // Writes meta.json after any write already running; nothing once discarded.
  void write(const std::filesystem::path& libraryRoot);
  void discard() { discarded_ = true; }
  bool discarded() const { return discarded_; }
  // Returns when no write is running.
  void waitForWrites() { const std::lock_guard lock(writeMutex_); }

private:
  mutable std::mutex mutex_;
  IndexEntries entries_;  // guarded by mutex_
  std::mutex writeMutex_;  // one write at a time, in the order they were asked for
  std::atomic<bool> discarded_{false};
};

// The indexes of the process, by library id.
class IndexCache {
public:
  static IndexCache& shared();

  // The cached index of the library, loaded on first use. An index that cannot be read yields
  // an empty one and `loadError` tells why.
  std::shared_ptr<LibraryIndex> get(const std::string& id, const std::filesystem::path& libraryRoot,
                                    std::string* loadError = nullptr);
  // Loads the index from disk again, replacing the cached one (another process may have built).
  std::shared_ptr<LibraryIndex> reload(const std::string& id, const std::filesystem::path& libraryRoot,
                                       std::string* loadError = nullptr);
  // Marks the cached index discarded and forgets it; waits for a write that is running.
  void drop(const std::string& id);

private:
  std::mutex mutex_;
  std::map<std::string, std::shared_ptr<LibraryIndex>> indexes_;  // guarded by mutex_
};

}  // namespace quillmark::library
