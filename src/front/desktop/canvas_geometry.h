// Geometry of the desktop canvas: fitting the board into its viewport, sizing the window for the
// display, mapping touches onto the canvas and editing typed text. Plain arithmetic without SDL,
// so that tests can check it on its own.
#pragma once

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "engine/graphics.h"
#include "engine/math.h"
#include "engine/ui.h"

namespace platform::desktop {

// A point on the canvas, in canvas pixels, with y growing downwards.
struct CanvasPoint {
  float x = 0.0f;
  float y = 0.0f;
};

// How world units land on the canvas for one camera: world y grows up, canvas y grows down.
struct WorldView {
  float scale = 1.0f;      // canvas pixels per world unit
  float left = 0.0f;       // canvas x of the world's left edge (worldMin.x)
  float top = 0.0f;        // canvas y of the world's top edge (worldMax.y)
  float worldLeft = 0.0f;  // the world x drawn at `left`
  float worldTop = 0.0f;   // the world y drawn at `top`

  // A world point on the canvas.
  CanvasPoint toCanvas(Vec3 world) const {
    return {left + (world.x - worldLeft) * scale, top + (worldTop - world.y) * scale};
  }
  // A world direction (no translation) on the canvas.
  CanvasPoint directionToCanvas(Vec3 direction) const {
    return {direction.x * scale, -direction.y * scale};
  }
};

// Fits the world rectangle [worldMin, worldMax] into the viewport rectangle with its aspect kept
// and centred. A rectangle that is flat in one direction is fitted by the other; one flat in both
// keeps one pixel per unit, so a half-configured camera still shows something instead of dividing
// by zero.
inline WorldView fitWorldToViewport(Vec3 worldMin, Vec3 worldMax, float viewportX, float viewportY,
                                    float viewportW, float viewportH) {
  const float worldW = std::max(0.0f, worldMax.x - worldMin.x);
  const float worldH = std::max(0.0f, worldMax.y - worldMin.y);
  float scale = 1.0f;
  if (worldW > 0.0f && worldH > 0.0f) {
    scale = std::min(viewportW / worldW, viewportH / worldH);
  } else if (worldW > 0.0f) {
    scale = viewportW / worldW;
  } else if (worldH > 0.0f) {
    scale = viewportH / worldH;
  }
  WorldView view;
  view.scale = scale;
  view.left = viewportX + (viewportW - worldW * scale) * 0.5f;
  view.top = viewportY + (viewportH - worldH * scale) * 0.5f;
  view.worldLeft = worldMin.x;
  view.worldTop = worldMax.y;
  return view;
}

// The view a camera asks for.
inline WorldView viewOf(const Camera& camera) {
  return fitWorldToViewport(camera.worldMin, camera.worldMax, camera.viewportX, camera.viewportY,
                            camera.viewportW, camera.viewportH);
}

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
