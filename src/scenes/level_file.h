// Level files: a small text format that a person can read and edit, parsed into a description
// of the board (level_template.h builds that into the template the level controller
// instantiates).
//
//   title: First steps          optional header lines, ended by a line holding only ---
//   hint: Walk to the exit
//   solution: RRRRDD            U, D, L, R steps of the steered figure, X change, Z undo
//   par: 6
//   ; a comment
//   ---
//   #######
//   #1..aE#                     the map, top row first; the bottom-left cell is (0, 0)
//   #######
//
// The legend is documented in levels/README.md. Every problem is reported with the file, line
// and column it was found at.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "boxes/footprint.h"
#include "game/grid.h"

namespace game {

// A box as the map draws it: one letter, a rectangle of cells, and its pivot cell.
struct LevelBox {
  char letter = 'a';
  Footprint footprint = Footprint::Box1x1;
  Cell pivot;
  std::vector<Cell> cells;  // reading order: top row first, left to right
};

// The arm directions as unit steps on the map, clockwise from right: 0 right, 1 down, 2 left,
// 3 up.
inline constexpr int kArmStepX[4] = {1, 0, -1, 0};
inline constexpr int kArmStepY[4] = {0, -1, 0, 1};

// A rotating hurdle: its pivot, its arms (0 right, 1 down, 2 left, 3 up, clockwise) and what
// follows from them.
struct LevelHurdle {
  Cell pivot;
  std::vector<int> armDirections;  // the map's arms, clockwise from right
  int armCount = 0;
  bool straight = false;  // two opposite arms
  int orientation = 1;    // where arm 1 points: 1 right, 2 down, 3 left, 4 up
  std::vector<int> arms;  // the arm numbers 1 to 4 that exist
};

struct LevelDefinition {
  std::string file;
  int number = 0;
  std::string title;
  std::string hint;        // one line shown when the level starts, until the first step
  std::string solution;    // the moves that finish the level: U, D, L, R, X (change), Z (undo)
  std::optional<int> par;  // the fewest steps that finish the level
  float boxSpeed = 4.0f;
  int width = 0;
  int height = 0;
  std::vector<std::string> rows;  // top row first, padded with spaces to the width
  std::vector<LevelBox> boxes;
  std::vector<LevelHurdle> hurdles;
  std::array<std::optional<Cell>, 4> spawns;

  // The map character of a cell; ' ' (outside) beyond the map.
  char at(int x, int y) const;
};

struct LevelError {
  std::string file;
  int line = 0;
  int column = 0;
  std::string reason;
  // "file:line:column: reason"
  std::string text() const;
};

using LevelParseResult = std::variant<LevelDefinition, LevelError>;

// The letters of a stored solution: a step of the steered figure, the change button, undo.
inline constexpr std::string_view kSolutionMoves = "UDLRXZ";

// Parses a level file's text; `levelNumber` decides which spawn markers are required.
LevelParseResult parseLevel(std::string_view text, const std::string& file, int levelNumber);

}  // namespace game
