// Every face of every hurdle shape pushed in each of the four directions, each case a small level
// of its own: which cells the push probes (seen from the probes cast, and from which walls stop
// the turn) and how far the figure is carried.
#include "hurdles/sweep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <tuple>

#include "hurdle_board.h"
#include "engine/physics.h"

namespace game {
namespace {

using hurdle_testing::Board;
using hurdle_testing::kDirX;
using hurdle_testing::kDirY;
using platform::Vec3;
using testing_support::Playthrough;

enum Way { F, B, I };  // forward, backward, inward
struct Probe {
  int s, f;
  Way way;
};

// The probes after the landing cell and the carry of each face and shape, in the push frame:
// forward along the push, outward along the pushed arm.
struct Row {
  int face;
  const char* shape;
  int carry;  // cells the figure is carried
  std::vector<Probe> probes;
};
const std::vector<Row>& rows() {
  static const std::vector<Row> table = {
      {1, "oneSided", 1, {{-1, 1, F}}},
      {1, "twoSided", 1, {{-1, 1, F}, {-1, -1, B}, {-2, -1, B}}},
      {1, "twoSidedL", 1, {{-2, 0, I}, {-2, 1, I}}},
      {1, "threeSided", 1, {{-1, -1, B}, {-2, 1, I}, {-2, -1, B}}},
      {1, "fourSided", 2, {{-2, 1, I}, {-2, -1, B}}},
      {2, "oneSided", 1, {{-1, 1, F}}},
      {2, "twoSided", 1, {{-1, 1, F}, {-1, -1, B}, {-2, -1, B}}},
      {2, "twoSidedL", 2, {{-1, 1, F}}},
      {2, "threeSided", 2, {{-1, 1, F}, {-2, -1, I}}},
      {2, "fourSided", 2, {{-2, 1, I}, {-2, -1, I}}},
      {3, "twoSidedL", 2, {{-1, 1, F}}},
      {3, "threeSided", 2, {{-2, 0, I}, {-2, 1, I}}},
      {3, "fourSided", 2, {{-2, 1, I}, {-2, -1, I}}},
      {4, "twoSidedL", 1, {{-2, 0, I}, {-2, 1, I}}},
      {4, "threeSided", 2, {{-2, 0, I}, {-2, 1, I}}},
      {4, "fourSided", 2, {{-2, 1, I}, {-2, -1, B}}},
      {5, "twoSided", 1, {{-1, 1, F}, {-1, -1, B}, {-2, -1, B}}},
      {5, "threeSided", 2, {{-1, 1, F}, {-2, -1, I}}},
      {5, "fourSided", 2, {{-2, 1, F}, {-2, -1, I}}},
      {6, "twoSided", 1, {{-1, 1, F}, {-1, -1, B}, {-2, -1, B}}},
      {6, "threeSided", 1, {{-1, -1, B}, {-2, 1, I}, {-2, -1, B}}},
      {6, "fourSided", 2, {{-2, 1, I}, {-2, -1, B}}},
      {7, "fourSided", 2, {{-2, 1, I}, {-2, -1, I}}},
      {8, "fourSided", 2, {{-2, 1, F}, {-2, -1, B}}},
  };
  return table;
}

// The arms of each shape, numbered 1 to 4 clockwise.
std::vector<int> armsOf(const std::string& shape) {
  if (shape == "oneSided") return {1};
  if (shape == "twoSided") return {1, 3};
  if (shape == "twoSidedL") return {1, 2};
  if (shape == "threeSided") return {1, 2, 3};
  return {1, 2, 3, 4};
}

struct Push {
  const char* key;
  int clockwise;  // 0 right, 1 down, 2 left, 3 up
};
constexpr Push kPushes[4] = {{"right", 0}, {"down", 1}, {"left", 2}, {"up", 3}};

// One case laid out on a 9 x 9 room with the pivot in the middle.
struct Layout {
  Board board{9, 9};
  int orientation = 1;
  Vec3 pivot{4, 4};
  Vec3 face, figure, forward, outward;
  std::vector<std::pair<int, int>> arms;  // cells of the hurdle's arms

