/*
 * Checks the grid helpers' rounding, position tolerance and clock text on literal values, with no
 * game running.
 */
#include "game/grid.h"

#include <gtest/gtest.h>

namespace game {
namespace {

TEST(Grid, SnapsHalvesToTheEvenNeighbour) {
  // Ties tell the rounding rule apart: 2.5 goes down to 2 while 3.5 goes up to 4, where rounding
  // halves away from zero would give 3 and 4.
  const std::pair<float, float> cases[] = {
      {2.5f, 2.0f},  {3.5f, 4.0f}, {-2.5f, -2.0f}, {-3.5f, -4.0f},  {-0.5f, 0.0f},
      {1.49f, 1.0f}, {0.5f, 0.0f}, {1.5f, 2.0f},   {6.9999f, 7.0f}, {-1.2f, -1.0f}};
  for (const auto& [value, snapped] : cases) {
    EXPECT_EQ(snapCoordinate(value), snapped) << value;
  }
  // Negative zero compares equal to 0.0f, so the -0.5f row above passes with either sign; only the
  // sign bit shows the difference.
  EXPECT_FALSE(std::signbit(snapCoordinate(-0.4f))) << "no negative zero on the board";
}

TEST(Grid, SnapWritesZeroDepth) {
  EXPECT_EQ(snapToGrid({2.5f, 3.5f, 7.0f}), (Vec3{2.0f, 4.0f, 0.0f}));
}

TEST(Grid, PositionsAMillionthApartAreTheSamePlaceAThousandthApartAreNot) {
  // Floats near 3 lie about 0.00000024 apart, so these two x values really differ and an exact
  // comparison would fail.
  EXPECT_TRUE(samePosition({3.0f, 4.0f}, {3.000001f, 4.0f}));
  EXPECT_FALSE(samePosition({3.0f, 4.0f}, {3.001f, 4.0f}));
}

TEST(Grid, TimeDisplayHasTwoDigitsEachSideAtLeast) {
  EXPECT_EQ(formatTime(7.5f), "07.50");
  EXPECT_EQ(formatTime(123.5f), "123.50");
  EXPECT_EQ(formatTime(0.0f), "00.00");
  EXPECT_EQ(formatTime(1.5f), "01.50");
}

}  // namespace
}  // namespace game
