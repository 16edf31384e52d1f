// The rules of a level as a small discrete model, for the solver: what one step of a figure does
// to the board, with everything at rest before and after it.
//
// Design note. The model follows the game's pieces rule by rule, from the level as the game's
// own reader parses it, and takes the boxes' probe patterns from the game's footprint table:
//  - A figure's step looks into the neighbouring cell. A wall, the outside, water (also water
//    under a box or a hurdle arm: the water cell meets the probe first), another figure and a
//    hurdle's pivot or arm tip block it; the exit takes the figure off the board; a box is
//    pushed; the side of a hurdle arm turns the hurdle; anything else is floor to step on.
//  - A pushed box probes the cells in front of its leading side. Under the open-water rule each
//    must be empty or open water; under the dry rule (sides of five cells or more) empty. Water
//    is covered, and stops boxes, while an upright box lies on it; an arm lying on water is met
//    before the water and stops boxes and other hurdles like any arm. The figure
//    follows into the cell the box leaves. A box of a sinking footprint that comes to rest wholly
//    over water sinks: it is floor from then on, and so are the water cells under it.
//  - A pushed arm turns its hurdle a quarter turn (clockwise from the arm's counter-clockwise
//    side). The cells swept and the landing cell are probed: with the landing cell empty, every
//    other probed cell must be empty or open water; with water in the landing cell, every probed
//    cell must be empty or water of any kind, and only a single carry may follow. A box in a
//    probed cell stops the turn even where it lies partly over water: the turn's probes see
//    what stands over the water. The figure is carried into the arm's old cell, or two cells on
//    when another arm turns into that cell. In a level designer's words: an arm turns only where
//    it has room to sweep (the corner between each arm's old and new cell, and every cell an arm
//    comes to rest in that none of its own arms leaves, hold nothing but floor or open water: no
//    wall, exit, pivot, other arm, box or other figure), and it carries the pushing figure one
//    cell, or two with an arm behind it.
//  - Every accepted step, push, turn and step into the exit counts one; the change button
//    counts nothing. Undo never shortens a solution: it puts back exactly the board of before the
//    push it takes back, with more steps counted, so the search leaves it out.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "boxes/footprint.h"
#include "scenes/level_file.h"

namespace solver {

// Directions of a step, in the order in which the solution letters name them.
enum class Step : std::uint8_t { Up, Down, Left, Right };
inline constexpr std::array<Step, 4> kSteps = {Step::Up, Step::Down, Step::Left, Step::Right};
char letterOf(Step step);

// A cell index on the board; kGone marks a figure that has left through the exit.
using CellIndex = std::uint8_t;
inline constexpr CellIndex kGone = 255;

inline constexpr int kMaxBoxes = 26;  // one letter each
inline constexpr int kMaxHurdles = 16;

// The board at rest: a plain value, cheap to copy.
struct State {
  std::array<CellIndex, 4> figures{kGone, kGone, kGone, kGone};
  std::array<CellIndex, kMaxBoxes> boxes{};         // pivot cell of each box
  std::uint32_t sunk = 0;                           // bit b: box b has sunk and is floor
  std::array<std::uint8_t, kMaxHurdles> hurdles{};  // orientation index 1 to 4 of each hurdle
  bool operator==(const State&) const = default;
};

// One step that a figure can take from a state, with the state it leads to.
struct Successor {
  int figure = 0;
  Step step = Step::Up;
  State state;
};

// What one step did, for traces and tests.
enum class Outcome : std::uint8_t {
  Walked,
  Pushed,
  PushedAndSank,
  TurnedSingle,
  TurnedDouble,
  Left
};

class BoardModel {
 public:
  // Throws std::invalid_argument when the level does not fit the model (more than 254 cells).
  explicit BoardModel(const game::LevelDefinition& level);

  State start() const { return start_; }
  int figureCount() const { return figureCount_; }
  std::size_t boxCount() const { return boxes_.size(); }
  std::size_t hurdleCount() const { return hurdles_.size(); }
  int width() const { return width_; }
  int height() const { return height_; }
  bool solved(const State& state) const;

  // The state after figure `figure` (0-based) tries `step`, or nothing when the step is refused.
  std::optional<State> step(const State& state, int figure, Step step,
                            Outcome* outcome = nullptr) const;

  // Every accepted step of every figure on the board (or only of `onlyFigure`), in the order
  // figures, then up, down, left, right.
  void successors(const State& state, std::vector<Successor>& out, int onlyFigure = -1) const;

  // A state packed into keyBytes() bytes, for the search's table, and back.
  int keyBytes() const { return keyBytes_; }
  void pack(const State& state, std::uint8_t* bytes) const;
  State unpack(const std::uint8_t* bytes) const;

  // How many hurdle arms lie at rest on water.
  int armsOnWater(const State& state) const;

  // The board drawn as the level file draws it, for traces.
  std::string draw(const State& state) const;

 private:
  enum class Fixed : std::uint8_t { Outside, Floor, Water, Exit };
  // What stands on a cell in a given state.
  enum class Kind : std::uint8_t { None, Figure, Box, Pivot, Arm };
  struct Occupant {
    Kind kind = Kind::None;
    int index = 0;  // figure, box or hurdle
    int arm = 0;    // for an arm: its number 1 to 4
  };
  // What a box's or a hurdle's probe meets in a cell.
  enum class Probe : std::uint8_t { Nothing, OpenWater, CoveredWater, Blocker };

  struct Box {
    game::Footprint footprint;
    std::vector<std::pair<int, int>> cells;  // offsets from the pivot
    // Offsets from the pivot of the cells probed when pushed up, down, left, right.
    std::array<std::vector<std::pair<int, int>>, 4> probed;
    bool moves = true;
    bool dryRule = false;
    bool sinks = false;
  };
  struct Hurdle {
    int pivot = 0;
    std::vector<int> arms;  // arm numbers 1 to 4 that exist
    bool has(int arm) const;
  };

  struct Scene {
    std::vector<Occupant> occupants;
    std::vector<std::uint8_t> waterActive;
    std::vector<std::uint8_t> covered;
  };
  void fillScene(const State& state, Scene& scene) const;
  // What a box's or hurdle's probe meets in cell (x, y); the colliders of the prober are skipped.
  Probe probeCell(const Scene& scene, int x, int y, int ownBox, int ownHurdle) const;
  // What a hurdle's sweep probe meets in cell (x, y): as probeCell, but a box over water is
  // met rather than the water under it.
  Probe sweepCell(const Scene& scene, int x, int y, int hurdle) const;
  std::optional<State> stepIn(const State& state, const Scene& scene, int figure, Step step,
                              Outcome* outcome) const;
  int index(int x, int y) const { return y * width_ + x; }
  bool onBoard(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
  // The direction (0 right, 1 down, 2 left, 3 up) that arm `arm` points at orientation `o`.
  static int armDirection(int o, int arm) { return (o - 1 + arm - 1) % 4; }

  std::optional<State> push(const State& state, const Scene& scene, int figure, int box, int dx,
                            int dy, int stepIndex, Outcome* outcome) const;
  std::optional<State> turn(const State& state, const Scene& scene, int figure, int hurdle, int arm,
                            int dx, int dy, Outcome* outcome) const;

  int width_ = 0;
  int height_ = 0;
  int figureCount_ = 1;
  int keyBytes_ = 0;
  std::vector<Fixed> fixed_;
  std::vector<std::string> rows_;  // the map as drawn, top row first
  std::vector<Box> boxes_;
  std::vector<Hurdle> hurdles_;
  std::vector<char> letters_;  // each box's letter, for drawing
  State start_;
};

}  // namespace solver
