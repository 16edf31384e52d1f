// The settings store over SQLite: values are loaded whole at open and written through one by one.
//
// Design note: the store must never take the game down and must never destroy what the player
// had. Opening therefore sorts every failure into one of two kinds. A file that SQLite reports as
// not a database or corrupt, that fails its quick check, or whose settings table cannot be read
// or written is damaged: it is moved aside as "<name>.damaged" (with its -wal and -shm files) and
// a new store is started in its place. Anything else (a folder that cannot be opened, a file that
// is locked or read-only) leaves the file alone, and the store carries on in memory only. Either
// way exactly one log line says what happened.
//
// A store that opens but cannot be written (a read-only file, folder or file system, a full
// disk) is read through a read-only connection instead, so the player keeps every setting. Values
// set from then on are kept in memory and marked unsaved; each later write, and closing the store,
// tries to open the file again and save them all. The failure is logged once, and so is the
// first save that works again.
//
// Several copies of the game may share one data folder (two windows). Each loads the values once,
// so its memory falls behind what the others save. A plain write is the player's latest choice
// and simply wins; a value that must only ever get better (a level's best steps) is written by a
// lowering write, which the file itself compares in the transaction that writes it.
#include "store/settings.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>

#include "store/file_writes.h"
#include "store/services.h"

namespace platform {

namespace {

// How long to wait for another connection (a second copy of the game) to release its lock.
constexpr int kBusyTimeoutMilliseconds = 2000;

constexpr int kKindInt = 0;
constexpr int kKindFloat = 1;
constexpr int kKindText = 2;  // read as nothing by versions of the game before it

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY, kind INTEGER NOT NULL, value)";
constexpr const char* kSelectAll = "SELECT key, kind, value FROM settings";
constexpr const char* kUpsert =
    "INSERT INTO settings(key, kind, value) VALUES(?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value";
// The same for an integer that only ever goes down: the row stays when it holds an integer from
// ?4 up to the new value.
constexpr const char* kLowerInt =
    "INSERT INTO settings(key, kind, value) VALUES(?1, 0, ?3) "
    "ON CONFLICT(key) DO UPDATE SET kind = 0, value = excluded.value "
    "WHERE NOT (settings.kind = 0 AND typeof(settings.value) = 'integer' "
    "AND settings.value BETWEEN ?4 AND excluded.value)";
constexpr const char* kSelectOne = "SELECT key, kind, value FROM settings WHERE key = ?1";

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

// SQLite's reason for a failed call, in the player's words where the system said more than
// SQLite does ("disk I/O error" is how SQLite reports a full disk while growing its journal).
std::string reasonFor(sqlite3* db, int resultCode) {
  const int primary = resultCode & 0xff;
  const int system = db != nullptr && (primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN)
                         ? sqlite3_system_errno(db)
                         : 0;
  if (primary == SQLITE_FULL || system == ENOSPC || system == EDQUOT) return "the disk is full";
  if (system == EROFS) return "the file system is read-only";
  if (primary == SQLITE_READONLY) return "the file or its folder is read-only";
  std::string reason = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(resultCode);
  if (system != 0) reason += " (" + std::generic_category().message(system) + ")";
  return reason;
}

// Why the file at `path` or its folder cannot be written, or "" when nothing says so.
std::string writeProblem(const std::string& path) {
  const auto problem = [](int error, const char* what) -> std::string {
    return error == EROFS ? "the file system is read-only" : what;
  };
  if (::access(path.c_str(), W_OK) != 0 && errno != ENOENT) {
    return problem(errno, "the file is read-only");
  }
  if (::access(folderOf(path).c_str(), W_OK) != 0) {
    return problem(errno, "its folder cannot be written");
  }
  return {};
}

OpenAttempt failure(sqlite3* db, int resultCode, bool schemaStatement = false) {
  OpenAttempt attempt;
  const bool damaged = schemaStatement ? isSchemaFault(resultCode) : isDamage(resultCode);
  attempt.outcome = damaged ? OpenOutcome::Damaged : OpenOutcome::Unopenable;
  attempt.reason = reasonFor(db, resultCode);
  return attempt;
}

// Runs a statement that needs no parameters and whose rows, if any, are not wanted.
int execute(sqlite3* db, const char* sql) {
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

// Runs a statement of the store's setup, waiting for another connection that sets up the same
// file at the same moment (a second copy of the game started beside this one). SQLite does not
// wait by itself everywhere here: switching a new file to its write-ahead log answers "database
// is locked" at once while the other connection holds the file, so the setup tries again until
// the busy timeout has passed.
int executeWaiting(sqlite3* db, const char* sql) {
  constexpr int kPauseMilliseconds = 5;
  int rc = execute(db, sql);
  for (int waited = 0; (rc & 0xff) == SQLITE_BUSY && waited < kBusyTimeoutMilliseconds;
       waited += kPauseMilliseconds) {
    sqlite3_sleep(kPauseMilliseconds);
    rc = execute(db, sql);
  }
  return rc;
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
  } else if (kind == kKindText && type == SQLITE_TEXT) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 2));
    values[std::move(key)] =
        std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, 2)));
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
    attempt.reason = writeProblem(path);
    if (attempt.reason.empty()) attempt.reason = "the file is read-only";
    return attempt;
  }
  // Where the file or its folder cannot be written, that is the reason, whatever SQLite says.
  const auto unwritable = [&](int resultCode) {
    OpenAttempt attempt = failure(db, resultCode);
    if (attempt.outcome == OpenOutcome::Unopenable) {
      if (std::string problem = writeProblem(path); !problem.empty()) attempt.reason = problem;
    }
    return attempt;
  };
  // The first statement is the first to read the file, so this is where a foreign file shows.
  if ((rc = executeWaiting(db, "PRAGMA journal_mode=WAL")) != SQLITE_OK) return unwritable(rc);
  if ((rc = execute(db, "PRAGMA synchronous=FULL")) != SQLITE_OK) return unwritable(rc);
  bool sound = false;
  if ((rc = quickCheck(db, sound)) != SQLITE_OK) return unwritable(rc);
  if (!sound) {
    OpenAttempt attempt;
    attempt.outcome = OpenOutcome::Damaged;
    attempt.reason = "it failed its quick check";
    return attempt;
  }
  // A settings table of some other shape (missing columns, no unique key) cannot be read or
  // written by this store: the file is as good as damaged. Another copy of the game may be
  // creating the table at this very moment; IF NOT EXISTS then leaves its table as it is.
  rc = executeWaiting(db, kCreateTable);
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

