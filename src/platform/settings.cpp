// The settings store over SQLite: values are loaded whole at open and written through one by one.
//
// Design note: the store must never take the game down and must never destroy what the player
// had. Opening therefore sorts every failure into one of two kinds. A file that SQLite reports as
// not a database or corrupt, that fails its quick check, or whose settings table cannot be read
// or written is damaged: it is moved aside as "<name>.damaged" (with its -wal and -shm files) and
// a new store is started in its place. Anything else (a folder that cannot be opened, a file that
// is locked or read-only) leaves the file alone, and the store carries on in memory only. Either
// way exactly one log line says what happened.
#include "platform/settings.h"

#include <sqlite3.h>

#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>

#include "platform/services.h"

namespace platform {

namespace {

// How long to wait for another connection (a second copy of the game) to release its lock.
constexpr int kBusyTimeoutMilliseconds = 2000;

constexpr int kKindInt = 0;
constexpr int kKindFloat = 1;

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY, kind INTEGER NOT NULL, value)";
constexpr const char* kSelectAll = "SELECT key, kind, value FROM settings";
constexpr const char* kUpsert =
    "INSERT INTO settings(key, kind, value) VALUES(?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value";

enum class OpenOutcome { Opened, Damaged, Unopenable };

// What an attempt to open the store came to, with SQLite's reason when it failed.
struct OpenAttempt {
  OpenOutcome outcome = OpenOutcome::Unopenable;
  std::string reason;
};

// Whether an SQLite result code says the file's contents, rather than its surroundings, are bad.
bool isDamage(int resultCode) {
  const int primary = resultCode & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// Whether a statement about the settings table failed because of what the file holds (a table of
// another shape, a view or index by that name) rather than because of a lock or the disk.
bool isSchemaFault(int resultCode) {
  return isDamage(resultCode) || (resultCode & 0xff) == SQLITE_ERROR;
}

OpenAttempt failure(sqlite3* db, int resultCode, bool schemaStatement = false) {
  OpenAttempt attempt;
  const bool damaged = schemaStatement ? isSchemaFault(resultCode) : isDamage(resultCode);
  attempt.outcome = damaged ? OpenOutcome::Damaged : OpenOutcome::Unopenable;
  attempt.reason = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(resultCode);
  return attempt;
}

// Runs a statement that needs no parameters and whose rows, if any, are not wanted.
int execute(sqlite3* db, const char* sql) {
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

// Runs SQLite's quick check; answers SQLITE_OK only when it reports the database sound.
int quickCheck(sqlite3* db, bool& sound) {
  sound = false;
  sqlite3_stmt* statement = nullptr;
  int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &statement, nullptr);
  if (rc != SQLITE_OK) return rc;
  rc = sqlite3_step(statement);
  if (rc == SQLITE_ROW) {
    const auto* verdict = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    sound = verdict != nullptr && std::strcmp(verdict, "ok") == 0;
    rc = SQLITE_OK;
  }
  sqlite3_finalize(statement);
  return rc;
}

// Reads one row into `values`; rows of an unknown kind or with an unusable value are skipped, so
// one odd entry does not cost the player every other setting.
void readRow(sqlite3_stmt* statement, std::map<std::string, SettingsStore::Value>& values) {
  const auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
  if (keyText == nullptr) return;
  std::string key(keyText, static_cast<std::size_t>(sqlite3_column_bytes(statement, 0)));
  const int kind = sqlite3_column_int(statement, 1);
  const int type = sqlite3_column_type(statement, 2);
  if (kind == kKindInt && type == SQLITE_INTEGER) {
    const sqlite3_int64 stored = sqlite3_column_int64(statement, 2);
    if (stored < std::numeric_limits<int>::min() || stored > std::numeric_limits<int>::max()) {
      return;
    }
    values[std::move(key)] = static_cast<int>(stored);
  } else if (kind == kKindFloat && (type == SQLITE_FLOAT || type == SQLITE_INTEGER)) {
    // Every float is exactly a double, so the value written comes back bit for bit.
    values[std::move(key)] = static_cast<float>(sqlite3_column_double(statement, 2));
  } else if (kind == kKindFloat && type == SQLITE_NULL) {
    // SQLite stores a NaN as NULL; a float setting set to NaN reads back as NaN.
    values[std::move(key)] = std::numeric_limits<float>::quiet_NaN();
  }
}

// Opens the database at `path`, prepares it for write-through and loads every value.
OpenAttempt openAndLoad(const std::string& path, sqlite3*& db,
                        std::map<std::string, SettingsStore::Value>& values) {
  db = nullptr;
  values.clear();
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) return failure(db, rc);
  sqlite3_busy_timeout(db, kBusyTimeoutMilliseconds);
  // SQLite quietly opens a write-protected file read-only; every later write would then fail.
  if (sqlite3_db_readonly(db, "main") == 1) {
    OpenAttempt attempt;
    attempt.reason = "the file is read-only";
    return attempt;
  }
  // The first statement is the first to read the file, so this is where a foreign file shows.
  if ((rc = execute(db, "PRAGMA journal_mode=WAL")) != SQLITE_OK) return failure(db, rc);
  if ((rc = execute(db, "PRAGMA synchronous=FULL")) != SQLITE_OK) return failure(db, rc);
  bool sound = false;
  if ((rc = quickCheck(db, sound)) != SQLITE_OK) return failure(db, rc);
  if (!sound) {
    OpenAttempt attempt;
    attempt.outcome = OpenOutcome::Damaged;
    attempt.reason = "it failed its quick check";
    return attempt;
  }
  // A settings table of some other shape (missing columns, no unique key) cannot be read or
  // written by this store: the file is as good as damaged.
  rc = execute(db, kCreateTable);
  if (rc != SQLITE_OK) return failure(db, rc, /*schemaStatement=*/true);
  sqlite3_stmt* statement = nullptr;
  rc = sqlite3_prepare_v2(db, kUpsert, -1, &statement, nullptr);
  sqlite3_finalize(statement);
  if (rc != SQLITE_OK) return failure(db, rc, /*schemaStatement=*/true);
  rc = sqlite3_prepare_v2(db, kSelectAll, -1, &statement, nullptr);
  if (rc != SQLITE_OK) return failure(db, rc, /*schemaStatement=*/true);
  while ((rc = sqlite3_step(statement)) == SQLITE_ROW) readRow(statement, values);
  sqlite3_finalize(statement);
  if (rc != SQLITE_DONE) {
    values.clear();
    return failure(db, rc);
  }
  OpenAttempt attempt;
  attempt.outcome = OpenOutcome::Opened;
  return attempt;
}

// Moves `from` to `to` when it exists; `error` is set only when an existing file did not move.
void moveIfPresent(const std::string& from, const std::string& to, std::error_code& error) {
  error.clear();
  std::error_code ignored;
  if (!std::filesystem::exists(std::filesystem::symlink_status(from, ignored))) return;
  std::filesystem::rename(from, to, error);
}

// Moves the damaged database and its journal files aside, over an older damaged copy.
bool moveAside(const std::string& path, const std::string& damagedPath, std::string& reason) {
  static constexpr const char* kJournalSuffixes[] = {"-wal", "-shm"};
  std::error_code error;
  // The rename replaces an older damaged copy, but that copy's journal files must go first, or
  // SQLite would pair them with the new copy.
  for (const char* suffix : kJournalSuffixes) std::filesystem::remove(damagedPath + suffix, error);
  moveIfPresent(path, damagedPath, error);
  if (error) {
    reason = error.message();
    return false;
  }
  for (const char* suffix : kJournalSuffixes) {
    moveIfPresent(path + suffix, damagedPath + suffix, error);
    if (!error) continue;
    // A journal left at the path would be read as part of the new store.
    std::filesystem::remove(path + suffix, error);
    if (error) {
      reason =
          "its journal file " + path + suffix + " could not be moved (" + error.message() + ")";
      return false;
    }
  }
  return true;
}

}  // namespace

