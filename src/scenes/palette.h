// The colours of the board, in one place, so that a test can check them against each other.
//
// Design note. A player must tell every piece from what lies next to it, whatever their colour
// vision: every neighbour keeps a contrast of at least 3:1 against it (tests/scenes/palette_test
// checks this under simulated colour blindness too). Only three steps of 3:1 fit between black
// and white, so the fixed cells take one each (a light floor, mid water and exit, near-black
// walls), and the pieces that move (figures, boxes, turnstile arms) carry a near-black outline
// around a light fill: the outline sets them off from the floor, water and exit, the fill from
// the walls and from each other's outlines. Colour is never the only sign: the four figures
// differ in shape too (kFigureVariants), and a box reads as a crate by its frame.
//
// A box must never seem to belong to a figure, so boxes take no figure's colour: they are
// wood, in mid tones darker and duller than the bright figures (the test keeps every box far
// from every figure in colour, under each simulation too), and boxes of different letters are
// told apart by the pattern on their face (kBoxPatterns) more than by their tone.
#pragma once

#include <array>

#include "engine/math.h"

namespace game::palette {

using platform::Colour;

// Round the board, where the map has no cells: a little lighter than the walls, so that they
// stand out as its edge.
inline constexpr Colour kBoardBackground{0.17f, 0.18f, 0.22f, 1.0f};
inline constexpr Colour kFloor{0.93f, 0.90f, 0.80f, 1.0f};
inline constexpr Colour kWall{0.10f, 0.11f, 0.14f, 1.0f};
inline constexpr Colour kWater{0.18f, 0.45f, 0.82f, 1.0f};
inline constexpr Colour kExit{0.18f, 0.52f, 0.30f, 1.0f};
// Round the pieces that move.
inline constexpr Colour kOutline{0.07f, 0.07f, 0.09f, 1.0f};
inline constexpr Colour kHurdle{0.90f, 0.42f, 0.34f, 1.0f};
// Boxes by their letter: a, b, c, ... take these in turn: oak, walnut, pale oak, cherry, teak
// and driftwood.
inline constexpr std::array<Colour, 6> kBoxes{{{0.64f, 0.46f, 0.31f, 1.0f},
                                               {0.57f, 0.41f, 0.27f, 1.0f},
                                               {0.68f, 0.52f, 0.36f, 1.0f},
                                               {0.62f, 0.42f, 0.34f, 1.0f},
                                               {0.58f, 0.47f, 0.27f, 1.0f},
                                               {0.55f, 0.46f, 0.38f, 1.0f}}};
// The pattern on a box's face by its letter (the Sprite's variant): braces crossed, one brace,
// planks across, planks up, a panel, and a cross of battens.
inline constexpr std::array<int, 6> kBoxPatterns{{0, 1, 2, 3, 4, 5}};
// Figures 1 to 4, and the shape each is drawn in (the Sprite's variant: round, square, pointed
// and six-sided), so that they differ by more than colour.
inline constexpr std::array<Colour, 4> kFigures{{{0.98f, 0.58f, 0.22f, 1.0f},
                                                 {0.45f, 0.75f, 0.98f, 1.0f},
                                                 {0.78f, 0.58f, 0.95f, 1.0f},
                                                 {0.55f, 0.88f, 0.50f, 1.0f}}};
inline constexpr std::array<int, 4> kFigureVariants{{0, 1, 2, 3}};
// The ring round the steered figure in a level with several: light, edged by kOutline.
inline constexpr Colour kSteeredRing{1.0f, 0.96f, 0.55f, 1.0f};

}  // namespace game::palette