// A URI for SQLite naming `path`, whose characters with a meaning in URIs are escaped.
std::string uriOf(const std::string& path) {
  std::string uri = path.starts_with('/') ? "file://" : "file:";
  for (const char c : path) {
    if (c == '%' || c == '?' || c == '#') {
      static constexpr char kDigits[] = "0123456789ABCDEF";
      const auto byte = static_cast<unsigned char>(c);
      uri += '%';
      uri += kDigits[byte >> 4];
      uri += kDigits[byte & 0xf];
    } else {
      uri += c;
    }
  }
  return uri;
}

// How much of a store that cannot be written could be read.
enum class ReadOutcome { Everything, WithoutItsJournal, Nothing };

// Reads every value of the store at `path` without writing anything. The first reader is a plain
// one, which sees what the journal beside the file holds. Where that needs a file that cannot be
// made (the shared-memory file of a WAL store in a read-only folder), the second reads as the
// only reader: it takes no locks and keeps the journal's index in its own memory, so the values
// that still wait in the journal are read too (a folder nobody can write holds no connection that
// could change the files meanwhile; where another connection holds the shared-memory file or the
// folder can be written, it is never used). Where there is no journal either, that reader would
// have to make one, and the file is read as it stands; only if a journal with something in it is
// there all the same does that leave values out.
ReadOutcome loadReadOnly(const std::string& path,
                         std::map<std::string, SettingsStore::Value>& values) {
  struct Reader {
    std::string name;
    const char* vfs;    // SQLite's own unless named
    bool readsJournal;  // an unchanging file is read without its journal
  };
  const Reader readers[] = {{uriOf(path), nullptr, true},
                            {uriOf(path), "unix-none", true},
                            {uriOf(path) + "?immutable=1", nullptr, false}};
  std::error_code error;
  const bool onlyReader = !std::filesystem::exists(path + "-shm", error) && !error &&
                          ::access(folderOf(path).c_str(), W_OK) != 0;
  for (const Reader& reader : readers) {
    if (reader.vfs != nullptr && !onlyReader) continue;
    values.clear();
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(reader.name.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                             reader.vfs);
    if (rc == SQLITE_OK) {
      sqlite3_busy_timeout(db, kBusyTimeoutMilliseconds);
      // Before the first read, or SQLite would look for the shared-memory file all the same.
      if (reader.vfs != nullptr) rc = execute(db, "PRAGMA locking_mode=EXCLUSIVE");
    }
    bool sound = false;
    if (rc == SQLITE_OK) rc = quickCheck(db, sound);
    if (rc == SQLITE_OK && !sound) rc = SQLITE_CORRUPT;
    sqlite3_stmt* statement = nullptr;
    if (rc == SQLITE_OK) rc = sqlite3_prepare_v2(db, kSelectAll, -1, &statement, nullptr);
    if (rc == SQLITE_OK) {
      while ((rc = sqlite3_step(statement)) == SQLITE_ROW) readRow(statement, values);
    }
    sqlite3_finalize(statement);
    sqlite3_close_v2(db);
    if (rc != SQLITE_DONE) continue;
    if (reader.readsJournal) return ReadOutcome::Everything;
    const bool journal = std::filesystem::file_size(path + "-wal", error) > 0 && !error;
    return journal ? ReadOutcome::WithoutItsJournal : ReadOutcome::Everything;
  }
  values.clear();
  return ReadOutcome::Nothing;
}

