// Tests of the settings store: persistence across reopening, typed reads, exact floats, and how a
// damaged or unopenable file is survived.
#include "store/settings.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "store/services.h"
#include "support/private_mounts.h"
#include "support/processes_at_once.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Gives the whole file in binary, so damaged copies can be compared byte for byte. A file that
// cannot be opened gives an empty string and so fails a comparison with real content instead of
// throwing.
std::string readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces whatever the file held. The stream closes on return, so the bytes are in place before
// the next line of a test opens a store on the path.
void writeBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Bytes that no SQLite database starts with, long enough to fill several pages.
std::string garbage(std::size_t size) {
  std::string bytes(size, '\0');
  // The fixed starting state gives the same bytes in each run, so a failure can be repeated. A
  // shorter result is a prefix of a longer one.
  std::uint32_t state = 12345;
  for (char& byte : bytes) {
    state = state * 1664525u + 1013904223u;
    // The top byte is taken because the low bits of such a generator repeat quickly: with an odd
    // factor and an odd addend the lowest bit merely alternates.
    byte = static_cast<char>(state >> 24);
  }
  return bytes;
}

// Runs SQL on the store's file through a connection of the test's own, as another program would.
class RawDatabase {
 public:
  explicit RawDatabase(const fs::path& path) {
    // EXPECT rather than ASSERT, because ASSERT returns from the function and does not compile in
    // a constructor. sqlite3_open creates a missing file, which lets a test build a database
    // before any store has existed.
    EXPECT_EQ(sqlite3_open(path.c_str(), &db_), SQLITE_OK);
  }
  // sqlite3_close refuses while a statement is still alive, so single() finalizes its own before
  // it returns. Tests put this object in a block of its own when the connection must be gone
  // before the next step.
  ~RawDatabase() { sqlite3_close(db_); }
  // A copy would close the same connection twice.
  RawDatabase(const RawDatabase&) = delete;
  RawDatabase& operator=(const RawDatabase&) = delete;

  void run(const std::string& sql) {
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
        << sql << ": " << (error ? error : "");
    // SQLite allocates the message and the caller must release it. After success the pointer is
    // still null, and freeing null does nothing.
    sqlite3_free(error);
  }
  // The first column of the first row of `sql`, as text; "<none>" when there is no row.
  std::string single(const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr), SQLITE_OK) << sql;
    std::string answer = "<none>";
    if (statement != nullptr && sqlite3_step(statement) == SQLITE_ROW) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
      // The text belongs to the statement and dies with it, so it is copied before the finalize.
      // An SQL NULL comes back as a null pointer and is told apart from a missing row.
      answer = text ? text : "<null>";
    }
    sqlite3_finalize(statement);
    return answer;
  }

 private:
  sqlite3* db_ = nullptr;
};

// Gives each test a temporary folder of its own, a path for a store in it and a log to inspect.
// Stores are locals of the test body, so they are closed before TearDown removes the folder under
// them. Tests read the log with takeLogLines and count on each call returning just the lines since
// the one before.
class SettingsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    services_.setEchoToStderr(false);
    // mkdtemp writes the chosen name over the X characters, so it needs a string it may change,
    // and folder_ is set only after it has succeeded.
    std::string pattern = (fs::temp_directory_path() / "turnstile-settings-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    path_ = (folder_ / "settings.db").string();
  }
  void TearDown() override {
    // The overload with an error code does not throw. TearDown also runs when SetUp has failed,
    // and folder_ is then still empty.
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  // The pointer lets a test choose the moment of closing: the end of a block, reset(), or the end
  // of the statement for a temporary such as open()->getInt(...).
  std::unique_ptr<SettingsStore> open(const std::string& path) {
    return std::make_unique<SettingsStore>(path, services_);
  }
  std::unique_ptr<SettingsStore> open() { return open(path_); }

  Services services_;
  fs::path folder_;
  std::string path_;
};

TEST_F(SettingsStoreTest, ValuesSurviveClosingAndReopeningTheStore) {
  {
    // The block closes this store before the next one opens the file, so the values below can only
    // come from the file.
    auto store = open();
    ASSERT_TRUE(store->persistent());
    store->setInt("level", 7);
    store->setFloat("musicVolume", 0.25f);
    store->setInt("level", 8);  // the later value wins
    store->setInt("flip", 1);
    store->setFloat("flip", 2.5f);  // a key may change its type
  }
  auto reopened = open();
  EXPECT_TRUE(reopened->persistent());
  // Five writes leave three rows, because the second write to "level" and to "flip" replaced the
  // first.
  EXPECT_EQ(reopened->all().size(), 3u);
  EXPECT_EQ(reopened->getInt("level"), 8);
  EXPECT_EQ(reopened->getFloat("musicVolume"), 0.25f);
  EXPECT_EQ(reopened->getFloat("flip"), 2.5f);
  // "flip" ended as a float, so its earlier int 1 must be gone and the caller's default comes
  // back.
  EXPECT_EQ(reopened->getInt("flip", -1), -1);
  EXPECT_TRUE(services_.takeLogLines().empty());
}

TEST_F(SettingsStoreTest, EveryWriteReachesTheFileBeforeTheStoreCloses) {
  auto store = open();
  store->setInt("level", 12);
  store->setFloat("speed", 1.5f);
  // A second connection sees the rows while the store is still open, as after a kill.
  RawDatabase raw(path_);
  // The kind column is 0 for an int and 1 for a float, and typeof shows that the value itself is
  // stored as a number of that type rather than as text.
  EXPECT_EQ(raw.single("SELECT kind || ':' || typeof(value) || ':' || value FROM settings "
                       "WHERE key = 'level'"),
            "0:integer:12");
  EXPECT_EQ(raw.single("SELECT kind || ':' || typeof(value) || ':' || value FROM settings "
                       "WHERE key = 'speed'"),
            "1:real:1.5");
  // Write-ahead logging is recorded in the database file, so a second connection reports the mode
  // that the store chose. It also lets this connection read while the store stays open.
  EXPECT_EQ(raw.single("PRAGMA journal_mode"), "wal");
}

