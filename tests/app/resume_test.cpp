// A level left half-played comes back as it was: the headless driver, a process of its own,
// plays part of a shipped solution and is killed (no clean exit, nothing said to it); a second
// one continues from the menu, must show that very board, and finishes the rest in exactly par.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "app/solution_replay.h"
#include "scenes/level_library.h"
#include "support/device_run.h"
#include "support/playthrough.h"

namespace app {
namespace {

using nlohmann::json;
using testing_support::DeviceRun;
using testing_support::TempFolder;

std::string withoutSpaces(const std::string& moves) {
  std::string letters;
  for (const char c : moves) {
    if (c != ' ') letters += c;
  }
  return letters;
}

// Runs the driver on `script` in `folder` until it prints its first dump, then kills it.
json dumpThenKill(const std::string& folder, const std::string& script) {
  int output[2];
  if (pipe(output) != 0) return nullptr;
  const pid_t child = fork();
  if (child == 0) {
    dup2(output[1], STDOUT_FILENO);
    close(output[0]);
    close(output[1]);
    setenv("TURNSTILE_DATA_DIR", folder.c_str(), 1);
    unsetenv("TURNSTILE_BUCKET_URL");
    execl(TURNSTILE_SIM_BINARY, TURNSTILE_SIM_BINARY, script.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(output[1]);
  std::string line;
  char c;
  while (read(output[0], &c, 1) == 1 && c != '\n') line += c;
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  close(output[0]);
  EXPECT_TRUE(WIFSIGNALED(status)) << "the driver ended before it was killed";
  return line.empty() || line.front() != '{' ? json(nullptr) : json::parse(line);
}

std::string writeScript(const TempFolder& folder, const std::string& name,
                        const std::string& text) {
  const std::string path = folder.path() + "/" + name;
  std::ofstream(path) << text;
  return path;
}

// Where in `moves` the first box moves, played through the game.
std::size_t firstPush(GameApp& game, int level, const std::string& moves) {
  SolutionReplay replay(game, level);
  const std::vector<platform::Vec3> before = replay.observe().boxes;
  for (std::size_t i = 0; i < moves.size(); ++i) {
    if (!replay.play(moves[i])) break;
    if (replay.observe().boxes != before) return i;
  }
  return moves.size();
}

// What a resumed board must share with the board it was left as.
void expectSameBoard(const json& before, const json& after, const std::string& what) {
  for (const char* part : {"boxes", "water", "hurdles", "undo"}) {
    EXPECT_EQ(before[part], after[part]) << what << ": " << part;
  }
  // The figures, but for their pose: a standing pose follows an arrival by a moment, and the
  // board brought back lets it settle.
  json figuresBefore = before["figures"];
  json figuresAfter = after["figures"];
  for (json* figures : {&figuresBefore, &figuresAfter}) {
    for (json& figure : *figures) figure.erase("Direction");
  }
  EXPECT_EQ(figuresBefore, figuresAfter) << what << ": figures";
  for (const char* field : {"no", "countStep", "moves", "active1st", "active2nd", "active3rd",
                            "active4th", "count"}) {
    EXPECT_EQ(before["level"][field], after["level"][field]) << what << ": " << field;
  }
  // The clock is kept as the board comes to rest; the driver's moves wait two frames more.
  const double clockBefore = before["level"]["timercheck"].get<double>();
  const double clockAfter = after["level"]["timercheck"].get<double>();
  EXPECT_LE(std::abs(clockAfter - clockBefore), 3.5 / 60.0) << what << ": the clock";
}

struct ResumeCase {
  int level;
  const char* extra;  // how the solution is played: "" as it is, "undo" with an undo taken back
};

class Resume : public ::testing::TestWithParam<ResumeCase> {};

TEST_P(Resume, AKilledGameContinuesOnTheSameBoardAndFinishesInPar) {
  TempFolder levelsOwner;
  GameApp shipped(testing_support::headlessOptions(levelsOwner));
  const game::LevelDefinition* level = shipped.levels().definition(GetParam().level);
  ASSERT_NE(level, nullptr);
  ASSERT_TRUE(level->par);
  std::string moves = withoutSpaces(level->solution);
  int par = *level->par;
  if (std::string(GetParam().extra) == "undo") {
    // The first push taken back and made again: an undo puts back the board of before the push
    // with its step still counted, so the solution takes one step more.
    const std::size_t push = firstPush(shipped, GetParam().level, moves);
    ASSERT_LT(push, moves.size());
    moves.insert(push + 1, std::string("Z") + moves[push]);
    par += 1;
  }
  for (std::size_t cut = 1; cut < moves.size(); ++cut) {
    const std::string what = "level " + std::to_string(GetParam().level) + " after " +
                             moves.substr(0, cut);
    TempFolder folder;
    const std::string first = writeScript(
        folder, "first.txt",
        "level " + std::to_string(GetParam().level) + "\nframes 2\nmoves " + moves.substr(0, cut) +
            "\ndump\nrealtime 600\n");
    const json left = dumpThenKill(folder.path() + "/data", first);
    ASSERT_TRUE(left.is_object()) << what;

    DeviceRun again;
    again.folder = folder.path() + "/data";
    again.script = writeScript(folder, "again.txt",
                               "start\nframes 2\ndump\nclick continue\nframes 14\ndump\nmoves " +
                                   moves.substr(cut) + "\nframes 3\ndump\n");
    again.run();
    ASSERT_EQ(again.status, 0) << what << "\n" << testing::PrintToString(again.errorOutput);
    // The three dumps: the menu, the board brought back, and the end.
    const std::vector<json>& dumps = again.dumps;
    ASSERT_EQ(dumps.size(), 3u) << what;
    EXPECT_TRUE(dumps[0]["buttons"]["continue"]["shown"].get<bool>()) << what;
    EXPECT_EQ(dumps[0]["buttons"]["continue"]["label"],
              "Continue level " + std::to_string(GetParam().level + 1))
        << what;
    ASSERT_EQ(dumps[1]["scene"], "Gameplay") << what;
    EXPECT_FALSE(dumps[1]["level"]["replaying"].get<bool>()) << what;
    expectSameBoard(left, dumps[1], what);
    EXPECT_EQ(dumps[2]["settings"]["resume.level"], -1) << what << ": a finished level is kept";
    EXPECT_EQ(dumps[2]["settings"]["BestSteps" + std::to_string(GetParam().level)], par)
        << what;
  }
}

// One figure with a box to sink, two figures with changes, a turnstile, and an undo.
INSTANTIATE_TEST_SUITE_P(ShippedLevels, Resume,
                         ::testing::Values(ResumeCase{3, ""}, ResumeCase{5, ""}, ResumeCase{30, ""},
                                           ResumeCase{3, "undo"}),
                         [](const auto& info) {
                           return "level_" + std::to_string(info.param.level) +
                                  (std::string(info.param.extra).empty() ? "" : "_with_undo");
                         });

}  // namespace
}  // namespace app
