// Every patterned footprint pushed in every direction, each case a small level of its own.
#include "boxes/footprint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "boxes/block.h"
#include "engine/physics.h"
#include "support/playthrough.h"

namespace game {
namespace {

using platform::Vec3;
using testing_support::Playthrough;

// Walls take rows and columns 0 and 16, which leaves seven free cells on each side of the pivot
// for the box, the figure and the cells ahead.
constexpr int kSize = 17;
constexpr int kPivot = 8;  // the box's pivot cell is (8, 8)

// Ties a push direction to the key name used in scripts and to its step of one cell.
struct Direction {
  PushDirection push;
  const char* name;
  int dx, dy;
};
// The order counts: the test of boxes without a pattern takes index 2 for right.
constexpr Direction kDirections[4] = {{PushDirection::Up, "up", 0, 1},
                                      {PushDirection::Down, "down", 0, -1},
                                      {PushDirection::Right, "right", 1, 0},
                                      {PushDirection::Left, "left", -1, 0}};

// The cells on the side of the footprint that leads a push, relative to the pivot.
std::vector<std::pair<int, int>> leadingCells(const FootprintInfo& info, const Direction& d) {
  // A cell leads when its neighbour one step along the push falls outside the footprint. With dx
  // running from -1 to 0 and a push to the right, dx 0 leads because 1 is past the maximum, while
  // dx -1 has a neighbour inside. Cells come out with rising dx, then rising dy, and setUp and the
  // covered water test rely on that order for front and back.
  std::vector<std::pair<int, int>> cells;
  for (int dx = info.minDx; dx <= info.maxDx; ++dx) {
    for (int dy = info.minDy; dy <= info.maxDy; ++dy) {
      const int nx = dx + d.dx, ny = dy + d.dy;
      if (nx < info.minDx || nx > info.maxDx || ny < info.minDy || ny > info.maxDy) {
        cells.emplace_back(dx, dy);
      }
    }
  }
  return cells;
}

// What a box casts: one probe per leading cell from its outer edge, half a cell long, except
// where the box looks from the centre of its leading cells instead, a full cell long, or, for
// the 3x3 box pushed down or left, a full cell from the edge for two of its three cells.
std::vector<std::tuple<float, float, float>> expectedProbes(Footprint footprint,
                                                            const Direction& d) {
  // Both common kinds of probe end at the centre of the next cell. For a leading cell at 8 pushed
  // right, one from the edge runs from 8.5 for 0.5 and one from the centre runs from 8 for 1, and
  // both stop at 9. The longer probes of the 3x3 box go on to 9.5, the far edge of that cell.
  const FootprintInfo& info = footprintInfo(footprint);
  const bool fromCentre = (footprint == Footprint::Box1x2 && d.push == PushDirection::Up) ||
                          (footprint == Footprint::Box2x1 && d.push == PushDirection::Left) ||
                          (footprint == Footprint::Box2x2 &&
                           (d.push == PushDirection::Down || d.push == PushDirection::Left)) ||
                          (footprint == Footprint::Box2x3 && d.push != PushDirection::Right);
  std::vector<std::tuple<float, float, float>> probes;
  for (const auto& [cx, cy] : leadingCells(info, d)) {
    float x = static_cast<float>(cx), y = static_cast<float>(cy), length = 1.0f;
    if (!fromCentre) {
      x += 0.5f * static_cast<float>(d.dx);
      y += 0.5f * static_cast<float>(d.dy);
      length = 0.5f;
      const bool longer =
          footprint == Footprint::Box3x3 && ((d.push == PushDirection::Down && cx <= 0) ||
                                             (d.push == PushDirection::Left && cy <= 0));
      if (longer) length = 1.0f;
    }
    // Moves the probe from pivot coordinates to room coordinates, which is how the engine records
    // it. Halves and whole numbers are exact in a float, so the lists can be compared for
    // equality.
    probes.emplace_back(x + kPivot, y + kPivot, length);
  }
  // Sorted here and in push, so the order in which a box casts its probes is not part of the
  // check.
  std::sort(probes.begin(), probes.end());
  return probes;
}

// A walled room with the box, the figure right behind its trailing side, and whatever the case
// puts ahead of the box.
struct Room {
  std::vector<std::string> rows = std::vector<std::string>(kSize, std::string(kSize, '.'));
  // Rows are stored from the top down, as a level is drawn, while y counts up: y 0 is the last
  // row, index 16. Neither set nor get checks its range, so coordinates must stay within 0 to 16.
  void set(int x, int y, char c) { rows[static_cast<std::size_t>(kSize - 1 - y)][x] = c; }
  char get(int x, int y) const { return rows[static_cast<std::size_t>(kSize - 1 - y)][x]; }
  std::string text() const {
    std::string out;
    for (const std::string& row : rows) out += row + "\n";
    return out;
  }
};

// One case ready to play. The room is still text, so a test can place walls or water on the cells
// ahead before starting the level.
struct Arrangement {
  Room room;
  Vec3 figure;
  std::vector<std::pair<int, int>> ahead;  // absolute cells just ahead of the leading side
};

// Draws the walls, then the box around the pivot, then the figure, whose place is found by looking
// for the box's letter, so the box has to be drawn first.
Arrangement setUp(Footprint footprint, const Direction& d) {
  const FootprintInfo& info = footprintInfo(footprint);
  Arrangement setup;
  for (int i = 0; i < kSize; ++i) {
    setup.room.set(i, 0, '#');
    setup.room.set(i, kSize - 1, '#');
    setup.room.set(0, i, '#');
    setup.room.set(kSize - 1, i, '#');
  }
  for (int dx = info.minDx; dx <= info.maxDx; ++dx) {
    for (int dy = info.minDy; dy <= info.maxDy; ++dy) setup.room.set(kPivot + dx, kPivot + dy, 'a');
  }
  // The figure stands behind the trailing cell in line with the first leading cell.
  const auto lead = leadingCells(info, d).front();
  // Steps back against the push from the leading cell until it is off the box. A 1x1 box pushed
  // right starts at (8, 8) and gives (7, 8).
  int fx = kPivot + lead.first, fy = kPivot + lead.second;
  while (setup.room.get(fx, fy) == 'a') {
    fx -= d.dx;
    fy -= d.dy;
  }
  setup.room.set(fx, fy, '1');
  setup.figure = {static_cast<float>(fx), static_cast<float>(fy)};
  setup.room.set(1, 1, 'E');
  if (setup.figure == Vec3{1, 1}) setup.room.set(15, 15, 'E');
  for (const auto& [cx, cy] : leadingCells(info, d)) {
    setup.ahead.emplace_back(kPivot + cx + d.dx, kPivot + cy + d.dy);
  }
  return setup;
}

// Box4x1 is left out because it has no pattern and refuses to move; a test below covers it.
const Footprint kPatterned[] = {
    Footprint::Box1x1,  Footprint::Box1x2, Footprint::Box1x3, Footprint::Box1x4, Footprint::Box1x5,
    Footprint::Box1x11, Footprint::Box2x1, Footprint::Box2x2, Footprint::Box2x3, Footprint::Box3x1,
    Footprint::Box3x2,  Footprint::Box3x3, Footprint::Box5x5};

// Each level here has a single box, so the tag is enough to find it.
platform::GameObject* boxOf(Playthrough& play) {
  return play.engine().findWithTag("Moveable");
}

// Pushes once and answers the probes the box cast, sorted.
std::vector<std::tuple<float, float, float>> push(Playthrough& play, const Direction& d) {
  play.engine().physics().recordProbes(true);
  // One frame lets the box decide and set its destination, long before it arrives. Callers that
  // need the final positions run more frames themselves.
  play.run(std::string("key ") + d.name + "\nframes 1");
  std::vector<std::tuple<float, float, float>> cast;
  for (const platform::ProbeRecord& probe : play.engine().physics().probes()) {
    // The figure casts probes of its own in the same frame, and they would spoil the comparison.
    if (probe.caster != boxOf(play)) continue;
    cast.emplace_back(probe.origin.x, probe.origin.y, probe.length);
    EXPECT_EQ(probe.direction, (Vec3{static_cast<float>(d.dx), static_cast<float>(d.dy)}));
  }
  play.engine().physics().recordProbes(false);
  std::sort(cast.begin(), cast.end());
  return cast;
}

// Runs 13 footprints in 4 directions, each in a fresh level so that no push starts from the state
// another one left. Probes and destinations are checked after the first frame, positions after the
// slide.
TEST(FootprintProbe, CastsItsPatternAndMovesTheBoxAndFigureWhenNothingIsAhead) {
  for (Footprint footprint : kPatterned) {
    for (const Direction& d : kDirections) {
      SCOPED_TRACE(std::string(footprintInfo(footprint).name) + " pushed " + d.name);
      Arrangement setup = setUp(footprint, d);
      Playthrough play;
      play.startLevel(3, setup.room.text());
      EXPECT_EQ(push(play, d), expectedProbes(footprint, d));
      auto* block = boxOf(play)->getComponent<Block>();
      // The destination is the pivot's next cell whatever the size of the box: (9, 8) for a push
      // to the right.
      const Vec3 ahead{kPivot + static_cast<float>(d.dx), kPivot + static_cast<float>(d.dy)};
      EXPECT_EQ(block->destination, ahead);
      const Vec3 followed = setup.figure + Vec3{static_cast<float>(d.dx), static_cast<float>(d.dy)};
      EXPECT_EQ(play.move(1).destination, followed);
      EXPECT_EQ(play.level()->countStep, 1);
      play.frames(30);
      EXPECT_EQ(boxOf(play)->position(), block->destination);
      EXPECT_EQ(play.figure(1)->position(), play.move(1).destination);
    }
  }
}

// The wall stands ahead of one leading cell at a time, with the others free, so a pattern that
// missed a single cell would let the box through and fail here.
TEST(FootprintProbe, AWallAheadOfAnyLeadingCellRefusesThePush) {
  for (Footprint footprint : kPatterned) {
    for (const Direction& d : kDirections) {
      const Arrangement base = setUp(footprint, d);
      for (const auto& [x, y] : base.ahead) {
        SCOPED_TRACE(std::string(footprintInfo(footprint).name) + " pushed " + d.name +
                     " against a wall at " + std::to_string(x) + "," + std::to_string(y));
        // Works on a copy, so the wall of one round is gone in the next.
        Arrangement setup = base;
        setup.room.set(x, y, '#');
        Playthrough play;
        play.startLevel(3, setup.room.text());
        push(play, d);
        play.frames(20);
        EXPECT_EQ(boxOf(play)->position(), (Vec3{kPivot, kPivot}));
        EXPECT_EQ(play.figure(1)->position(), setup.figure);
        EXPECT_EQ(play.level()->countStep, 0);
        EXPECT_EQ(play.dump()["undo"]["stackSize"], 0);
      }
    }
  }
}

TEST(FootprintProbe, OpenWaterAheadLetsOnlyBoxesOfUpToFourCellsASideMove) {
  for (Footprint footprint : kPatterned) {
    const FootprintInfo& info = footprintInfo(footprint);
    for (const Direction& d : kDirections) {
      SCOPED_TRACE(std::string(info.name) + " pushed " + d.name);
      Arrangement setup = setUp(footprint, d);
      // Every cell ahead becomes open water, so the footprint's dryRule alone decides the outcome.
      for (const auto& [x, y] : setup.ahead) setup.room.set(x, y, '~');
      Playthrough play;
      play.startLevel(3, setup.room.text());
      push(play, d);
      // An accepted push shows in the destination at once, so there is no need to wait for the
      // slide.
      const bool moved = boxOf(play)->getComponent<Block>()->destination != Vec3{kPivot, kPivot};
      EXPECT_EQ(moved, !info.dryRule);
    }
  }
}

TEST(FootprintProbe, CoveredWaterAheadRefusesEveryBox) {
  for (Footprint footprint : {Footprint::Box1x1, Footprint::Box2x2, Footprint::Box3x1}) {
    for (const Direction& d : kDirections) {
      SCOPED_TRACE(std::string(footprintInfo(footprint).name) + " pushed " + d.name);
      Arrangement setup = setUp(footprint, d);
      // Just one of the cells ahead is water, the last in leadingCells order. That is enough to
      // refuse the push even though the rest is floor.
      const auto [x, y] = setup.ahead.back();
      setup.room.set(x, y, '~');
      Playthrough play;
      play.startLevel(3, setup.room.text());
      // No box stands on the water, so it is marked as covered by hand, by making its collider a
      // trigger. This has to happen after the level is built and before the push. Left open, the
      // same cell would let a 1x1 box move.
      for (platform::GameObject* object : play.engine().objects()) {
        if (object->tag() == "Water") {
          object->getComponent<platform::BoxCollider2D>()->setTrigger(true);
        }
      }
      push(play, d);
      EXPECT_EQ(boxOf(play)->getComponent<Block>()->destination, (Vec3{kPivot, kPivot}));
    }
  }
}

TEST(FootprintProbe, BoxesWithoutAPatternRefuseEveryPushAndKeepTheirPendingFlag) {
  Playthrough play;
  play.startLevel(3,
                  "#######\n"
                  "#.....#\n"
                  "#1aaaa#\n"
                  "#E....#\n"
                  "#######\n");
  // Pushes right. The four cells ahead of the figure are the box, with its pivot on the leftmost
  // one at (2, 2).
  push(play, kDirections[2]);
  auto* block = boxOf(play)->getComponent<Block>();
  EXPECT_TRUE(block->box4x1);
  EXPECT_EQ(block->destination, (Vec3{2, 2}));
  // A box with a pattern clears the pending direction when it decides. Without one nothing does,
  // so the flag outlasts the refusal.
  EXPECT_TRUE(block->pending(PushDirection::Right));
  EXPECT_EQ(play.level()->countStep, 0);
}

// Calls Valid directly with two directions pending. The cells above and to the right of the box
// are both free, so the choice of up comes from the order of checking and not from an obstacle.
TEST(FootprintProbe, TheFirstPendingDirectionDecidesAndOnlyItIsCleared) {
  Playthrough play;
  play.startLevel(3,
                  "#####\n"
                  "#...#\n"
                  "#.a.#\n"
                  "#1..E\n"
                  "#####\n");
  auto* block = boxOf(play)->getComponent<Block>();
  block->setPending(PushDirection::Up, true);
  block->setPending(PushDirection::Right, true);
  play.engine().physics().recordProbes(true);
  EXPECT_TRUE(block->Valid());
  // A 1x1 box casts one probe per direction, so a count of one shows that right was not looked at.
  ASSERT_EQ(play.engine().physics().probes().size(), 1u);
  EXPECT_EQ(play.engine().physics().probes()[0].direction, (Vec3{0, 1}));
  EXPECT_FALSE(block->pending(PushDirection::Up));
  EXPECT_TRUE(block->pending(PushDirection::Right));
}

}  // namespace
}  // namespace game