TEST_F(SettingsStoreTest, KeysThatLookLikeSqlAreStoredAsPlainText) {
  // Covers both kinds of quote, a key that would end a pasted statement, the empty key, and a
  // character of two UTF-8 bytes.
  const std::vector<std::string> keys = {"it's", "a\"b", "x'); DROP TABLE settings; --", "",
                                         "unicode \xc3\xa9"};
  {
    auto store = open();
    // The values start at 1, because a lost key reads as the default 0 and would otherwise look
    // like the first value.
    for (std::size_t i = 0; i < keys.size(); ++i) store->setInt(keys[i], static_cast<int>(i) + 1);
  }
  auto reopened = open();
  ASSERT_EQ(reopened->all().size(), keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(reopened->getInt(keys[i]), static_cast<int>(i) + 1) << keys[i];
  }
}

TEST_F(SettingsStoreTest, KeyHoldingTheOtherTypeOrMissingReadsAsTheDefault) {
  auto store = open();
  store->setInt("count", 5);
  store->setFloat("ratio", 0.75f);
  struct Case {
    const char* key;
    int intDefault;
    float floatDefault;
    int expectedInt;
    float expectedFloat;
  };
  // The defaults 9 and 9.5 differ from the stored 5 and 0.75, so each result shows where it came
  // from: "ratio" read as an int gives 9, neither 0 nor a rounded 0.75.
  const Case cases[] = {
      {"count", 9, 9.5f, 5, 9.5f},   // an int does not read as a float
      {"ratio", 9, 9.5f, 9, 0.75f},  // a float does not read as an int
      {"absent", 9, 9.5f, 9, 9.5f},  // a missing key reads as the default
      {"absent", 0, 0.0f, 0, 0.0f},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(store->getInt(c.key, c.intDefault), c.expectedInt) << c.key;
    EXPECT_EQ(store->getFloat(c.key, c.floatDefault), c.expectedFloat) << c.key;
  }
  // Without a default from the caller, a key of the other type reads as zero.
  EXPECT_EQ(store->getInt("ratio"), 0);
  EXPECT_EQ(store->getFloat("count"), 0.0f);
  EXPECT_FALSE(store->hasKey("absent"));
}

TEST_F(SettingsStoreTest, TextsComeBackExactlyAfterReopeningAndReadAsNothingOfTheOtherTypes) {
  // The length is given because a string built from the literal alone would stop at the zero byte
  // and hold just "a".
  const std::string withZero("a\0b", 3);
  const std::vector<std::pair<std::string, std::string>> texts = {
      {"moves", "UDLRXZ RRDD"}, {"empty", ""}, {"zero", withZero},
      {"quote", "x'); DROP TABLE settings; --"}, {"long", std::string(5000, 'R')}};
  {
    auto store = open();
    for (const auto& [key, text] : texts) store->setText(key, text);
    store->setInt("number", 4);
  }
  auto reopened = open();
  // The default "none" is not among the texts, so the stored empty text cannot be mistaken for a
  // missing key.
  for (const auto& [key, text] : texts) EXPECT_EQ(reopened->getText(key, "none"), text) << key;
  EXPECT_EQ(reopened->getInt("moves", -1), -1);
  EXPECT_EQ(reopened->getFloat("moves", -1.0f), -1.0f);
  EXPECT_EQ(reopened->getText("number", "none"), "none");
  EXPECT_EQ(reopened->getText("absent", "none"), "none");
  // A game of before texts skips the row; the kind says which rows those are.
  RawDatabase raw(path_);
  // Kind 2 marks a text, next to 0 for an int and 1 for a float.
  EXPECT_EQ(raw.single("SELECT kind || ':' || typeof(value) FROM settings WHERE key = 'moves'"),
            "2:text");
}

TEST_F(SettingsStoreTest, ValuesSetTogetherAreWrittenInOneTransaction) {
  auto store = open();
  store->setInt("level", 3);
  // "level" already has a row and the other two keys are new, so the call must both replace and
  // insert.
  store->setValues({{"level", 12}, {"time", 4.5f}, {"moves", std::string("RRU")}});
  EXPECT_EQ(store->getInt("level"), 12);
  RawDatabase raw(path_);
  // The inner query sorts by key so that the joined text has a fixed order. All three values must
  // be visible to the second connection while the store is still open.
  EXPECT_EQ(raw.single("SELECT group_concat(key || '=' || value, ' ') FROM "
                       "(SELECT key, value FROM settings ORDER BY key)"),
            "level=12 moves=RRU time=4.5");
  auto reopened = open();
  EXPECT_EQ(reopened->getText("moves"), "RRU");
  EXPECT_EQ(reopened->getFloat("time"), 4.5f);
}

TEST_F(SettingsStoreTest, FloatsComeBackBitForBitAfterReopening) {
  // Values that a detour through short decimal text or a narrower range would change. 16777217.0f
  // is one above 2^24 and becomes 16777216 already in the source, since a float has 24 significant
  // bits.
  const std::vector<float> values = {0.1f,
                                     123.456f,
                                     1.0f / 3.0f,
                                     -0.0f,
                                     16777217.0f,
                                     std::numeric_limits<float>::denorm_min(),
                                     std::numeric_limits<float>::min(),
                                     std::numeric_limits<float>::max(),
                                     std::numeric_limits<float>::lowest(),
                                     std::numeric_limits<float>::epsilon(),
                                     std::numeric_limits<float>::infinity(),
                                     -std::numeric_limits<float>::infinity()};
  {
    auto store = open();
    for (std::size_t i = 0; i < values.size(); ++i) {
      store->setFloat("f" + std::to_string(i), values[i]);
    }
  }
  auto reopened = open();
  for (std::size_t i = 0; i < values.size(); ++i) {
    // The default 42 is not in the list, so a lost row cannot pass for a value that was read.
    const float read = reopened->getFloat("f" + std::to_string(i), 42.0f);
    // Bits are compared because == calls -0.0 and 0.0 equal and would miss a lost sign.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(read), std::bit_cast<std::uint32_t>(values[i]))
        << "value " << values[i] << " read back as " << read;
  }
}

