// Fingers on the canvas, played headless through the driver's touches: swipes on the board and
// slides across the arrows work the very arrow buttons a tap works, so play goes exactly as it
// does with the buttons.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "scenes/screen_layout.h"
#include "support/playthrough.h"

namespace game {
namespace {

using platform::Vec3;
using testing_support::json;
using testing_support::Playthrough;

// A room of floor around figure 1, the exit in a corner.
constexpr const char* kRoom =
    "#######\n"
    "#.....#\n"
    "#.....#\n"
    "#..1..#\n"
    "#.....#\n"
    "#....E#\n"
    "#######\n";

struct Point {
  float x, y;
};

Point centreOf(const Rect& r) {
  return {r.x + 0.5f * r.w, r.y + 0.5f * r.h};
}

std::string touch(const char* phase, Point p, int finger = 0) {
  std::ostringstream line;
  line << "touch " << phase << " " << p.x << " " << p.y << " " << finger << "\n";
  return line.str();
}

const GameplayLayout& layout() {
  static const GameplayLayout l = gameplayLayout({});
  return l;
}

Point boardCentre() {
  return centreOf(layout().board);
}

// The figures and the counters, everything of play that a swipe could change.
json playState(Playthrough& play) {
  json state = play.dump();
  return {state["figures"], state["level"]["countStep"], state["buttons"]};
}

TEST(Swipe, AHeldSwipeOnTheBoardPlaysExactlyAsTheHeldArrowButton) {
  Playthrough byButton;
  byButton.startLevel(3, kRoom);
  byButton.run("press player1.up\nframes 20\nrelease player1.up\nframes 30");

  Playthrough bySwipe;
  bySwipe.startLevel(3, kRoom);
  const Point start = boardCentre();
  // Down on the board, then up by more than the swipe's distance: the up arrow goes down.
  bySwipe.run(touch("down", start) + touch("move", {start.x + 3, start.y - 30}) + "frames 20\n" +
              touch("up", {start.x + 3, start.y - 60}) + "frames 30");
  EXPECT_EQ(playState(bySwipe), playState(byButton));
  EXPECT_EQ(bySwipe.figure(1)->position(), (Vec3{3, 5})) << "two cells up, the second finished";
  EXPECT_EQ(bySwipe.level()->countStep, 2);
}

TEST(Swipe, ASwipeShorterThanItsDistanceDoesNothing) {
  Playthrough play;
  play.startLevel(3, kRoom);
  const Point start = boardCentre();
  play.run(touch("down", start) + touch("move", {start.x + 10, start.y - 12}) + "frames 20\n" +
           touch("up", {start.x + 10, start.y - 12}) + "frames 20");
  EXPECT_EQ(play.figure(1)->position(), (Vec3{3, 3}));
  EXPECT_EQ(play.level()->countStep, 0);
}

TEST(Swipe, AHeldSwipeThatTurnsWalksTheNewWay) {
  Playthrough play;
  play.startLevel(3, kRoom);
  const Point start = boardCentre();
  // Right for one step, then the thumb turns down without lifting.
  play.run(touch("down", start) + touch("move", {start.x + 40, start.y}) + "frames 10\n" +
           touch("move", {start.x + 40, start.y + 40}) + "frames 25\n" +
           touch("up", {start.x + 40, start.y + 40}) + "frames 30");
  EXPECT_EQ(play.figure(1)->position(), (Vec3{4, 1})) << "one step right, then two down";
  EXPECT_EQ(play.level()->countStep, 3);
  EXPECT_FALSE(play.move(1).right);
  EXPECT_FALSE(play.move(1).down) << "the lifted finger let go";
}

TEST(Swipe, SteersOnlyTheSteeredFigureOfSeveral) {
  Playthrough play;
  play.startLevel(5,
                  "#######\n"
                  "#1...E#\n"
                  "#.....#\n"
                  "#2....#\n"
                  "#######\n");
  play.run("click change\nframes 2");  // figure 2 is steered now
  const Point start = boardCentre();
  play.run(touch("down", start) + touch("move", {start.x + 30, start.y}) + "frames 5\n" +
           touch("up", {start.x + 30, start.y}) + "frames 20");
  EXPECT_EQ(play.figure(1)->position(), (Vec3{1, 3}));
  EXPECT_EQ(play.figure(2)->position(), (Vec3{2, 1}));
}

TEST(Swipe, APanelOverTheBoardKeepsItsSwipes) {
  Playthrough play;
  play.startLevel(3, kRoom);
  play.run("click pause\nframes 1");
  const Point start = boardCentre();
  play.run(touch("down", start) + touch("move", {start.x, start.y - 40}) + "frames 20\n" +
           touch("up", {start.x, start.y - 40}) + "click resume\nframes 20");
  EXPECT_EQ(play.figure(1)->position(), (Vec3{3, 3}));
  EXPECT_FALSE(play.move(1).up);
}

TEST(ArrowPad, SlidingFromOneArrowToAnotherChangesDirectionWithoutLifting) {
  Playthrough bySlide;
  bySlide.startLevel(3, kRoom);
  bySlide.run(touch("down", centreOf(layout().right)) + "frames 10\n" +
              touch("move", {centreOf(layout().right).x - 60, centreOf(layout().right).y}) +
              "frames 5\n" + touch("move", centreOf(layout().up)) + "frames 20\n" +
              touch("up", centreOf(layout().up)) + "frames 30");

  Playthrough byButtons;
  byButtons.startLevel(3, kRoom);
  // Sliding off an arrow onto the empty middle of the pad keeps holding it.
  byButtons.run(
      "press player1.right\nframes 15\nrelease player1.right\npress player1.up\nframes 20\n"
      "release player1.up\nclick player1.up\nframes 30");
  EXPECT_EQ(playState(bySlide), playState(byButtons));
  EXPECT_EQ(bySlide.figure(1)->position(), (Vec3{5, 4})) << "two steps right, one up";
}

TEST(ArrowPad, AFingerLeavingThePadKeepsItsArrowUntilItLifts) {
  Playthrough play;
  play.startLevel(3, kRoom);
  // From the up arrow onto the undo button, which is not an arrow: the arrow stays held.
  play.run(touch("down", centreOf(layout().up)) + touch("move", centreOf(layout().undo)) +
           "frames 5");
  EXPECT_TRUE(play.move(1).up);
  EXPECT_FALSE(play.dump()["panels"]["UndoScreen"]);
  play.run(touch("up", centreOf(layout().undo)) + "frames 1");
  EXPECT_FALSE(play.move(1).up);
  EXPECT_FALSE(play.dump()["panels"]["UndoScreen"]) << "lifted off the arrow's finger: no click";
}

TEST(ArrowPad, TwoFingersHoldTheirOwnButtons) {
  Playthrough play;
  play.startLevel(3, kRoom);
  play.run(touch("down", centreOf(layout().up), 1) + touch("down", centreOf(layout().left), 2) +
           touch("up", centreOf(layout().left), 2) + "frames 1");
  EXPECT_TRUE(play.move(1).up) << "the other finger's lift does not let go of it";
  EXPECT_FALSE(play.move(1).left);
}

TEST(Tap, ATapOnAButtonClicksItAsBefore) {
  Playthrough play;
  play.startLevel(3, kRoom);
  play.run(touch("down", centreOf(layout().pause)) + touch("up", centreOf(layout().pause)) +
           "frames 1");
  EXPECT_TRUE(play.dump()["panels"]["PausePanel"]);
  EXPECT_TRUE(play.level()->stopTimer);
  // The panel covers the pause button's place; its own Resume is reached.
  play.run(touch("down", centreOf(layout().resume)) + touch("up", centreOf(layout().resume)) +
           "frames 1");
  EXPECT_FALSE(play.dump()["panels"]["PausePanel"]);
}

}  // namespace
}  // namespace game
