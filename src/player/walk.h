// Tap a cell to walk there: the steered figure walks to a tapped cell by a shortest path (out
// through a tapped exit), or pushes a tapped box or turnstile arm right beside it.
//
// Design note. A walk is nothing but presses of the figure's own arrow buttons, made through the
// buttons exactly as a finger's tap on an arrow makes them (press, release, click), so every rule,
// sound, the change button's lock and the presses Move keeps behave as they do for taps. It
// presses one arrow at a time: the first at once while the figure stands, each next one as the
// figure arrives in a cell (Move::onArrive), so that it is taken in that very frame and the walk
// runs on without a pause, as a held arrow does. Before each press the path is searched again,
// breadth first, over the cells the figure can enter by plain steps as the board stands now (the
// very probe every step casts, Move::probeStep: floor and sunk boxes, never water, a box, an arm
// or another figure), so a change on the way reroutes the walk or ends it. A press the walk did
// not make (an arrow, a key, a swipe) ends it at the next cell: the walk presses nothing more and
// the figure takes the player's press. A new tap ends it too, and the tap is served from there.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "engine/behaviour.h"
#include "engine/graphics.h"
#include "engine/input.h"
#include "engine/math.h"
#include "engine/physics.h"
#include "engine/ui.h"
#include "game/grid.h"

namespace game {

class Move;
using platform::GameObject;
using platform::Key;
using platform::Vec3;

// The cells a walk may use: the whole cells of the level's camera's world, which is the board
// with a margin around it.
struct BoardCells {
  int minX = 0, minY = 0, maxX = -1, maxY = -1;
  static BoardCells shownBy(const platform::Camera& camera);
  bool contains(Cell cell) const {
    return cell.x >= minX && cell.x <= maxX && cell.y >= minY && cell.y <= maxY;
  }
};

// The four arrows, in the order the search tries them.
inline constexpr std::array<Key, 4> kArrowKeys = {Key::Up, Key::Down, Key::Right, Key::Left};

// What a step of `figure` out of `from` towards `direction` meets on the board as it stands.
enum class StepMeets {
  Nothing,  // a plain step
  Exit,     // the step out through the exit
  Piece,    // a box or a turnstile arm: the step is a push
  Blocked,  // a wall, water, another figure
};
StepMeets stepMeets(const platform::Physics& physics, const GameObject& figure, Cell from,
                    Key direction);

// The arrows of a shortest walk of plain steps for `figure` from `from` to `to` among `cells`,
// first step first, ending with the step into the exit when `to` is one; empty when `from` is
// `to`, and nothing when `to` cannot be reached by plain steps.
std::optional<std::vector<Key>> shortestWalk(const platform::Physics& physics,
                                             const GameObject& figure, Cell from, Cell to,
                                             const BoardCells& cells);

// The walk of one figure to the cells tapped on the board; on the figure's object, beside Move.
class Walk : public platform::Behaviour {
 public:
  // The figure's arrow buttons, by the keys they carry (up, down, left, right).
  std::array<platform::Button*, 4> arrows{};

  void start() override;
  void frameTick() override;

  // A tap on the board at `cell`, for every figure: only the steered one (whose arrows a tap
  // could reach) answers. It ends a walk under way at the next cell and drops the presses still
  // waiting; then it walks to `cell` (reported as platform::Cue::WalkTo), pushes the box or arm
  // tapped beside the figure, or reports a cell it cannot reach (platform::Cue::CannotReach) and
  // stands.
  void tapCell(Cell cell, const BoardCells& cells);

  // Whether a walk is under way, and to which cell.
  bool walking() const { return goal_.has_value(); }
  std::optional<Cell> goalCell() const {
    return goal_ ? std::optional<Cell>(goal_->cell) : std::nullopt;
  }

 private:
  struct Goal {
    Cell cell;
    std::optional<Key> push;  // a push of the piece beside the figure, that way
  };
  // Presses the next arrow of the walk, or ends it; the figure stands in a cell.
  void stepOn();
  // Presses and releases an arrow, as a finger's tap on it; answers false when no tap could.
  bool tapArrow(Key direction);
  bool steered() const;
  // The way to push the piece that covers `cell` and lies right beside `from`, if one does.
  std::optional<Key> pushTowards(Cell from, Cell cell) const;
  platform::Button* arrow(Key direction) const { return arrows[static_cast<int>(direction)]; }

  Move* move_ = nullptr;
  std::optional<Goal> goal_;
  BoardCells cells_;
};

}  // namespace game
