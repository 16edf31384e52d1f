// The board's colours as a level draws them, checked against each other: every piece keeps a
// contrast of at least 3:1 against its neighbours under normal vision and under simulated
// protanopia, deuteranopia and tritanopia, no box looks like a figure, and the four figures differ
// by shape and the six box letters by pattern too.
//
// Contrast is the WCAG contrast ratio of relative luminances, (L1 + 0.05) / (L2 + 0.05). Colour
// blindness is simulated with the matrices of Machado, Oliveira and Fernandes, "A Physiologically-
// based Model for Simulation of Color Vision Deficiency" (IEEE TVCG 2009), at severity 1.0,
// applied to linear RGB (sRGB decoded), the result clamped to [0, 1].
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/graphics.h"
#include "scenes/palette.h"
#include "support/playthrough.h"

namespace game {
namespace {

using platform::Colour;
using platform::SpriteShape;
using testing_support::Playthrough;

using Matrix = std::array<std::array<double, 3>, 3>;

struct Vision {
  const char* name;
  Matrix matrix;
};

const Vision kVisions[] = {
    {"normal vision", {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}},
    // Machado et al. 2009, protanopia, severity 1.0.
    {"protanopia",
     {{{0.152286, 1.052583, -0.204868},
       {0.114503, 0.786281, 0.099216},
       {-0.003882, -0.048116, 1.051998}}}},
    // Machado et al. 2009, deuteranopia, severity 1.0.
    {"deuteranopia",
     {{{0.367322, 0.860646, -0.227968},
       {0.280085, 0.672501, 0.047413},
       {-0.011820, 0.042940, 0.968881}}}},
    // Machado et al. 2009, tritanopia, severity 1.0.
    {"tritanopia",
     {{{1.255528, -0.076749, -0.178779},
       {-0.078411, 0.930809, 0.147602},
       {0.004733, 0.691367, 0.303900}}}},
};

double linear(double channel) {
  return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

// A colour in linear RGB as seen with `vision`.
std::array<double, 3> seenLinear(const Colour& colour, const Vision& vision) {
  const double rgb[3] = {linear(colour.r), linear(colour.g), linear(colour.b)};
  std::array<double, 3> seen{};
  for (int i = 0; i < 3; ++i) {
    double sum = 0.0;
    for (int j = 0; j < 3; ++j) sum += vision.matrix[i][j] * rgb[j];
    seen[i] = std::clamp(sum, 0.0, 1.0);
  }
  return seen;
}

// The relative luminance of a colour as seen with `vision`.
double luminance(const Colour& colour, const Vision& vision) {
  const std::array<double, 3> seen = seenLinear(colour, vision);
  return 0.2126 * seen[0] + 0.7152 * seen[1] + 0.0722 * seen[2];
}

// A colour in CIELAB (D65 white) as seen with `vision`, for telling how far apart two colours
// look rather than how far apart in lightness.
std::array<double, 3> lab(const Colour& colour, const Vision& vision) {
  const std::array<double, 3> seen = seenLinear(colour, vision);
  const double x = (0.4124 * seen[0] + 0.3576 * seen[1] + 0.1805 * seen[2]) / 0.95047;
  const double y = 0.2126 * seen[0] + 0.7152 * seen[1] + 0.0722 * seen[2];
  const double z = (0.0193 * seen[0] + 0.1192 * seen[1] + 0.9505 * seen[2]) / 1.08883;
  const auto f = [](double t) {
    return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0;
  };
  return {116.0 * f(y) - 16.0, 500.0 * (f(x) - f(y)), 200.0 * (f(y) - f(z))};
}

// How far apart two colours look with `vision` (CIE76: the distance in CIELAB; about 2 is the
// least a person notices, 10 and more reads as another colour).
double colourDistance(const Colour& a, const Colour& b, const Vision& vision) {
  const std::array<double, 3> p = lab(a, vision), q = lab(b, vision);
  return std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]);
}

double contrast(const Colour& a, const Colour& b, const Vision& vision) {
  const double la = luminance(a, vision), lb = luminance(b, vision);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(Contrast, MatchesTheKnownRatios) {
  const Vision& normal = kVisions[0];
  EXPECT_NEAR(contrast({0, 0, 0, 1}, {1, 1, 1, 1}, normal), 21.0, 1e-9);
  EXPECT_NEAR(contrast({0.5f, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 0.5f, 1}, normal), 1.0, 1e-9);
  // A red and an olive green that normal vision tells apart look nearly alike to a protanope.
  EXPECT_LT(contrast({0.8f, 0.3f, 0.0f, 1}, {0.45f, 0.45f, 0.0f, 1}, kVisions[1]), 1.3);
  // Every simulation keeps white white and black black.
  for (const Vision& vision : kVisions) {
    EXPECT_NEAR(luminance({1, 1, 1, 1}, vision), 1.0, 0.002) << vision.name;
    EXPECT_NEAR(luminance({0, 0, 0, 1}, vision), 0.0, 1e-12) << vision.name;
  }
}

// A level with every kind of cell and piece: four figures (level 27 has four), six boxes, one of
// each colour, water, a turnstile and the exit.
constexpr const char* kEverything =
    "#########\n"
    "#1.2.3.4#\n"
    "#.a.b.c.#\n"
    "#.~~.+-.#\n"
    "#.d.e.fE#\n"
    "#########\n";

// What a level draws: each kind of sprite with its fill and its outline (alpha 0: none).
struct Drawn {
  std::string what;
  Colour fill;
  Colour outline;
  int variant = 0;
};

std::vector<Drawn> drawnIn(Playthrough& play, SpriteShape shape, const std::string& what) {
  std::vector<Drawn> found;
  for (platform::GameObject* object : play.engine().objects()) {
    if (!object->activeInHierarchy()) continue;
    const auto* sprite = object->getComponent<platform::Sprite>();
    if (sprite == nullptr || sprite->shape != shape) continue;
    const bool known = std::any_of(found.begin(), found.end(), [&](const Drawn& d) {
      return d.fill == sprite->colour && d.outline == sprite->outline;
    });
    if (!known) {
      found.push_back({what + " " + std::to_string(found.size() + 1), sprite->colour,
                       sprite->outline, sprite->variant});
    }
  }
  return found;
}

class Palette : public ::testing::Test {
 protected:
  void SetUp() override {
    play.startLevel(27, kEverything);
    floor = drawnIn(play, SpriteShape::Floor, "floor");
    walls = drawnIn(play, SpriteShape::Wall, "wall");
    water = drawnIn(play, SpriteShape::Water, "water");
    exits = drawnIn(play, SpriteShape::Exit, "exit");
    figures = drawnIn(play, SpriteShape::Figure, "figure");
    boxes = drawnIn(play, SpriteShape::Box, "box");
    arms = drawnIn(play, SpriteShape::HurdleArm, "turnstile arm");
  }
  Playthrough play;
  std::vector<Drawn> floor, walls, water, exits, figures, boxes, arms;
};

TEST_F(Palette, TheLevelDrawsEveryKindWithTheColoursOfThePalette) {
  ASSERT_EQ(floor.size(), 1u);
  ASSERT_EQ(walls.size(), 1u);
  ASSERT_EQ(water.size(), 1u);
  ASSERT_EQ(exits.size(), 1u);
  ASSERT_EQ(figures.size(), 4u);
  ASSERT_EQ(boxes.size(), 6u) << "one colour per box letter";
  ASSERT_EQ(arms.size(), 1u);
  EXPECT_EQ(floor[0].fill, palette::kFloor);
  EXPECT_EQ(water[0].fill, palette::kWater);
  for (const Drawn& piece : figures) EXPECT_EQ(piece.outline, palette::kOutline) << piece.what;
  for (const Drawn& piece : boxes) EXPECT_EQ(piece.outline, palette::kOutline) << piece.what;
}

TEST_F(Palette, NeighboursKeepAContrastOfThreeToOneWhateverTheColourVision) {
  constexpr double kLeast = 3.0;
  // The cells that lie next to each other: the floor beside everything, walls beside water and
  // the exit. Their fills meet edge to edge.
  const std::pair<const Drawn*, const Drawn*> cells[] = {{&floor[0], &walls[0]},
                                                         {&floor[0], &water[0]},
                                                         {&floor[0], &exits[0]},
                                                         {&walls[0], &water[0]},
                                                         {&walls[0], &exits[0]}};
  std::vector<const Drawn*> pieces;
  for (const auto* kind : {&figures, &boxes, &arms}) {
    for (const Drawn& piece : *kind) pieces.push_back(&piece);
  }
  for (const Vision& vision : kVisions) {
    for (const auto& [a, b] : cells) {
      EXPECT_GE(contrast(a->fill, b->fill, vision), kLeast)
          << a->what << " beside " << b->what << " under " << vision.name;
    }
    for (const Drawn* piece : pieces) {
      ASSERT_GT(piece->outline.a, 0.0f) << piece->what << " has an outline";
      // The outline reads on the piece's own fill, so a piece is set off from anything,
      // another piece's outline included.
      EXPECT_GE(contrast(piece->fill, piece->outline, vision), kLeast)
          << piece->what << "'s outline under " << vision.name;
      // Against each cell it stands on or beside, the outline or the fill shows the edge.
      for (const Drawn* cell : {&floor[0], &walls[0], &water[0], &exits[0]}) {
        const double edge = std::max(contrast(piece->outline, cell->fill, vision),
                                     contrast(piece->fill, cell->fill, vision));
        EXPECT_GE(edge, kLeast) << piece->what << " on " << cell->what << " under " << vision.name;
      }
    }
    // The ring round the steered figure: light, edged by the outline, on the floor.
    EXPECT_GE(contrast(palette::kSteeredRing, palette::kOutline, vision), kLeast) << vision.name;
    EXPECT_GE(contrast(palette::kOutline, floor[0].fill, vision), kLeast) << vision.name;
  }
}

TEST_F(Palette, BoxesTakeColoursNoFigureHasWhateverTheColourVision) {
  // A box beside a figure of its colour would seem to be that figure's. Figures differ among
  // themselves by shape where colour vision fails them; a box must not look like any of them.
  constexpr double kLeast = 20.0;
  for (const Vision& vision : kVisions) {
    for (const Drawn& box : boxes) {
      for (const Drawn& figure : figures) {
        EXPECT_GE(colourDistance(box.fill, figure.fill, vision), kLeast)
            << box.what << " looks like " << figure.what << " under " << vision.name;
      }
    }
  }
  // Black and white, and a colour beside itself, measure as they must.
  EXPECT_NEAR(colourDistance({0, 0, 0, 1}, {1, 1, 1, 1}, kVisions[0]), 100.0, 0.1);
  EXPECT_NEAR(colourDistance(palette::kWater, palette::kWater, kVisions[2]), 0.0, 1e-9);
}

TEST_F(Palette, TheSixBoxLettersDifferInPatternAsWellAsColour) {
  std::set<int> patterns;
  for (const Drawn& box : boxes) patterns.insert(box.variant);
  EXPECT_EQ(patterns.size(), boxes.size());
}

TEST_F(Palette, TheFourFiguresDifferInShapeAsWellAsColour) {
  std::set<int> shapes;
  for (const Drawn& figure : figures) shapes.insert(figure.variant);
  EXPECT_EQ(shapes.size(), 4u);
}

}  // namespace
}  // namespace game
