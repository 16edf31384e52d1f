/*
 * Drives whole games through text scripts and checks what outlasts them: settings carried from one
 * GameApp to the next over the same folder, the log lines a game leaves, and the state that a dump
 * prints as JSON. The tests take a new TempFolder, build options with persistentIn and feed
 * commands to a ScriptDriver, often through play. A restart is imitated by a second GameApp on the
 * same folder, usually once the first has gone out of scope. The simulator test runs the real
 * binary as a process of its own instead.
 */
#include "app/game_app.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/script_driver.h"
#include "support/playthrough.h"
#include "support/private_mounts.h"

namespace app {
namespace {

using testing_support::TempFolder;

// Games built from the same folder share one settings store, which is what the restart tests rest
// on. Tests that need no store switch persistentSettings off again.
GameOptions persistentIn(const TempFolder& folder) {
  GameOptions options;
  options.dataFolder = folder.path();
  options.persistentSettings = true;
  options.echoLog = false;
  // A configuration that is present but empty is not the same as none: the cloud test resets this
  // optional so that the game looks for cloud.conf.
  options.cloud = platform::CloudConfig{};  // offline, whatever the environment says
  return options;
}

// A new driver is made for each call, so a script can go on from an earlier one only through what
// the game itself holds. A failed run ends this helper but not the calling test, whose later
// checks still run.
void play(GameApp& game, const std::string& script) {
  ScriptDriver driver(game);
  std::istringstream lines(script);
  std::ostringstream out, errors;
  ASSERT_TRUE(driver.run(lines, out, errors)) << errors.str();
}

TEST(Settings, ALevelChosenInTheMenuIsRememberedAfterARestart) {
  TempFolder folder;
  {
    // The inner block destroys this game before the second one opens the same store.
    GameApp game(persistentIn(folder));
    play(game, "start\nframes 1\nclick music\nclick level.4\nframes 13");
    EXPECT_EQ(game.engine().sceneName(), "Gameplay");
  }
  GameApp again(persistentIn(folder));
  // The second game is never given a script, so these values can only come from what the first one
  // left in the folder.
  EXPECT_EQ(again.settings().getInt("LEVEL"), 4);
  EXPECT_EQ(again.settings().getInt("Music"), 1);
  EXPECT_EQ(again.settings().getInt("vsMode"), 0);
}

TEST(CloudConfiguration, TheDataFoldersCloudConfNamesTheBucketAndItsProblemsAreWarnedAbout) {
  for (const char* variable : {"TURNSTILE_BUCKET_URL", "TURNSTILE_S3_REGION",
                               "TURNSTILE_S3_ACCESS_KEY", "TURNSTILE_S3_SECRET_KEY"}) {
    // Variables of these names could supply the configuration in place of the file, so they are
    // cleared for the rest of the test process.
    unsetenv(variable);
  }
  TempFolder folder;
  const std::string conf = folder.file("cloud.conf");
  {
    std::ofstream out(conf);
    out << "bucket_url = http://127.0.0.1:9/records\naccess_key = KEY\n"
           "secret_key = a-secret-of-the-player\n";
  }
  // Sets the mode outright, whatever the umask made it: 0644 lets group and others read the file,
  // which is what the warning below is about.
  chmod(conf.c_str(), 0644);
  GameOptions options = persistentIn(folder);
  options.cloud.reset();  // as the front ends do: the configuration decides
  GameApp game(options);
  EXPECT_EQ(game.cloud().bucketUrl(), "http://127.0.0.1:9/records");
  const std::vector<std::string> log = game.services().takeLogLines();
  bool warned = false;
  for (const std::string& line : log) {
    warned = warned || line.find("readable by other users") != std::string::npos;
    // No log line may quote the secret key, the warning about the file included.
    EXPECT_EQ(line.find("a-secret-of-the-player"), std::string::npos) << line;
  }
  EXPECT_TRUE(warned);
}

TEST(Settings, ADamagedStoreDoesNotStopTheGame) {
  TempFolder folder;
  {
    std::ofstream damaged(folder.file("settings.db"), std::ios::binary);
    // The file begins like a SQLite database, but the 4000 bytes of 0x7f after that hold no valid
    // header fields or pages.
    damaged << "SQLite format 3" << std::string(4000, '\x7f');
  }
  GameApp game(persistentIn(folder));
  play(game, "start\nframes 1\nclick level.0\nframes 14");
  EXPECT_EQ(game.engine().sceneName(), "Gameplay");
  EXPECT_EQ(game.settings().getInt("LEVEL"), 0);
  // The first game is still alive here, so the level must have reached the new store without
  // waiting for a shutdown. hasKey is asked because a stored 0 could not be told from a default of
  // 0.
  GameApp again(persistentIn(folder));
  EXPECT_TRUE(again.settings().hasKey("LEVEL")) << "the new store works and persists";
}

TEST(Driver, RealtimeFramesKeepPaceWithTheClock) {
  TempFolder folder;
  GameOptions options = persistentIn(folder);
  options.persistentSettings = false;
  GameApp game(options);
  play(game, "start\nframes 1");
  const std::uint64_t before = game.engine().frameCount();
  const auto started = std::chrono::steady_clock::now();
  play(game, "realtime 0.25");
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(240));
  // A quarter of a second at 60 frames per second is exactly 15 frames. The elapsed time has only
  // a lower bound, so a slow machine does not fail the test.
  EXPECT_EQ(game.engine().frameCount() - before, 15u);
}

TEST(Settings, InAFolderThatCannotBeWrittenThePlayersSettingsHoldWithOneLogLine) {
  TempFolder folder;
  {
    GameApp game(persistentIn(folder));
    play(game, "start\nframes 1\nclick music\nclick level.4\nframes 13");
  }
  // The checks inside collect their failures as text and hand it back, and an answer without a
  // value means that the private mounts could not be had.
  const auto answer = testing_support::inPrivateMounts([&]() -> std::string {
    testing_support::ChildChecks check;
    if (!testing_support::mountReadOnly(folder.path()))
      return "could not make the folder read-only";
    GameApp game(persistentIn(folder));
    check.expect(game.settings().getInt("Music") == 1, "music is on again");
    check.expect(game.settings().getInt("LEVEL") == 4, "the level is forgotten");
    ScriptDriver driver(game);
    // Two clicks on music and a new level change the settings several times while the folder is
    // read-only, yet only one log line about the store may result.
    std::istringstream lines("start\nframes 1\nclick music\nclick music\nclick level.2\nframes 13");
    std::ostringstream out, errors;
    check.expect(driver.run(lines, out, errors), errors.str());
    check.expect(game.engine().sceneName() == "Gameplay", "the level did not start");
    check.expect(game.settings().getInt("LEVEL") == 2, "the chosen level is not kept");
    int storeLines = 0;
    for (const std::string& line : game.services().takeLogLines()) {
      // The comparison adds 0 or 1, so the sum counts the matching lines.
      storeLines += line.find("Settings store") != std::string::npos;
    }
    check.expect(storeLines == 1, std::to_string(storeLines) + " lines about the store");
    return check.failures();
  });
  if (!answer) GTEST_SKIP() << "this system gives a test no mount namespace";
  EXPECT_EQ(*answer, "");
}

TEST(Driver, TheDumpTakesAnyBytesTheGameHoldsAndAStoreWithABadKeyKeepsWorking) {
  TempFolder folder;
  const std::string level = folder.file("level-\xff.txt");
  {
    std::ofstream out(level, std::ios::binary);
    // The literal is split because a hex escape takes in every hex digit that follows, and the E
    // of the exit would become part of it. The bad byte is the third character of the second row,
    // hence 2:3 in the expected report.
    out << "#####\n#1\xfe"
           "E#\n#####\n";
  }
  const std::string script =
      "settings \xff\xfe=3 ok=1\n"
      "levelfile " +
      level +
      " 3\n"
      "start\nframes 1\n"
      "press \xc3\n"
      "text levelnumber \x80\x81\n"
      "dump\n";
  for (int run = 0; run < 2; ++run) {
    // The second run opens the store that the first one wrote the bad key into.
    GameApp game(persistentIn(folder));
    ScriptDriver driver(game);
    // The second run sets nothing, so the 3 and the 1 checked below must have come back from the
    // store.
    std::istringstream lines(run == 0 ? script : "dump\n");
    std::ostringstream out, errors;
    ASSERT_TRUE(driver.run(lines, out, errors)) << errors.str();
    const auto state = nlohmann::json::parse(out.str());
    // Bytes that are not UTF-8 are dumped as U+FFFD, written ef bf bd, one for each bad byte: the
    // two-byte key becomes two of them.
    EXPECT_EQ(state["settings"]["\xef\xbf\xbd\xef\xbf\xbd"], 3) << out.str();
    EXPECT_EQ(state["settings"]["ok"], 1);
    // Only the first script loads the level file, so only its log can hold the report.
    if (run == 0) {
      bool reported = false;
      for (const auto& line : state["log"]) {
        const std::string text = line.get<std::string>();
        reported = reported || text.find(
                                   "level-\xef\xbf\xbd.txt:2:3: unknown map character "
                                   "'\\xfe'") != std::string::npos;
      }
      EXPECT_TRUE(reported) << state["log"].dump();
    }
  }
}

TEST(Driver, ReportsTheLineOfACommandItCannotCarryOut) {
  TempFolder folder;
  GameOptions options = persistentIn(folder);
  options.persistentSettings = false;
  GameApp game(options);
  ScriptDriver driver(game);
  std::istringstream lines("frames 1\nfly away\n");
  std::ostringstream out, errors;
  EXPECT_FALSE(driver.run(lines, out, errors));
  EXPECT_NE(errors.str().find("line 2"), std::string::npos) << errors.str();
}

TEST(Driver, TheSimulatorPlaysAScriptFromStandardInputAndDumpsJson) {
  TempFolder folder;
  const std::string script = folder.file("walk.txt");
  {
    std::ofstream out(script);
    // The step that starts in frame 30 is still under way when the button is released. The 30
    // frames after it let the figure arrive, so its position is a whole cell.
    out << "level 0\nframes 2\npress player1.right\nframes 30\nrelease player1.right\n"
           "frames 30\ndump\n";
  }
  const std::string command = std::string(TURNSTILE_SIM_BINARY) + " < " + script;
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buffer[4096];
  while (std::size_t read = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, read);
  // pclose gives the wait status of the command, and 0 means that it exited normally with code 0.
  EXPECT_EQ(pclose(pipe), 0);
  const auto state = nlohmann::json::parse(output);
  EXPECT_EQ(state["scene"], "Gameplay");
  EXPECT_EQ(state["level"]["countStep"], 3) << "steps start in frames 1, 15 and 30";
  EXPECT_EQ(state["figures"][0]["position"], nlohmann::json::array({4.0, 3.0, 0.0}));
  for (const char* key :
       {"frame", "time", "settings", "menu", "versus", "log", "undo", "boxes", "water"}) {
    EXPECT_TRUE(state.contains(key)) << key;
  }
}

}  // namespace
}  // namespace app
