// Tests of the system services (random numbers, files, the log, the data folder) and of the
// offline cloud storage client.
#include "store/services.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "cloud/cloud_storage.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// A folder of its own for one test, removed afterwards.
class TemporaryFolder {
 public:
  TemporaryFolder() {
    std::string pattern = (fs::temp_directory_path() / "turnstile-services-XXXXXX").string();
    // mkdtemp writes the chosen name over the six X's, so it needs a writable string. If it fails,
    // path_ stays empty and the destructor has nothing to remove.
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TemporaryFolder() {
    // The overload with an error code does not report a failed removal by throwing, which would
    // end the program from inside a destructor.
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  // Two copies would each remove the same folder, the first while the second might still be using
  // it.
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  const fs::path& path() const { return path_; }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  fs::path path_;
};

// Sets or clears an environment variable for one test and puts the old value back afterwards.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const char* value) : name_(name) {
    // The old value is copied at once, because the pointer from getenv may stop being valid when
    // the variable is changed below. An unset variable leaves previous_ empty, which is different
    // from a variable set to empty text.
    if (const char* old = std::getenv(name)) previous_ = old;
    // A null value clears the variable, while "" leaves it set but empty.
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnvironment() {
    if (previous_) {
      setenv(name_, previous_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  // Only the pointer is kept, so the name has to outlive this object; the tests pass string
  // literals.
  const char* name_;
  std::optional<std::string> previous_;
};

TEST(ServicesRandom, RandomRangeStaysWithinItsBounds) {
  // The upper bound is exclusive, so {0, 1} can only give 0. The last range spans 2^32 - 1 values,
  // more than an int can hold, so computing its width as an int would overflow.
  const std::pair<int, int> ranges[] = {{0, 1},
                                        {0, 2},
                                        {-5, 5},
                                        {3, 10},
                                        {INT_MIN, INT_MIN + 3},
                                        {INT_MAX - 3, INT_MAX},
                                        {INT_MIN, INT_MAX}};
  Services services;
  services.seed(7);
  for (const auto& [low, high] : ranges) {
    for (int draw = 0; draw < 2000; ++draw) {
      const int value = services.randomRange(low, high);
      ASSERT_GE(value, low) << "[" << low << ", " << high << ")";
      ASSERT_LT(value, high) << "[" << low << ", " << high << ")";
    }
  }
}

TEST(ServicesRandom, EmptyOrReversedRangeAnswersItsMinimum) {
  Services services;
  // With no value to choose from, the first bound is the answer even when it is the larger one:
  // {7, 3} gives 7.
  const std::pair<int, int> ranges[] = {{5, 5}, {7, 3}, {0, 0}, {INT_MAX, INT_MIN}, {-1, -9}};
  for (const auto& [low, high] : ranges) {
    EXPECT_EQ(services.randomRange(low, high), low) << "[" << low << ", " << high << ")";
  }
}

TEST(ServicesRandom, SameSeedGivesTheSameSequenceAndAnotherSeedADifferentOne) {
  // Each call builds a new Services, so the two lists can agree only through the seed and not
  // through state left by earlier draws.
  auto draws = [](unsigned seed) {
    Services services;
    services.seed(seed);
    std::vector<int> values;
    for (int i = 0; i < 64; ++i) values.push_back(services.randomRange(0, 1000));
    return values;
  };
  EXPECT_EQ(draws(42), draws(42));
  EXPECT_NE(draws(42), draws(43));

  // Reseeding restarts the sequence of a running instance.
  Services services;
  services.seed(42);
  const int first = services.randomRange(0, 1000000);
  // This draw moves the sequence on, so the seed below has to take it back to the start instead of
  // just carrying on from the first value.
  services.randomRange(0, 1000000);
  services.seed(42);
  EXPECT_EQ(services.randomRange(0, 1000000), first);
}

TEST(ServicesRandom, SmallRangeProducesEveryValueInIt) {
  Services services;
  services.seed(3);
  std::set<int> seen;
  // Five values are possible, since 3 itself is excluded. With even draws the chance of missing a
  // given one in 400 is 0.8^400, about 10^-39, so a gap means the range is cut short.
  for (int draw = 0; draw < 400; ++draw) seen.insert(services.randomRange(-2, 3));
  EXPECT_EQ(seen, (std::set<int>{-2, -1, 0, 1, 2}));
}

TEST(ServicesReachability, FixedValueOverridesTheNetworkInBothDirections) {
  Services services;
  // Both answers are tried because the machine's real connection could agree with one of them by
  // chance, but not with both.
  services.setInternetReachable(true);
  EXPECT_TRUE(services.internetReachable());
  services.setInternetReachable(false);
  EXPECT_FALSE(services.internetReachable());
}

TEST(ServicesLog, LinesFromSeveralThreadsAreAllCapturedInEachThreadsOrder) {
  Services services;
  services.setEchoToStderr(false);
  // The 8 * 500 = 4000 lines must fit within Services::kCapturedLogLines. Beyond that limit the
  // oldest lines are dropped and the size check below fails.
  constexpr int kThreads = 8;
  constexpr int kLinesPerThread = 500;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // The thread number is captured by value because the loop goes on changing t while earlier
    // threads run. The log itself is shared by reference and outlives the threads, which are
    // joined below.
    threads.emplace_back([&services, t] {
      for (int n = 0; n < kLinesPerThread; ++n) {
        services.log(std::to_string(t) + ":" + std::to_string(n));
      }
    });
  }
  // Lines may be taken only after every thread has finished, or the count would depend on timing.
  for (std::thread& thread : threads) thread.join();

  const std::vector<std::string> lines = services.takeLogLines();
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kLinesPerThread));
  // Lines of different threads may mix freely, but each thread's own numbers must rise by one.
  // "3:17" is accepted only when nextExpected[3] is 17, and then makes it 18, so a lost, doubled
  // or swapped line shows up.
  std::vector<int> nextExpected(kThreads, 0);
  for (const std::string& line : lines) {
    const std::size_t colon = line.find(':');
    ASSERT_NE(colon, std::string::npos) << line;
    const int thread = std::stoi(line.substr(0, colon));
    const int number = std::stoi(line.substr(colon + 1));
    ASSERT_EQ(number, nextExpected[thread]) << "thread " << thread << " out of order";
    ++nextExpected[thread];
  }
  EXPECT_TRUE(services.takeLogLines().empty());
}

TEST(ServicesLog, TakingTheLinesClearsThemAndLaterLinesAreKeptAgain) {
  Services services;
  services.setEchoToStderr(false);
  services.log("first");
  services.log("second");
  EXPECT_EQ(services.takeLogLines(), (std::vector<std::string>{"first", "second"}));
  EXPECT_TRUE(services.takeLogLines().empty());
  services.log("third");
  EXPECT_EQ(services.takeLogLines(), (std::vector<std::string>{"third"}));
}

TEST(ServicesLog, EchoToStderrCanBeSilencedWhileLinesAreStillCaptured) {
  Services services;
  testing::internal::CaptureStderr();
  // Nothing has set the echo yet, so this line also checks that a new Services writes to stderr by
  // default.
  services.log("echoed line");
  services.setEchoToStderr(false);
  services.log("silent line");
  const std::string echoed = testing::internal::GetCapturedStderr();
  // The echo ends the line with a newline; the captured copy below has none.
  EXPECT_EQ(echoed, "echoed line\n");
  EXPECT_EQ(services.takeLogLines(), (std::vector<std::string>{"echoed line", "silent line"}));
}

TEST(ServicesLog, WarningsReachStderrWhileTheDevelopmentLogIsKeptBack) {
  Services services;
  // The two switches differ in reach: this one holds back log() but lets warn() through, while
  // setEchoToStderr(false) silences both. Neither affects what takeLogLines() returns, so all five
  // lines are expected there in the order they were made.
  services.setEchoDevelopmentLog(false);
  testing::internal::CaptureStderr();
  services.log("OnStartup()");
  services.warn("Music is off");
  services.setEchoDevelopmentLog(true);
  services.log("Downloading");
  services.setEchoToStderr(false);
  services.warn("silenced warning");
  services.log("silenced line");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Music is off\nDownloading\n");
  EXPECT_EQ(services.takeLogLines(),
            (std::vector<std::string>{"OnStartup()", "Music is off", "Downloading",
                                      "silenced warning", "silenced line"}));
}

TEST(ServicesFiles, AnOldDataFolderIsMovedUpWithoutOverwritingAnything) {
  struct Case {
    const char* name;
    std::vector<std::string> old;      // files in the old folder
    std::vector<std::string> present;  // files the new folder has already
    // Has to be listed in sorted order, because the answer is sorted before the comparison.
    std::vector<std::string> moved;    // what moves up
    std::vector<std::string> kept;     // what the one warning names as left in the old folder
  };
  // The store and its journals move together or not at all, and one of them already present in the
  // new folder is enough to hold the group back. versus.txt is decided on its own, so it can move
  // while the store stays.
  const Case cases[] = {
      {"everything moves",
       {"settings.db", "settings.db-shm", "settings.db-wal", "versus.txt"},
       {},
       {"settings.db", "settings.db-shm", "settings.db-wal", "versus.txt"},
       {}},
      {"the new folder's file wins",
       {"settings.db", "versus.txt"},
       {"settings.db"},
       {"versus.txt"},
       {"settings.db"}},
      // The old journal beside the new store would be played into it at the next start.
      {"a store's journal stays with its store",
       {"settings.db", "settings.db-shm", "settings.db-wal", "versus.txt"},
       {"settings.db"},
       {"versus.txt"},
       {"settings.db", "settings.db-shm", "settings.db-wal"}},
      {"a journal the new folder has keeps the whole store back",
       {"settings.db", "settings.db-wal"},
       {"settings.db-wal"},
       {},
       {"settings.db", "settings.db-wal"}},
      {"a journal without its store stays",
       {"settings.db-wal", "settings.db-journal", "versus.txt"},
       {},
       {"versus.txt"},
       {"settings.db-journal", "settings.db-wal"}},
      {"nothing to move", {}, {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryFolder folder;
    const fs::path old = folder.path() / "Turnstile";
    fs::create_directories(old);
    Services services;
    services.setEchoToStderr(false);
    for (const std::string& name : c.old) {
      // Each file's text says which folder it began in, so the checks below can tell a moved file
      // from one that was there already or was overwritten.
      ASSERT_TRUE(services.writeText((old / name).string(), "old " + name));
    }
    for (const std::string& name : c.present) {
      ASSERT_TRUE(services.writeText(folder.file(name), "new " + name));
    }
    std::vector<std::string> moved =
        moveOldDataFolder(old.string(), folder.path().string(), services);
    // The order in which files are moved is not part of what is tested.
    std::sort(moved.begin(), moved.end());
    EXPECT_EQ(moved, c.moved);
    for (const std::string& name : c.moved) {
      EXPECT_EQ(services.readText(folder.file(name)), "old " + name) << name;
    }
    for (const std::string& name : c.present) {
      EXPECT_EQ(services.readText(folder.file(name)), "new " + name) << name;
    }
    for (const std::string& name : c.kept) {
      EXPECT_EQ(services.readText((old / name).string()), "old " + name) << "kept: " << name;
      // A missing file reads as nullopt, which also differs from the old text. The check therefore
      // passes both when the new folder has its own file and when it has none.
      EXPECT_NE(services.readText(folder.file(name)), "old " + name) << "moved: " << name;
    }
    // The old folder goes away once nothing is left in it, and that includes the case where it was
    // empty from the start.
    EXPECT_EQ(fs::exists(old), !c.kept.empty());
    std::vector<std::string> warnings;
    for (const std::string& line : services.takeLogLines()) {
      // Lines that begin with "Moved" tell of success and are passed over; other lines naming the
      // old folder count as warnings.
      if (line.find(old.string()) != std::string::npos && line.find("Moved") != 0) {
        warnings.push_back(line);
      }
    }
    // One warning covers all the files left behind, even when there are three, and there is none
    // when everything moved. Stopping here on a wrong count also keeps warnings[0] below from
    // reading an empty list.
    ASSERT_EQ(warnings.size(), c.kept.empty() ? 0u : 1u);
    for (const std::string& name : c.kept) {
      EXPECT_NE(warnings[0].find(name), std::string::npos) << name << " in " << warnings[0];
    }
  }
  Services services;
  // A missing old folder is an ordinary start with nothing to move, and gives an empty list.
  EXPECT_TRUE(moveOldDataFolder("/no/such/folder", "/tmp", services).empty());
}

TEST(ServicesFiles, WrittenTextReadsBackByteForByte) {
  TemporaryFolder folder;
  Services services;
  std::string large(300 * 1024, '\0');
  // The bytes repeat only every 251 positions, which does not line up with buffers sized in powers
  // of two, so a block lost, doubled or swapped would change the text. Zero bytes and line ends
  // occur among them too.
  for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 31 % 251);
  // The length 11 is given because a plain C string would end at the first zero byte. The other
  // texts would be altered by any conversion of line ends or character encoding on the way out or
  // in.
  const std::string contents[] = {
      "",
      "one line\n",
      std::string("nul\0inside\0", 11),
      "windows\r\nline ends\r\n",
      "\xff\xfe high bytes \x80",
      large,
  };
  // One path serves for all the texts, so each write after the first also replaces an existing
  // file.
  const std::string path = folder.file("text.txt");
  for (const std::string& text : contents) {
    ASSERT_TRUE(services.writeText(path, text));
    EXPECT_TRUE(services.fileExists(path));
    const std::optional<std::string> read = services.readText(path);
    // The empty text must come back as a present, empty string and not as nullopt, which stands
    // for a file that could not be read.
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->size(), text.size());
    // Compared inside EXPECT_TRUE so that a failure does not print 300 KiB of bytes.
    EXPECT_TRUE(*read == text);
  }
}

TEST(ServicesFiles, WritingReplacesTheWholeFileAndLeavesNoTemporaryFileBehind) {
  TemporaryFolder folder;
  Services services;
  const std::string path = folder.file("records.json");
  ASSERT_TRUE(services.writeText(path, std::string(10000, 'x')));
  // Five characters over ten thousand: writing into the old file without cutting it would leave
  // 9995 of the old ones at the end.
  ASSERT_TRUE(services.writeText(path, "short"));
  EXPECT_EQ(services.readText(path), std::optional<std::string>("short"));
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder.path())) {
    names.push_back(entry.path().filename().string());
  }
  // The listing has to hold the target alone, which shows that any file used on the way was
  // renamed or removed.
  EXPECT_EQ(names, (std::vector<std::string>{"records.json"}));
}

