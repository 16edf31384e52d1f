// Holding an arrow behind a box walks the box along, one cell and one step per push, for every
// footprint, direction, box speed and frame time, and the figure never enters the box.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "boxes/block.h"
#include "boxes/footprint.h"
#include "engine/physics.h"
#include "support/playthrough.h"
#include "undo/undo.h"

namespace game {
namespace {

using platform::Vec3;
using testing_support::json;
using testing_support::Playthrough;

constexpr int kRoom = 23;      // walls on the rows and columns 0 and 22
constexpr int kMiddle = 11;    // the box lies centred across the push
constexpr int kFreeCells = 3;  // free cells ahead of the box before the far wall
constexpr float kBoxSpeeds[] = {1.0f, 2.0f, 4.0f, 8.0f};
constexpr float kFrameTimes[] = {1.0f / 60.0f, 1.0f / 30.0f, 0.1f};

struct Direction {
  const char* name;
  int dx, dy;
};
constexpr Direction kDirections[4] = {
    {"up", 0, 1}, {"down", 0, -1}, {"right", 1, 0}, {"left", -1, 0}};

// A walled room with the box `kFreeCells` short of the far wall and figure 1 right behind it.
struct HeldPushRoom {
  std::vector<std::string> rows = std::vector<std::string>(kRoom, std::string(kRoom, '.'));
  Vec3 box;     // the box's pivot
  Vec3 figure;  // where figure 1 starts
  void set(int x, int y, char c) { rows[static_cast<std::size_t>(kRoom - 1 - y)][x] = c; }
  char get(int x, int y) const { return rows[static_cast<std::size_t>(kRoom - 1 - y)][x]; }
  std::string text(float boxSpeed) const {
    std::string out = "boxspeed: " + std::to_string(boxSpeed) + "\n---\n";
    for (const std::string& row : rows) out += row + "\n";
    return out;
  }
};

HeldPushRoom roomFor(Footprint footprint, const Direction& d) {
  const FootprintInfo& info = footprintInfo(footprint);
  HeldPushRoom room;
  for (int i = 0; i < kRoom; ++i) {
    room.set(i, 0, '#');
    room.set(i, kRoom - 1, '#');
    room.set(0, i, '#');
    room.set(kRoom - 1, i, '#');
  }
  // Along the push the leading cells lie kFreeCells + 1 short of the far wall.
  const int farWall = d.dx + d.dy > 0 ? kRoom - 1 : 0;
  const int sign = d.dx + d.dy > 0 ? 1 : -1;
  const int leading = farWall - sign * (kFreeCells + 1);
  const int leadExtent = d.dy > 0   ? info.maxDy
                         : d.dy < 0 ? -info.minDy
                         : d.dx > 0 ? info.maxDx
                                    : -info.minDx;
  const int along = leading - sign * leadExtent;
  const int px = d.dx != 0 ? along : kMiddle, py = d.dy != 0 ? along : kMiddle;
  room.box = {static_cast<float>(px), static_cast<float>(py)};
  for (int dx = info.minDx; dx <= info.maxDx; ++dx) {
    for (int dy = info.minDy; dy <= info.maxDy; ++dy) room.set(px + dx, py + dy, 'a');
  }
  // The figure stands behind the trailing side, in line with the box's pivot row or column.
  int fx = d.dx != 0 ? px : px + info.minDx, fy = d.dy != 0 ? py : py + info.minDy;
  while (room.get(fx, fy) == 'a') {
    fx -= d.dx;
    fy -= d.dy;
  }
  room.set(fx, fy, '1');
  room.figure = {static_cast<float>(fx), static_cast<float>(fy)};
  // The exit in a corner away from the box, the figure and the way they go.
  for (const auto& [ex, ey] :
       {std::pair{1, 1}, {kRoom - 2, 1}, {1, kRoom - 2}, {kRoom - 2, kRoom - 2}}) {
    const bool inLine = d.dx != 0 ? std::abs(ey - py) <= 5 : std::abs(ex - px) <= 5;
    if (!inLine) {
      room.set(ex, ey, 'E');
      break;
    }
  }
  return room;
}

class HeldPush : public ::testing::TestWithParam<Footprint> {};

TEST_P(HeldPush, WalksTheBoxOneCellPerPushAndTheFigureNeverEntersIt) {
  const Footprint footprint = GetParam();
  const FootprintInfo& info = footprintInfo(footprint);
  for (const Direction& d : kDirections) {
    const HeldPushRoom room = roomFor(footprint, d);
    for (float boxSpeed : kBoxSpeeds) {
      for (float dt : kFrameTimes) {
        SCOPED_TRACE(std::string(info.name) + " pushed " + d.name + ", box speed " +
                     std::to_string(boxSpeed) + ", frame time " + std::to_string(dt));
        Playthrough play;
        play.startLevel(3, room.text(boxSpeed));
        platform::GameObject* box = play.engine().findWithTag("Moveable");
        ASSERT_NE(box, nullptr);
        ASSERT_EQ(box->position(), room.box);
        ASSERT_EQ(play.figure(1)->position(), room.figure);
        const auto& boxCollider = *box->getComponent<platform::BoxCollider2D>();
        const auto& figureCollider = *play.figure(1)->getComponent<platform::BoxCollider2D>();
        const auto& block = *box->getComponent<Block>();
        const Vec3 step{static_cast<float>(d.dx), static_cast<float>(d.dy)};

        play.run("dt " + std::to_string(dt) + "\npress player1." + d.name);
        // Long enough for every push at the slower of box and figure, and then some against
        // the wall.
        const float perPush = 1.0f / std::min(boxSpeed, 4.0f);
        const int frames = static_cast<int>(std::ceil((kFreeCells * perPush + 0.6f) / dt));
        int worstPushes = 0;
        for (int frame = 0; frame < frames; ++frame) {
          play.frames(1);
          ASSERT_FALSE(platform::Physics::overlaps(figureCollider, boxCollider))
              << "frame " << frame << ": figure at " << play.figure(1)->position().x << ","
              << play.figure(1)->position().y << ", box at " << box->position().x << ","
              << box->position().y;
          const Vec3 moved = block.destination - room.box;
          const int pushes = static_cast<int>(std::lround(std::abs(moved.x) + std::abs(moved.y)));
          ASSERT_EQ(play.level()->countStep, pushes) << "frame " << frame;
          ASSERT_EQ(play.level()->undo->stackSize, std::min(pushes, 3)) << "frame " << frame;
          worstPushes = std::max(worstPushes, pushes);
        }
        play.run("release player1." + std::string(d.name));
        play.frames(static_cast<int>(std::ceil(0.5f / dt)));
        const int expected = info.hasPattern ? kFreeCells : 0;
        EXPECT_EQ(worstPushes, expected);
        EXPECT_EQ(box->position(), room.box + step * static_cast<float>(expected));
        EXPECT_EQ(play.figure(1)->position(), room.figure + step * static_cast<float>(expected));
        EXPECT_EQ(play.level()->countStep, expected);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryFootprint, HeldPush,
                         ::testing::Values(Footprint::Box1x1, Footprint::Box1x2, Footprint::Box1x3,
                                           Footprint::Box1x4, Footprint::Box1x5, Footprint::Box1x11,
                                           Footprint::Box2x1, Footprint::Box2x2, Footprint::Box2x3,
                                           Footprint::Box3x1, Footprint::Box3x2, Footprint::Box3x3,
                                           Footprint::Box5x5, Footprint::Box4x1, Footprint::Box5x1),
                         [](const ::testing::TestParamInfo<Footprint>& param) {
                           return std::string(footprintInfo(param.param).name);
                         });

// A corridor with a box right above the figure: holding up for 16 frames gives two pushes.
constexpr const char* kCorridor =
    "#####\n"
    "#...#\n"
    "#...#\n"
    "#...#\n"
    "#...#\n"
    "#...#\n"
    "#...#\n"
    "#...#\n"
    "#.a.#\n"
    "#.1.#\n"
    "#E###\n";

TEST(HeldPushCorridor, APushThatReachesTheSlidingBoxWaitsAndTheNextOneFindsItAtRest) {
  Playthrough play;
  play.startLevel(3, kCorridor);
  play.run("press player1.up\nframes 16\nrelease player1.up\nframes 30");
  const json state = play.dump();
  EXPECT_EQ(state["level"]["countStep"], 2);
  EXPECT_EQ(state["figures"][0]["position"], json::array({2.0, 3.0, 0.0}));
  EXPECT_EQ(state["boxes"][0]["position"], json::array({2.0, 4.0, 0.0}));
  EXPECT_EQ(state["undo"]["stackSize"], 2);
}

TEST(HeldPushCorridor, HoldingOnWalksTheBoxToTheWallAndKeepsTheNewestThreeSnapshots) {
  Playthrough play;
  play.startLevel(3, kCorridor);
  play.run("press player1.up\nwait 3");
  const json state = play.dump();
  EXPECT_EQ(state["level"]["countStep"], 7);
  EXPECT_EQ(state["figures"][0]["position"], json::array({2.0, 8.0, 0.0}));
  EXPECT_EQ(state["boxes"][0]["position"], json::array({2.0, 9.0, 0.0}));
  ASSERT_EQ(state["undo"]["stackSize"], 3);
  EXPECT_EQ(state["undo"]["snapshots"][0]["boxPosition"], json::array({2.0, 8.0, 0.0}));
}

TEST(HeldPushCorridor, TheCarriedFigureGoesNoFasterThanASlowBox) {
  Playthrough play;
  play.startLevel(3, std::string("boxspeed: 2\n---\n") + kCorridor);
  play.run("key up\nframes 1");
  EXPECT_EQ(play.move(1).speed, 2.0f);
  play.frames(5);
  EXPECT_NEAR(play.figure(1)->position().y + 1.0f, play.engine().find("Box a")->position().y, 1e-5)
      << "box and figure set off in the same frame and keep together";
}

// A 2x1 box whose left cell lies over covered water can still be pushed from its dry right
// side, but not at a cell over water, where the figure would have to follow onto the water.
TEST(HeldPushCorridor, ABoxPartlyOverWaterIsPushedFromItsDrySideOnly) {
  Playthrough play;
  play.startLevel(3,
                  "#########\n"
                  "#.......#\n"
                  "#...~aa1#\n"
                  "#E......#\n"
                  "#########\n");
  platform::GameObject* box = play.engine().find("Box a");
  const auto tap = [&](const std::string& arrow) {
    play.run("press player1." + arrow + "\nframes 1\nrelease player1." + arrow + "\nframes 20");
  };
  tap("left");
  ASSERT_EQ(box->position(), (Vec3{5, 2})) << "the left cell over the water";
  EXPECT_EQ(play.dump()["water"][0]["trigger"], true);
  // From below the covered cell the figure's probe meets the water first.
  for (const char* arrow : {"down", "left", "left"}) tap(arrow);
  ASSERT_EQ(play.figure(1)->position(), (Vec3{4, 1}));
  tap("up");
  EXPECT_EQ(box->position(), (Vec3{5, 2}));
  EXPECT_EQ(play.level()->countStep, 4);
  // From the dry right side the box goes on; once its right cell lies over the water, the
  // held arrow pushes at that cell and is refused.
  for (const char* arrow : {"right", "right", "up"}) tap(arrow);
  ASSERT_EQ(play.figure(1)->position(), (Vec3{6, 2}));
  play.run("press player1.left\nframes 60\nrelease player1.left\nframes 20");
  EXPECT_EQ(box->position(), (Vec3{4, 2}));
  EXPECT_EQ(play.figure(1)->position(), (Vec3{5, 2}));
  EXPECT_EQ(play.level()->countStep, 8);
  EXPECT_EQ(play.level()->undo->stackSize, 2);
  EXPECT_EQ(play.dump()["water"][0]["trigger"], true);
}

}  // namespace
}  // namespace game
