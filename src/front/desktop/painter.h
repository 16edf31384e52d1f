// Filled shapes for the desktop renderer, batched into triangles for SDL_RenderGeometry.
#pragma once

#include <SDL.h>

#include <vector>

#include "engine/math.h"

namespace platform::desktop {

// An affine frame that places local coordinates on the canvas: a local point (x, y) lands at
// origin + x * xAxis + y * yAxis. A sprite's frame turns and scales with its object.
struct PaintFrame {
  SDL_FPoint origin{0.0f, 0.0f};
  SDL_FPoint xAxis{1.0f, 0.0f};
  SDL_FPoint yAxis{0.0f, 1.0f};
};

// A colour made lighter (towards white) or darker (towards black) by a fraction, alpha kept.
Colour lighter(Colour colour, float amount);
Colour darker(Colour colour, float amount);
// A colour blended towards another by a fraction (0 keeps `from`), alpha included.
Colour mix(Colour from, Colour to, float amount);
// The same colour with its alpha multiplied.
Colour faded(Colour colour, float alphaFactor);

// Collects filled triangles in the current frame and draws them in one call on flush(), in the
// order they were added. Anything drawn by other means (text) must wait for a flush first.
class Painter {
 public:
  // Draws through `renderer`, which must outlive the painter.
  explicit Painter(SDL_Renderer* renderer) : renderer_(renderer) {}

  // Shapes added from now on are placed through `frame`; the canvas frame is the identity.
  void setFrame(const PaintFrame& frame) { frame_ = frame; }
  void useCanvasFrame() { frame_ = PaintFrame{}; }

  // An axis-aligned rectangle of the local frame between two corners.
  void fillRect(float x0, float y0, float x1, float y1, Colour colour);
  // A rectangle with quarter-circle corners of `radius` (clamped to fit).
  void fillRoundedRect(float x0, float y0, float x1, float y1, float radius, Colour colour);
  // An ellipse centred on (cx, cy) with radii rx and ry.
  void fillEllipse(float cx, float cy, float rx, float ry, Colour colour);
  // A quadrilateral from four corners in order round its edge.
  void fillQuad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Colour colour);
  // A convex polygon from its corners in order round its edge.
  void fillPolygon(const std::vector<Vec3>& points, Colour colour) {
    fillConvexPolygon(points, colour);
  }
  // A circle's rim of `thickness` (local units) round (cx, cy) at `radius`, the middle of the band.
  void strokeCircle(float cx, float cy, float radius, float thickness, Colour colour);
  // A straight band of `thickness` from one point to another.
  void fillLine(float x0, float y0, float x1, float y1, float thickness, Colour colour);

  // Draws everything collected so far.
  void flush();

 private:
  SDL_FPoint place(float x, float y) const;
  // Adds a convex polygon (local points) as a fan of triangles from its first point.
  void fillConvexPolygon(const std::vector<Vec3>& points, Colour colour);
  // Line segments needed for a smooth arc of `radius` local units in the current frame.
  int segmentsFor(float radius) const;

  SDL_Renderer* renderer_;
  PaintFrame frame_;
  std::vector<SDL_Vertex> vertices_;
  std::vector<Vec3> scratch_;
};

}  // namespace platform::desktop