SettingsStore::SettingsStore(const std::string& path, Services& services) : services_(services) {
  if (!path.empty()) openDatabase(path);
}

SettingsStore::~SettingsStore() {
  closeDatabase();
}

bool SettingsStore::openDatabase(const std::string& path) {
  OpenAttempt first = openAndLoad(path, db_, values_);
  if (first.outcome == OpenOutcome::Opened) return true;
  closeDatabase();
  values_.clear();
  if (first.outcome == OpenOutcome::Unopenable) {
    services_.warn("Settings store " + path + " cannot be opened (" + first.reason +
                   "); settings are kept in memory only");
    return false;
  }

  const std::string damagedPath = path + ".damaged";
  std::string moveFailure;
  if (!moveAside(path, damagedPath, moveFailure)) {
    services_.warn("Settings store " + path + " is damaged (" + first.reason +
                   ") and could not be moved aside (" + moveFailure +
                   "); settings are kept in memory only");
    return false;
  }
  OpenAttempt second = openAndLoad(path, db_, values_);
  if (second.outcome == OpenOutcome::Opened) {
    services_.warn("Settings store " + path + " is damaged; it was moved to " + damagedPath +
                   " and a new one started");
    return true;
  }
  closeDatabase();
  values_.clear();
  services_.warn("Settings store " + path + " is damaged; it was moved to " + damagedPath +
                 " but a new one could not be started (" + second.reason +
                 "); settings are kept in memory only");
  return false;
}

