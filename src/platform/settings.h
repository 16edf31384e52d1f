// The settings store: integers and floats by key, kept in SQLite in the data folder.
//
// Reads come from memory; every write goes through to the database at once (WAL journal,
// synchronous=FULL), so a value survives the game being killed right after it was set. A store
// that cannot be opened, or whose file is damaged, logs one line and carries on empty; a damaged
// file is kept beside the new one as "<name>.damaged" so nothing the player had is destroyed.
#pragma once

#include <map>
#include <string>
#include <variant>

struct sqlite3;

namespace platform {

class Services;

class SettingsStore {
 public:
  using Value = std::variant<int, float>;

  // Opens (or creates) the store at `path`; an empty path keeps it in memory only.
  SettingsStore(const std::string& path, Services& services);
  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  // Missing keys, and keys holding the other type, read as the default.
  int getInt(const std::string& key, int defaultValue = 0) const;
  float getFloat(const std::string& key, float defaultValue = 0.0f) const;
  void setInt(const std::string& key, int value);
  void setFloat(const std::string& key, float value);
  bool hasKey(const std::string& key) const { return values_.count(key) != 0; }

  const std::map<std::string, Value>& all() const { return values_; }
  bool persistent() const { return db_ != nullptr; }

 private:
  bool openDatabase(const std::string& path);
  void write(const std::string& key, const Value& value);
  void closeDatabase();

  Services& services_;
  sqlite3* db_ = nullptr;
  std::map<std::string, Value> values_;
};

}  // namespace platform
