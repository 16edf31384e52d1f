/*
 * Plays small levels from script to finish and checks the state that results: level start, clock,
 * completion, versus series, figures leaving, panels that halt play, restart and the win screen. A
 * test makes its own Playthrough, gives it a map as text, feeds it script lines such as "key
 * right\nframes 1", and then reads a JSON dump or the live objects. Time is counted in frames of a
 * sixtieth of a second, so the frame counts in the scripts are part of what is tested. A loaded
 * scene or a handled completion shows up only a frame or more after its cause, which is why checks
 * follow a "frames" line.
 */
#include "game/game_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "game/grid.h"
#include "player/move.h"
#include "support/playthrough.h"
#include "versus/versus.h"

namespace game {
namespace {

using testing_support::json;
using testing_support::Playthrough;

// One figure beside the exit: a single step right completes the level.
constexpr const char* kOneStep = "####\n#1E#\n####\n";
// Two figures, each one step from the exit.
constexpr const char* kTwoFigures =
    "#####\n"
    "#1E2#\n"
    "#####\n";

// Positions count columns from the left and rows from the bottom, both from 0. In this map of four
// rows, figure 1 in the second row from the top is at (1, 2) and figure 2 below it at (3, 1). The
// third figure slot exists even here and must be inactive.
TEST(LevelStart, PlacesBothFiguresOfLevelFiveAndShowsTheChangeButton) {
  Playthrough play;
  play.startLevel(5,
                  "######\n"
                  "#1..E#\n"
                  "#..2.#\n"
                  "######\n");
  const json state = play.dump();
  EXPECT_TRUE(state["level"]["twoPlayer"]);
  EXPECT_FALSE(state["level"]["onePlayer"]);
  EXPECT_TRUE(state["level"]["active2nd"]);
  EXPECT_FALSE(state["level"]["active1st"]);
  EXPECT_TRUE(state["buttons"]["change"]["shown"]);
  EXPECT_EQ(state["figures"][0]["position"], json::array({1.0, 2.0, 0.0}));
  EXPECT_TRUE(state["figures"][0]["active"]);
  EXPECT_EQ(state["figures"][1]["position"], json::array({3.0, 1.0, 0.0}));
  EXPECT_TRUE(state["figures"][1]["active"]);
  EXPECT_FALSE(state["figures"][2]["active"]);
  EXPECT_TRUE(state["panels"]["Controls1"]);
  EXPECT_FALSE(state["panels"]["Controls2"]);
}

// The counterpart of the two-figure case: with nobody to change to, the button stays hidden and
// the second figure slot is inactive.
TEST(LevelStart, AOneFigureLevelKeepsTheChangeButtonHidden) {
  Playthrough play;
  play.startLevel(4, kOneStep);
  const json state = play.dump();
  EXPECT_TRUE(state["level"]["onePlayer"]);
  EXPECT_TRUE(state["level"]["active1st"]);
  EXPECT_FALSE(state["buttons"]["change"]["shown"]);
  EXPECT_FALSE(state["figures"][1]["active"]);
}

// loadText gives a true value on failure, so ASSERT_FALSE ends the test when the map is not
// accepted. The same level is then started again through startLevel and the button must be back,
// so the hiding may not outlast the series level.
TEST(LevelStart, AVersusSeriesHidesTheUndoButton) {
  Playthrough play;
  ASSERT_FALSE(play.game().levels().loadText(3, kOneStep));
  // The menu opens in normal mode, so the series is chosen after its first frame.
  play.run("start\nframes 1\nsettings LEVEL=3 vsMode=1\nscene Gameplay\nframes 2");
  EXPECT_FALSE(play.dump()["buttons"]["undo"]["shown"]);
  play.startLevel(3, kOneStep);
  EXPECT_TRUE(play.dump()["buttons"]["undo"]["shown"]);
}

// The setting reads the other way round from its name: Music=1 is the value that switches the
// music off. The sound object must still be there, with its audio source disabled.
TEST(LevelStart, MusicSwitchedOffDisablesTheAudioSource) {
  Playthrough play;
  play.run("settings Music=1");
  play.startLevel(3, kOneStep);
  ASSERT_NE(play.level()->sound, nullptr);
  EXPECT_FALSE(play.level()->sound->getComponent<platform::AudioSource>()->enabled);
}

// The scene change to Gameplay is asked for first and the missing level found only afterwards;
// three frames leave room for the way there and back to the menu.
TEST(LevelStart, ALevelThatIsNotShippedGoesBackToTheMenuWithALogLine) {
  Playthrough play;
  play.run("settings LEVEL=4711\nscene Gameplay\nframes 3");
  const json state = play.dump();
  EXPECT_EQ(state["scene"], "MainMenu");
  bool logged = false;
  for (const auto& line : state["log"]) {
    logged = logged || line.get<std::string>().find("Level 4711") != std::string::npos;
  }
  EXPECT_TRUE(logged) << state["log"];
}

// The bad character is the % in "#.%.#", the third line and third column, both counted from 1, so
// the log line must contain the path followed by ":3:3:". The file is registered as level 2 and
// the failure may not end the program.
TEST(LevelStart, ABrokenLevelFileNamesItsFileLineAndColumnAndTheGameStaysUp) {
  Playthrough play;
  testing_support::TempFolder folder;
  const std::string path = folder.file("level-02.txt");
  ASSERT_TRUE(play.game().services().writeText(path, "#####\n#1.E#\n#.%.#\n#####\n"));
  play.run("levelfile " + path + " 2\nlevel 2\nframes 3");
  const json state = play.dump();
  EXPECT_EQ(state["scene"], "MainMenu");
  bool named = false;
  for (const auto& line : state["log"]) {
    named = named || line.get<std::string>().find(path + ":3:3:") != std::string::npos;
  }
  EXPECT_TRUE(named) << state["log"];
}

// The level loads at the end of the first frame, so that frame adds nothing to the clock. The 90
// after it give 90 / 60 = 1.5 seconds, shown with two digits before the point and two after.
TEST(Timer, NinetyFramesOfASixtiethShowOneAndAHalfSeconds) {
  Playthrough play;
  ASSERT_FALSE(play.game().levels().loadText(3, kOneStep));
  play.run("level 3\nframes 1");  // the frame at whose end the level loads
  play.frames(90);
  EXPECT_EQ(play.dump()["level"]["texts"]["timer"], "01.50");
}

// The text is compared between frame 30 and frame 60 of the pause, so any time that slipped
// through would show. After resume, 60 frames must add one second to the value held; the tolerance
// covers the rounding of sixty small float additions.
TEST(Timer, PauseHoldsTheTimeAndResumeGoesOnFromIt) {
  Playthrough play;
  play.startLevel(3, kOneStep);
  play.run("click pause\nframes 30");
  const json paused = play.dump();
  EXPECT_TRUE(paused["level"]["stopTimer"]);
  EXPECT_TRUE(paused["panels"]["PausePanel"]);
  play.frames(30);
  EXPECT_EQ(play.dump()["level"]["texts"]["timer"], paused["level"]["texts"]["timer"]);
  play.run("click resume\nframes 60");
  EXPECT_NEAR(play.level()->timercheck, paused["level"]["timercheck"].get<float>() + 1.0f, 1e-4);
}

// No step is taken in these cases, so the confirmed undo has nothing to take back and must still
// set the clock going again.
TEST(Timer, TheClockStandsWhileThePausePanelOrTheUndoQuestionIsShown) {
  struct Case {
    const char* name;
    const char* close;  // the button that ends the panel
  };
  const Case cases[] = {{"the pause panel", "resume"},
                        {"the undo question, cancelled", "undo.cancel"},
                        {"the undo question, answered", "undo.confirm"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Playthrough play;
    play.startLevel(3, kOneStep);
    play.frames(30);
    // The closing button tells which panel is meant: "resume" belongs to the pause panel, the two
    // undo buttons to the undo question. The opener is clicked through its component, by object
    // name, and not through the script.
    const std::string opener = std::string(c.close) == "resume" ? "Pause" : "UndoButton";
    play.engine().find(opener)->getComponent<platform::Button>()->click();
    const float shown = play.level()->timercheck;
    play.run("wait 3");
    // Exact equality is right here: a halted clock adds nothing, so there is no rounding to allow
    // for.
    EXPECT_EQ(play.level()->timercheck, shown) << "nothing moves there, nor does the clock";
    play.run(std::string("click ") + c.close + "\nframes 60");
    EXPECT_NEAR(play.level()->timercheck, shown + 1.0f, 1e-4) << "and it goes on from there";
  }
}

// One row of the completion table, for a level with a single figure. The level numbers are the
// zero-based LEVEL setting, before completion and after the game has moved on.
struct Outcome {
  int level;
  bool winScreen;              // shown after the completion frame
  const char* sceneAfterNext;  // after the win screen's next button (or at once)
  int levelAfter;
};

// The rows sit on both sides of the rules. Level 8 offers 9 next, while 19, 29, 39 and 59 end in
// the menu with LEVEL back at 0; 35, 38 and 48 go straight on without a win screen. The largest
// int has no successor, so adding 1 to it would overflow; it must lead to the menu instead.
TEST(Completion, FollowsTheLevelNumber) {
  const Outcome outcomes[] = {
      {0, true, "Gameplay", 1},
      {8, true, "Gameplay", 9},
      {19, true, "MainMenu", 0},
      {29, true, "MainMenu", 0},
      {35, false, "Gameplay", 36},
      {38, false, "Gameplay", 39},
      {39, true, "MainMenu", 0},
      {48, false, "Gameplay", 49},
      {59, true, "MainMenu", 0},
      {std::numeric_limits<int>::max(), false, "MainMenu", 0},  // no level after the last int
  };
  for (const Outcome& outcome : outcomes) {
    Playthrough play;
    play.startLevel(outcome.level, kOneStep);
    play.run("key right\nframes 1");  // the step into the exit
    // The step and the exit are counted in the frame of the key; the completion is handled one
    // frame later. Checking between the two keeps the order visible.
    EXPECT_EQ(play.level()->count, 1) << outcome.level;
    EXPECT_EQ(play.level()->countStep, 1) << outcome.level;
    play.frames(1);  // the level controller sees the completion
    const json state = play.dump();
    if (outcome.winScreen) {
      EXPECT_EQ(state["scene"], "Gameplay") << outcome.level;
      EXPECT_TRUE(state["panels"]["WinScreen"]) << outcome.level;
      // Handling the completion raises the count once more, past the number of figures: 1 becomes
      // 2 here, and a two-figure level ends at 3.
      EXPECT_EQ(state["level"]["count"], 2) << outcome.level;
      EXPECT_TRUE(state["level"]["stopTimer"]) << outcome.level;
      play.run("click next\nframes 1");
    }
    // Without a win screen nothing is clicked, so the frame that saw the completion must already
    // have moved on to the next level or the menu.
    const json after = play.dump();
    EXPECT_EQ(after["scene"], outcome.sceneAfterNext) << outcome.level;
    EXPECT_EQ(after["settings"]["LEVEL"], outcome.levelAfter) << outcome.level;
  }
}

// The exit lies between the two figures, at column 2, with figure 1 at column 1 and figure 2 at
// column 3. The first departure alone may not show the win screen. Next then leads to the menu,
// although a one-figure level with a number like 8 goes on to the following one.
TEST(Completion, ATwoFigureLevelWaitsForBothAndNeverGoesOnByItself) {
  Playthrough play;
  play.startLevel(9, kTwoFigures);
  play.run("key right\nframes 3");  // figure 1, the steered one, leaves
  // Control has passed to figure 2, right of the exit; it walks left.
  EXPECT_FALSE(play.figure(1)->activeSelf());
  EXPECT_FALSE(play.dump()["panels"]["WinScreen"]);
  play.run("key left\nframes 3");
  const json state = play.dump();
  EXPECT_FALSE(play.figure(2)->activeSelf());
  EXPECT_TRUE(state["panels"]["WinScreen"]);
  EXPECT_EQ(state["level"]["count"], 3);
  EXPECT_EQ(state["versus"]["steps"], 0) << "only one-figure levels add to the totals";
  play.run("click next\nframes 1");
  EXPECT_EQ(play.dump()["scene"], "MainMenu");
}

// The 20 idle frames make the level's time clearly more than zero, so the comparison with the
// series timer would catch a total that was never added to.
TEST(Completion, NormalPlayStillAddsStepsAndTimeToTheSeriesTotals) {
  Playthrough play;
  play.startLevel(3, kOneStep);
  play.run("frames 20\nkey right\nframes 2");
  const json state = play.dump();
  EXPECT_EQ(state["versus"]["steps"], 1);
  EXPECT_EQ(state["versus"]["levelLoad"], 1);
  EXPECT_NEAR(state["versus"]["timer"].get<float>(), state["level"]["timercheck"].get<float>(),
              1e-6);
}

// The order {20, 0, 10} is neither rising nor falling, so a series that went by level number
// instead of by its list would fail.
TEST(Versus, ASeriesOfThreePlaysEachLevelThenShowsTheEndPanel) {
  Playthrough play;
  for (int level : {0, 10, 20}) ASSERT_FALSE(play.game().levels().loadText(level, kOneStep));
  play.run("start\nframes 1");
  versus* series = versus::_versus;
  ASSERT_NE(series, nullptr);
  series->turns = 3;
  series->levelsNo = {20, 0, 10};
  play.run("settings vsMode=1");
  // The turns and the level list must be set before this call, which writes the first list entry
  // to LEVEL at once but leaves the scene for later. The delay of 0.2 s is 12 frames: after 11 the
  // menu is still there, after the twelfth the level is.
  series->LoadVersusMode();
  EXPECT_EQ(play.dump()["settings"]["LEVEL"], 20);
  play.frames(11);
  EXPECT_EQ(play.dump()["scene"], "MainMenu") << "the load waits 0.2 s";
  play.frames(1);
  EXPECT_EQ(play.dump()["scene"], "Gameplay");

  // The expected value is the level that follows the one being played. The first pass plays level
  // 20 and expects 0 next, the second plays 0 and expects 10. Level 10 itself is played after the
  // loop, because it ends the series instead of loading another.
  for (int expected : {0, 10}) {
    play.frames(1);
    // The totals stand still while a level is played; the bar says how far the series is.
    EXPECT_EQ(play.dump()["level"]["texts"]["vsseries"], expected == 0 ? "1 of 3" : "2 of 3");
    play.run("key right\nframes 2");  // step into the exit, completion
    EXPECT_EQ(play.dump()["settings"]["LEVEL"], expected);
    // The same 0.2 s delay as at the start of the series passes before the next level is loaded.
    play.frames(12);
    EXPECT_EQ(play.engine().sceneName(), "Gameplay");
    EXPECT_FALSE(play.dump()["panels"]["VersusWinScreen"]);
  }
  play.frames(1);
  EXPECT_EQ(play.dump()["level"]["texts"]["vsseries"], "3 of 3");
  play.run("key right\nframes 2");
  const json end = play.dump();
  EXPECT_TRUE(end["panels"]["VersusWinScreen"]);
  EXPECT_EQ(end["versus"]["levelLoad"], 3);
  EXPECT_EQ(end["versus"]["steps"], 3);
  EXPECT_EQ(end["settings"]["LEVEL"], 10) << "nothing more is loaded";
  EXPECT_TRUE(play.level()->loseText->activeSelf());
  EXPECT_FALSE(play.level()->winText->activeSelf());
  EXPECT_EQ(end["level"]["texts"]["vsstep"], "2") << "the totals of the levels before this one";
  // Thirty frames are well beyond the 12 of the loading delay, so a load still pending after the
  // end panel would have run by now.
  play.frames(30);
  EXPECT_EQ(play.engine().sceneName(), "Gameplay");
}

// The menu scene brings a versus controller of its own each time it opens. The one made first must
// stay the shared one and the newcomer must go, or the best results kept in the first would be
// lost. The marker 77 shows that these survive while the running totals return to 0.
TEST(Versus, TheFirstControllerStaysSharedAndTheMenuResetsTheTotals) {
  Playthrough play;
  ASSERT_FALSE(play.game().levels().loadText(3, kOneStep));
  play.run("start\nframes 1");
  versus* first = versus::_versus;
  ASSERT_NE(first, nullptr);
  first->best3[2] = 77;
  play.run("level 3\nframes 2\nkey right\nframes 2");
  EXPECT_EQ(first->steps, 1);
  play.run("click home\nframes 2");
  EXPECT_EQ(play.engine().sceneName(), "MainMenu");
  EXPECT_EQ(versus::_versus, first);
  EXPECT_EQ(first->best3[2], 77);
  EXPECT_EQ(first->steps, 0);
  EXPECT_EQ(first->levelLoad, 0);
  EXPECT_EQ(play.engine().findAllOfType<versus>().size(), 1u) << "the duplicate removed itself";
  EXPECT_EQ(first->bestOfNine[4][0], 16);
}

// The loading panel is optional: with its reference emptied, LoadVersusMode must still wait its 12
// frames and change the scene. One more frame lets the level start and report its number.
TEST(Versus, WithoutALoadingPanelTheLevelStillLoads) {
  Playthrough play;
  ASSERT_FALSE(play.game().levels().loadText(7, kOneStep));
  play.run("start\nframes 1");
  versus* series = versus::_versus;
  series->loadScreen = {};
  series->levelsNo = {7};
  series->LoadVersusMode();
  play.frames(12);
  EXPECT_EQ(play.engine().sceneName(), "Gameplay");
  play.frames(1);
  EXPECT_EQ(play.level()->no, 7);
}

}  // namespace
}  // namespace game

namespace game {
namespace {

// Figure 1 goes from (1, 3) to (2, 3), pushing the box to (3, 3), then down to (2, 2) and left
// into the exit at (1, 2). The undo goes back to the state before the push, not just one step, so
// it also takes back the departure.
TEST(Departure, PassesControlOnAndAnUndoBringsTheFigureBack) {
  Playthrough play;
  play.startLevel(5,
                  "#######\n"
                  "#1a...#\n"
                  "#E....#\n"
                  "#2....#\n"
                  "#######\n");
  // The arrow is held for one frame only, which starts a single step; the 20 frames after the
  // release let it finish before the next arrow is pressed.
  const auto step = [&](const std::string& arrow) {
    play.run("press player1." + arrow + "\nframes 1\nrelease player1." + arrow + "\nframes 20");
  };
  step("right");  // pushes the box
  step("down");
  step("left");  // out through the exit
  const json state = play.dump();
  EXPECT_FALSE(state["figures"][0]["active"]);
  EXPECT_TRUE(state["level"]["noChange"]);
  EXPECT_FALSE(state["buttons"]["change"]["shown"]);
  EXPECT_FALSE(state["panels"]["Controls1"]);
  EXPECT_TRUE(state["panels"]["Controls2"]) << "the remaining figure is steered";
  // The first snapshot was taken before the push, when nobody had left and changing was still
  // possible. These values are what the undo below has to restore.
  const json& snapshot = state["undo"]["snapshots"][0];
  EXPECT_EQ(snapshot["playerCount"], 0);
  EXPECT_FALSE(snapshot["noChange"]);

  play.run("click undo\nframes 2");
  const json undone = play.dump();
  EXPECT_TRUE(undone["figures"][0]["active"]);
  EXPECT_EQ(undone["figures"][0]["position"], json::array({1.0, 3.0, 0.0}));
  EXPECT_EQ(undone["figures"][0]["Direction"], 4);
  EXPECT_EQ(undone["boxes"][0]["position"], json::array({2.0, 3.0, 0.0}));
  EXPECT_EQ(undone["level"]["count"], 0);
  EXPECT_FALSE(undone["level"]["noChange"]);
  EXPECT_TRUE(undone["panels"]["Controls1"]) << "control goes back to figure 1";
  EXPECT_TRUE(undone["buttons"]["change"]["shown"]);
  EXPECT_EQ(undone["level"]["countStep"], 3) << "undo keeps the steps taken";
}

}  // namespace
}  // namespace game

namespace game {
namespace {

// N figures, each in a corridor of its own with an exit on its left and a box on its right,
// right beside it.
std::string figuresBesideExits(int figures) {
  // For two figures the rows between the walls are "#E1a.....#" and "#E2b.....#". One step left
  // takes a figure out, one step right pushes its box, and the walls keep the figures from getting
  // in each other's way.
  std::string map = "##########\n";
  for (int k = 1; k <= figures; ++k) {
    map += "#E" + std::to_string(k) + std::string(1, static_cast<char>('a' + k - 1)) +
           ".....#\n##########\n";
  }
  return map;
}

// Counts other than 2 and 3 give 27; the callers pass 2, 3 and 4.
int levelFor(int figures) {
  return figures == 2 ? 5 : figures == 3 ? 18 : 27;
}

// The figure whose control set is shown, or 0 when none or several are.
int steered(Playthrough& play) {
  const json panels = play.dump()["panels"];
  // Holds 0 while no set is found, the figure's number after one, and -1 from the second on. With
  // Controls1 and Controls3 shown it goes 0, 1, -1, and the result is 0, so a caller that needs
  // one steered figure can simply check for a value other than 0.
  int shown = 0;
  for (int k = 1; k <= 4; ++k) {
    if (panels["Controls" + std::to_string(k)] == true) shown = shown == 0 ? k : -1;
  }
  return shown < 0 ? 0 : shown;
}

// Goes through every leaving order for two, three and four figures: 2 + 6 + 24 = 32 playthroughs.
// Which figure takes over depends on who has already left, so a hand-over to a figure that is gone
// may show in a few orders only.
TEST(HandOver, EveryChangeAndDepartureEndsOnAFigureOnTheBoard) {
  for (int figures : {2, 3, 4}) {
    std::vector<int> order;
    // The list must start sorted: next_permutation steps upward and returns false after the last
    // order, so a different start would skip orders.
    for (int k = 1; k <= figures; ++k) order.push_back(k);
    do {
      std::string name = std::to_string(figures) + " figures leaving in the order";
      for (int k : order) name += " " + std::to_string(k);
      SCOPED_TRACE(name);
      Playthrough play;
      play.startLevel(levelFor(figures), figuresBesideExits(figures));
      for (std::size_t gone = 0; gone < order.size(); ++gone) {
        const int leaving = order[gone];
        // The change button cycles through exactly the figures still on the board.
        for (int clicks = 0; steered(play) != leaving; ++clicks) {
          // Bounds the search: if the wanted figure has not come up after as many clicks as there
          // were figures, the cycle leaves it out, and without this check the loop would not end.
          ASSERT_LT(clicks, figures) << "figure " << leaving << " is never steered";
          ASSERT_TRUE(play.dump()["buttons"]["change"]["interactable"]);
          play.run("click change");
          ASSERT_NE(steered(play), 0);
          ASSERT_TRUE(play.figure(steered(play))->activeSelf()) << "figure " << steered(play);
        }
        play.run("key left\nframes 2");  // out, and the departure handled
        ASSERT_FALSE(play.figure(leaving)->activeSelf());
        // After the last departure nobody is left to steer, so the hand-over checks do not apply.
        if (gone + 1 == order.size()) break;
        const int next = steered(play);
        ASSERT_NE(next, 0);
        EXPECT_TRUE(play.figure(next)->activeSelf()) << "figure " << next;
        const json buttons = play.dump()["buttons"];
        // After this departure size - gone - 1 figures remain, and the button is shown while at
        // least two do. With three figures, the first departure leaves two and 0 + 2 < 3 holds;
        // the second leaves one and 1 + 2 < 3 does not.
        EXPECT_EQ(buttons["change"]["shown"], gone + 2 < order.size());
        EXPECT_TRUE(buttons["change"]["interactable"]) << "usable once the figures stand still";
      }
      EXPECT_TRUE(play.dump()["panels"]["WinScreen"]);
      // Every figure left with a single step, and clicks on the change button may not count as
      // steps.
      EXPECT_EQ(play.level()->countStep, figures);
    } while (std::next_permutation(order.begin(), order.end()));
  }
}

// The push happens after figure 1 has gone, so its snapshot already has that figure off the board.
// Undoing it must not steer or revive figure 1. With two figures only figure 2 can be steered;
// with more, any figure still on the board will do.
TEST(HandOver, AnUndoAfterADepartureItDoesNotTakeBackKeepsAFigureOnTheBoardSteered) {
  for (int figures : {2, 3, 4}) {
    SCOPED_TRACE(std::to_string(figures) + " figures");
    Playthrough play;
    play.startLevel(levelFor(figures), figuresBesideExits(figures));
    play.run("key left\nframes 2");  // figure 1 leaves; figure 2 is steered
    ASSERT_EQ(steered(play), 2);
    play.run("key right\nframes 20");  // figure 2 pushes its box
    // Only the push is on the stack. The step by which figure 1 left moved no box and added no
    // snapshot.
    ASSERT_EQ(play.dump()["undo"]["stackSize"], 1);
    play.run("click undo\nframes 2");
    const json state = play.dump();
    EXPECT_FALSE(state["figures"][0]["active"]) << "figure 1 had left before the push";
    const int now = steered(play);
    ASSERT_NE(now, 0);
    EXPECT_TRUE(play.figure(now)->activeSelf()) << "figure " << now;
    if (figures == 2) {
      EXPECT_EQ(now, 2);
    }
    EXPECT_EQ(state["buttons"]["change"]["shown"], figures > 2);
    // And that figure can be steered.
    const float before = play.figure(now)->position().x;
    // The first 20 frames let the undo finish its movement. The step right then pushes the box
    // again, so the figure ends exactly one column further.
    play.run("frames 20\nkey right\nframes 20");
    EXPECT_EQ(play.figure(now)->position().x, before + 1) << "figure " << now;
  }
}

}  // namespace
}  // namespace game

namespace game {
namespace {

// Figure 1 four steps left of the exit.
constexpr const char* kFourToTheExit =
    "#######\n"
    "#1...E#\n"
    "#######\n";

// A way to halt play, with the script that ends it. The opener is a plain function pointer, so the
// lambdas in the table may not capture anything; they get the playthrough as argument.
struct HaltingPanel {
  const char* name;
  void (*open)(Playthrough&);
  const char* close;  // script that closes it, or "" when it stays
};

// Some panels are opened directly and not by playing. A click on restart before the first step
// would restart at once without asking, and walking to the exit for a win screen would move the
// figure whose position is checked.
const HaltingPanel kHaltingPanels[] = {
    {"the pause panel", [](Playthrough& play) { play.run("click pause"); }, "click resume"},
    {"the pause panel opened by Escape",
     [](Playthrough& play) { play.run("key escape\nframes 2"); }, "key escape\nframes 2"},
    {"the undo question",
     [](Playthrough& play) {
       play.engine().find("UndoButton")->getComponent<platform::Button>()->click();
     },
     "click undo.cancel"},
    {"the restart question",
     [](Playthrough& play) { play.level()->restartScreen->setActive(true); },
     "click restart.cancel"},
    {"the win screen", [](Playthrough& play) { play.level()->WinScreen(); }, ""},
    {"the series end panel", [](Playthrough& play) { play.level()->VersusWinScreen(); }, ""},
};

// A way to try to move the figure while a panel is open. The script is run as it stands, so an
// arrow held from before is still down when it ends.
struct PlayerInput {
  const char* name;
  const char* script;  // after the panel is open
  bool heldBefore;     // the arrow was held, and a step begun, before the panel opened
};

// Sixty frames of a held key are enough to walk the four steps to the exit in running play, so a
// halt that leaked would be plain to see.
const PlayerInput kInputs[] = {
    {"a tapped key", "key right\nframes 20\nkey right\nframes 20", false},
    {"a held key", "keydown right\nframes 60\nkeyup right", false},
    {"a held arrow", "press player1.right\nframes 60\nrelease player1.right", false},
    {"a tapped arrow", "press player1.right\nframes 1\nrelease player1.right\nframes 20", false},
    {"an arrow held from before", "frames 60", true},
};

// Runs each panel against each input in a fresh playthrough, so no held key or open panel is
// carried into the next pair.
TEST(HaltedPlay, NoFigureStartsAStepWhileAPanelHaltsPlay) {
  for (const HaltingPanel& panel : kHaltingPanels) {
    for (const PlayerInput& input : kInputs) {
      SCOPED_TRACE(std::string(input.name) + " under " + panel.name);
      Playthrough play;
      play.startLevel(3, kFourToTheExit);
      // Five frames start a step without finishing it. The step counts from its beginning, so one
      // step is expected later, and the figure must arrive at column 2 and not stop between two
      // squares.
      if (input.heldBefore) play.run("press player1.right\nframes 5");
      panel.open(play);
      ASSERT_TRUE(play.level()->playHalted());
      play.run(input.script);
      const int steps = input.heldBefore ? 1 : 0;
      EXPECT_EQ(play.level()->countStep, steps);
      EXPECT_EQ(play.figure(1)->position(), (platform::Vec3{1.0f + steps, 1}))
          << "a step under way is finished, no new one begins";
      EXPECT_TRUE(play.figure(1)->activeSelf());
      // Only the panels that can be closed are tested further. The arrow is still down at this
      // point, yet closing must not set the figure walking again: 30 frames later the count is
      // unchanged.
      if (*panel.close != '\0' && input.heldBefore) {
        play.run(std::string(panel.close) + "\nframes 30");
        EXPECT_FALSE(play.level()->playHalted());
        EXPECT_EQ(play.level()->countStep, steps) << "the panel let go of the held arrow";
        EXPECT_FALSE(play.move(1).right);
      }
    }
  }
}

TEST(HaltedPlay, EscapeOpensThePausePanelAndClosesItAndThePauseButtonHidesMeanwhile) {
  Playthrough play;
  play.startLevel(3, kFourToTheExit);
  play.run("frames 9\nkey escape\nframes 2");
  json state = play.dump();
  EXPECT_TRUE(state["panels"]["PausePanel"]);
  EXPECT_FALSE(state["buttons"]["pause"]["shown"]) << "not above its own panel";
  EXPECT_TRUE(state["level"]["stopTimer"]);
  const std::string time = state["level"]["texts"]["timer"];
  play.run("keydown right\nframes 60\nkeyup right\nframes 2");
  state = play.dump();
  EXPECT_FALSE(state["panels"]["WinScreen"]) << "no level is won under the pause panel";
  EXPECT_EQ(state["level"]["countStep"], 0);
  EXPECT_EQ(state["level"]["texts"]["timer"], time);
  play.run("key escape\nframes 2");
  state = play.dump();
  EXPECT_FALSE(state["panels"]["PausePanel"]);
  EXPECT_TRUE(state["buttons"]["pause"]["shown"]);
  EXPECT_FALSE(state["level"]["stopTimer"]);
  // The very input that did nothing under the panel now wins the level in four steps, which proves
  // that the halt, and not the input, kept the figure still before.
  play.run("keydown right\nframes 60\nkeyup right\nframes 2");
  EXPECT_TRUE(play.dump()["panels"]["WinScreen"]);
  EXPECT_EQ(play.level()->countStep, 4);
}

TEST(HaltedPlay, EscapeDoesNothingUnderTheUndoQuestionOrTheWinScreen) {
  Playthrough play;
  play.startLevel(3, kFourToTheExit);
  play.engine().find("UndoButton")->getComponent<platform::Button>()->click();
  play.run("key escape\nframes 2");
  EXPECT_FALSE(play.dump()["panels"]["PausePanel"]);
  EXPECT_TRUE(play.dump()["panels"]["UndoScreen"]);
  play.run("click undo.cancel\nkeydown right\nframes 60\nkeyup right\nframes 2");
  ASSERT_TRUE(play.dump()["panels"]["WinScreen"]);
  const float time = play.level()->timercheck;
  // Pressed twice because a first Escape that opened the pause panel would be followed by one that
  // closes it, and closing sets the clock going. The 30 frames after it would then change the
  // time.
  play.run("key escape\nframes 2\nkey escape\nframes 30");
  const json state = play.dump();
  EXPECT_FALSE(state["panels"]["PausePanel"]);
  EXPECT_TRUE(state["level"]["stopTimer"]) << "the time of a won level stands";
  EXPECT_EQ(play.level()->timercheck, time);
}

// A level of one step whose par is `par`: finished in one step, it is in par when par is 1 or more.
std::string oneStepWithPar(int par) {
  // The header line and the "---" line come before the map. For par 1 the text starts "par: 1",
  // then "---", then the rows of the one-step level.
  return "par: " + std::to_string(par) + "\n---\n" + kOneStep;
}

TEST(RestartButton, RestartsAtOnceBeforeTheFirstStepAndAsksOnceThereAreSteps) {
  Playthrough play;
  play.startLevel(3, kFourToTheExit);
  // One second passes before the click, so a clock below half a second two frames later can only
  // belong to a newly started level.
  play.run("frames 60\nclick restart\nframes 2");
  EXPECT_FALSE(play.dump()["panels"]["RestartScreen"]) << "nothing to lose, no question";
  EXPECT_LT(play.level()->timercheck, 0.5f) << "the level started again at once";
  play.run("key right\nframes 20");
  ASSERT_EQ(play.level()->countStep, 1);

  // With a step taken, Restart asks; Cancel goes back to the level as it was.
  play.run("click restart\nframes 1");
  json state = play.dump();
  EXPECT_TRUE(state["panels"]["RestartScreen"]);
  EXPECT_TRUE(state["buttons"]["restart.confirm"]["shown"]);
  EXPECT_EQ(state["level"]["countStep"], 1) << "the level is still there";
  // The clock stands while it asks, as under the other panels, and goes on after.
  const float asked = play.level()->timercheck;
  play.run("wait 3");
  EXPECT_EQ(play.level()->timercheck, asked);
  play.run("click restart.cancel\nframes 60");
  EXPECT_NEAR(play.level()->timercheck, asked + 1.0f, 1e-4);
  state = play.dump();
  EXPECT_FALSE(state["panels"]["RestartScreen"]);
  EXPECT_EQ(state["level"]["countStep"], 1);
  EXPECT_EQ(play.figure(1)->position(), (platform::Vec3{2, 1}));

  // Asked again and answered Restart, the level starts from nothing.
  play.run("click restart\nframes 1\nclick restart.confirm\nframes 2");
  state = play.dump();
  EXPECT_EQ(state["scene"], "Gameplay");
  EXPECT_FALSE(state["panels"]["RestartScreen"]);
  EXPECT_EQ(state["level"]["countStep"], 0);
  EXPECT_EQ(play.figure(1)->position(), (platform::Vec3{1, 1}));
}

// A tap made during a step waits for its turn. The three taps fall within the first step, so one
// step is counted and the others are still waiting when the question opens.
TEST(RestartButton, TapsWaitingWhenItAsksAreDroppedAndNotTakenAfterCancel) {
  Playthrough play;
  play.startLevel(3, kFourToTheExit);
  std::string taps;
  for (int i = 0; i < 3; ++i) taps += "press player1.right\nframes 1\nrelease player1.right\n";
  play.run(taps + "frames 1");
  ASSERT_EQ(play.level()->countStep, 1);
  ASSERT_GT(play.figure(1)->getComponent<Move>()->waitingPresses(), 0u);
  // Sixty frames under the question would be time enough for the waiting taps to be walked; the
  // queue must be empty by then, and the second wait shows that Cancel does not bring them back.
  play.run("click restart\nframes 60");
  EXPECT_EQ(play.figure(1)->getComponent<Move>()->waitingPresses(), 0u);
  play.run("click restart.cancel\nframes 60");
  EXPECT_EQ(play.level()->countStep, 1) << "the step under way ended; the taps behind it went";
  EXPECT_EQ(play.figure(1)->position(), (platform::Vec3{2, 1}));
}

// The level is done in one step, so par 1 is the limit that still earns the star and par 0 the
// first that does not. Replay must leave LEVEL at 4, where next would move it on to 5.
TEST(WinScreen, ShowsTheStarOnlyInParAndReplayStartsTheSameLevelAgain) {
  struct Case {
    int par;
    bool star;
  };
  for (const Case c : {Case{1, true}, Case{3, true}, Case{0, false}}) {
    Playthrough play;
    play.startLevel(4, oneStepWithPar(c.par));
    play.run("key right\nframes 3");
    const json state = play.dump();
    ASSERT_TRUE(state["panels"]["WinScreen"]) << c.par;
    EXPECT_EQ(play.engine().find("WinStar") != nullptr, c.star) << "par " << c.par;
    EXPECT_TRUE(state["buttons"]["win.replay"]["shown"]);
    play.run("click win.replay\nframes 2");
    EXPECT_EQ(play.dump()["settings"]["LEVEL"], 4);
    EXPECT_EQ(play.level()->no, 4);
    EXPECT_EQ(play.level()->countStep, 0);
    EXPECT_FALSE(play.dump()["panels"]["WinScreen"]);
  }
}

// The titles count levels from 1, so LEVEL 35 is shown as "Level 36 done" while the level already
// running beneath has the number 36 in the dump.
TEST(Completion, ALevelThatGoesStraightOnIsShownOverTheStartOfTheNext) {
  struct Case {
    const char* what;
    int par;
    const char* title;
    const char* figures;
  };
  const Case cases[] = {
      {"in par", 1, "Level 36 done \u2605", "1 step \u00b7 TIME s \u00b7 par 1"},
      {"over par", 0, "Level 36 done", "1 step \u00b7 TIME s \u00b7 par 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Playthrough play;
    play.startLevel(35, oneStepWithPar(c.par));
    play.run("frames 29\nkey right\nframes 3");
    json state = play.dump();
    ASSERT_EQ(state["level"]["no"], 36);
    EXPECT_TRUE(state["panels"]["FinishBanner"]);
    EXPECT_EQ(state["level"]["texts"]["finishTitle"], c.title);
    // Its time, as the series totals (which every finished level adds to) recorded it.
    std::string figures = c.figures;
    // The time depends on the frames played, so the table holds the four letters TIME in its
    // place. The series totals contain just this one level here, which makes their timer the time
    // of the level.
    figures.replace(figures.find("TIME"), 4, formatTime(state["versus"]["timer"].get<float>()));
    EXPECT_EQ(state["level"]["texts"]["finishFigures"], figures);
    EXPECT_EQ(state["settings"]["Finished35"], 1) << "marked finished as any level";
    EXPECT_FALSE(play.engine().findObjectOfType<FinishedLevel>()) << "taken by this level";
    // The banner lets play go on beneath it and goes with the first step.
    EXPECT_FALSE(play.level()->playHalted());
    // Level 36 is not defined by this test, so the first letter of its own solution is used to get
    // a step that is possible there. A letter other than U, D or L is taken as right.
    const char first = play.game().levels().definition(36)->solution.at(0);
    const std::string key = first == 'U'   ? "up"
                            : first == 'D' ? "down"
                            : first == 'L' ? "left"
                                           : "right";
    play.run("key " + key + "\nframes 20");
    ASSERT_EQ(play.level()->countStep, 1);
    EXPECT_FALSE(play.dump()["panels"]["FinishBanner"]);
  }

  // Untouched, it goes after a few seconds; the next level starts without one.
  Playthrough play;
  // The banner must still be up after 3.5 seconds and gone one second later, which leaves its
  // exact duration open between the two.
  play.startLevel(35, oneStepWithPar(1));
  play.run("key right\nframes 3\nwait 3.5");
  EXPECT_TRUE(play.dump()["panels"]["FinishBanner"]);
  play.run("wait 1");
  EXPECT_FALSE(play.dump()["panels"]["FinishBanner"]);
  // No step has been taken in the new level, so restart does not ask. The result of level 35 was
  // used up by the first start and may not show a second time.
  play.run("click restart\nframes 2");
  EXPECT_FALSE(play.dump()["panels"]["FinishBanner"]);
  // A level with a win screen leaves nothing behind either.
  play.startLevel(4, kOneStep);
  play.run("key right\nframes 3\nclick next\nframes 2");
  EXPECT_EQ(play.level()->no, 5);
  EXPECT_FALSE(play.dump()["panels"]["FinishBanner"]);
}

}  // namespace
}  // namespace game
