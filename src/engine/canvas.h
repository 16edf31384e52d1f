// The canvas the user interface is laid out on, and how its size follows the window's.
//
// Design note. A phone in portrait keeps the canvas 540 logical pixels wide, so a control has the
// same size in the hand on every phone; what differs between phones is the height, from 16:9
// (960) up to 21:9 (1260), and that height goes to the board. A window of another shape shows the
// canvas letterboxed in the canvas's own colour. A window that is wide rather than tall (a
// desktop monitor) gets a landscape canvas of 720 logical pixels' height, from 4:3 up to 16:9
// wide, on which the scenes put the controls beside the board. A window takes whichever of the
// two shapes fills more of it. Scenes never lay out against a fixed size: they compute their
// places from the canvas size when they are built and again, through CanvasLayout, whenever the
// front end changes it.
//
// A logical pixel is not the same size in the hand on every screen: 540 of them span a 320-point
// phone as well as a 412-point one. The front end tells the scale (pointsPerPixel) with the size,
// so that a layout can keep what a finger taps large enough on the smallest screens.
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/object.h"

namespace platform {

// The width of the portrait canvas, on every phone.
inline constexpr float kCanvasWidth = 540.0f;
// The portrait canvas's height: 16:9 at the shortest, 21:9 at the tallest.
inline constexpr float kShortestCanvasHeight = 960.0f;
inline constexpr float kTallestCanvasHeight = 1260.0f;
// The landscape canvas: 720 high, from 4:3 to 16:9 wide.
inline constexpr float kLandscapeCanvasHeight = 720.0f;
inline constexpr float kNarrowestLandscapeWidth = 960.0f;
inline constexpr float kWidestLandscapeWidth = 1280.0f;

// The size of the canvas in logical pixels; (0, 0) is its top left corner, y grows downwards.
struct CanvasSize {
  float width = kCanvasWidth;
  float height = kShortestCanvasHeight;
  // How many of the screen's points (a web page's CSS pixels, a desktop window's screen
  // coordinates) one logical pixel spans; 1 where no screen says (the headless driver).
  float pointsPerPixel = 1.0f;
  bool landscape() const { return width > height; }
  bool operator==(const CanvasSize&) const = default;
};

namespace detail {

// The share of a window of `aspect` (width / height) that a canvas of `canvasAspect` fills when
// it is scaled up as far as it fits.
inline double filledShare(double aspect, double canvasAspect) {
  return aspect > canvasAspect ? canvasAspect / aspect : aspect / canvasAspect;
}

}  // namespace detail

// The canvas for a window of `width` x `height` pixels (any unit); whole logical pixels. A window
// without a size gets the shortest portrait canvas.
inline CanvasSize canvasSizeForWindow(int width, int height) {
  if (width <= 0 || height <= 0) return {};
  const double aspect = static_cast<double>(width) / height;
  const double portraitHeight =
      std::clamp(std::round(kCanvasWidth / aspect), static_cast<double>(kShortestCanvasHeight),
                 static_cast<double>(kTallestCanvasHeight));
  const double landscapeWidth = std::clamp(std::round(kLandscapeCanvasHeight * aspect),
                                           static_cast<double>(kNarrowestLandscapeWidth),
                                           static_cast<double>(kWidestLandscapeWidth));
  const double portraitShare = detail::filledShare(aspect, kCanvasWidth / portraitHeight);
  const double landscapeShare =
      detail::filledShare(aspect, landscapeWidth / kLandscapeCanvasHeight);
  if (landscapeShare > portraitShare) {
    return {static_cast<float>(landscapeWidth), kLandscapeCanvasHeight};
  }
  return {kCanvasWidth, static_cast<float>(portraitHeight)};
}

// The canvas for a window of `width` x `height` points, as canvasSizeForWindow gives it, with the
// scale at which the window shows it (the canvas scaled up as far as it fits, its aspect kept).
inline CanvasSize canvasSizeForScreen(int width, int height) {
  CanvasSize canvas = canvasSizeForWindow(width, height);
  if (width > 0 && height > 0) {
    canvas.pointsPerPixel = std::min(static_cast<float>(width) / canvas.width,
                                     static_cast<float>(height) / canvas.height);
  }
  return canvas;
}

// Lays out a scene's user interface again when the canvas changes size. A scene builder puts one
// on an object of its scene; the engine calls `apply` with the new size (Engine::setCanvas).
class CanvasLayout : public Component {
 public:
  std::function<void(const CanvasSize&)> apply;
};

}  // namespace platform
