// The player controller of a figure: turns the arrow buttons of its control set (which the arrow
// keys work too, while the set is shown) into one-cell steps, probes the cell ahead, hands pushes
// on to boxes and hurdle faces, and leaves through the exit.
//
// Design note. An arrow held down walks on, a step at every arrival. A press is also kept in
// order, up to eight of them, until the figure can take it: at rest at once, and on the way at
// its arrival, as if the arrow had gone down in that very frame. So every tap is a step even
// when it comes while the figure walks, or is over within one frame. The kept presses are
// dropped when a step is refused (the figure stops there), when the figure leaves or an undo
// puts it back, and whenever its control set cannot be reached by a tap (another figure is
// steered, or a panel lies over the arrows); the held arrows are let go then too, by the engine
// (frame order, engine.h).
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>

#include "engine/behaviour.h"
#include "engine/graphics.h"
#include "engine/input.h"
#include "engine/math.h"
#include "engine/physics.h"
#include "engine/ui.h"

namespace game {

class GameManager;
using platform::Vec3;

class Move : public platform::Behaviour {
 public:
  float speed = 4.0f;                         // units per second towards destination
  Vec3 nextPos{-1.0f, 0.0f, 0.0f};            // unit step of the direction last requested
  Vec3 destination;                           // where the figure is going; its position at rest
  platform::Button* changerPlayer = nullptr;  // the change button, locked while moving
  // The figure's control set (its four arrow buttons), or none: presses wait while it is reachable.
  platform::GameObject* controls = nullptr;
  // Per direction, the probe flag (which way the move probe looks) and the box flag (which way
  // a pushed box is pushed).
  bool upMove = false, boxUpMove = false;
  bool downMove = false, boxDownMove = false;
  bool leftMove = false, boxLeftMove = false;
  bool rightMove = false, boxRightMove = false;
  bool canMove = false;  // a step request waits for the figure to be at rest
  bool input = false;    // at rest, accepting a new step command
  bool up = false, down = false, left = false, right = false;  // arrow buttons held
  bool uP = false, dowN = false, righT = false, lefT = false;  // direction of the last probe
  // The hurdle face being pushed, only during the hand-over to the hurdle.
  bool one = false, two = false, three = false, four = false;
  bool five = false, six = false, seven = false, eight = false;
  bool once = false;   // walk a little to the left when the scene starts
  bool finish = true;  // takes part in play; false once out through the exit
  // Set by a box that took this figure's push: the figure follows the box into the cell it
  // vacates, so it sets off only in the box's first sliding frame (the box clears this then).
  // Setting off earlier would bring it to the box's old edge while the box still covers it.
  bool waitForBox = false;
  platform::Animator* anim = nullptr;
  GameManager* gameManager = nullptr;
  // Called when the figure arrives in a cell, before it takes a waiting press or chains a held
  // arrow: what presses an arrow here (a walk to a tapped cell, walk.h) is taken in that very
  // frame, as a held arrow would be, with no pause between steps.
  std::function<void()> onArrive;

  void start() override;
  void lateTick() override;

  // The arrow buttons of the figure's control set.
  void OnClickUp() { pressArrow(platform::Key::Up); }
  void OnClickDown() { pressArrow(platform::Key::Down); }
  void OnClickRight() { pressArrow(platform::Key::Right); }
  void OnClickLeft() { pressArrow(platform::Key::Left); }
  void OnReleaseUp() { releaseArrow(platform::Key::Up); }
  void OnReleaseDown() { releaseArrow(platform::Key::Down); }
  void OnReleaseRight() { releaseArrow(platform::Key::Right); }
  void OnReleaseLeft() { releaseArrow(platform::Key::Left); }

  // Jumps: a new target one or two cells on in the direction of the last probe.
  void SingleJump() { jump(1.0f); }
  void DoubleJump() { jump(2.0f); }
  void SingleJumpBox();

  // Clears the box flags and the last-probe flags.
  void boxFalse();
  // Drops the presses that wait for the figure (an undo has put it back where it stood).
  void forgetPresses() { waitingPresses_ = 0; }
  // How many presses wait for the figure to take them.
  std::size_t waitingPresses() const { return waitingPresses_; }

  // What a step of `figure` from the cell `from` one cell towards `direction` (a unit step)
  // meets: the probe every step casts, from the edge of the cell a quarter cell into the next
  // one, passing over the figure itself. Nothing met is a plain step.
  static std::optional<platform::RayHit> probeStep(const platform::Physics& physics,
                                                   const platform::GameObject& figure, Vec3 from,
                                                   Vec3 direction);

 private:
  // A step command; `pressed` is the arrow that went down in this frame, if any.
  void stepCommand(std::optional<platform::Key> pressed = std::nullopt);
  void move(std::optional<platform::Key> pressed = std::nullopt);
  // The oldest waiting press, taken; none when none waits.
  std::optional<platform::Key> takePress();
  // Puts a press taken too early back in front of the others.
  void keepPressFirst(platform::Key direction);
  // Whether a tap could reach an arrow of the control set now (always, without one).
  bool controlsReachable() const;
  bool Valid();
  void jump(float cells);
  // Applies the first set last-probe flag to (x, y) over `cells` cells and clears it.
  Vec3 jumpTarget(float cells);
  void pressArrow(platform::Key direction);
  void releaseArrow(platform::Key direction);
  void setDirection(int value);
  platform::Routine stop();
  platform::Routine idle();
  // The arrow held when the last late tick began (after only one was made to count), or none:
  // a step that a press starts must not be chained again by that same press in the same tick.
  std::optional<platform::Key> heldAtLastTick_;
  // Presses not yet taken, oldest first.
  static constexpr std::size_t kWaitingPressLimit = 8;
  std::array<platform::Key, kWaitingPressLimit> pressesWaiting_{};
  std::size_t waitingPresses_ = 0;
  // The last probe met a box still sliding: the push is not refused, only early (the figure
  // that follows a box may reach it a frame before it comes to rest).
  bool pushedSlidingBox_ = false;
};

}  // namespace game
