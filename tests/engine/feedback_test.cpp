// What play reports for sounds and effects, played headless: each happening once, at the moment
// the game decides it, and which of them a player hears.
#include "engine/feedback.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hurdles/hurdle_board.h"
#include "front/desktop/sound_effects.h"
#include "support/playthrough.h"

namespace game {
namespace {

using platform::Cue;
using platform::Vec3;
using testing_support::Playthrough;

// The cues reported since `after` (a serial), oldest first.
std::vector<Cue> cuesSince(Playthrough& play, std::uint64_t after = 0) {
  std::vector<Cue> cues;
  for (const platform::FeedbackEvent& event : play.engine().feedback().recent()) {
    // Strictly greater, so the event that carries the marked serial is left out. The first report
    // of a log gets serial 1, so the default of 0 takes in whatever the log still holds.
    if (event.serial > after) cues.push_back(event.cue);
  }
  return cues;
}

// A serial serves as the mark rather than the log's length, because old events drop out of the
// log: a position in it would shift, while a serial still separates earlier reports from later
// ones.
std::uint64_t mark(Playthrough& play) {
  return play.engine().feedback().lastSerial();
}

// One row of the table: a small map, an input and the exact cues expected, in order. `frames` has
// to outlast the slow part of the happening; the box over water gets 30 because Sink follows only
// after the slide.
struct Happening {
  const char* name;
  int number;  // the level number decides how many figures there are
  const char* level;
  const char* input;
  int frames;
  std::vector<Cue> reported;
};

TEST(Feedback, EachHappeningOfPlayIsReportedOnceWhenItHappens) {
  // In the maps `#` is a wall, `1` and `2` are figures, `a` is a box, `~` is water and `E` is the
  // exit. The expected lists are complete, so a Step reported along with a Push, or a second
  // Blocked for one key, fails the row.
  const Happening happenings[] = {
      {"a step into a free cell", 3, "#####\n#1..#\n#..E#\n#####\n", "key right", 20, {Cue::Step}},
      {"a step against a wall", 3, "#####\n#1..#\n#..E#\n#####\n", "key up", 20, {Cue::Blocked}},
      {"a step against another figure",
       5,
       "######\n#12..#\n#...E#\n######\n",
       "key right",
       20,
       {Cue::Blocked}},
      {"a push the box takes",
       3,
       "#######\n#1a...#\n#....E#\n#######\n",
       "key right",
       20,
       {Cue::Push}},
      {"a push the box refuses", 3, "#####\n#1a#E\n#####\n", "key right", 20, {Cue::Blocked}},
      {"a box pushed onto open water",
       3,
       "#######\n#1a~.E#\n#######\n",
       "key right",
       30,
       {Cue::Push, Cue::Sink}},
      {"a step into the exit", 3, "####\n#1E#\n####\n", "key right", 5, {Cue::Exit, Cue::LevelWon}},
  };
  for (const Happening& happening : happenings) {
    Playthrough play;
    play.startLevel(happening.number, happening.level);
    const std::uint64_t before = mark(play);
    play.run(happening.input);
    play.frames(happening.frames);
    EXPECT_EQ(cuesSince(play, before), happening.reported) << happening.name;
  }
}

TEST(Feedback, AReportSaysWhereAndWhichWay) {
  Playthrough play;
  // x counts from the left wall and y from the bottom row, both from 0. So the figure stands at
  // (1, 1), the box at (2, 1) and the water at (3, 1).
  play.startLevel(3, "#######\n#1a~.E#\n#######\n");
  const std::uint64_t before = mark(play);
  play.run("key right");
  play.frames(30);
  std::vector<platform::FeedbackEvent> events;
  for (const platform::FeedbackEvent& event : play.engine().feedback().recent()) {
    if (event.serial > before) events.push_back(event);
  }
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].cue, Cue::Push);
  EXPECT_EQ(events[0].position, (Vec3{2, 1})) << "the box, where it stood";
  EXPECT_EQ(events[0].direction, (Vec3{1, 0}));
  EXPECT_EQ(events[1].cue, Cue::Sink);
  EXPECT_EQ(events[1].position, (Vec3{3, 1})) << "the box, at rest over the water";
  EXPECT_EQ(events[1].object.get(), play.engine().findWithTag("Moveable"));
  EXPECT_GT(events[1].time, events[0].time) << "it sinks once it has slid there";
}

TEST(Feedback, ATurnstileThatTurnsReportsATurnAndNoStep) {
  Playthrough play;
  hurdle_testing::Board board(7, 7);
  board.hurdle(2, 3, {0});
  board.set(3, 4, '1');
  board.set(5, 1, 'E');
  play.startLevel(3, board.text());
  const std::uint64_t before = mark(play);
  play.run("key down");
  play.frames(20);
  EXPECT_EQ(cuesSince(play, before), std::vector<Cue>{Cue::Turn});
  EXPECT_EQ(play.figure(1)->position(), (Vec3{3, 3})) << "carried through";
  // The report tells how the turnstile stood and where the figure is carried, for drawing.
  const platform::FeedbackEvent& turn = play.engine().feedback().recent().back();
  EXPECT_EQ(turn.object.get(), hurdle_testing::hurdleRoot(play));
  EXPECT_FLOAT_EQ(turn.rotation, 0.0f) << "as it stood, before either half of the turn";
  // For a turn, `direction.z` holds the angle in degrees, negative being clockwise; together with
  // `rotation` 0 it means a turn from 0 to -90.
  EXPECT_FLOAT_EQ(turn.direction.z, -90.0f) << "a quarter turn clockwise";
  EXPECT_EQ(turn.carried.get(), play.figure(1));
  EXPECT_EQ(turn.carriedFrom, (Vec3{3, 4}));
  EXPECT_EQ(turn.carriedTo, (Vec3{3, 3}));
}

