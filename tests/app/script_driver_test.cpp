// Tests of the headless driver's script reader: numbers read strictly and within bounds, extra
// words refused, and files that cannot be read told apart from levels that are broken.
#include "app/script_driver.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "scenes/level_library.h"
#include "support/playthrough.h"

namespace app {
namespace {

using testing_support::headlessOptions;
using testing_support::TempFolder;

// What one script left behind. The two streams stay apart so that a dump in out can be parsed as
// JSON on its own.
struct Outcome {
  bool ran = false;
  std::string errors;
  std::string out;
};

// Asserts nothing itself, because for many callers a refused script is the expected result.
Outcome runScript(GameApp& game, const std::string& script) {
  ScriptDriver driver(game);
  std::istringstream lines(script);
  std::ostringstream out, errors;
  Outcome outcome;
  outcome.ran = driver.run(lines, out, errors);
  outcome.errors = errors.str();
  outcome.out = out.str();
  return outcome;
}

// Every script in the table must fail, with an error that names the right line and contains the
// given text. The cases cover words in the wrong notation, values just past a bound, missing words
// and words too many.
TEST(ScriptReader, NumbersAndWordsThatAreNotWhatACommandTakesAreErrorsOfTheirLine) {
  TempFolder folder;
  { std::ofstream(folder.file("level.txt")) << "#1E#\n"; }
  const std::string level = folder.file("level.txt");
  struct Case {
    std::string script;
    const char* error;  // what the error line says after "script line N: "
    // Counted from 1. Where it is above 1, the earlier lines are valid and only prepare the one
    // that fails.
    int line;
  };
  // Several cases sit one past a limit: 10000001 frames, seed 4294967296 (2 to the 32nd) and level
  // 2147483648 (2 to the 31st). The wait of 1000.1 seconds fails by its product instead: at 0.0001
  // seconds a frame it would take 10001000 frames, more than the 10000000 allowed. A negative
  // number is within the range of level but not of levelfile.
  const Case cases[] = {
      {"frames 1e12",
       "frames: a number of frames must be a whole number from 0 to 10000000, "
       "not '1e12'",
       1},
      {"frames 2.7", "not '2.7'", 1},
      {"frames 0x10", "not '0x10'", 1},
      {"frames -1", "not '-1'", 1},
      {"frames 10000001", "from 0 to 10000000", 1},
      {"frames", "frames needs a number of frames", 1},
      {"frames 3 4", "frames takes no more words, got '4'", 1},
      {"dt 1e-50", "dt: seconds must be a number from 0.0001 to 1, not '1e-50'", 1},
      {"dt 1e39", "not '1e39'", 1},
      {"dt 0", "not '0'", 1},
      {"dt 0.00001", "not '0.00001'", 1},
      {"dt 1.5", "not '1.5'", 1},
      {"dt inf", "not 'inf'", 1},
      {"wait -1", "wait: seconds must be a number from 0 to", 1},
      {"wait 1e3", "not '1e3'", 1},
      {"frames 1\ndt 0.0001\nwait 1000.1", "are more than 10000000 frames", 3},
      {"seed -1", "seed: a seed must be a whole number from 0 to 4294967295", 1},
      {"seed 4294967296", "not '4294967296'", 1},
      {"seed 1.5", "not '1.5'", 1},
      {"level 99999999999",
       "level: a level number must be a whole number from -2147483648 to "
       "2147483647, not '99999999999'",
       1},
      {"level 3abc", "not '3abc'", 1},
      {"level 1 2", "level takes no more words, got '2'", 1},
      {"levelfile " + level + " 3abc", "levelfile: the level must be a whole number", 1},
      {"levelfile " + level + " 2147483648", "not '2147483648'", 1},
      {"levelfile " + level + " -2", "levelfile: the level must be a whole number from 0 to", 1},
      {"levelfile " + level + " 1 2", "levelfile takes no more words, got '2'", 1},
      {"levelfile", "levelfile needs a file", 1},
      {"key up down", "key takes no more words, got 'down'", 1},
      {"start\nframes 1\nclick music now", "click takes no more words, got 'now'", 3},
      {"dump now", "dump takes no more words", 1},
      {"start now", "start takes no more words", 1},
      {"settings volume=1.5e5", "settings: the value of volume must be a number", 1},
      {"settings LEVEL=99999999999", "settings: the value of LEVEL must be a whole number", 1},
      {"settings LEVEL=0x1", "not '0x1'", 1},
      {"settings LEVEL=", "not ''", 1},
      {"tap 1", "tap needs a cell y", 1},
      {"tap 1.5 2", "tap: a cell x must be a whole number", 1},
      {"tap 1 100001", "tap: a cell y must be a whole number from -100000 to 100000", 1},
      {"tap 1 2 3", "tap takes no more words, got '3'", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    // Each case gets its own game, so a frame length or a setting changed by one script cannot
    // carry over into the next.
    GameApp game(headlessOptions(folder));
    const Outcome outcome = runScript(game, c.script);
    EXPECT_FALSE(outcome.ran);
    // The line prefix and the message are looked for separately, which lets a case give only the
    // telling part of its message, such as the quoted word.
    EXPECT_NE(outcome.errors.find("script line " + std::to_string(c.line) + ": "),
              std::string::npos)
        << outcome.errors;
    EXPECT_NE(outcome.errors.find(c.error), std::string::npos) << outcome.errors;
  }
}

// The counterpart of the refusals above: the bounds themselves belong to the ranges. Only
// acceptance is checked, not what the game then does with the values.
TEST(ScriptReader, NumbersAtTheEndsOfTheirRangesAreTaken) {
  TempFolder folder;
  { std::ofstream(folder.file("level.txt")) << "#1E#\n"; }
  // The pairs of commands try both ends where they can, as with seed 4294967295 and then 0, while
  // the settings line holds the lowest and the highest 32-bit integer together with a negative
  // decimal.
  const std::string scripts[] = {
      "frames 0",
      "dt 1\nframes 2",
      "dt 0.0001\nframes 2",
      "seed 4294967295\nseed 0",
      "settings LEVEL=-2147483648 other=2147483647 volume=-0.5",
      "level 2147483647\nframes 2",
      "levelfile " + folder.file("level.txt") + " 2147483647\nstart\nframes 2\ndump",
  };
  for (const std::string& script : scripts) {
    SCOPED_TRACE(script);
    GameApp game(headlessOptions(folder));
    const Outcome outcome = runScript(game, script);
    EXPECT_TRUE(outcome.ran) << outcome.errors;
  }
}

// Two kinds of failure are kept apart. A file that cannot be read stops the script with an error,
// while a file that is read but holds a bad map lets the script go on and is reported in the
// game's log.
TEST(ScriptReader, AFileThatCannotBeReadIsAnErrorAndABrokenLevelIsLoadedAsTheGameLoadsIt) {
  TempFolder folder;
  { std::ofstream(folder.file("broken.txt")) << "#1?E#\n"; }
  struct Unreadable {
    std::string file;
    const char* reason;
  };
  // The device matters because /dev/zero never comes to an end: a reader that did not look at the
  // kind of file first would go on reading it forever.
  const Unreadable unreadable[] = {
      {folder.file("missing.txt"), "there is no such file"},
      {folder.path(), "it is a folder"},
      {"/dev/zero", "it is a device, not a regular file"},
  };
  for (const Unreadable& u : unreadable) {
    GameApp game(headlessOptions(folder));
    const Outcome outcome = runScript(game, "levelfile " + u.file + " 3\nframes 1");
    EXPECT_FALSE(outcome.ran) << u.file;
    EXPECT_NE(
        outcome.errors.find("script line 1: " + u.file + ": cannot read the file: " + u.reason),
        std::string::npos)
        << outcome.errors;
  }
  if (::geteuid() != 0) {  // root reads whatever it likes
    std::ofstream(folder.file("secret.txt")) << "#1E#\n";
    // Mode 0 takes the read permission from the owner too, so opening the file fails even for the
    // user who just made it.
    ASSERT_EQ(::chmod(folder.file("secret.txt").c_str(), 0), 0);
    GameApp game(headlessOptions(folder));
    // The level number is left out here, and the error is still about the file.
    const Outcome outcome = runScript(game, "levelfile " + folder.file("secret.txt"));
    EXPECT_FALSE(outcome.ran);
    EXPECT_NE(outcome.errors.find("permission denied"), std::string::npos) << outcome.errors;
  }

  GameApp game(headlessOptions(folder));
  // The script runs to its end, so the dump is there to be parsed, and the complaint is looked for
  // in its log and not in the errors.
  const Outcome outcome =
      runScript(game, "levelfile " + folder.file("broken.txt") + " 3\nstart\nframes 1\ndump");
  EXPECT_TRUE(outcome.ran) << outcome.errors;
  const auto state = nlohmann::json::parse(outcome.out);
  int lines = 0;
  for (const auto& line : state["log"]) {
    // The whole line is compared, not a part of it. The position 1:3 is the question mark, third
    // character of the only row, and the count must be exactly one although the game is started
    // after the load.
    lines += line.get<std::string>() == folder.file("broken.txt") +
                                            ":1:3: unknown map character '?' (the legend is "
                                            "#.~E1234+-| and a-z)";
  }
  EXPECT_EQ(lines, 1) << state["log"];
  EXPECT_FALSE(state["buttons"].contains("level.3")) << "the broken level is not offered";
  // These options otherwise provide a shipped level 3. The broken file takes its place, and the
  // game does not fall back to the shipped one.
  EXPECT_EQ(game.levels().level(3), nullptr);
}

TEST(ScriptReader, TheSimulatorExitsNonZeroOnANumberItCannotTake) {
  TempFolder folder;
  const std::string script = folder.file("script.txt");
  { std::ofstream(script) << "frames 1\nframes 1e12\n"; }
  // The script is passed as an argument here, not on standard input. Error output is joined to
  // standard output because popen reads only the latter.
  const std::string command = std::string(TURNSTILE_SIM_BINARY) + " " + script + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buffer[4096];
  while (std::size_t read = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, read);
  const int status = pclose(pipe);
  // The wait status is not the exit code itself, so it has to be taken apart: the process must
  // have ended by itself, not by a signal, and with code 1.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_NE(output.find("script line 2: frames:"), std::string::npos) << output;
}

}  // namespace
}  // namespace app
