/*
 * Stores string values under string keys in three SQLite tables of one file. Each public member
 * locks the object's mutex and runs one prepared statement through the helpers above. update and
 * runTransaction wrap their statements in a WriteTransaction, so the read and the writes commit
 * together or are rolled back. shared() keeps one AppDatabase per database path for the whole
 * process.
 */
#include "core/platform/app_database.hpp"

#include "core/platform/app_paths.hpp"
#include "core/util/error.hpp"

#include <sqlite3.h>

#include <map>
#include <mutex>

namespace quillmark::platform {
namespace {

using util::Error;
using util::ErrorKind;

// Another process (quillmark-cli beside the desktop app) may hold the write lock briefly.
constexpr int kBusyTimeoutMs = 5000;

const char* tableName(KeyValueTable table) {
  switch (table) {
    case KeyValueTable::LocalStorage: return "local_storage";
    case KeyValueTable::FolderHandles: return "folder_handles";
    case KeyValueTable::Sessions: return "sessions";
  }
  // Reached only for a value outside the enumerators, which falls back to the first table.
  return "local_storage";
}

[[noreturn]] void fail(sqlite3* connection, const std::string& what) {
  throw Error(ErrorKind::Io, "The app database could not " + what + ": " +
                                 (connection ? sqlite3_errmsg(connection) : "out of memory"));
}

class Statement {
public:
  // Passing -1 makes sqlite read the SQL up to its terminating null.
  Statement(sqlite3* connection, const std::string& sql) : connection_(connection) {
    if (sqlite3_prepare_v2(connection, sql.c_str(), -1, &statement_, nullptr) != SQLITE_OK) {
      fail(connection, "prepare a query");
    }
  }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  // Runs on every exit from the helpers, so the statement is released even when a step threw.
  ~Statement() { sqlite3_finalize(statement_); }

  void bind(int index, const std::string& text) {
    // SQLITE_TRANSIENT makes sqlite copy the text, so the string need not outlive the call.
    // Passing the size keeps any embedded null bytes.
    sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  }
  // True while there is a row; throws on failure.
  bool step(const std::string& what) {
    const int result = sqlite3_step(statement_);
    if (result == SQLITE_ROW) return true;
    if (result == SQLITE_DONE) return false;
    // Any other code, such as SQLITE_BUSY once the busy timeout has passed, throws through fail,
    // which never returns.
    fail(connection_, what);
  }
  std::string column(int index) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, index));
    // A NULL column yields an empty string. The byte count is used so that values with embedded
    // null bytes come back whole.
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement_, index)))
                : std::string();
  }

private:
  sqlite3* connection_;
  sqlite3_stmt* statement_ = nullptr;
};