TEST(ServicesFiles, WritingWhereNoFileCanBeMadeFailsWithoutTouchingAnything) {
  TemporaryFolder folder;
  Services services;
  ASSERT_TRUE(services.writeText(folder.file("plain"), "keep me"));
  // The inner folder makes "sub" non-empty, so not even a removal of empty folders could clear the
  // way for a file of that name.
  fs::create_directories(folder.path() / "sub" / "inner");
  const std::string targets[] = {
      folder.file("sub"),  // a folder with something in it cannot be replaced by a file
      folder.file("missing-folder/file.txt"),
      folder.file("plain/inside.txt"),  // a file used as a folder
      "",
  };
  for (const std::string& target : targets) {
    EXPECT_FALSE(services.writeText(target, "text")) << target;
  }
  EXPECT_EQ(services.readText(folder.file("plain")), std::optional<std::string>("keep me"));
  // Writing does not create missing parent folders; that is left to the caller.
  EXPECT_FALSE(fs::exists(folder.file("missing-folder")));
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder.path())) ++entries;
  EXPECT_EQ(entries, 2u);  // "plain" and "sub", and no temporary file left behind
}

TEST(ServicesFiles, MissingFilesAndFoldersReadAsNothing) {
  TemporaryFolder folder;
  Services services;
  fs::create_directory(folder.path() / "sub");
  EXPECT_FALSE(services.fileExists(folder.file("missing.txt")));
  EXPECT_FALSE(services.readText(folder.file("missing.txt")).has_value());
  EXPECT_FALSE(services.fileExists(folder.file("sub")));
  EXPECT_FALSE(services.readText(folder.file("sub")).has_value());
  // Opening the stream creates the file, and the temporary closes it at the end of the statement,
  // leaving zero bytes on disk.
  std::ofstream(folder.file("empty.txt")).flush();
  EXPECT_TRUE(services.fileExists(folder.file("empty.txt")));
  // An empty file is a successful read, unlike the missing file and the folder above.
  EXPECT_EQ(services.readText(folder.file("empty.txt")), std::optional<std::string>(""));
}

