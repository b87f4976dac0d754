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
#include <type_traits>
#include <utility>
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

  // The database at platform::appDatabaseFile() as it is now, opened once per process and file.
  // Thread-safe; the reference stays valid for the life of the process.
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

  // Reads and writes of several keys, of any table, that land together or not at all. Handed
  // to `transact`'s callback and valid only while it runs; throws util::Error (Io).
  class Transaction {
  public:
    std::optional<std::string> get(KeyValueTable table, const std::string& key);
    void set(KeyValueTable table, const std::string& key, const std::string& value);
    void remove(KeyValueTable table, const std::string& key);
    std::vector<std::string> keys(KeyValueTable table, const std::string& prefix = {});

  private:
    friend class AppDatabase;
    explicit Transaction(sqlite3* connection) : connection_(connection) {}
    sqlite3* connection_;
  };
  // Runs `work` as one write transaction, like `update`: other writers wait, and what `work`
  // throws passes through with nothing written. `work` must not use this database's other
  // members. Returns what `work` returns.
  template <typename Work>
  auto transact(Work&& work) {
    using Result = decltype(work(std::declval<Transaction&>()));
    if constexpr (std::is_void_v<Result>) {
      runTransaction([&](Transaction& transaction) { work(transaction); });
    } else {
      std::optional<Result> result;
      runTransaction([&](Transaction& transaction) { result.emplace(work(transaction)); });
      return std::move(*result);
    }
  }

private:
  void runTransaction(const std::function<void(Transaction&)>& work);
  explicit AppDatabase(sqlite3* connection);
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace quillmark::platform