  // A push-frame cell in the world.
  std::pair<int, int> cell(int s, int f) const {
    const Vec3 at = face + outward * static_cast<float>(s) + forward * static_cast<float>(f);
    return {static_cast<int>(at.x), static_cast<int>(at.y)};
  }
};

Layout layOut(const Row& row, const Push& push) {
  Layout layout;
  const int arm = (row.face + 1) / 2;
  const bool odd = row.face % 2 == 1;
  // The face's flag is the way its arm's tip moves in the face's turn: clockwise for an odd
  // face, so the arm points a quarter turn back from the push (forward for an even face).
  const int armDirection = (push.clockwise + (odd ? 3 : 1)) % 4;
  // Arm k points (o + k - 2) quarter turns clockwise from right.
  layout.orientation = ((armDirection - arm + 1) % 4 + 4) % 4 + 1;
  std::vector<int> directions;
  for (int k : armsOf(row.shape)) {
    const int d = (layout.orientation + k - 2) % 4;
    directions.push_back(d);
    layout.arms.emplace_back(4 + kDirX[d], 4 + kDirY[d]);
  }
  layout.board.hurdle(4, 4, directions);
  layout.forward = {static_cast<float>(kDirX[push.clockwise]),
                    static_cast<float>(kDirY[push.clockwise])};
  layout.outward = {static_cast<float>(kDirX[armDirection]),
                    static_cast<float>(kDirY[armDirection])};
  layout.face = layout.pivot + layout.outward;
  layout.figure = layout.face - layout.forward;
  layout.board.set(static_cast<int>(layout.figure.x), static_cast<int>(layout.figure.y), '1');
  layout.board.set(1, 1, 'E');
  return layout;
}

// The probes of a row as they should be cast: origin and direction, sorted.
using Cast = std::tuple<float, float, float, float>;
std::vector<Cast> expectedCasts(const Row& row, const Push& push, const Layout& layout) {
  std::vector<Probe> probes = row.probes;
  probes.insert(probes.begin(), Probe{0, 1, F});
  std::vector<Cast> casts;
  for (Probe probe : probes) {
    if (row.face == 2 && std::string(row.shape) == "fourSided") {
      if (std::string(push.key) == "left" && probe.s == -2 && probe.f == -1) probe.way = B;
      if (std::string(push.key) == "up" && probe.s == -2 && probe.f == 1) probe.way = F;
    }
    const Vec3 target = layout.face + layout.outward * static_cast<float>(probe.s) +
                        layout.forward * static_cast<float>(probe.f);
    const Vec3 along = probe.way == F   ? layout.forward
                       : probe.way == B ? layout.forward * -1.0f
                                        : layout.outward * -1.0f;
    const Vec3 origin = target - along * 0.5f;
    casts.emplace_back(origin.x, origin.y, along.x, along.y);
  }
  std::sort(casts.begin(), casts.end());
  return casts;
}

std::string caseName(const Row& row, const Push& push) {
  static const char* kNames[8] = {"one", "two", "three", "four", "five", "six", "seven", "eight"};
  return std::string(row.shape) + " face " + kNames[row.face - 1] + " pushed " + push.key;
}

// Plays the case: starts the level, turns the hurdle to the case's orientation and pushes once.
// Answers the probes the hurdle cast.
std::vector<Cast> play(Playthrough& game, const Layout& layout, const Push& push) {
  game.startLevel(3, layout.board.text());
  hurdle_testing::setOrientation(hurdle_testing::hurdleRoot(game), layout.orientation);
  game.frames(1);
  platform::GameObject* root = hurdle_testing::hurdleRoot(game);
  game.engine().physics().recordProbes(true);
  game.run(std::string("key ") + push.key + "\nframes 1");
  std::vector<Cast> casts;
  for (const platform::ProbeRecord& probe : game.engine().physics().probes()) {
    if (probe.caster != root) continue;
    casts.emplace_back(probe.origin.x, probe.origin.y, probe.direction.x, probe.direction.y);
    EXPECT_FLOAT_EQ(probe.length, 0.5f);
  }
  game.engine().physics().recordProbes(false);
  std::sort(casts.begin(), casts.end());
  return casts;
}

TEST(HurdleSweep, EachFaceProbesItsCellsAndCarriesTheFigureOneOrTwoCells) {
  for (const Row& row : rows()) {
    for (const Push& push : kPushes) {
      SCOPED_TRACE(caseName(row, push));
      const Layout layout = layOut(row, push);
      Playthrough game;
      EXPECT_EQ(play(game, layout, push), expectedCasts(row, push, layout));
      platform::GameObject* root = hurdle_testing::hurdleRoot(game);
      const float turn = row.face % 2 == 1 ? -45.0f : 45.0f;
      EXPECT_FLOAT_EQ(root->rotation(), hurdle_testing::angleOf(layout.orientation) + turn);
      EXPECT_EQ(game.move(1).destination,
                layout.figure + layout.forward * static_cast<float>(row.carry));
      EXPECT_EQ(game.level()->countStep, 1);
      EXPECT_EQ(hurdle_testing::snapshotCount(game), 1);
    }
  }
}

TEST(HurdleSweep, AWallInAProbedCellRefusesTheTurnAndAWallElsewhereDoesNot) {
  for (const Row& row : rows()) {
    for (const Push& push : kPushes) {
      const Layout base = layOut(row, push);
      std::set<std::pair<int, int>> probed = {base.cell(0, 1)};
      for (const Probe& probe : row.probes) probed.insert(base.cell(probe.s, probe.f));
      // Every cell round the pivot that is free: not the pivot, an arm or the figure's cell.
      for (int x = 3; x <= 5; ++x) {
        for (int y = 3; y <= 5; ++y) {
          if (base.board.get(x, y) != '.') continue;
          const bool refused = probed.count({x, y}) != 0;
          SCOPED_TRACE(caseName(row, push) + " with a wall at " + std::to_string(x) + "," +
                       std::to_string(y) + (refused ? " (probed)" : " (not probed)"));
          Layout layout = base;
          layout.board.set(x, y, '#');
          Playthrough game;
          play(game, layout, push);
          game.frames(12);
          platform::GameObject* root = hurdle_testing::hurdleRoot(game);
          const float turned = row.face % 2 == 1 ? -90.0f : 90.0f;
          EXPECT_FLOAT_EQ(root->rotation(),
                          hurdle_testing::angleOf(layout.orientation) + (refused ? 0.0f : turned));
          EXPECT_EQ(game.level()->countStep, refused ? 0 : 1);
          EXPECT_EQ(hurdle_testing::snapshotCount(game), refused ? 0 : 1);
          const Vec3 carried = layout.figure + layout.forward * static_cast<float>(row.carry);
          EXPECT_EQ(game.figure(1)->position(), refused ? layout.figure : carried);
        }
      }
      // A four-armed hurdle leaves only the pushing figure's own corner unprobed: the figure
      // stands in it and the turn still happens.
      if (std::string(row.shape) == "fourSided") {
        EXPECT_EQ(probed.size(), 3u);
        EXPECT_EQ(probed.count(base.cell(0, -1)), 0u);
      }
    }
  }
}

TEST(HurdleSweep, WithoutAShapeFlagFacesOneToSixProbeNothing) {
  for (int face = 1; face <= 6; ++face) {
    const SweepPlan plan = sweepPlan(face, std::nullopt, FaceDirection::Down);
    EXPECT_EQ(plan.slotCount, face == 3 || face == 4 ? 3 : 4);
    for (const auto& slot : plan.slots) EXPECT_FALSE(slot) << face;
  }
  // Faces seven and eight exist only on four-armed hurdles and probe as one whatever the flags.
  EXPECT_EQ(sweepPlan(7, std::nullopt, FaceDirection::Up).slots,
            sweepPlan(7, HurdleShape::FourSided, FaceDirection::Up).slots);
  EXPECT_TRUE(sweepPlan(8, HurdleShape::OneSided, FaceDirection::Up).slots[2]);
  EXPECT_EQ(carryOf(1, std::nullopt), Carry::Single);
  EXPECT_EQ(carryOf(2, std::nullopt), Carry::Double);
  EXPECT_EQ(carryOf(4, std::nullopt), Carry::None);
  EXPECT_EQ(carryOf(5, std::nullopt), Carry::Double);
  EXPECT_EQ(carryOf(6, std::nullopt), Carry::Single);
}

}  // namespace
}  // namespace game