// What stands at `path`, when it is something the store must not open ("is a link to a
// device"), or "" for a regular file or nothing at all (SQLite makes the file).
std::string notARegularFile(const std::string& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) return {};
  const bool link = S_ISLNK(status.st_mode);
  if (link && ::stat(path.c_str(), &status) != 0) return "is a link to nothing";
  if (S_ISREG(status.st_mode)) return {};
  const char* kind = S_ISDIR(status.st_mode)                              ? "a folder"
                     : S_ISFIFO(status.st_mode)                           ? "a FIFO"
                     : S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode) ? "a device"
                     : S_ISSOCK(status.st_mode)                           ? "a socket"
                                                                          : "something else";
  return std::string(link ? "is a link to " : "is ") + kind + ", not a regular file";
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

SettingsStore::SettingsStore(const std::string& path, Services& services)
    : services_(services), path_(path) {
  if (path.empty() || refusedAsNotARegularFile(path)) return;
  openDatabase(path);
}

SettingsStore::~SettingsStore() {
  // A last chance for values that could not be saved when they were set.
  if (!unsaved_.empty()) saveNow();
  closeDatabase();
}

bool SettingsStore::refusedAsNotARegularFile(const std::string& path) {
  // SQLite would follow a link wherever it points and open a device or a FIFO like a file; the
  // journal files beside the store are opened just the same.
  for (const char* suffix : {"", "-wal", "-shm"}) {
    const std::string file = path + suffix;
    const std::string what = notARegularFile(file);
    if (what.empty()) continue;
    refused_ = true;
    services_.warn("Settings store " + path + " is not opened: " + file + " " + what +
                   "; settings are kept in memory only");
    return true;
  }
  return false;
}

