// Fingers and the mouse on the canvas: which button each one presses, holds, slides to and
// releases, and the swipes on a SwipeArea that work the arrow keys' buttons.
//
// Design note. A pointer works the user interface only through Button::press, release and click,
// the very calls a tap makes, so whatever a finger does (a tap, a slide across the arrows, a
// swipe on the board) reaches the game exactly as taps on the arrow buttons would; the rules of
// play never see a swipe. A tap on a swipe area (down and up again soon, without the travel of a
// swipe) goes to the area's tap handlers instead, which the game turns into those same presses. Targets are judged against the screen as drawn (canvasDrawOrder), so a
// panel over the board keeps its swipes and taps from what lies beneath. A button pressed by one
// pointer is released by that pointer only, so two thumbs can hold two buttons at once.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <utility>

#include "engine/engine.h"
#include "engine/input.h"
#include "engine/object.h"
#include "engine/ui_layers.h"

namespace platform {

// How far (canvas pixels) a finger travels on a SwipeArea before the swipe counts, and again
// before a held swipe turns to another direction.
inline constexpr float kSwipeDistance = 18.0f;
// How long (seconds of game time) a finger may stay down on a SwipeArea for its lift to count as
// a tap, when it travelled less than a swipe's distance. A longer touch that went nowhere is a
// thumb resting on the board, and does nothing.
inline constexpr double kTapSeconds = 0.3;

// The direction of a swipe by `dx`, `dy` (canvas pixels, y down): the larger of the two, or none
// while both are shorter than kSwipeDistance.
std::optional<Key> swipeDirection(float dx, float dy);

class PointerRouter {
 public:
  // One pointer: the mouse, or one finger of a touch screen.
  using PointerId = std::pair<int, std::int64_t>;

  // Works the user interface of `engine`, which must outlive the router.
  explicit PointerRouter(Engine& engine) : engine_(engine) {}

  // A pointer went down at a canvas point: it presses the button there, or starts a swipe on a
  // swipe area there. Answers the element it landed on (a text field is for the caller to focus).
  std::optional<PointerTarget> down(PointerId pointer, float x, float y);
  // A pointer moved while down: a held arrow hands over to the arrow slid onto; a swipe presses
  // the arrow of its direction, or turns to another.
  void move(PointerId pointer, float x, float y);
  // A pointer came up: it releases its button, and clicks it when it is still over it (a swipe's
  // arrow is released without a click); on a swipe area that it never swiped, it taps there when
  // it was down for at most kTapSeconds and lifted within a swipe's distance.
  void up(PointerId pointer, float x, float y);
  // Lets go of everything held, without clicks (the window lost the pointer).
  void releaseAll();

  // Whether a pointer holds a button now (for tests).
  bool holds(PointerId pointer) const;
  // Whether any pointer is down on something.
  bool holdsAny() const { return !held_.empty(); }

 private:
  struct Held {
    ObjectRef button;        // the button the pointer holds, if any
    bool swiping = false;    // the pointer went down on a swipe area
    std::optional<Key> way;  // the direction the swipe works now
    float anchorX = 0.0f;    // where the swipe's distance is measured from
    float anchorY = 0.0f;
    ObjectRef area;          // the swipe area it went down on
    double downTime = 0.0;   // when it went down (the engine's game time)
  };

  static Button* buttonOf(const ObjectRef& object);

  Engine& engine_;
  std::map<PointerId, Held> held_;
};

}  // namespace platform
