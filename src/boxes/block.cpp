/*
 * Turns a figure's push into one cell of movement for a box. moveBlockAt takes the push flag from
 * the figure's Move and, if the box is at rest, asks Valid to cast the footprint's probes. An
 * accepted push is recorded for undo and counted before destination changes, and BoxMove then
 * sends the figure after the box. frameTick does the actual sliding over the following frames, and
 * runs sinkCheck while position and destination agree. The two halves share only destination and
 * carriedFigure.
 */
#include "boxes/block.h"

#include <algorithm>
#include <array>

#include "boxes/drop_box.h"
#include "boxes/footprint.h"
#include "game/game_manager.h"
#include "game/grid.h"
#include "game/scene_names.h"
#include "engine/engine.h"
#include "engine/graphics.h"
#include "engine/physics.h"
#include "player/move.h"
#include "undo/undo.h"

namespace game {

namespace {

// Child 0 of a box is its sprite, and child 0 of that sprite carries the turn animator. The water
// probes follow as children 1 and up, so the order of a box's children matters.
platform::Sprite* spriteOf(const GameObject& box) {
  GameObject* sprite = box.child(0);
  return sprite ? sprite->getComponent<platform::Sprite>() : nullptr;
}

platform::Animator* turnAnimatorOf(const GameObject& box) {
  GameObject* sprite = box.child(0);
  GameObject* animation = sprite ? sprite->child(0) : nullptr;
  return animation ? animation->getComponent<platform::Animator>() : nullptr;
}

Vec3 unitStep(PushDirection direction) {
  switch (direction) {
    case PushDirection::Up:
      return kStepUp;
    case PushDirection::Down:
      return kStepDown;
    case PushDirection::Right:
      return kStepRight;
    case PushDirection::Left:
      return kStepLeft;
  }
  return {};
}

}  // namespace

void Block::start() {
  gameManager = engine().findWithTag(kTagGameController);
  if (!MainMenu) {
    GameObject* grid = engine().find(kPuzzleGrid);
    undo = grid ? grid->getComponent<Undo>() : nullptr;
  }
  nextPos = {-1.0f, 0.0f, 0.0f};
  changing = true;
  // A box starts at rest: with destination equal to its own position, sliding() is false and
  // frameTick has nowhere to move it.
  destination = gameObject().position();
}

GameManager* Block::levelController() const {
  // Null when no object bears the controller's tag or it has no GameManager; moveBlockAt then
  // counts no step and ChangePlayer falls back to the figure it was given.
  return gameManager ? gameManager->getComponent<GameManager>() : nullptr;
}

bool Block::pending(PushDirection direction) const {
  switch (direction) {
    case PushDirection::Up:
      return upMove;
    case PushDirection::Down:
      return downMove;
    case PushDirection::Right:
      return rightMove;
    case PushDirection::Left:
      return leftMove;
  }
  return false;
}

void Block::setPending(PushDirection direction, bool value) {
  switch (direction) {
    case PushDirection::Up:
      upMove = value;
      break;
    case PushDirection::Down:
      downMove = value;
      break;
    case PushDirection::Right:
      rightMove = value;
      break;
    case PushDirection::Left:
      leftMove = value;
      break;
  }
}

bool Block::sliding() const {
  // The comparison is exact, without tolerance: a box a hair away from its destination still
  // counts as sliding.
  return (destination - gameObject().position()).squaredLength() != 0.0f;
}

void Block::moveBlockAt(GameObject& player) {
  auto* figure = player.getComponent<Move>();
  std::optional<PushDirection> pushed;
  if (figure) {
    // The figure's flag is cleared as it is read, so a push is taken once. Only one flag is taken
    // per call, up before down, right and left.
    if (figure->boxUpMove) {
      pushed = PushDirection::Up;
      moveUp = true;
      figure->boxUpMove = false;
    } else if (figure->boxDownMove) {
      pushed = PushDirection::Down;
      moveDown = true;
      figure->boxDownMove = false;
    } else if (figure->boxRightMove) {
      pushed = PushDirection::Right;
      moveRight = true;
      figure->boxRightMove = false;
    } else if (figure->boxLeftMove) {
      pushed = PushDirection::Left;
      moveLeft = true;
      figure->boxLeftMove = false;
    }
  }
  if (pushed) {
    setPending(*pushed, true);
    nextPos = unitStep(*pushed);
    canMove = true;
  }

  if (!sliding() && canMove) {
    // Valid uses up the pending flag set above, so it must run exactly once for a push.
    if (Valid()) {
      if (!MainMenu) {
        // Saved while destination is still the old one and the box has not moved, so the history
        // holds the cell that the box leaves.
        UndoSave();
        if (GameManager* level = levelController()) level->stepCounted(nextPos);
      }
      // Only the target changes here; the position stays until frameTick. BoxMove relies on that,
      // as it works out the figure's place from the cell the box is leaving.
      destination = gameObject().position() + nextPos;
      BoxMove(player);
    }
    canMove = false;
  } else if (pushed) {
    // A push that finds the box still sliding is ignored, and leaves no pending direction
    // behind: the next probe must look the way of the push it answers.
    setPending(*pushed, false);
  }
  MoveFalse();
}

bool Block::Valid() {
  const std::optional<Footprint> footprint = footprintOf(*this);
  if (!footprint || !footprintInfo(*footprint).hasPattern) return false;

  std::optional<PushDirection> direction;
  for (PushDirection candidate :
       {PushDirection::Up, PushDirection::Down, PushDirection::Right, PushDirection::Left}) {
    // The first pending direction is served and cleared; any other stays pending.
    if (pending(candidate)) {
      direction = candidate;
      setPending(candidate, false);
      break;
    }
  }
  if (!direction) return true;  // no probe cast, so nothing was hit

  const bool dryRule = footprintInfo(*footprint).dryRule;
  const Vec3 position = gameObject().position();
  const Vec3 step = unitStep(*direction);
  bool accepted = true;
  // Every probe is cast, as the board may draw them, even once one has refused.
  for (const FootprintProbe& probe : probePattern(*footprint, *direction)) {
    const auto hit = engine().physics().raycast(position + Vec3{probe.dx, probe.dy}, step,
                                                probe.length, &gameObject());
    if (!hit) continue;
    // Under the dry rule even open water refuses the push, so such a box cannot be pushed into
    // water.
    if (dryRule) {
      // Water that a probe already covers has been made a trigger by DropBox::onContactStay, so it
      // refuses the push just as a wall would.
      accepted = false;
    } else if (hit->tag() != kTagWater || hit->isTrigger()) {
      accepted = false;  // anything but open water stops the box
    }
  }
  return accepted;
}

void Block::UndoSave() {
  if (!undo) return;
  const platform::Sprite* sprite = spriteOf(gameObject());
  const platform::Animator* animator = turnAnimatorOf(gameObject());
  const auto* collider = gameObject().getComponent<platform::BoxCollider2D>();
  // The turn flag, collider state, sorting order and colour are what sinkCheck changes, so they
  // are recorded along with the position. A missing sprite, animator or collider is recorded as a
  // default value.
  undo->Save_Player_Box_Hurdle_Value(
      &gameObject(), gameObject().position(), animator && animator->getBool(kTurnParameter),
      collider && collider->isActiveAndEnabled(), sprite ? sprite->sortingOrder : 0,
      sprite ? sprite->colour : platform::Colour{}, 0.0f, 0);
}

void Block::BoxMove(GameObject& player) {
  auto* figure = player.getComponent<Move>();
  if (!figure) return;
  const Vec3 box = gameObject().position();
  const Vec3 standing = player.position();
  const float bx = box.x, by = box.y, px = standing.x, py = standing.y;
  // Where the figure goes for a push up, down, right and left: into the trailing cell that the
  // box vacates.
  struct Placement {
    float ux, uy, dx, dy, rx, ry, lx, ly;
  };
  // The default, the box's own position, serves box1x1: the figure steps into the one cell the box
  // leaves.
  Placement p{bx, by, bx, by, bx, by, bx, by};
  if (box1x2) {
    p = {px, by, px, by + 1, bx, py, bx, py};
  } else if (box1x3) {
    p = {px, by - 1, px, by + 1, bx, py, bx, py};
  } else if (box1x4) {
    p = {px, by, px, by + 3, bx, py, bx, py};
  } else if (box1x5) {
    p = {px, by, px, by + 4, bx, py, bx, py};
  } else if (box1x11) {
    p = {px, by - 5, px, by + 5, bx, py, bx, py};
  } else if (box2x1) {
    p = {px, by, px, by, bx - 1, by, bx, by};
  } else if (box2x2) {
    p = {px, by - 1, px, by, bx - 1, py, bx, py};
  } else if (box2x3) {
    // For example, a box2x3 at (5, 5) covers x 4 to 5 and y 4 to 6. Pushed up it vacates row 4, so
    // the figure goes to (px, 4); pushed down, to (px, 6); pushed right, to (4, py); pushed left,
    // to (5, py).
    p = {px, by - 1, px, by + 1, bx - 1, py, bx, py};
  } else if (box3x1) {
    // Sideways this counts from the figure: standing at bx - 2 to push right, it goes to px + 1 =
    // bx - 1, the box's leftmost cell.
    p = {px, by, px, by, px + 1, by, px - 1, by};
  } else if (box3x2) {
    p = {px, by - 1, px, by, px + 1, py, px - 1, py};
  } else if (box3x3) {
    p = {px, by - 1, px, by + 1, bx - 1, py, bx + 1, py};
  } else if (box5x5) {
    p = {px, by - 2, px, by + 2, bx - 2, py, bx + 2, py};
  }
  // The figure sets off with the box and never outruns it, so the two arrive together and the
  // next push of a held arrow finds the box at rest.
  if (moveable) {
    figure->waitForBox = true;
    figure->speed = std::min(figure->speed, speed);
    carriedFigure = player.ref();
  }
  engine().feedback().report(platform::Cue::Push, gameObject(), nextPos);
  if (moveUp) {
    figure->destination = {p.ux, p.uy, 0.0f};
  } else if (moveDown) {
    figure->destination = {p.dx, p.dy, 0.0f};
  } else if (moveRight) {
    figure->destination = {p.rx, p.ry, 0.0f};
  } else if (moveLeft) {
    figure->destination = {p.lx, p.ly, 0.0f};
  }
  MoveFalse();
}

void Block::frameTick() {
  GameObject& box = gameObject();
  if (moveable) {
    if ((destination - box.position()).squaredLength() != 0.0f) {
      // At the default speed of 4 units per second a cell takes a quarter of a second.
      box.setPosition(
          platform::moveTowards(box.position(), destination, speed * engine().deltaTime()));
      // The figure is released on the first frame in which the box moves, and the reference is
      // dropped so that this happens once per push.
      if (GameObject* figure = carriedFigure.get()) {
        if (auto* move = figure->getComponent<Move>()) move->waitForBox = false;
      }
      carriedFigure = {};
    } else {
      box.setPosition(snapToGrid(box.position()));
    }
  }
  // Tested again after the move, so a box that arrives in this frame is checked at once. At rest
  // it is checked every frame, which also catches contacts reported later.
  if ((destination - box.position()).squaredLength() == 0.0f) sinkCheck();
}

void Block::sinkCheck() {
  // These counts repeat sinkProbes of the footprint table and must change with it. Footprints not
  // named here keep 0 and never sink.
  int probes = 0;
  if (box1x1) {
    probes = 1;
  } else if (box2x2) {
    probes = 4;
  } else if (box1x2 || box2x1) {
    probes = 2;
  } else if (box1x3 || box3x1) {
    probes = 3;
  } else if (box2x3 || box3x2) {
    probes = 6;
  } else if (box3x3) {
    probes = 9;
  }
  if (probes == 0) return;

  GameObject& box = gameObject();
  std::array<DropBox*, 9> water{};
  for (int k = 1; k <= probes; ++k) {
    GameObject* child = box.child(static_cast<std::size_t>(k));
    water[k - 1] = child ? child->getComponent<DropBox>() : nullptr;
    // One dry or missing probe is enough to keep the box up: a box2x1 with a single cell over
    // water does not sink.
    if (!water[k - 1] || !water[k - 1]->isTrigger) return;
  }

  if (auto* collider = box.getComponent<platform::BoxCollider2D>()) collider->setEnabled(false);
  if (platform::Sprite* sprite = spriteOf(box)) {
    sprite->sortingOrder = 0;
    sprite->colour = {1.0f, 1.0f, 1.0f, 0.75f};
  }
  if (platform::Animator* animator = turnAnimatorOf(box)) animator->setBool(kTurnParameter, true);
  engine().feedback().report(platform::Cue::Sink, box);
  if (!MainMenu && undo) {
    std::array<WaterPair, 9> pairs{};
    for (int k = 0; k < probes; ++k) {
      // Read before the cells are turned off below, so that each pair keeps the state its cell had
      // before the sinking.
      GameObject* cell = water[k]->gameObject1.get();
      pairs[k] = {water[k]->gameObject1, cell && cell->activeSelf()};
    }
    undo->PopStack(pairs);
  }
  // Deactivating a cell ends its contacts, which dries the probes: the box sinks only once.
  std::array<platform::ObjectRef, 9> cells{};
  // The references are copied out first because DropBox::onContactExit empties gameObject1; a cell
  // turned off could otherwise take its own reference away before the loop reaches it.
  for (int k = 0; k < probes; ++k) cells[k] = water[k]->gameObject1;
  for (int k = 0; k < probes; ++k) {
    if (GameObject* cell = cells[k].get()) cell->setActive(false);
  }
}

void Block::ChangePlayer(GameObject& player) {
  if (!player.activeSelf()) return;
  GameManager* level = levelController();
  const char* tag = nullptr;
  if (level) {
    if (level->active1st) {
      tag = kFigureTags[0];
    } else if (level->active2nd) {
      tag = kFigureTags[1];
    } else if (level->active3rd) {
      tag = kFigureTags[2];
    } else if (level->active4th) {
      tag = kFigureTags[3];
    }
  }
  // With no controller, or no figure marked active, the given figure itself is stopped.
  GameObject* target = &player;
  if (tag) {
    // The figure handing over is set standing too, as the one found by tag may be another.
    if (auto* move = player.getComponent<Move>(); move && move->anim) {
      move->anim->setInteger(kDirectionParameter, kStanding);
    }
    target = engine().findWithTag(tag);
  }
  if (!target) return;
  if (auto* move = target->getComponent<Move>()) {
    if (move->anim) move->anim->setInteger(kDirectionParameter, kStanding);
    // Held arrows and unanswered box pushes are dropped, so the selected figure does not set off
    // on old input.
    move->up = move->down = move->right = move->left = false;
    move->boxFalse();
  }
}

}  // namespace game
