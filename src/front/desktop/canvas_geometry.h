// Geometry of the desktop canvas: the board's view (the camera's geometry, engine/graphics.h),
// sizing the window for the display, mapping touches onto the canvas and editing typed text.
// Plain arithmetic without SDL, so that tests can check it on its own.
#pragma once

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "engine/graphics.h"
#include "engine/math.h"
#include "engine/ui.h"

namespace platform::desktop {

// The board's view of the world, with the camera (engine/graphics.h): the names the drawing uses.
using platform::CanvasPoint;
using platform::fitWorldToViewport;
using platform::viewOf;
using platform::WorldView;

// The canvas point of a touch. SDL's renderer already re-normalises finger positions over the
// letterboxed canvas area of the window (0..1 across the canvas, not the window) and clamps a
// touch in the bars beside it onto the canvas edge, to exactly 0 or 1. Such a touch lies off the
// canvas, so it hits nothing rather than the element that happens to sit at the edge.
inline std::optional<CanvasPoint> canvasPointFromTouch(float normalizedX, float normalizedY,
                                                       CanvasSize canvas) {
  if (!(normalizedX > 0.0f && normalizedX < 1.0f && normalizedY > 0.0f && normalizedY < 1.0f)) {
    return std::nullopt;
  }
  return CanvasPoint{normalizedX * canvas.width, normalizedY * canvas.height};
}

// A window size in screen pixels.
struct WindowSize {
  int width = 0;
  int height = 0;
};

// The requested window size, shrunk with its aspect kept until it fits in the available area (a
// display's usable bounds); a size that fits already, or an unknown area, is kept as it is.
inline WindowSize fitWindowToArea(int requestedWidth, int requestedHeight, int availableWidth,
                                  int availableHeight) {
  WindowSize size{std::max(1, requestedWidth), std::max(1, requestedHeight)};
  if (availableWidth <= 0 || availableHeight <= 0) return size;
  const double shrink = std::min({1.0, static_cast<double>(availableWidth) / size.width,
                                  static_cast<double>(availableHeight) / size.height});
  if (shrink >= 1.0) return size;
  size.width = std::max(1, static_cast<int>(std::floor(size.width * shrink)));
  size.height = std::max(1, static_cast<int>(std::floor(size.height * shrink)));
  return size;
}

// Removes the last character of UTF-8 text with all its bytes, as Backspace does; a stray
// continuation byte at the start is removed on its own. Empty text stays empty.
inline void eraseLastCharacter(std::string& text) {
  if (text.empty()) return;
  std::size_t cut = text.size() - 1;
  // Continuation bytes look like 10xxxxxx; the character starts at the first byte that does not.
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  text.erase(cut);
}

}  // namespace platform::desktop