void SettingsStore::closeDatabase() {
  if (db_ == nullptr) return;
  // Every statement is finalized where it is used, so the connection closes at once.
  sqlite3_close_v2(db_);
  db_ = nullptr;
}

int SettingsStore::getInt(const std::string& key, int defaultValue) const {
  const auto found = values_.find(key);
  if (found == values_.end()) return defaultValue;
  const int* value = std::get_if<int>(&found->second);
  return value != nullptr ? *value : defaultValue;
}

float SettingsStore::getFloat(const std::string& key, float defaultValue) const {
  const auto found = values_.find(key);
  if (found == values_.end()) return defaultValue;
  const float* value = std::get_if<float>(&found->second);
  return value != nullptr ? *value : defaultValue;
}

void SettingsStore::setInt(const std::string& key, int value) {
  values_[key] = value;
  write(key, values_[key]);
}

void SettingsStore::setFloat(const std::string& key, float value) {
  values_[key] = value;
  write(key, values_[key]);
}

void SettingsStore::write(const std::string& key, const Value& value) {
  if (db_ == nullptr) return;
  sqlite3_stmt* statement = nullptr;
  int rc = sqlite3_prepare_v2(db_, kUpsert, -1, &statement, nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (const int* integer = std::get_if<int>(&value)) {
      sqlite3_bind_int(statement, 2, kKindInt);
      sqlite3_bind_int64(statement, 3, *integer);
    } else {
      sqlite3_bind_int(statement, 2, kKindFloat);
      sqlite3_bind_double(statement, 3, static_cast<double>(std::get<float>(value)));
    }
    rc = sqlite3_step(statement);
  }
  // The message must be taken before finalizing, which may reset it.
  const std::string reason = rc == SQLITE_DONE ? std::string() : sqlite3_errmsg(db_);
  sqlite3_finalize(statement);
  if (rc == SQLITE_DONE) return;
  // The connection stays open: a full disk or a passing lock may clear before the next write.
  const char* file = sqlite3_db_filename(db_, "main");
  services_.warn(std::string("Settings store ") + (file != nullptr ? file : "") +
                 " could not save \"" + key + "\" (" + reason +
                 "); the value is kept for this session");
}

}  // namespace platform