TEST(ServicesFiles, WhatIsNotARegularFileOfSaneSizeIsRefusedWithItsReasonWithoutWaiting) {
  TemporaryFolder folder;
  Services services;
  fs::create_directory(folder.path() / "sub");
  // A FIFO would block an open for reading until a writer comes, and a device gives bytes for
  // ever; neither may stop the game.
  ASSERT_EQ(mkfifo(folder.file("fifo").c_str(), 0600), 0);
  // Links are judged by what they lead to, so each one below expects the same reason as its
  // target.
  fs::create_symlink("/dev/zero", folder.path() / "zero-link");
  fs::create_symlink(folder.path() / "fifo", folder.path() / "fifo-link");
  // Creating a link does not need its target to exist. This one leads nowhere, and reading it must
  // give the same reason as a missing file.
  fs::create_symlink(folder.path() / "gone", folder.path() / "dangling-link");
  {
    // The inner block closes the stream, so all the bytes are in the file before it is read below.
    std::ofstream big(folder.file("big.txt"), std::ios::binary);
    // One byte over the limit is refused, while the next file, exactly at the limit, must still be
    // read in full.
    big << std::string(Services::kTextFileLimit + 1, 'x');
  }
  {
    std::ofstream limit(folder.file("limit.txt"), std::ios::binary);
    limit << std::string(Services::kTextFileLimit, 'y');
  }
  struct Case {
    std::string path;
    const char* reason;
  };
  const Case cases[] = {
      {folder.file("missing.txt"), "there is no such file"},
      {folder.file("sub"), "it is a folder"},
      {folder.file("fifo"), "it is a FIFO, not a regular file"},
      {folder.file("fifo-link"), "it is a FIFO, not a regular file"},
      {"/dev/zero", "it is a device, not a regular file"},
      {folder.file("zero-link"), "it is a device, not a regular file"},
      {folder.file("dangling-link"), "there is no such file"},
      {folder.file("big.txt"), "it is larger than 1 MiB"},
  };
  for (const Case& c : cases) {
    std::string whyNot;
    EXPECT_FALSE(services.readText(c.path, &whyNot).has_value()) << c.path;
    // The reason is compared word for word, so a change to the wording in Services has to be made
    // here as well.
    EXPECT_EQ(whyNot, c.reason) << c.path;
  }
  std::string whyNot;
  const std::optional<std::string> atTheLimit =
      services.readText(folder.file("limit.txt"), &whyNot);
  ASSERT_TRUE(atTheLimit.has_value()) << whyNot;
  EXPECT_EQ(atTheLimit->size(), Services::kTextFileLimit);
  // The third argument replaces the default limit for this call, so the file just accepted is now
  // refused. The reason names the limit in bytes here, where the default one was given as 1 MiB.
  EXPECT_FALSE(services.readText(folder.file("limit.txt"), &whyNot, 1000).has_value());
  EXPECT_EQ(whyNot, "it is larger than 1000 bytes");
}

