#include "player/move.h"

#include <vector>

#include "boxes/block.h"
#include "game/game_manager.h"
#include "game/grid.h"
#include "game/scene_names.h"
#include "hurdles/move_parent.h"
#include "engine/engine.h"
#include "engine/feedback.h"
#include "engine/physics.h"
#include "engine/ui_layers.h"
#include "versus/versus.h"

namespace game {

using platform::Key;

namespace {

// A figure's probe starts on the edge of its cell and looks a quarter cell into the next one.
constexpr float kProbeLength = 0.25f;

}  // namespace

void Move::start() {
  nextPos = {-1.0f, 0.0f, 0.0f};
  destination = gameObject().position();
  anim = gameObject().getComponent<platform::Animator>();
  setDirection(kStanding);
  upMove = downMove = leftMove = rightMove = false;
  input = true;
  gameManager = engine().findObjectOfType<GameManager>();
  if (once) {
    move();
    boxUpMove = boxDownMove = boxRightMove = boxLeftMove = false;
    uP = dowN = righT = lefT = false;
    left = true;
    once = false;
    startRoutine(stop());
    canMove = false;
  }
}

void Move::lateTick() {
  // Only one held arrow counts, in the order up, down, right, left.
  if (up) {
    down = left = right = false;
  } else if (down) {
    up = left = right = false;
  } else if (right) {
    up = down = left = false;
  } else if (left) {
    up = down = right = false;
  }
  // Which arrow was held before this frame: one held only since then is a new press.
  const std::optional<Key> heldBefore = heldAtLastTick_;
  heldAtLastTick_ = up      ? std::optional<Key>(Key::Up)
                    : down  ? std::optional<Key>(Key::Down)
                    : right ? std::optional<Key>(Key::Right)
                    : left  ? std::optional<Key>(Key::Left)
                            : std::nullopt;
  if (!finish) {
    waitingPresses_ = 0;
    return;
  }
  // Presses wait only while the arrows they came from can be reached: once another figure is
  // steered, or a panel lies over the arrows, they are dropped (and the engine lets go of the
  // held arrows).
  if (waitingPresses_ > 0 && !controlsReachable()) waitingPresses_ = 0;

  // The arrow keys reach a figure through the arrow buttons of its control set, which carry
  // them as shortcuts: only the steered figure hears them, and a held key walks on. While a
  // panel halts play no step starts; a step under way is finished.
  const bool halted = gameManager && gameManager->playHalted();
  const auto held = [&] { return up || down || left || right; };
  bool stepStarted = false;
  if (input && !halted) {
    const std::optional<Key> pressed = takePress();
    stepStarted = pressed.has_value() || held();
    if (stepStarted) stepCommand(pressed);
  }

  GameObject& figure = gameObject();
  // A step into the exit takes the figure off the board at once: it does not travel on.
  if (!figure.activeInHierarchy()) return;
  if (samePosition(figure.position(), destination)) {
    if (input) return;
    // Arrived in an earlier frame, or a step command was refused just now.
    figure.setPosition(snapToGrid(figure.position()));
    input = true;
    speed = 4.0f;
    return;
  }
  input = false;
  if (changerPlayer) changerPlayer->interactable = false;
  if (waitForBox) return;  // the box that carries it has not set off yet
  figure.setPosition(
      platform::moveTowards(figure.position(), destination, speed * engine().deltaTime()));
  if (!samePosition(figure.position(), destination) || halted) return;
  // Arrived: what presses an arrow on arrival does so now. The oldest waiting press is taken
  // now, as if it went down in this frame; else a held button chains the next step without a
  // pause. A frame long enough to finish the step
  // it started (a quarter second at walking speed) chains only for an arrow that was held
  // before it: one press is one step, whatever the frame time.
  if (onArrive) onArrive();
  if (const std::optional<Key> pressed = takePress()) {
    stepCommand(pressed);
    return;
  }
  const bool pressedInThisFrame = stepStarted && heldBefore != heldAtLastTick_;
  if (held() && !pressedInThisFrame) stepCommand();
}

void Move::stepCommand(std::optional<Key> pressed) {
  speed = 4.0f;
  input = false;
  waitForBox = false;  // a push that this command hands to a box sets it again
  move(pressed);
  boxUpMove = boxDownMove = boxRightMove = boxLeftMove = false;
  uP = dowN = righT = lefT = false;
}

std::optional<Key> Move::takePress() {
  if (waitingPresses_ == 0) return std::nullopt;
  const Key oldest = pressesWaiting_[0];
  for (std::size_t i = 1; i < waitingPresses_; ++i) pressesWaiting_[i - 1] = pressesWaiting_[i];
  --waitingPresses_;
  return oldest;
}

void Move::keepPressFirst(Key direction) {
  if (waitingPresses_ == kWaitingPressLimit) --waitingPresses_;  // the newest gives way
  for (std::size_t i = waitingPresses_; i > 0; --i) pressesWaiting_[i] = pressesWaiting_[i - 1];
  pressesWaiting_[0] = direction;
  ++waitingPresses_;
}

bool Move::controlsReachable() const {
  if (controls == nullptr) return true;
  if (!controls->activeInHierarchy()) return false;
  const std::vector<GameObject*>& order = engine().canvasDrawOrder();
  for (GameObject* child : controls->children()) {
    const auto* arrow = child ? child->getComponent<platform::Button>() : nullptr;
    if (arrow && platform::reachableByTap(order, *arrow)) return true;
  }
  return false;
}

void Move::move(std::optional<Key> pressed) {
  // An arrow counts when it went down in this frame or is held, in the order up, down, right,
  // left.
  if (up || pressed == Key::Up) {
    setDirection(kFacingUp);
    upMove = boxUpMove = true;
    nextPos = kStepUp;
    canMove = true;
  } else if (down || pressed == Key::Down) {
    setDirection(kFacingDown);
    downMove = boxDownMove = true;
    nextPos = kStepDown;
    canMove = true;
  } else if (right || pressed == Key::Right) {
    setDirection(kFacingRight);
    rightMove = boxRightMove = true;
    nextPos = kStepRight;
    canMove = true;
  } else if (left || pressed == Key::Left) {
    setDirection(kFacingLeft);
    leftMove = boxLeftMove = true;
    nextPos = kStepLeft;
    canMove = true;
  }
  // A request made on the way stays pending with its flags.
  if ((destination - gameObject().position()).squaredLength() != 0.0f || !canMove) return;
  const Vec3 direction = nextPos;
  pushedSlidingBox_ = false;
  if (Valid()) {
    if (gameManager) gameManager->stepCounted(direction);
    destination = gameObject().position() + nextPos;
    engine().feedback().report(platform::Cue::Step, gameObject(), direction);
  } else if (!gameObject().activeSelf()) {
    waitingPresses_ = 0;  // out through the exit
  } else if ((destination - gameObject().position()).squaredLength() == 0.0f) {
    // Nothing took the step: no box set off, no turnstile turned, no exit took the figure. The
    // figure stops here; what it kept of the player's presses would run into the same wall. A
    // push that reached its box before the box came to rest is only early: its press waits.
    engine().feedback().report(platform::Cue::Blocked, gameObject(), direction);
    if (pushedSlidingBox_ && pressed) {
      keepPressFirst(*pressed);
    } else {
      waitingPresses_ = 0;
    }
  }
  canMove = false;
}

std::optional<platform::RayHit> Move::probeStep(const platform::Physics& physics,
                                                const GameObject& figure, Vec3 from,
                                                Vec3 direction) {
  if (direction == Vec3{}) return physics.raycast(from, direction, 0.0f, &figure);
  return physics.raycast(from + direction * 0.5f, direction, kProbeLength, &figure);
}

bool Move::Valid() {
  GameObject& figure = gameObject();
  Vec3 direction;
  if (upMove) {
    uP = true;
    direction = kStepUp;
    upMove = false;
  } else if (downMove) {
    dowN = true;
    direction = kStepDown;
    downMove = false;
  } else if (rightMove) {
    righT = true;
    direction = kStepRight;
    rightMove = false;
  } else if (leftMove) {
    lefT = true;
    direction = kStepLeft;
    leftMove = false;
  }
  const auto hit = probeStep(engine().physics(), figure, figure.position(), direction);
  if (!hit) return true;

  const std::string& tag = hit->tag();
  if (tag == kTagMoveable) {
    if (auto* box = hit->object->getComponent<Block>()) {
      pushedSlidingBox_ = box->sliding();
      box->moveBlockAt(figure);
    }
    return false;
  }
  bool* faceFlags[8] = {&one, &two, &three, &four, &five, &six, &seven, &eight};
  for (int face = 0; face < 8; ++face) {
    if (tag != kFaceTags[face]) continue;
    *faceFlags[face] = true;
    if (auto* hurdle = hit->object->getComponent<MoveParent>()) hurdle->CheckNext(figure);
    *faceFlags[face] = false;
    return false;
  }
  for (const char* figureTag : kFigureTags) {
    if (tag == figureTag) return false;
  }
  if (tag == kTagExit) {
    engine().feedback().report(platform::Cue::Exit, figure, direction);
    up = down = left = right = false;
    if (gameManager) ++gameManager->count;
    SingleJump();
    finish = false;
    setDirection(kStanding);
    figure.setActive(false);
    if (versus::_versus) ++versus::_versus->levelLoad;
    return false;
  }
  return false;
}

Vec3 Move::jumpTarget(float cells) {
  Vec3 target = gameObject().position();
  if (uP) {
    target.y += cells;
    uP = false;
  } else if (dowN) {
    target.y -= cells;
    dowN = false;
  } else if (righT) {
    target.x += cells;
    righT = false;
  } else if (lefT) {
    target.x -= cells;
    lefT = false;
  }
  target.z = 0.0f;
  return target;
}

void Move::jump(float cells) {
  const Vec3 target = snapToGrid(jumpTarget(cells));
  if (gameManager) gameManager->stepCounted(target - gameObject().position());
  destination = target;
  input = false;
}

void Move::SingleJumpBox() {
  destination = jumpTarget(1.0f);
}

void Move::boxFalse() {
  boxUpMove = boxDownMove = boxRightMove = boxLeftMove = false;
  uP = dowN = righT = lefT = false;
}

void Move::pressArrow(Key direction) {
  if (waitingPresses_ < kWaitingPressLimit) pressesWaiting_[waitingPresses_++] = direction;
  if (changerPlayer) changerPlayer->interactable = false;
  stopAllRoutines();
  boxUpMove = boxDownMove = boxRightMove = boxLeftMove = false;
  switch (direction) {
    case Key::Up:
      setDirection(kFacingUp);
      up = true;
      break;
    case Key::Down:
      setDirection(kFacingDown);
      down = true;
      break;
    case Key::Right:
      setDirection(kFacingRight);
      right = true;
      break;
    default:
      setDirection(kFacingLeft);
      left = true;
      break;
  }
  uP = dowN = righT = lefT = false;
}

void Move::releaseArrow(Key direction) {
  stopAllRoutines();
  if (gameObject().activeSelf()) startRoutine(idle());
  switch (direction) {
    case Key::Up:
      up = false;
      break;
    case Key::Down:
      down = false;
      break;
    case Key::Right:
      right = false;
      break;
    default:
      left = false;
      break;
  }
  boxUpMove = boxDownMove = boxRightMove = boxLeftMove = false;
  uP = dowN = righT = lefT = false;
}

void Move::setDirection(int value) {
  if (!anim) anim = gameObject().getComponent<platform::Animator>();
  if (anim) anim->setInteger(kDirectionParameter, value);
}

platform::Routine Move::stop() {
  co_await platform::waitSeconds(0.2f);
  left = false;
  finish = false;
  setDirection(kStanding);
}

platform::Routine Move::idle() {
  co_await platform::waitSeconds(0.3f);
  // A figure still on its way (behind a box slower than its own walk) would lock the button again
  // in its next moving frame, and nothing would free it after that: the figure stands first.
  while (!samePosition(gameObject().position(), destination)) {
    co_await platform::waitSeconds(0.0f);
  }
  setDirection(kStanding);
  if (changerPlayer) changerPlayer->interactable = true;
}

}  // namespace game