bool SettingsStore::openDatabase(const std::string& path) {
  OpenAttempt first = openAndLoad(path, db_, values_);
  if (first.outcome == OpenOutcome::Opened) return true;
  closeDatabase();
  values_.clear();
  if (first.outcome == OpenOutcome::Unopenable) {
    saveFailing_ = true;
    const ReadOutcome read = loadReadOnly(path, values_);
    if (read != ReadOutcome::Nothing) {
      const std::string what = read == ReadOutcome::Everything
                                   ? "its settings were read"
                                   : "its settings were read, but not the most recent ones, "
                                     "which wait in " + path + "-wal";
      services_.warn("Settings store " + path + " cannot be written (" + first.reason + "); " +
                     what + ", and changes are kept for this session until they can be saved");
      return false;
    }
    services_.warn("Settings store " + path + " cannot be opened (" + first.reason +
                   "); settings are kept in memory only");
    return false;
  }

  const std::string damagedPath = path + ".damaged";
  std::string moveFailure;
  if (!moveAside(path, damagedPath, moveFailure)) {
    refused_ = true;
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
  saveFailing_ = true;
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

std::string SettingsStore::getText(const std::string& key, const std::string& defaultValue) const {
  const auto found = values_.find(key);
  if (found == values_.end()) return defaultValue;
  const std::string* value = std::get_if<std::string>(&found->second);
  return value != nullptr ? *value : defaultValue;
}

void SettingsStore::setInt(const std::string& key, int value) {
  if (observer_) observer_({key, value});
  values_[key] = value;
  write(key, PendingWrite{});
}

void SettingsStore::setFloat(const std::string& key, float value) {
  if (observer_) observer_({key, value});
  values_[key] = value;
  write(key, PendingWrite{});
}

void SettingsStore::setText(const std::string& key, std::string value) {
  if (observer_) observer_({key, value});
  values_[key] = std::move(value);
  write(key, PendingWrite{});
}

void SettingsStore::setValues(std::vector<std::pair<std::string, Value>> values) {
  if (values.empty()) return;
  for (auto& [key, value] : values) {
    if (observer_) observer_({key, value});
    values_[key] = std::move(value);
    if (!path_.empty() && !refused_) unsaved_[key] = PendingWrite{};
  }
  if (path_.empty() || refused_) return;
  saveNow(&values.front().first);
}

void SettingsStore::apply(const std::vector<Write>& writes) {
  // The plain ones together, as setValues keeps them: all or none.
  std::vector<std::pair<std::string, Value>> plain;
  for (const Write& write : writes) {
    const int* integer = std::get_if<int>(&write.value);
    if (!write.lowering) {
      plain.emplace_back(write.key, write.value);
    } else if (integer != nullptr) {
      lowerInt(write.key, *integer, write.least);
    }
  }
  setValues(std::move(plain));
}

void SettingsStore::lowerInt(const std::string& key, int value, int least) {
  if (observer_) observer_({key, value, true, least});
  const auto found = values_.find(key);
  const int* held = found != values_.end() ? std::get_if<int>(&found->second) : nullptr;
  // Memory follows the same rule, so a store that cannot save still keeps the lower value; what
  // is written is that value, still compared with the file's.
  if (held == nullptr || *held < least || *held > value) values_[key] = value;
  write(key, PendingWrite{true, least});
}

void SettingsStore::write(const std::string& key, PendingWrite how) {
  if (path_.empty() || refused_) return;
  // A plain write of the key that still waits wins over a lowering one: the value was set.
  const auto waiting = unsaved_.find(key);
  if (waiting != unsaved_.end() && !waiting->second.lower) how.lower = false;
  unsaved_[key] = how;
  saveNow(&key);
}

void SettingsStore::saveNow(const std::string* key) {
  std::string reason;
  if (saveUnsaved(reason)) {
    if (saveFailing_) {
      services_.warn("Settings store " + path_ +
                     " saves again; the settings of this session are saved");
      saveFailing_ = false;
    }
    return;
  }
  // One line for the whole time that saving fails, however many writes it costs.
  if (saveFailing_) return;
  saveFailing_ = true;
  services_.warn("Settings store " + path_ + " could not save " +
                 (key ? "\"" + *key + "\"" : std::string("the settings")) + " (" + reason +
                 "); settings are kept for this session and saved once the store takes them");
}

bool SettingsStore::saveUnsaved(std::string& reason) {
  if (db_ == nullptr) {
    // The file could not be written when it was opened, or a damaged one could not be replaced:
    // try again from the start. What the file holds now does not replace the values in memory.
    std::map<std::string, Value> onFile;
    OpenAttempt attempt = openAndLoad(path_, db_, onFile);
    if (attempt.outcome != OpenOutcome::Opened) {
      closeDatabase();
      reason = attempt.reason;
      return false;
    }
  }
  // One transaction for every waiting value: a lowering write compares with the file and reads
  // back what it left while no other copy of the game can write in between, and nothing counts
  // as saved before the commit.
  bool written = run("BEGIN IMMEDIATE", reason);
  std::map<std::string, Value> stored;
  for (auto pending = unsaved_.begin(); written && pending != unsaved_.end(); ++pending) {
    written = writeRow(pending->first, pending->second, stored, reason);
  }
  if (written) written = run("COMMIT", reason);
  if (!written) {
    if (sqlite3_get_autocommit(db_) == 0) execute(db_, "ROLLBACK");
    // The connection stays open: a full disk or a passing lock may clear before the next write.
    return false;
  }
  for (auto& [key, value] : stored) values_[key] = std::move(value);
  unsaved_.clear();
  return true;
}

bool SettingsStore::run(const char* sql, std::string& reason) {
  const int rc = execute(db_, sql);
  if (rc != SQLITE_OK) reason = reasonFor(db_, rc);
  return rc == SQLITE_OK;
}

bool SettingsStore::writeRow(const std::string& key, const PendingWrite& how,
                             std::map<std::string, Value>& stored, std::string& reason) {
  const Value& value = values_.at(key);
  sqlite3_stmt* statement = nullptr;
  int rc = sqlite3_prepare_v2(db_, how.lower ? kLowerInt : kUpsert, -1, &statement, nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (const int* integer = std::get_if<int>(&value)) {
      sqlite3_bind_int(statement, 2, kKindInt);
      sqlite3_bind_int64(statement, 3, *integer);
      if (how.lower) sqlite3_bind_int64(statement, 4, how.least);
    } else if (const float* real = std::get_if<float>(&value)) {
      sqlite3_bind_int(statement, 2, kKindFloat);
      sqlite3_bind_double(statement, 3, static_cast<double>(*real));
    } else {
      const std::string& text = std::get<std::string>(value);
      sqlite3_bind_int(statement, 2, kKindText);
      sqlite3_bind_text(statement, 3, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    rc = sqlite3_step(statement);
    // The file may have kept its own value: that is the one memory must hold.
    if (rc == SQLITE_DONE && how.lower) {
      sqlite3_finalize(statement);
      rc = sqlite3_prepare_v2(db_, kSelectOne, -1, &statement, nullptr);
      if (rc == SQLITE_OK) {
        sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()),
                          SQLITE_TRANSIENT);
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) readRow(statement, stored);
      }
    }
  }
  // The reason must be taken before finalizing, which may reset it.
  if (rc != SQLITE_DONE) reason = reasonFor(db_, rc);
  sqlite3_finalize(statement);
  return rc == SQLITE_DONE;
}

}  // namespace platform
