// Sprites and animation parameters: what the front ends draw, and the state that drives it; the
// camera and how its view maps the world onto the canvas and back (a tap on the board names a
// cell).
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"

namespace platform {

// The drawing styles the renderer knows. The game picks one per sprite; the renderer gives each
// a clean flat look.
enum class SpriteShape {
  Rect,        // a plain filled cell-sized rectangle
  Floor,       // a floor tile with a faint grid line
  Wall,        // a raised block
  Water,       // water with a ripple
  Exit,        // the exit door
  Figure,      // a figure; faces the way of the "Direction" parameter of its object's Animator
  Box,         // a pushable box; pale and flat once its "Turn" parameter is set
  HurdleArm,   // one arm of a rotating hurdle
  HurdlePivot  // the pivot of a rotating hurdle
};

// A coloured shape of `width` x `height` world units centred at `offset` in its object's frame.
class Sprite : public Component {
 public:
  SpriteShape shape = SpriteShape::Rect;
  Colour colour;
  // The line drawn round the shape (figures, boxes, hurdle arms); none while its alpha is 0.
  Colour outline{0.0f, 0.0f, 0.0f, 0.0f};
  // Which of a shape's looks: figures 0 to 3 differ in outline (round, square, pointed,
  // six-sided), boxes 0 to 5 in the pattern on their face (braces crossed, one brace, planks
  // across, planks up, a panel, a cross of battens), so that they tell apart by more than colour.
  int variant = 0;
  int sortingOrder = 0;  // higher is drawn later, on top
  float width = 1.0f;
  float height = 1.0f;
  Vec3 offset;
  // A figure's sprite: the object that is shown while the figure is steered (its control set).
  // Where two or more such figures are on the board, the steered one is drawn with a ring.
  ObjectRef steeredWhileShown;
  Colour ringColour{1.0f, 1.0f, 1.0f, 1.0f};
};

// How a box's sprite settles when its "Turn" parameter is set: the crate, in its own colour
// `crate` (the sprite's colour changes as it sinks), goes down into `water` with a splash and
// comes to lie as `floor`, over `seconds`. Drawing only: the game's state changed at once. Sits
// on the object of the sprite.
class SinkingLook : public Component {
 public:
  Colour crate;
  Colour water;
  Colour floor;
  float seconds = 0.45f;
};

// Named integer and boolean parameters that drive an object's animation.
class Animator : public Component {
 public:
  void setInteger(const std::string& name, int value);
  int getInteger(const std::string& name) const;
  void setBool(const std::string& name, bool value);
  bool getBool(const std::string& name) const;
  // Game time at which a parameter last changed value (for the renderer's transitions), or -1.
  double changedAt(const std::string& name) const;
  // How many times any parameter has changed value: what is drawn from them may have changed
  // when this has.
  std::uint64_t changes() const { return changes_; }

 private:
  struct Parameter {
    std::string name;
    int value = 0;
    double changedAt = -1.0;
  };
  Parameter& find(const std::string& name);
  const Parameter* lookUp(const std::string& name) const;
  std::vector<Parameter> parameters_;
  std::uint64_t changes_ = 0;
};

}  // namespace platform

namespace platform {

// Where the front end shows the board: the world rectangle [worldMin, worldMax] is fitted, with
// its aspect kept and centred, into the canvas rectangle of the viewport (canvas pixels, see ui.h).
class Camera : public Component {
 public:
  Vec3 worldMin{0.0f, 0.0f};
  Vec3 worldMax{1.0f, 1.0f};
  float viewportX = 0.0f, viewportY = 0.0f, viewportW = 540.0f, viewportH = 700.0f;
  Colour background{0.09f, 0.10f, 0.13f, 1.0f};
};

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
  // The world point shown at a canvas point (the inverse of toCanvas).
  Vec3 toWorld(CanvasPoint canvas) const {
    return {worldLeft + (canvas.x - left) / scale, worldTop - (canvas.y - top) / scale};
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

// The first camera among `objects` that is active in the hierarchy: the one that shows the board
// (the level's), or none.
inline const Camera* activeCamera(const std::vector<GameObject*>& objects) {
  for (const GameObject* object : objects) {
    if (object == nullptr || !object->activeInHierarchy()) continue;
    if (const Camera* camera = object->getComponent<Camera>()) return camera;
  }
  return nullptr;
}

// The view a camera asks for.
inline WorldView viewOf(const Camera& camera) {
  return fitWorldToViewport(camera.worldMin, camera.worldMax, camera.viewportX, camera.viewportY,
                            camera.viewportW, camera.viewportH);
}

}  // namespace platform