TEST_F(SettingsStoreTest, IntsComeBackExactlyAfterReopeningIncludingTheExtremes) {
  // 16777217 is 2^24 + 1, the first positive integer a float cannot hold; a store that passed ints
  // through float would return 16777216.
  const std::vector<int> values = {
      0, -1, 1, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), 16777217};
  {
    auto store = open();
    for (std::size_t i = 0; i < values.size(); ++i) {
      store->setInt("i" + std::to_string(i), values[i]);
    }
  }
  auto reopened = open();
  for (std::size_t i = 0; i < values.size(); ++i) {
    EXPECT_EQ(reopened->getInt("i" + std::to_string(i), 42), values[i]);
  }
}

TEST_F(SettingsStoreTest, ALoweringWriteKeepsTheLowerValueEvenOneSavedByAnotherCopyMeanwhile) {
  // What another copy of the game saved after this store was opened, and what stands then.
  struct Case {
    const char* what;
    const char* saved;  // kind and value of the row, SQL; nullptr for no row
    int expected;       // after lowering to 9 with 1 the least
  };
  const Case cases[] = {
      {"no value", nullptr, 9},
      {"a lower value stays", "0, 5", 5},
      {"an equal value stays", "0, 9", 9},
      {"a higher value goes", "0, 12", 9},
      {"a value below the least is none", "0, 0", 9},
      {"a negative value is none", "0, -4", 9},
      {"a float is none", "1, 3.0", 9},
      {"text is none", "0, 'x'", 9},
  };
  // Opened before the rows are inserted below, so this store has not loaded them. lowerInt can
  // give the expected results only by looking at the file again.
  auto store = open();
  // The same cases run on a store without a file, so that both ways of lowering are held to one
  // rule.
  auto memoryOnly = open("");
  RawDatabase raw(path_);
  for (const Case& c : cases) {
    // Each case uses its own description as the key, so the cases share one table without touching
    // each other.
    const std::string key = c.what;
    if (c.saved != nullptr) {
      raw.run("INSERT INTO settings(key, kind, value) VALUES('" + key + "', " + c.saved + ")");
      // The store in memory holds the same, set by itself.
      const std::string value = std::string(c.saved).substr(3);
      if (c.saved[0] == '1') {
        // The row of kind 1 is set as a float here. The row of kind 0 holding text has no
        // counterpart, so that key stays absent in memory and must come to 9 as well.
        memoryOnly->setFloat(key, std::stof(value));
      } else if (value != "'x'") {
        memoryOnly->setInt(key, std::stoi(value));
      }
    }
    // Offers 9 with 1 as the least value that counts. A saved 5 lies between 1 and 9 and stays; a
    // saved 12 is higher, and a saved 0 is below 1 and counts as none, so both become 9.
    store->lowerInt(key, 9, 1);
    memoryOnly->lowerInt(key, 9, 1);
    EXPECT_EQ(store->getInt(key), c.expected) << c.what;
    // The file must agree with what the store answers. The leading 0 also shows that the row saved
    // as a float has become an int row.
    EXPECT_EQ(raw.single("SELECT kind || ':' || value FROM settings WHERE key = '" + key + "'"),
              "0:" + std::to_string(c.expected))
        << c.what;
    EXPECT_EQ(memoryOnly->getInt(key), c.expected) << c.what;
  }
  EXPECT_TRUE(services_.takeLogLines().empty());
}

TEST_F(SettingsStoreTest, WritesHeardInASessionAndAppliedToAnOlderCopyOfItsFileLoseNothing) {
  // The older copy (the browser's lasting storage) missed the session's last writes; the writes
  // heard as they were made are applied to it when the game starts again.
  const std::string older = (folder_ / "older.db").string();
  const auto startingValues = [](SettingsStore& store) {
    store.setInt("Music", 1);
    store.setInt("BestSteps3", 10);
    store.setInt("BestSteps4", 20);
    store.setFloat("Volume", 0.5f);
  };
  // The temporary store closes at the end of the statement, so the older file holds the starting
  // values and nothing of the session.
  startingValues(*open(older));
  auto session = open();
  startingValues(*session);
  std::vector<SettingsStore::Write> heard;
  // Set after the starting values, so the list holds only the writes that the older file lacks.
  session->setWriteObserver([&heard](const SettingsStore::Write& write) { heard.push_back(write); });
  session->setInt("Music", 0);
  // Although it changes nothing here, this write must still be heard: the copy it is applied to
  // later may hold a different value.
  session->lowerInt("BestSteps3", 12, 1);  // worse than the best: it stays 10
  session->lowerInt("BestSteps4", 15, 1);
  session->setInt("Finished5", 1);
  session->setFloat("Volume", 0.75f);
  session->setText("Moves", "RRD");
  session->setValues({{"Moves", std::string("RRDL")}, {"Clock", 2.5f}});
  // A lowering is recorded as what was asked, 12 with 1 the least, and not as its result 10.
  // setValues is heard as one write for each value, and both writes to "Moves" stay in order so
  // that the later one wins.
  const std::vector<SettingsStore::Write> expected = {
      {"Music", 0},     {"BestSteps3", 12, true, 1}, {"BestSteps4", 15, true, 1},
      {"Finished5", 1}, {"Volume", 0.75f},           {"Moves", std::string("RRD")},
      {"Moves", std::string("RRDL")}, {"Clock", 2.5f}};
  EXPECT_EQ(heard, expected);
  EXPECT_EQ(session->getInt("BestSteps3"), 10);

  {
    auto restarted = open(older);
    // On the older values, Music goes from 1 to 0, BestSteps3 stays 10 because 12 is worse, and
    // BestSteps4 goes from 20 to 15.
    restarted->apply(heard);
    // Volume must keep its 0.75: a float marked as a lowering is ignored instead of being set to
    // 3.
    restarted->apply({{"Volume", 3.0f, true, 1}});  // only an integer is lowered
    EXPECT_EQ(restarted->all(), session->all());
  }
  // The store has been closed and opened again, so this shows that the applied writes reached the
  // file and not just memory.
  EXPECT_EQ(open(older)->all(), session->all());
  EXPECT_TRUE(services_.takeLogLines().empty());
}