TEST(ServicesDataFolder, EnvironmentVariableWinsAndIsCreatedWithoutItsTrailingSlash) {
  TemporaryFolder folder;
  // Neither "player" nor "data" exists yet, so both levels have to be created.
  const std::string wanted = folder.file("player/data");
  // setenv copies the text, so the temporary string with the slash may go at the end of this
  // statement.
  ScopedEnvironment environment("TURNSTILE_DATA_DIR", (wanted + "/").c_str());
  EXPECT_EQ(resolveDataFolder(folder.file("fallback")), wanted);
  EXPECT_TRUE(fs::is_directory(wanted));
  // The fallback must not even be created when the variable gives a usable folder.
  EXPECT_FALSE(fs::exists(folder.file("fallback")));
}

TEST(ServicesDataFolder, UnsetOrEmptyVariableUsesTheFallback) {
  const char* values[] = {nullptr, ""};
  for (const char* value : values) {
    TemporaryFolder folder;
    // Declared after the folder, so the variable is put back before the folder it concerns is
    // removed.
    ScopedEnvironment environment("TURNSTILE_DATA_DIR", value);
    const std::string fallback = folder.file("pref");
    // The trailing slash is dropped from the fallback as well, so callers can add "/" and a file
    // name whichever way the folder was chosen.
    EXPECT_EQ(resolveDataFolder(fallback + "/"), fallback);
    EXPECT_TRUE(fs::is_directory(fallback));
  }
}

