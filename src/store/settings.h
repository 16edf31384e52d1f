// The settings store: integers, floats and short texts by key, kept in SQLite in the data folder.
//
// Reads come from memory; every write goes through to the database at once (WAL journal,
// synchronous=FULL), so a value survives the game being killed right after it was set. A store
// whose file is damaged logs one line and carries on empty; a damaged file is kept beside the new
// one as "<name>.damaged" so nothing the player had is destroyed. A store that can be read but
// not written (a read-only file or folder, a full disk) is read all the same: saving then fails
// with one log line, the values are kept for the session, and every later write tries again
// until the values are saved. A path that is not a regular file (a link to a device, a FIFO) is
// never opened.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <variant>
#include <vector>

struct sqlite3;

namespace platform {

class Services;

class SettingsStore {
 public:
  using Value = std::variant<int, float, std::string>;

  // Opens (or creates) the store at `path`; an empty path keeps it in memory only.
  SettingsStore(const std::string& path, Services& services);
  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  // Missing keys, and keys holding the other type, read as the default.
  int getInt(const std::string& key, int defaultValue = 0) const;
  float getFloat(const std::string& key, float defaultValue = 0.0f) const;
  std::string getText(const std::string& key, const std::string& defaultValue = "") const;
  void setInt(const std::string& key, int value);
  void setFloat(const std::string& key, float value);
  void setText(const std::string& key, std::string value);
  // Sets every value of `values` in one write: a kill finds all of them saved or none.
  void setValues(std::vector<std::pair<std::string, Value>> values);
  // Sets `key` to `value` unless it already holds a lower integer of at least `least` (one below
  // `least`, or a float, counts as none). The file itself compares, in one transaction with the
  // write: a lower value that another copy of the game saved since this store was opened stays,
  // and memory then holds what the file holds.
  void lowerInt(const std::string& key, int value, int least);
  bool hasKey(const std::string& key) const { return values_.count(key) != 0; }

  // One write as the store was asked for it: a plain one sets `value`; a lowering one (lowerInt)
  // sets the integer `value` unless the key holds a lower one of at least `least`.
  struct Write {
    std::string key;
    Value value;
    bool lowering = false;
    int least = 0;
    bool operator==(const Write&) const = default;
  };
  // Hears every write at the moment it is made, before the file takes it and whether or not it
  // does: a front end whose file reaches lasting storage only now and then (the browser's) keeps
  // a copy of its own that way, and hands it back through apply() when the game starts again.
  void setWriteObserver(std::function<void(const Write&)> observer) {
    observer_ = std::move(observer);
  }
  // Makes writes heard earlier again, each by its own rule: a plain value replaces what the store
  // holds (all the plain ones in one write, as setValues), a lowering one only ever makes it
  // lower. A lowering write of anything but an integer is none.
  void apply(const std::vector<Write>& writes);

  const std::map<std::string, Value>& all() const { return values_; }
  // Whether the store has its file open for writing.
  bool persistent() const { return db_ != nullptr; }
  // Whether values set in this session still wait to be saved.
  bool hasUnsavedValues() const { return !unsaved_.empty(); }

 private:
  // How a value that waits to be saved meets the one the file holds.
  struct PendingWrite {
    bool lower = false;  // the file's value stays when it is lower and at least `least`
    int least = 0;
  };

  bool refusedAsNotARegularFile(const std::string& path);
  bool openDatabase(const std::string& path);
  void write(const std::string& key, PendingWrite how);
  // Saves the unsaved values and logs when saving starts or stops failing; `key` names the value
  // that was just set, if any.
  void saveNow(const std::string* key = nullptr);
  // Writes every unsaved value in one transaction; answers false with the reason when they
  // could not be written.
  bool saveUnsaved(std::string& reason);
  // Runs a statement on the open file; answers false with the reason when it failed.
  bool run(const char* sql, std::string& reason);
  // Writes one unsaved value inside the open transaction and, for a lowering write, puts what
  // the file then holds under its key into `stored`; answers false with the reason on failure.
  bool writeRow(const std::string& key, const PendingWrite& how,
                std::map<std::string, Value>& stored, std::string& reason);
  void closeDatabase();

  Services& services_;
  std::string path_;
  sqlite3* db_ = nullptr;
  std::map<std::string, Value> values_;
  std::map<std::string, PendingWrite> unsaved_;  // set while saving failed, saved at the next chance
  bool saveFailing_ = false;       // one line has said so; the next success says it is over
  bool refused_ = false;           // the path is never opened
  std::function<void(const Write&)> observer_;
};

}  // namespace platform