void execute(sqlite3* connection, const char* sql, const std::string& what) {
  if (sqlite3_exec(connection, sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail(connection, what);
}

std::optional<std::string> readValue(sqlite3* connection, KeyValueTable table, const std::string& key) {
  Statement query(connection, std::string("SELECT value FROM ") + tableName(table) + " WHERE key = ?1");
  query.bind(1, key);
  // No row means the key is absent, which is reported as nullopt rather than as an empty string.
  if (!query.step("read a value")) return std::nullopt;
  return query.column(0);
}

void writeValue(sqlite3* connection, KeyValueTable table, const std::string& key, const std::string& value) {
  // Upsert: a new key is inserted and an existing key has its value replaced, so a duplicate key
  // is never an error.
  Statement query(connection, std::string("INSERT INTO ") + tableName(table) +
                                  " (key, value) VALUES (?1, ?2) "
                                  "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
  query.bind(1, key);
  query.bind(2, value);
  query.step("save a value");
}

void removeValue(sqlite3* connection, KeyValueTable table, const std::string& key) {
  Statement query(connection, std::string("DELETE FROM ") + tableName(table) + " WHERE key = ?1");
  query.bind(1, key);
  query.step("remove a value");
}

std::vector<std::string> keysWithPrefix(sqlite3* connection, KeyValueTable table, const std::string& prefix) {
  // substr() instead of LIKE: keys may contain % and _, which LIKE would treat as patterns.
  Statement query(connection, std::string("SELECT key FROM ") + tableName(table) +
                                  " WHERE substr(key, 1, length(?1)) = ?1 ORDER BY key");
  query.bind(1, prefix);
  std::vector<std::string> found;
  while (query.step("list keys")) found.push_back(query.column(0));
  return found;
}

// Rolls the transaction back unless it was committed, also when `change` throws.
class WriteTransaction {
public:
  explicit WriteTransaction(sqlite3* connection) : connection_(connection) {
    // IMMEDIATE takes the write lock before the read, so two read-modify-writes queue up
    // instead of both reading the old value.
    execute(connection_, "BEGIN IMMEDIATE", "start a change");
  }
  WriteTransaction(const WriteTransaction&) = delete;
  WriteTransaction& operator=(const WriteTransaction&) = delete;
  ~WriteTransaction() {
    // Errors from the rollback are ignored, because a destructor must not throw and this one may
    // run during unwinding.
    if (open_) sqlite3_exec(connection_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  void commit() {
    execute(connection_, "COMMIT", "save a change");
    // open_ is cleared only after COMMIT succeeds; if COMMIT throws, the destructor still rolls
    // back.
    open_ = false;
  }

private:
  sqlite3* connection_;
  bool open_ = true;
};

}  // namespace

struct AppDatabase::Impl {
  sqlite3* connection = nullptr;
  // Serializes this object's members, so statements and transactions from two threads never
  // interleave on the connection.
  std::mutex lock;
};

AppDatabase::AppDatabase(sqlite3* connection) : impl_(std::make_unique<Impl>()) {
  impl_->connection = connection;
}

AppDatabase::~AppDatabase() { sqlite3_close_v2(impl_->connection); }

std::unique_ptr<AppDatabase> AppDatabase::Open(const std::filesystem::path& file) {
  std::error_code ec;
  // Errors from creating the folder are ignored here; a folder that is still missing shows up as
  // the open failure below.
  std::filesystem::create_directories(file.parent_path(), ec);
  sqlite3* connection = nullptr;
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
  if (sqlite3_open_v2(file.c_str(), &connection, flags, nullptr) != SQLITE_OK) {
    const std::string message = connection ? sqlite3_errmsg(connection) : "out of memory";
    // sqlite may hand back a connection even when opening fails, and that connection must still be
    // closed.
    sqlite3_close_v2(connection);
    throw Error(ErrorKind::Io, "The app database could not be opened: " + message);
  }
  std::unique_ptr<AppDatabase> database(new AppDatabase(connection));
  sqlite3_busy_timeout(connection, kBusyTimeoutMs);
  // WAL lets the desktop app read while quillmark-cli writes, and survives a crash mid-write.
  execute(connection, "PRAGMA journal_mode=WAL", "be opened");
  for (const KeyValueTable table :
       {KeyValueTable::LocalStorage, KeyValueTable::FolderHandles, KeyValueTable::Sessions}) {
    const std::string sql = std::string("CREATE TABLE IF NOT EXISTS ") + tableName(table) +
                            " (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL)";
    execute(connection, sql.c_str(), "be prepared");
  }
  return database;
}

AppDatabase& AppDatabase::shared() {
  // The file follows the app-data folder as it is now, so a process that moves its home (tests
  // in one process, each with a home of its own) reaches the database there. A database once
  // opened stays open: references handed out earlier stay valid.
  static std::mutex mutex;
  static std::map<std::filesystem::path, std::unique_ptr<AppDatabase>> opened;
  const std::filesystem::path file = appDatabaseFile();
  std::lock_guard lock(mutex);
  // operator[] inserts an empty entry for a new path. If Open throws, the entry stays empty and
  // the next call tries again.
  std::unique_ptr<AppDatabase>& database = opened[file];
  if (!database) database = Open(file);
  return *database;
}

std::optional<std::string> AppDatabase::get(KeyValueTable table, const std::string& key) {
  std::lock_guard guard(impl_->lock);
  return readValue(impl_->connection, table, key);
}

void AppDatabase::set(KeyValueTable table, const std::string& key, const std::string& value) {
  std::lock_guard guard(impl_->lock);
  writeValue(impl_->connection, table, key, value);
}

std::optional<std::string> AppDatabase::update(KeyValueTable table, const std::string& key,
                                               const ValueChange& change) {
  std::lock_guard guard(impl_->lock);
  WriteTransaction transaction(impl_->connection);
  std::optional<std::string> value = readValue(impl_->connection, table, key);
  std::optional<std::string> changed = change(value);
  // Writes only when change returned a value that differs from the stored one. The transaction is
  // committed either way, which releases the write lock.
  if (changed && changed != value) {
    writeValue(impl_->connection, table, key, *changed);
    value = std::move(changed);
  }
  transaction.commit();
  return value;
}

void AppDatabase::remove(KeyValueTable table, const std::string& key) {
  std::lock_guard guard(impl_->lock);
  removeValue(impl_->connection, table, key);
}

std::vector<std::string> AppDatabase::keys(KeyValueTable table, const std::string& prefix) {
  std::lock_guard guard(impl_->lock);
  return keysWithPrefix(impl_->connection, table, prefix);
}

void AppDatabase::runTransaction(const std::function<void(Transaction&)>& work) {
  std::lock_guard guard(impl_->lock);
  WriteTransaction transaction(impl_->connection);
  Transaction access(impl_->connection);
  // If work throws, commit is skipped and WriteTransaction's destructor rolls back every write
  // that work made.
  work(access);
  transaction.commit();
}

std::optional<std::string> AppDatabase::Transaction::get(KeyValueTable table, const std::string& key) {
  // Transaction members use the connection without taking the mutex, which runTransaction already
  // holds. That is why work must not call AppDatabase's own members, since they would try to lock
  // the same non-recursive mutex again.
  return readValue(connection_, table, key);
}

void AppDatabase::Transaction::set(KeyValueTable table, const std::string& key, const std::string& value) {
  writeValue(connection_, table, key, value);
}

void AppDatabase::Transaction::remove(KeyValueTable table, const std::string& key) {
  removeValue(connection_, table, key);
}

std::vector<std::string> AppDatabase::Transaction::keys(KeyValueTable table, const std::string& prefix) {
  return keysWithPrefix(connection_, table, prefix);
}

}  // namespace quillmark::platform