TEST_F(SettingsStoreTest, ALoweringWriteThatWaitsToBeSavedStillKeepsTheFilesLowerValue) {
  auto store = open();
  store->setInt("LEVEL", 1);
  {
    RawDatabase raw(path_);
    // With the table gone the open store's next write fails, while the values it holds in memory
    // remain.
    raw.run("DROP TABLE settings");
  }
  store->lowerInt("BestSteps4", 9, 1);
  EXPECT_TRUE(store->hasUnsavedValues());
  {
    // Another copy of the game saves a better run while this one cannot save.
    RawDatabase raw(path_);
    // The columns are those the store itself writes: key, kind and value.
    raw.run("CREATE TABLE settings(key TEXT PRIMARY KEY, kind INTEGER NOT NULL, value)");
    raw.run("INSERT INTO settings VALUES('BestSteps4', 0, 6)");
  }
  // A write that succeeds also takes along the ones that wait. The waiting 9 is lowered against
  // the file's 6 at that moment, not simply written, so 6 stays and the store's own value becomes
  // 6 too.
  store->setInt("Music", 1);
  EXPECT_FALSE(store->hasUnsavedValues());
  EXPECT_EQ(store->getInt("BestSteps4"), 6);
  // Closing also saves what waits, so the file is read once more afterwards to see that 6 was not
  // overwritten on the way out.
  store.reset();
  EXPECT_EQ(open()->getInt("BestSteps4"), 6);
}

TEST_F(SettingsStoreTest, EmptyPathKeepsSettingsInMemoryWithoutAFileOrALogLine) {
  auto store = open("");
  EXPECT_FALSE(store->persistent());
  store->setInt("level", 3);
  store->setFloat("volume", 0.5f);
  EXPECT_EQ(store->getInt("level"), 3);
  EXPECT_EQ(store->getFloat("volume"), 0.5f);
  EXPECT_TRUE(fs::is_empty(folder_));
  EXPECT_TRUE(services_.takeLogLines().empty());
}

// The ways a file at the store's path can be something other than a usable store.
struct DamagedFile {
  // Becomes part of the test's name, so it may hold only letters and digits and must differ
  // between the cases.
  const char* name;
  std::string bytes;
};

// GoogleTest finds this function by the type of the parameter and prints the name; without it a
// failure would show the raw bytes of the object.
void PrintTo(const DamagedFile& c, std::ostream* out) {
  *out << c.name;
}

class DamagedSettingsFileTest : public SettingsStoreTest,
                                public ::testing::WithParamInterface<DamagedFile> {};

TEST_P(DamagedSettingsFileTest, IsMovedAsideWithOneLogLineAndANewStoreStarts) {
  const std::string& damagedBytes = GetParam().bytes;
  writeBytes(path_, damagedBytes);
  {
    auto store = open();
    EXPECT_TRUE(store->persistent());
    EXPECT_TRUE(store->all().empty());
    store->setInt("level", 4);
    store->setFloat("volume", 0.5f);
    EXPECT_EQ(store->getInt("level"), 4);
  }
  const std::vector<std::string> lines = services_.takeLogLines();
  // Moving the file aside must give exactly one line, which names the path and says what was
  // wrong.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find(path_), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("damaged"), std::string::npos) << lines[0];
  EXPECT_EQ(readBytes(path_ + ".damaged"), damagedBytes);

  // The second opening finds the new store in good order, so it must log nothing and leave the
  // copy of the damaged file as it was.
  auto reopened = open();
  EXPECT_EQ(reopened->getInt("level"), 4);
  EXPECT_EQ(reopened->getFloat("volume"), 0.5f);
  EXPECT_TRUE(services_.takeLogLines().empty());
  EXPECT_EQ(readBytes(path_ + ".damaged"), damagedBytes);
}

