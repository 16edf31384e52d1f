// The glides the desktop front end draws over the rules' jumps, played headless: a turnstile's
// quarter turn, the figure it carries through and an undo are drawn as eased motion of at most a
// quarter of a second from one state the rules set to the next, while the rules underneath keep
// their two steps of 45 degrees a tenth of a second apart.
#include "front/desktop/drawn_motion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "hurdles/hurdle_board.h"
#include "scenes/palette.h"
#include "support/drawn_picture.h"
#include "support/playthrough.h"

namespace platform::desktop {
namespace {

using game::hurdle_testing::hurdleRoot;
using testing_support::DrawnPicture;
using testing_support::Pixel;
using testing_support::pixelOf;
using testing_support::Playthrough;

// A corridor above a turnstile whose one arm points right, the figure standing on it: a step
// down turns the arm clockwise to point down and carries the figure into the cell it left.
constexpr const char* kTurnstile =
    "#########\n"
    "#.......#\n"
    "#...1...#\n"
    "###+-####\n"
    "#.......#\n"
    "#......E#\n"
    "#########\n";

// One frame's look at a piece: where the rules have it and where it is drawn.
struct Seen {
  Pose rules;
  Pose drawn;
};

Seen look(Playthrough& play, const GameObject& piece) {
  const double now = play.engine().time();
  const auto glides = glidesAt(play.engine().feedback(), now);
  const auto glide = glides.find(&piece);
  const Pose rules{piece.position(), piece.rotation()};
  return {rules, glide == glides.end() ? rules : drawnPose(piece, piece, glide->second, now)};
}

// Frames from the next one on, each looked at for both pieces.
std::vector<std::pair<Seen, Seen>> watch(Playthrough& play, const GameObject& first,
                                         const GameObject& second, int frames) {
  std::vector<std::pair<Seen, Seen>> seen;
  for (int i = 0; i < frames; ++i) {
    play.frames(1);
    seen.push_back({look(play, first), look(play, second)});
  }
  return seen;
}

// Over the frames seen, the drawn value goes from `from` to `to` without a jump, eased (slow at
// both ends), and is there within a quarter of a second.
void expectEasedGlide(const std::vector<float>& drawn, float from, float to, const char* what) {
  ASSERT_GE(drawn.size(), 16u);
  const float span = to - from;
  float previous = from;
  float largestStep = 0.0f;
  for (float value : drawn) {
    EXPECT_GE((value - previous) * span, -1e-4f) << what << " turns back";
    largestStep = std::max(largestStep, std::abs(value - previous));
    previous = value;
  }
  // Evenly over a fifth of a second a frame is a twelfth of the way; eased, the fastest frame is
  // an eighth, and a jump (the rules' 45 degrees, a carry of a cell in four frames) far more.
  EXPECT_LE(largestStep, std::abs(span) * 0.14f) << what << " jumps";
  EXPECT_GT(largestStep, std::abs(span) * 0.09f) << what << " eases: fastest in the middle";
  EXPECT_LT(std::abs(drawn[1] - from), std::abs(span) * 0.1f) << what << " starts gently";
  EXPECT_NEAR(drawn[14], to, 1e-4f) << what << " is there within a quarter of a second";
}

// The level of kTurnstile, started and at rest, with its turnstile and figure at hand.
class DrawnMotion : public ::testing::Test {
 protected:
  void SetUp() override {
    play.startLevel(30, kTurnstile);
    hurdle = hurdleRoot(play);
    figure = play.figure(1);
    play.frames(20);
  }
  Playthrough play;
  GameObject* hurdle = nullptr;
  GameObject* figure = nullptr;
};

TEST_F(DrawnMotion, AQuarterTurnAndTheFigureItCarriesGlideWhileTheRulesStepTwice) {
  play.run("key down");
  const auto seen = watch(play, *hurdle, *figure, 20);
  // The rules underneath: a step of 45 degrees at once, the second a tenth of a second later,
  // the figure carried one cell down in a dash.
  EXPECT_FLOAT_EQ(seen[0].first.rules.rotation, -45.0f);
  EXPECT_FLOAT_EQ(seen[5].first.rules.rotation, -45.0f);
  EXPECT_FLOAT_EQ(seen[7].first.rules.rotation, -90.0f);
  EXPECT_EQ(seen[5].second.rules.position, (Vec3{4, 3})) << "carried through in a few frames";

  std::vector<float> angles, heights;
  for (const auto& [turnstile, carried] : seen) {
    angles.push_back(turnstile.drawn.rotation);
    heights.push_back(carried.drawn.position.y);
    EXPECT_EQ(turnstile.drawn.position, turnstile.rules.position) << "it turns where it stands";
    EXPECT_FLOAT_EQ(carried.drawn.position.x, 4.0f) << "straight down through the turn";
  }
  expectEasedGlide(angles, 0.0f, -90.0f, "the turnstile");
  expectEasedGlide(heights, 4.0f, 3.0f, "the figure");
  // The figure and the arm keep pace: halfway round, the figure is halfway through.
  EXPECT_NEAR(angles[5], -45.0f, 12.0f);
  EXPECT_NEAR(heights[5], 3.5f, 0.13f);
}

TEST_F(DrawnMotion, AFigureThatWalksOnOutOfTheTurnMeetsTheRulesWithoutAJump) {
  play.run("keydown down");  // through the turnstile and on down the room below
  const auto seen = watch(play, *hurdle, *figure, 30);
  // At most the glide's fastest frame (an eighth of a cell) and a frame of walking (a fifteenth)
  // together; a jump is a quarter of a cell or more.
  float previous = 4.0f;
  for (const auto& [turnstile, walker] : seen) {
    EXPECT_LE(previous - walker.drawn.position.y, 0.2f) << "no jump";
    EXPECT_LE(walker.drawn.position.y, previous + 1e-4f) << "never back up";
    previous = walker.drawn.position.y;
  }
  EXPECT_LT(seen.back().second.rules.position.y, 2.9f) << "it walked on";
  EXPECT_EQ(seen.back().second.drawn.position, seen.back().second.rules.position)
      << "the glide is over: drawn where the rules have it";
}

TEST_F(DrawnMotion, AnUndoGlidesThePiecesBack) {
  play.run("key down");
  play.frames(40);
  ASSERT_EQ(figure->position(), (Vec3{4, 3}));
  play.run("click undo");
  const auto seen = watch(play, *hurdle, *figure, 20);
  EXPECT_FLOAT_EQ(seen[0].first.rules.rotation, 0.0f) << "the rules put it back at once";
  EXPECT_EQ(seen[0].second.rules.position, (Vec3{4, 4}));
  std::vector<float> angles, heights;
  for (const auto& [turnstile, figureSeen] : seen) {
    angles.push_back(turnstile.drawn.rotation);
    heights.push_back(figureSeen.drawn.position.y);
  }
  expectEasedGlide(angles, -90.0f, 0.0f, "the turnstile going back");
  expectEasedGlide(heights, 3.0f, 4.0f, "the figure going back");
}

TEST_F(DrawnMotion, TheArmIsDrawnWhereTheGlideHasItNotWhereTheRulesDo) {
  play.run("key down");
  play.frames(3);  // the rules' arm is at -45 degrees; the drawn one has only begun to swing
  ASSERT_FLOAT_EQ(hurdle->rotation(), -45.0f);
  const float drawnAngle = look(play, *hurdle).drawn.rotation;
  ASSERT_GT(drawnAngle, -30.0f);
  DrawnPicture picture(play.engine());
  const Pixel arm = pixelOf(game::palette::kHurdle);
  const auto pixelAlong = [&](float degrees) {
    const float radians = degrees * 3.14159265f / 180.0f;
    const CanvasPoint point = picture.canvasPoint(
        hurdle->position() + Vec3{0.75f * std::cos(radians), 0.75f * std::sin(radians)});
    return picture.at(static_cast<int>(point.x), static_cast<int>(point.y));
  };
  EXPECT_EQ(pixelAlong(drawnAngle), arm) << "the arm where the glide has it";
  EXPECT_NE(pixelAlong(-45.0f), arm) << "not where the rules have it";
}

}  // namespace
}  // namespace platform::desktop
