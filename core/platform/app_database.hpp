#pragma once
// The app database: small key-value tables in one SQLite file under the app-data folder,
// shared by every window of the desktop app and by quillmark-cli. It holds what a browser
// would keep in local storage (the persisted settings text, extension storage), folder
// references ("workingDirectory", "sourceDirectory_{batch id}"), queues and window sessions.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace quillmark::platform {

// The tables; each is a separate key space.
enum class KeyValueTable { LocalStorage, FolderHandles, Sessions };

class AppDatabase {
public:
  // Opens (creating when missing) the database file and its folder. Throws util::Error (Io)
  // when the file cannot be opened or is not a database.
  static std::unique_ptr<AppDatabase> Open(const std::filesystem::path& file);

  // The database at platform::appDatabaseFile(), opened once per process. Thread-safe.
  static AppDatabase& shared();

  AppDatabase(const AppDatabase&) = delete;
  AppDatabase& operator=(const AppDatabase&) = delete;
  ~AppDatabase();

  // All members are thread-safe and each is one transaction. Failures throw util::Error (Io).
  std::optional<std::string> get(KeyValueTable table, const std::string& key);
  void set(KeyValueTable table, const std::string& key, const std::string& value);
  void remove(KeyValueTable table, const std::string& key);
  // Reads the value, asks `change` for the new one and writes it, as one write transaction:
  // another process or connection that changes the same key waits until this one is done, so
  // no change is lost between the read and the write. `change` returning nullopt leaves the
  // value as it was. Returns the value stored afterwards. `change` must not use this database;
  // what it throws passes through with nothing written.
  using ValueChange = std::function<std::optional<std::string>(const std::optional<std::string>&)>;
  std::optional<std::string> update(KeyValueTable table, const std::string& key, const ValueChange& change);
  // Keys that start with `prefix`, in byte order.
  std::vector<std::string> keys(KeyValueTable table, const std::string& prefix = {});

private:
  explicit AppDatabase(sqlite3* connection);
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace quillmark::platform