TEST(ServicesDataFolder, ExistingFolderIsUsedAsItIs) {
  TemporaryFolder folder;
  ScopedEnvironment environment("TURNSTILE_DATA_DIR", folder.path().c_str());
  std::ofstream(folder.file("records.json")) << "{}";
  EXPECT_EQ(resolveDataFolder("unused"), folder.path().string());
  // The file placed there beforehand must survive, since a player's data may already be in the
  // folder.
  EXPECT_TRUE(fs::exists(folder.file("records.json")));
}

TEST(ServicesDataFolder, FolderThatCannotBeCreatedFallsBackToTheWorkingFolder) {
  TemporaryFolder folder;
  // "plain" is a regular file, so no folder can be made beneath it, whatever rights the test runs
  // with.
  std::ofstream(folder.file("plain")) << "a file in the way";
  ScopedEnvironment environment("TURNSTILE_DATA_DIR", folder.file("plain/data").c_str());
  // The fallback passed in is not tried when the variable is set but unusable; the answer goes
  // straight to the working folder.
  EXPECT_EQ(resolveDataFolder("unused"), ".");
}

// A client that only records what it was asked, to see what references forward.
class RecordingCloudStorage : public CloudStorage {
 public:
  void download(const std::string& objectUrl, const std::string& localPath,
                TransferCompletion done) override {
    // Object first, then local path; upload below takes them the other way round. The arrow in
    // each recorded line runs from source to target, so swapped arguments would show.
    calls.push_back("download " + objectUrl + " -> " + localPath);
    // Completes before returning, so a test can count completions without waiting. The check
    // allows a transfer started without a completion, as calling an empty std::function throws.
    if (done) done(TransferResult{});
  }
  void upload(const std::string& localFileUrl, const std::string& objectUrl,
              TransferCompletion done) override {
    calls.push_back("upload " + localFileUrl + " -> " + objectUrl);
    if (done) done(TransferResult{});
  }
  std::vector<std::string> calls;
};

