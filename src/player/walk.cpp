#include "player/walk.h"

#include <cmath>
#include <deque>

#include "boxes/block.h"
#include "boxes/footprint.h"
#include "engine/engine.h"
#include "engine/feedback.h"
#include "engine/ui_layers.h"
#include "game/game_manager.h"
#include "game/grid.h"
#include "game/scene_names.h"
#include "player/move.h"

namespace game {

namespace {

bool isPieceTag(const std::string& tag) {
  if (tag == kTagMoveable) return true;
  for (const char* face : kFaceTags) {
    if (tag == face) return true;
  }
  return false;
}

}  // namespace

BoardCells BoardCells::shownBy(const platform::Camera& camera) {
  // Whole cells only: a cell is shown when its square lies inside the camera's world.
  return {static_cast<int>(std::ceil(camera.worldMin.x + 0.5f)),
          static_cast<int>(std::ceil(camera.worldMin.y + 0.5f)),
          static_cast<int>(std::floor(camera.worldMax.x - 0.5f)),
          static_cast<int>(std::floor(camera.worldMax.y - 0.5f))};
}

StepMeets stepMeets(const platform::Physics& physics, const GameObject& figure, Cell from,
                    Key direction) {
  const auto hit = Move::probeStep(physics, figure, from.centre(), unitStep(direction));
  if (!hit) return StepMeets::Nothing;
  if (hit->tag() == kTagExit) return StepMeets::Exit;
  if (isPieceTag(hit->tag())) return StepMeets::Piece;
  return StepMeets::Blocked;
}

std::optional<std::vector<Key>> shortestWalk(const platform::Physics& physics,
                                             const GameObject& figure, Cell from, Cell to,
                                             const BoardCells& cells) {
  if (from == to) return std::vector<Key>{};
  if (!cells.contains(from) || !cells.contains(to)) return std::nullopt;
  const int width = cells.maxX - cells.minX + 1;
  const int height = cells.maxY - cells.minY + 1;
  const auto index = [&](Cell c) {
    return static_cast<std::size_t>(c.y - cells.minY) * static_cast<std::size_t>(width) +
           static_cast<std::size_t>(c.x - cells.minX);
  };
  // For every cell reached, the arrow of the step that first reached it.
  std::vector<std::optional<Key>> cameBy(static_cast<std::size_t>(width) *
                                         static_cast<std::size_t>(height));
  std::vector<bool> reached(cameBy.size(), false);
  reached[index(from)] = true;
  std::deque<Cell> frontier{from};
  bool found = false;
  while (!frontier.empty() && !found) {
    const Cell cell = frontier.front();
    frontier.pop_front();
    for (const Key direction : kArrowKeys) {
      const Cell next = cell.next(direction);
      if (!cells.contains(next) || reached[index(next)]) continue;
      const StepMeets meets = stepMeets(physics, figure, cell, direction);
      // The exit is a place to go, not to pass: a figure that steps in leaves the board.
      const bool enters = meets == StepMeets::Nothing || (meets == StepMeets::Exit && next == to);
      if (!enters) continue;
      reached[index(next)] = true;
      cameBy[index(next)] = direction;
      if (next == to) {
        found = true;
        break;
      }
      if (meets == StepMeets::Nothing) frontier.push_back(next);
    }
  }
  if (!found) return std::nullopt;
  std::vector<Key> path;
  for (Cell cell = to; !(cell == from);) {
    const Key direction = *cameBy[index(cell)];
    path.push_back(direction);
    cell = Cell::at(cell.centre() - unitStep(direction));
  }
  return std::vector<Key>(path.rbegin(), path.rend());
}

void Walk::start() {
  move_ = gameObject().getComponent<Move>();
  if (move_ != nullptr) move_->onArrive = [this] { stepOn(); };
}

void Walk::frameTick() {
  if (!goal_ || move_ == nullptr) return;
  const GameManager* level = move_->gameManager;
  // A press the walk did not make, a held arrow or key, a panel over the arrows or another
  // figure steered: the walk ends, and the figure finishes the step under way.
  const bool pressedByPlayer =
      move_->waitingPresses() > 0 || move_->up || move_->down || move_->left || move_->right;
  if (pressedByPlayer || !steered() || (level && level->playHalted())) {
    goal_.reset();
    return;
  }
  // Standing, ready for a step: the walk sets off (later steps are pressed on arrival).
  if (move_->input && samePosition(gameObject().position(), move_->destination)) stepOn();
}

void Walk::tapCell(Cell cell, const BoardCells& cells) {
  if (move_ == nullptr || !move_->finish || !gameObject().activeInHierarchy() || !steered()) {
    return;
  }
  goal_.reset();
  move_->forgetPresses();
  cells_ = cells;
  // Where the figure stands, or the cell it is stepping into now: the walk sets off from there.
  const Cell from = Cell::at(move_->destination);
  if (cell == from || !cells.contains(cell)) return;
  if (const std::optional<Key> push = pushTowards(from, cell)) {
    goal_ = Goal{cell, push};
    return;
  }
  if (!shortestWalk(engine().physics(), gameObject(), from, cell, cells)) {
    engine().feedback().report(platform::Cue::CannotReach, gameObject()).position = cell.centre();
    return;
  }
  goal_ = Goal{cell, std::nullopt};
  engine().feedback().report(platform::Cue::WalkTo, gameObject()).position = cell.centre();
}

void Walk::stepOn() {
  if (!goal_) return;
  if (goal_->push) {
    const Key push = *goal_->push;
    goal_.reset();
    tapArrow(push);
    return;
  }
  const Cell from = Cell::at(gameObject().position());
  const auto path = shortestWalk(engine().physics(), gameObject(), from, goal_->cell, cells_);
  if (!path || path->empty()) {
    goal_.reset();  // arrived, or the way closed on the board as it stands now
    return;
  }
  const Key direction = path->front();
  // The step out through the exit is the walk's last: the figure leaves with it.
  if (stepMeets(engine().physics(), gameObject(), from, direction) == StepMeets::Exit) {
    goal_.reset();
  }
  if (!tapArrow(direction)) goal_.reset();
}

bool Walk::tapArrow(Key direction) {
  platform::Button* button = arrow(direction);
  if (button == nullptr || !platform::reachableByTap(engine().canvasDrawOrder(), *button)) {
    return false;
  }
  button->press();
  button->release();
  button->click();
  return true;
}

bool Walk::steered() const {
  const std::vector<GameObject*>& order = engine().canvasDrawOrder();
  for (const Key direction : kArrowKeys) {
    const platform::Button* button = arrow(direction);
    if (button != nullptr && platform::reachableByTap(order, *button)) return true;
  }
  return false;
}

std::optional<Key> Walk::pushTowards(Cell from, Cell cell) const {
  for (const Key direction : kArrowKeys) {
    const auto hit =
        Move::probeStep(engine().physics(), gameObject(), from.centre(), unitStep(direction));
    if (!hit || !isPieceTag(hit->tag())) continue;
    if (from.next(direction) == cell) return direction;
    // A box of several cells may be tapped on any of them.
    const auto* box = hit->object->getComponent<Block>();
    const auto footprint = box ? footprintOf(*box) : std::nullopt;
    if (!footprint) continue;
    const FootprintInfo& info = footprintInfo(*footprint);
    const Cell pivot = Cell::at(hit->object->position());
    if (cell.x >= pivot.x + info.minDx && cell.x <= pivot.x + info.maxDx &&
        cell.y >= pivot.y + info.minDy && cell.y <= pivot.y + info.maxDy) {
      return direction;
    }
  }
  return std::nullopt;
}

}  // namespace game