// The cases are a file without the SQLite header, one shorter than that header, and one with just
// its first 16 bytes right. The length 16 keeps the zero byte that ends the literal, which is part
// of the signature; with 4080 more bytes the file is 4096 long.
INSTANTIATE_TEST_SUITE_P(Settings, DamagedSettingsFileTest,
                         ::testing::Values(DamagedFile{"RandomBytes", garbage(8192)},
                                           DamagedFile{"ShortText", "not a database\n"},
                                           DamagedFile{
                                               "HeaderFollowedByGarbage",
                                               std::string("SQLite format 3", 16) + garbage(4080)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsStoreTest, AnOlderDamagedCopyIsReplacedByTheNewOne) {
  writeBytes(path_ + ".damaged", "older damaged copy");
  // SQLite finds a journal by the database's name plus "-wal". Left in place, this one would be
  // taken for the journal of the newer damaged copy, so it has to go with the file it belonged to.
  writeBytes(path_ + ".damaged-wal", "older journal");
  const std::string newer = garbage(5000);
  writeBytes(path_, newer);
  auto store = open();
  EXPECT_TRUE(store->persistent());
  EXPECT_EQ(readBytes(path_ + ".damaged"), newer);
  EXPECT_FALSE(fs::exists(path_ + ".damaged-wal"));
  EXPECT_EQ(services_.takeLogLines().size(), 1u);
}

TEST_F(SettingsStoreTest, CorruptPagesOfARealStoreAreFoundAndTheFileIsKept) {
  {
    auto store = open();
    // Enough rows to spread the table over several pages; the size check below confirms it.
    for (int i = 0; i < 400; ++i) store->setInt("key number " + std::to_string(i), i);
  }
  // Garbage over the pages after the first keeps the header valid, so only a check of the
  // database's structure can tell.
  std::string bytes = readBytes(path_);
  // The store was closed first, which moves its write-ahead log into the main file, so these bytes
  // are the whole database.
  ASSERT_GT(bytes.size(), 3 * 4096u);
  const std::string noise = garbage(bytes.size() - 4096);
  bytes.replace(4096, noise.size(), noise);
  writeBytes(path_, bytes);

  auto store = open();
  EXPECT_TRUE(store->persistent());
  // Nothing is salvaged from a damaged file: the new store starts empty, even if some rows could
  // still have been read.
  EXPECT_TRUE(store->all().empty());
  EXPECT_EQ(services_.takeLogLines().size(), 1u);
  EXPECT_EQ(readBytes(path_ + ".damaged"), bytes);
}

TEST_F(SettingsStoreTest, DamageThatOnlyTheQuickCheckFindsStillCountsAsDamage) {
  {
    auto store = open();
    for (int i = 0; i < 400; ++i) store->setInt("key number " + std::to_string(i), i);
  }
  // The key index is not read when the values are loaded, so a broken index page leaves the
  // values readable; the store must not build on it anyway.
  long indexPage = 0;
  long pageSize = 0;
  {
    RawDatabase raw(path_);
    // SQLite keeps a separate index for a text primary key, and sqlite_master gives the number of
    // its root page.
    indexPage = std::stol(raw.single(
        "SELECT rootpage FROM sqlite_master WHERE type = 'index' AND tbl_name = 'settings'"));
    pageSize = std::stol(raw.single("PRAGMA page_size"));
  }
  // Page 1 belongs to the schema table, so a real index has a higher number.
  ASSERT_GT(indexPage, 1);
  std::string bytes = readBytes(path_);
  ASSERT_GE(static_cast<long>(bytes.size()), indexPage * pageSize);
  const std::string noise = garbage(static_cast<std::size_t>(pageSize));
  // Pages are counted from 1, so page n starts at (n - 1) * pageSize: with pages of 4096 bytes,
  // page 3 starts at byte 8192. Exactly one page is overwritten and the file keeps its length.
  bytes.replace(static_cast<std::size_t>((indexPage - 1) * pageSize), noise.size(), noise);
  writeBytes(path_, bytes);

  auto store = open();
  EXPECT_TRUE(store->persistent());
  EXPECT_TRUE(store->all().empty());
  EXPECT_EQ(services_.takeLogLines().size(), 1u);
  EXPECT_EQ(readBytes(path_ + ".damaged"), bytes);
}

TEST_F(SettingsStoreTest, SettingsTableOfAnotherShapeCountsAsDamaged) {
  {
    RawDatabase raw(path_);
    // The file is a sound database; only its columns are not key, kind and value.
    raw.run("CREATE TABLE settings(name TEXT, amount INTEGER)");
    raw.run("INSERT INTO settings VALUES('level', 3)");
  }
  auto store = open();
  EXPECT_TRUE(store->persistent());
  EXPECT_TRUE(store->all().empty());
  store->setInt("level", 5);
  EXPECT_EQ(services_.takeLogLines().size(), 1u);
  EXPECT_TRUE(fs::exists(path_ + ".damaged"));
  store.reset();
  // The old table held 3, so reading 5 shows that the value comes from the new store.
  EXPECT_EQ(open()->getInt("level"), 5);
}

TEST_F(SettingsStoreTest, UnopenablePathGivesAWorkingStoreInMemoryWithOneLogLine) {
  writeBytes(folder_ / "plainfile", "a file, not a folder");
  fs::create_directory(folder_ / "afolder");
  // SQLite creates a missing file but not a missing folder, so none of these paths can become a
  // database. Each must give a store that still works for as long as it is open.
  const std::vector<std::string> paths = {
      (folder_ / "plainfile" / "settings.db").string(),  // a file used as a folder
      (folder_ / "missing" / "deeper" / "settings.db").string(),
      (folder_ / "afolder").string(),  // a folder where the file should be
  };
  for (const std::string& path : paths) {
    auto store = open(path);
    EXPECT_FALSE(store->persistent()) << path;
    EXPECT_TRUE(store->all().empty()) << path;
    store->setInt("level", 6);
    store->setFloat("volume", 0.3f);
    EXPECT_EQ(store->getInt("level"), 6) << path;
    EXPECT_EQ(store->getFloat("volume"), 0.3f) << path;
    const std::vector<std::string> lines = services_.takeLogLines();
    ASSERT_EQ(lines.size(), 1u) << path;
    EXPECT_NE(lines[0].find(path), std::string::npos) << lines[0];
  }
  // Nothing was moved aside or created where the store could not open.
  EXPECT_EQ(readBytes(folder_ / "plainfile"), "a file, not a folder");
  EXPECT_FALSE(fs::exists(folder_ / "missing"));
  EXPECT_TRUE(fs::is_empty(folder_ / "afolder"));
}

TEST_F(SettingsStoreTest, WritesThatFailLaterLogOneLineKeepTheValuesAndAreSavedOnceTheyCanBe) {
  auto store = open();
  store->setInt("level", 1);
  {
    // Another program takes the table away, so the store's next writes cannot land.
    RawDatabase raw(path_);
    // Dropping the table makes the writes fail while the file and its folder stay writable, so no
    // mount or permission is needed.
    raw.run("DROP TABLE settings");
  }
  store->setInt("level", 2);
  EXPECT_EQ(store->getInt("level"), 2);
  std::vector<std::string> lines = services_.takeLogLines();
  ASSERT_EQ(lines.size(), 1u);
  // The line names the key whose write failed first.
  EXPECT_NE(lines[0].find("level"), std::string::npos) << lines[0];
  store->setFloat("volume", 0.5f);
  store->setInt("level", 3);
  EXPECT_EQ(store->getFloat("volume"), 0.5f);
  EXPECT_TRUE(services_.takeLogLines().empty())
      << "one line for the whole failure, not one a write";
  EXPECT_TRUE(store->hasUnsavedValues());
  {
    RawDatabase raw(path_);
    raw.run("CREATE TABLE settings(key TEXT PRIMARY KEY, kind INTEGER NOT NULL, value)");
  }
  // This write is the first that can succeed, and the waiting values go with it. For "level" that
  // is 3, the last value set, and not the 2 whose failure was logged.
  store->setInt("music", 1);
  EXPECT_FALSE(store->hasUnsavedValues());
  lines = services_.takeLogLines();
  // Recovery is logged once as well, however many values were waiting.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("saves again"), std::string::npos) << lines[0];
  store.reset();
  auto reopened = open();
  EXPECT_EQ(reopened->getInt("level"), 3);
  EXPECT_EQ(reopened->getFloat("volume"), 0.5f);
  EXPECT_EQ(reopened->getInt("music"), 1);
}

// Fills the file system of `folder` to the last byte with one file.
bool fillDisk(const fs::path& folder) {
  std::ofstream filler(folder / "filler", std::ios::binary);
  const std::string block(4096, 'x');
  // Ends at the first write that fails. The bound of 2^20 blocks of 4096 bytes, 4 GiB in all,
  // stops the loop if the disk turns out not to be small.
  for (int i = 0; i < 1 << 20 && filler.write(block.data(), block.size()); ++i) {
  }
  filler.close();
  // Whatever is left is smaller than a block; take it byte by byte.
  std::ofstream rest(folder / "filler-rest", std::ios::binary);
  // Each byte is flushed, since otherwise it would sit in the stream's buffer and a full disk
  // would go unnoticed. The bound is two blocks, more than can be left over.
  for (int i = 0; i < 8192 && rest.put('x') && rest.flush(); ++i) {
  }
  // Both loops are meant to end in a failed write, so the result is taken from the size of the
  // first file instead of from the streams.
  return fs::file_size(folder / "filler") > 0;
}

// The ways a store can become readable but not writable, and writable again.
struct UnwritableStore {
  const char* name;
  bool onSmallDisk;  // the folder is a small file system of its own
  bool blockOpened;  // the store is already open when saving starts to fail
  // Both get the folder and the store's path and return whether they worked. unblock has to undo
  // exactly what block did, because the test then expects the same open store to save again.
  std::function<bool(const fs::path&folder, const std::string&path)> block, unblock;
  // Text that the single warning must contain.
  const char* reason;
};

void PrintTo(const UnwritableStore& c, std::ostream* out) {
  *out << c.name;
}

class UnwritableSettingsStoreTest : public SettingsStoreTest,
                                    public ::testing::WithParamInterface<UnwritableStore> {};

TEST_P(UnwritableSettingsStoreTest, IsReadAllTheSameFailsToSaveWithOneLineAndSavesAgainLater) {
  const UnwritableStore& c = GetParam();
  // Inside the body, failures are collected as text and returned, and the last line of the test
  // compares that text with the empty string. No answer at all means the system refused the
  // private mounts, and the test is skipped.
  const auto answer = testing_support::inPrivateMounts([&]() -> std::string {
    testing_support::ChildChecks check;
    if (c.onSmallDisk && !testing_support::mountSmallDisk(folder_, 512)) return "no small disk";
    {
      // This store is written and closed while saving still works, so there is something to read
      // once it no longer does.
      auto store = open();
      store->setInt("LEVEL", 4);
      store->setInt("Music", 1);
      store->setFloat("volume", 0.25f);
    }
    // Drops the lines of the preparation, so the counts below cover only the failure.
    services_.takeLogLines();
    std::unique_ptr<SettingsStore> store;
    // The store opens either before or after the block, never both. One way tests a store that
    // starts unwritable, the other a store that becomes so in use.
    if (c.blockOpened) store = open();
    if (!c.block(folder_, path_)) return "could not make the store unwritable";
    if (!c.blockOpened) store = open();
    check.expect(store->getInt("LEVEL") == 4, "LEVEL was not read");
    check.expect(store->getInt("Music") == 1, "Music was not read");
    check.expect(store->getFloat("volume") == 0.25f, "volume was not read");
    store->setInt("LEVEL", 5);
    store->setFloat("volume", 0.75f);
    store->setInt("LEVEL", 6);
    check.expect(store->getInt("LEVEL") == 6, "the new LEVEL is not kept");
    check.expect(store->hasUnsavedValues(), "nothing waits to be saved");
    std::vector<std::string> lines = services_.takeLogLines();
    // One line must cover the opening and all three failed writes.
    check.expect(lines.size() == 1,
                 "not one line while saving fails: " + std::to_string(lines.size()));
    for (const std::string& line : lines) {
      check.expect(line.find(path_) != std::string::npos, "the line names no file: " + line);
      check.expect(line.find(c.reason) != std::string::npos, "no reason in: " + line);
    }
    if (!c.unblock(folder_, path_)) return "could not make the store writable again";
    // A new key, so a successful save here shows that any write sets off the saving of the others:
    // LEVEL as 6 and volume as 0.75.
    store->setInt("vsMode", 1);
    check.expect(!store->hasUnsavedValues(), "values still wait to be saved");
    lines = services_.takeLogLines();
    check.expect(lines.size() == 1 && lines[0].find("saves again") != std::string::npos,
                 "no line saying that the store saves again");
    store.reset();
    auto reopened = open();
    check.expect(reopened->getInt("LEVEL") == 6, "LEVEL was not saved");
    check.expect(reopened->getFloat("volume") == 0.75f, "volume was not saved");
    check.expect(reopened->getInt("vsMode") == 1, "vsMode was not saved");
    check.expect(reopened->getInt("Music") == 1, "Music was lost");
    return check.failures();
  });
  if (!answer) GTEST_SKIP() << "this system gives a test no mount namespace";
  EXPECT_EQ(*answer, "");
}

// fs::remove returns false for a file that does not exist, so this succeeds only if both files of
// fillDisk were there and are gone.
bool freeDisk(const fs::path& folder, const std::string&) {
  return fs::remove(folder / "filler") && fs::remove(folder / "filler-rest");
}

INSTANTIATE_TEST_SUITE_P(
    Settings, UnwritableSettingsStoreTest,
    ::testing::Values(
        UnwritableStore{"ReadOnlyFolder", false, false,
                        [](const fs::path& folder, const std::string&) {
                          // A read-only mount also stops root, whom permission bits would not.
                          return testing_support::mountReadOnly(folder);
                        },
                        [](const fs::path& folder, const std::string&) {
                          return testing_support::unmount(folder);
                        },
                        "read-only"},
        UnwritableStore{
            "ReadOnlyFile", false, false,
            [](const fs::path&, const std::string& path) {
              // Only the store's file becomes read-only here. The folder stays writable, so
              // journal files can still be created beside it.
              return testing_support::mountReadOnly(path);
            },
            [](const fs::path&, const std::string& path) { return testing_support::unmount(path); },
            "read-only"},
        UnwritableStore{"FullDisk", true, false,
                        [](const fs::path& folder, const std::string&) { return fillDisk(folder); },
                        freeDisk, "the disk is full"},
        UnwritableStore{"DiskFillsWhileTheStoreIsOpen", true, true,
                        [](const fs::path& folder, const std::string&) { return fillDisk(folder); },
                        freeDisk, "the disk is full"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsStoreTest, ValuesThatCouldNotBeSavedAreSavedWhenTheStoreCloses) {
  const auto answer = testing_support::inPrivateMounts([&]() -> std::string {
    testing_support::ChildChecks check;
    // The temporary store creates the file and closes it before the folder becomes read-only.
    open()->setInt("LEVEL", 2);
    if (!testing_support::mountReadOnly(folder_)) return "could not make the folder read-only";
    {
      auto store = open();
      store->setInt("LEVEL", 7);
      // Writing is possible again, but no further write follows. Only the closing of the store at
      // the end of the block is left to save the 7.
      if (!testing_support::unmount(folder_)) return "could not make the folder writable";
    }
    check.expect(open()->getInt("LEVEL") == 7, "LEVEL was not saved at close");
    return check.failures();
  });
  if (!answer) GTEST_SKIP() << "this system gives a test no mount namespace";
  EXPECT_EQ(*answer, "");
}

TEST_F(SettingsStoreTest, TwoFirstStartsOnAnEmptyFolderBothOpenTheStoreWithoutAWord) {
  // Two copies of the game started at once on a new data folder both create the store; each
  // must wait for the other instead of giving up on it.
  constexpr int kRounds = 100;
  int failedRounds = 0;
  std::string firstFailure;
  for (int round = 0; round < kRounds; ++round) {
    // A new file for each round, because only the first opening creates the store and that is the
    // moment under test.
    const std::string path = (folder_ / ("round" + std::to_string(round) + ".db")).string();
    const auto start = [&](const char* key) {
      // The key is captured by value: the parameter of start is gone by the time the returned
      // function runs. The path and the log live on in the round and the fixture.
      return [&, key](const std::function<void()>& together) -> std::string {
        // Comes directly before the store is built, so that the two creations overlap as closely
        // as possible.
        together();
        SettingsStore store(path, services_);
        store.setInt(key, 1);
        std::string failures;
        if (!store.persistent()) failures += "the store is not persistent\n";
        for (const std::string& line : services_.takeLogLines()) failures += line + "\n";
        return failures;
      };
    };
    const std::vector<std::string> answers =
        testing_support::runAtOnce({start("first"), start("second")});
    const bool failed = answers[0] != "" || answers[1] != "";
    if (failed && firstFailure.empty()) firstFailure = answers[0] + answers[1];
    failedRounds += failed;
    auto store = open(path);
    // Each copy wrote its own key, so both must be in the file. Rounds that already failed are
    // left out, so that no round is counted twice.
    if (!failed && (store->getInt("first") != 1 || store->getInt("second") != 1)) {
      ++failedRounds;
      if (firstFailure.empty()) firstFailure = "a value was lost in " + path;
    }
  }
  EXPECT_EQ(failedRounds, 0) << firstFailure;
  EXPECT_TRUE(services_.takeLogLines().empty());
}

// Sets values in the store at `path` from a copy of the game that is then killed, so that they
// stay in the store's write-ahead log with its shared-memory file beside it.
void setAndGetKilled(const std::string& path, const std::map<std::string, int>& values) {
  // The child never gets back to the test. SIGKILL runs no destructors, so the store is not closed
  // and its log is not moved into the main file as a normal close would do.
  const pid_t child = ::fork();
  if (child == 0) {
    Services services;
    services.setEchoToStderr(false);
    SettingsStore store(path, services);
    for (const auto& [key, value] : values) store.setInt(key, value);
    ::kill(::getpid(), SIGKILL);
  }
  // Waiting makes sure that the child is gone, and its file locks with it, before the caller
  // touches the files.
  int status = 0;
  ::waitpid(child, &status, 0);
}

TEST_F(SettingsStoreTest, AReadOnlyFolderWithAJournalButNoSharedMemoryFileStillGivesEveryValue) {
  {
    // Closed normally, so LEVEL 4 and Music 1 are in the main file; the killed copy's 9 and 5 stay
    // in the journal alone.
    auto store = open();
    store->setInt("LEVEL", 4);
    store->setInt("Music", 1);
  }
  setAndGetKilled(path_, {{"LEVEL", 9}, {"BestSteps3", 5}});
  ASSERT_GT(fs::file_size(path_ + "-wal"), 0u);
  // The shared-memory file is an index to the journal that SQLite normally rebuilds. In a
  // read-only folder it cannot be created, so the journal has to be read without it.
  ASSERT_TRUE(fs::remove(path_ + "-shm"));
  const auto answer = testing_support::inPrivateMounts([&]() -> std::string {
    testing_support::ChildChecks check;
    if (!testing_support::mountReadOnly(folder_)) return "could not make the folder read-only";
    auto store = open();
    // A 4 here would mean that the journal was passed over, for that is the value in the main
    // file.
    check.expect(store->getInt("LEVEL") == 9, "LEVEL is " + std::to_string(store->getInt("LEVEL")));
    check.expect(store->getInt("BestSteps3") == 5, "BestSteps3 was not read");
    check.expect(store->getInt("Music") == 1, "Music was not read");
    const std::vector<std::string> lines = services_.takeLogLines();
    check.expect(lines.size() == 1, "not one line: " + std::to_string(lines.size()));
    for (const std::string& line : lines) {
      check.expect(line.find("cannot be written") != std::string::npos, line);
    }
    return check.failures();
  });
  if (!answer) GTEST_SKIP() << "this system gives a test no mount namespace";
  EXPECT_EQ(*answer, "");
  // Once the folder can be written again the store opens as ever, with the same values.
  auto store = open();
  EXPECT_TRUE(store->persistent());
  EXPECT_EQ(store->getInt("LEVEL"), 9);
  EXPECT_EQ(store->getInt("BestSteps3"), 5);
}

TEST_F(SettingsStoreTest, AJournalThatCannotBeReadIsNamedInTheOneWarning) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to take the journal from another user";
  {
    auto store = open();
    store->setInt("LEVEL", 4);
  }
  setAndGetKilled(path_, {{"LEVEL", 9}});
  ASSERT_TRUE(fs::remove(path_ + "-shm"));
  // Another user may read the store and its folder but not the journal, nor write anything.
  fs::permissions(folder_, fs::perms(0755));
  fs::permissions(path_, fs::perms(0644));
  fs::permissions(path_ + "-wal", fs::perms(0600));
  const std::vector<std::string> answers =
      testing_support::runAtOnce({[&](const std::function<void()>&) -> std::string {
        // The group changes first, because a process that has given up root may no longer change
        // it. This must stay within the process started for it, as the test itself needs root
        // afterwards.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) return "could not become nobody";
        testing_support::ChildChecks check;
        auto store = open();
        // The 9 is only in the journal, so the main file's 4 is the newest value this user can
        // read.
        check.expect(store->getInt("LEVEL") == 4, "the older LEVEL was not read");
        const std::vector<std::string> lines = services_.takeLogLines();
        check.expect(lines.size() == 1, "not one line: " + std::to_string(lines.size()));
        for (const std::string& line : lines) {
          check.expect(line.find("not the most recent ones, which wait in " + path_ + "-wal") !=
                           std::string::npos,
                       line);
        }
        return check.failures();
      }});
  EXPECT_EQ(answers[0], "");
  // Back with rights to the journal, the store finds the 9: the restricted opening neither removed
  // the journal nor put the older value in its place.
  EXPECT_EQ(open()->getInt("LEVEL"), 9);
}

TEST_F(SettingsStoreTest, AStoreThatIsALinkToAnythingButARegularFileIsNeverOpened) {
  // Opening a FIFO can block until another process opens its other end, so a store that opened
  // first and checked later could hang here.
  ASSERT_EQ(mkfifo((folder_ / "fifo").c_str(), 0600), 0);
  struct Case {
    const char* what;
    const char* file;  // the store, or one of its journal files
    fs::path target;
    const char* reason;
  };
  // The last two cases leave the store's own path free and link only a file that SQLite would open
  // beside it.
  const Case cases[] = {
      {"store linked to a device", "settings.db", "/dev/zero", "is a link to a device"},
      {"store linked to a FIFO", "settings.db", folder_ / "fifo", "is a link to a FIFO"},
      {"store linked to a folder", "settings.db", "/", "is a link to a folder"},
      {"store linked to nothing", "settings.db", folder_ / "gone", "is a link to nothing"},
      {"journal linked to a device", "settings.db-wal", "/dev/null", "is a link to a device"},
      {"shared memory linked to a device", "settings.db-shm", "/dev/zero", "is a link to a device"},
  };
  for (const Case& c : cases) {
    const fs::path link = folder_ / c.file;
    fs::create_symlink(c.target, link);
    {
      auto store = open();
      EXPECT_FALSE(store->persistent()) << c.what;
      store->setInt("LEVEL", 3);
      EXPECT_EQ(store->getInt("LEVEL"), 3) << c.what;
      const std::vector<std::string> lines = services_.takeLogLines();
      ASSERT_EQ(lines.size(), 1u) << c.what;
      // The line names the link itself, so in the journal cases it points to the journal and not
      // to the store.
      EXPECT_NE(lines[0].find(link.string() + " " + c.reason), std::string::npos) << lines[0];
    }
    // The link must stay as it was: it is not moved aside like a damaged file, and its missing
    // target is not created.
    EXPECT_TRUE(fs::is_symlink(link)) << c.what;
    EXPECT_EQ(fs::read_symlink(link), c.target) << c.what;
    EXPECT_FALSE(fs::exists(folder_ / "gone")) << c.what << ": the link was followed";
    fs::remove(link);
    for (const char* other : {"settings.db", "settings.db-wal", "settings.db-shm"}) {
      // symlink_status looks at the name itself, so a link left dangling would be noticed too.
      // Nothing may remain, or the next case would not start from the same folder.
      EXPECT_FALSE(fs::exists(fs::symlink_status(folder_ / other))) << c.what << ": " << other;
    }
  }
}

}  // namespace
}  // namespace platform