TEST(Feedback, AnUndoReportsEachPieceItPutsBackAndTheWayBack) {
  Playthrough play;
  play.startLevel(3, "#######\n#1a...#\n#....E#\n#######\n");
  play.run("key right");
  play.frames(30);
  // By now the push has taken the figure from (1, 2) to (2, 2) and the box from (2, 2) to (3, 2),
  // and its own reports lie before the mark.
  const std::uint64_t before = mark(play);
  play.run("click undo");
  play.frames(2);
  std::vector<platform::FeedbackEvent> events;
  for (const platform::FeedbackEvent& event : play.engine().feedback().recent()) {
    if (event.serial > before) events.push_back(event);
  }
  ASSERT_EQ(events.size(), 2u);
  // The box comes before the figure, and each position is where the piece stood before the undo,
  // not where it ends up.
  EXPECT_EQ(events[0].cue, Cue::Undo);
  EXPECT_EQ(events[0].object.get(), play.engine().findWithTag("Moveable"));
  EXPECT_EQ(events[0].position, (Vec3{3, 2})) << "the box, where the push took it";
  EXPECT_EQ(events[0].direction, (Vec3{-1, 0})) << "and back the way it came";
  EXPECT_EQ(events[1].cue, Cue::Undo);
  EXPECT_EQ(events[1].object.get(), play.figure(1));
  EXPECT_EQ(events[1].position, (Vec3{2, 2}));
  EXPECT_EQ(events[1].direction, (Vec3{-1, 0}));
  EXPECT_EQ(play.figure(1)->position(), (Vec3{1, 2})) << "the rules put it back at once";
}

TEST(Feedback, ALevelOfTwoFiguresIsWonOnceBothHaveLeft) {
  Playthrough play;
  // Figure 1 is at (1, 1), figure 2 at (2, 1) and the exit at (3, 1). Figure 2 leaving gives Exit
  // alone; figure 1 then needs a Step to (2, 1) before its own Exit, and that one brings LevelWon.
  play.startLevel(5, "######\n#12E.#\n######\n");
  const std::uint64_t before = mark(play);
  play.run("key right");  // figure 1 is blocked by figure 2
  play.frames(30);        // the change button is free again 0.3 s after the arrow's release
  play.run("click change\nframes 1\nkey right");  // figure 2 leaves
  play.frames(10);
  play.run("key right");  // control is back with figure 1, which walks after it
  play.frames(20);
  play.run("key right");
  play.frames(10);
  // The cues are read once at the end, so the whole play has to fit in the two seconds the log
  // keeps; longer waits would lose the first Blocked.
  const std::vector<Cue> cues = cuesSince(play, before);
  const std::vector<Cue> expected = {Cue::Blocked, Cue::Exit, Cue::Step, Cue::Exit, Cue::LevelWon};
  EXPECT_EQ(cues, expected);
}

TEST(HeardCues, PressingOnAgainstAWallIsHeardOnceUntilItStops) {
  Playthrough play;
  play.startLevel(3, "#####\n#1..#\n#..E#\n#####\n");
  // It remembers between calls how far it has listened, so the first `take` clears away what
  // starting the level reported.
  platform::desktop::HeardCues heard;
  heard.take(play.engine().feedback());  // the menu's little push
  play.run("press player1.up");
  play.frames(30);
  // Refused in every frame: the player hears one knock.
  EXPECT_EQ(heard.take(play.engine().feedback()), std::vector<Cue>{Cue::Blocked});
  play.frames(30);
  EXPECT_TRUE(heard.take(play.engine().feedback()).empty()) << "still pressing on";
  play.run("release player1.up");
  play.frames(20);
  play.run("press player1.up");
  play.frames(2);
  EXPECT_EQ(heard.take(play.engine().feedback()), std::vector<Cue>{Cue::Blocked})
      << "a new push after a pause is heard again";
  play.run("release player1.up\npress player1.right");
  play.frames(2);
  EXPECT_EQ(heard.take(play.engine().feedback()), std::vector<Cue>{Cue::Step});
}

TEST(FeedbackLog, KeepsTwoSecondsAndAtMostItsCount) {
  platform::Feedback feedback;
  // At 2.5 s the two reports are 1.5 s and 0 s old, so both stay. At 3.2 s they are 2.2 and 0.7,
  // and the first drops out with no new report to push it.
  feedback.setTime(1.0);
  feedback.report(Cue::LevelWon);
  feedback.setTime(2.5);
  feedback.report(Cue::SeriesLost);
  EXPECT_EQ(feedback.recent().size(), 2u);
  feedback.setTime(3.2);
  ASSERT_EQ(feedback.recent().size(), 1u) << "older than two seconds";
  EXPECT_EQ(feedback.recent().front().cue, Cue::SeriesLost);
  EXPECT_DOUBLE_EQ(feedback.recent().front().time, 2.5);
  // The clock stands at 3.2 throughout, so age removes nothing here and the count limit alone cuts
  // the log down. Serials go on counting past the dropped events.
  for (std::size_t i = 0; i < 2 * platform::Feedback::kKeepCount; ++i) feedback.report(Cue::Step);
  EXPECT_EQ(feedback.recent().size(), platform::Feedback::kKeepCount);
  EXPECT_EQ(feedback.lastSerial(), 2 + 2 * platform::Feedback::kKeepCount);
  EXPECT_EQ(feedback.recent().back().serial, feedback.lastSerial());
}

}  // namespace
}  // namespace game