TEST(ServicesCloudStorage, ChildJoinsWithExactlyOneSlash) {
  RecordingCloudStorage client;
  struct Case {
    const char* base;
    const char* name;
    const char* expected;
  };
  const Case cases[] = {
      {"gs://bucket", "levels", "gs://bucket/levels"},
      {"gs://bucket/", "levels", "gs://bucket/levels"},
      {"gs://bucket", "/levels", "gs://bucket/levels"},
      {"gs://bucket/", "/levels", "gs://bucket/levels"},
      {"gs://", "bucket", "gs://bucket"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(client.referenceFromUrl(c.base).child(c.name).url(), c.expected)
        << c.base << " + " << c.name;
  }
  // A child is itself a reference and can be extended again, one level at a time.
  EXPECT_EQ(client.referenceFromUrl("gs://b").child("levels").child("one.txt").url(),
            "gs://b/levels/one.txt");
}

TEST(ServicesCloudStorage, ReferencesForwardTransfersToTheirClient) {
  RecordingCloudStorage client;
  const StorageReference object = client.referenceFromUrl("gs://b").child("records.json");
  int completions = 0;
  object.downloadToFile("/data/records.json", [&](const TransferResult&) { ++completions; });
  object.putFile("file:///data/records.json", [&](const TransferResult&) { ++completions; });
  EXPECT_EQ(client.calls,
            (std::vector<std::string>{"download gs://b/records.json -> /data/records.json",
                                      "upload file:///data/records.json -> gs://b/records.json"}));
  EXPECT_EQ(completions, 2);
}

TEST(ServicesCloudStorage, OfflineTransfersFailAtOnceOnTheCallingThread) {
  OfflineCloudStorage client;
  const StorageReference object = client.referenceFromUrl("gs://b/records.json");
  const std::thread::id caller = std::this_thread::get_id();
  std::vector<TransferResult> results;
  auto record = [&](const TransferResult& result) {
    // Together with the size checks after each call, this proves that the completion runs inside
    // the call and is not handed to another thread or kept for later.
    EXPECT_EQ(std::this_thread::get_id(), caller);
    results.push_back(result);
  };
  object.downloadToFile("/tmp/never-written", record);
  ASSERT_EQ(results.size(), 1u);  // before the call returned
  object.putFile("file:///tmp/never-read", record);
  ASSERT_EQ(results.size(), 2u);
  // An upload that would merge with the stored object fails in the same way as the plain
  // transfers, with the same description and a single completion.
  object.putFileMerged(
      "file:///tmp/never-read", [](const std::string&, const std::string&) { return ""; }, record);
  ASSERT_EQ(results.size(), 3u);
  for (const TransferResult& result : results) {
    // Having no bucket counts as a failure and not as a cancellation, so a caller can tell it from
    // a transfer that was stopped on purpose.
    EXPECT_TRUE(result.failed);
    EXPECT_FALSE(result.cancelled);
    EXPECT_FALSE(result.succeeded());
    EXPECT_EQ(result.description, "no cloud bucket is configured");
  }
  // A failed download must not leave even an empty file at its target.
  EXPECT_FALSE(fs::exists("/tmp/never-written"));
  // A transfer started without a completion is simply dropped.
  object.downloadToFile("/tmp/never-written", nullptr);
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

TEST(ServicesLog, KeepsOnlyTheNewestLinesWhenNobodyTakesThem) {
  Services services;
  services.setEchoToStderr(false);
  for (std::size_t i = 0; i < Services::kCapturedLogLines + 10; ++i) {
    services.log(std::to_string(i));
  }
  const std::vector<std::string> lines = services.takeLogLines();
  // Stops the test on a wrong count, because front() and back() must not be called on an empty
  // list.
  ASSERT_EQ(lines.size(), Services::kCapturedLogLines);
  EXPECT_EQ(lines.front(), "10");
  EXPECT_EQ(lines.back(), std::to_string(Services::kCapturedLogLines + 9));
}

}  // namespace
}  // namespace platform
