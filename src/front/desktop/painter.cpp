// Filled shapes as triangles: every shape becomes vertices in canvas coordinates, drawn in one
// SDL_RenderGeometry call per flush, so rotated sprites cost no more than upright ones.
#include "front/desktop/painter.h"

#include <algorithm>
#include <cmath>

namespace platform::desktop {

namespace {

constexpr float kPi = 3.14159265358979f;

float clamp01(float value) {
  return std::clamp(value, 0.0f, 1.0f);
}

SDL_Color toSdl(Colour colour) {
  const auto channel = [](float value) {
    return static_cast<Uint8>(std::lround(clamp01(value) * 255.0f));
  };
  return SDL_Color{channel(colour.r), channel(colour.g), channel(colour.b), channel(colour.a)};
}

}  // namespace

Colour lighter(Colour colour, float amount) {
  return mix(colour, {1, 1, 1, colour.a}, amount);
}

Colour darker(Colour colour, float amount) {
  return mix(colour, {0, 0, 0, colour.a}, amount);
}

Colour mix(Colour from, Colour to, float amount) {
  const float t = clamp01(amount);
  return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
          from.a + (to.a - from.a) * t};
}

Colour faded(Colour colour, float alphaFactor) {
  colour.a *= alphaFactor;
  return colour;
}

SDL_FPoint Painter::place(float x, float y) const {
  // Neighbouring tiles are placed through frames of their own, so a shared edge comes out a
  // rounding error apart on each side; when it falls on a pixel centre, both tiles leave that row
  // of pixels out and a dark seam shows through. On a fine grid the two edges are the same number,
  // and the rasterizer gives the pixel to exactly one of them.
  constexpr float kGrid = 64.0f;
  const float canvasX = frame_.origin.x + x * frame_.xAxis.x + y * frame_.yAxis.x;
  const float canvasY = frame_.origin.y + x * frame_.xAxis.y + y * frame_.yAxis.y;
  return {std::round(canvasX * kGrid) / kGrid, std::round(canvasY * kGrid) / kGrid};
}

int Painter::segmentsFor(float radius) const {
  const float axisScale = std::max(std::hypot(frame_.xAxis.x, frame_.xAxis.y),
                                   std::hypot(frame_.yAxis.x, frame_.yAxis.y));
  // About one segment per canvas pixel of radius keeps edges round without wasting triangles.
  const int segments = static_cast<int>(radius * axisScale);
  return std::clamp(segments, 12, 64);
}

void Painter::fillConvexPolygon(const std::vector<Vec3>& points, Colour colour) {
  if (points.size() < 3 || colour.a <= 0.0f) return;
  const SDL_Color sdlColour = toSdl(colour);
  const SDL_FPoint first = place(points[0].x, points[0].y);
  SDL_FPoint previous = place(points[1].x, points[1].y);
  for (std::size_t i = 2; i < points.size(); ++i) {
    const SDL_FPoint next = place(points[i].x, points[i].y);
    vertices_.push_back({first, sdlColour, {0, 0}});
    vertices_.push_back({previous, sdlColour, {0, 0}});
    vertices_.push_back({next, sdlColour, {0, 0}});
    previous = next;
  }
}

void Painter::fillRect(float x0, float y0, float x1, float y1, Colour colour) {
  fillQuad({x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, colour);
}

void Painter::fillQuad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Colour colour) {
  scratch_.assign({a, b, c, d});
  fillConvexPolygon(scratch_, colour);
}

void Painter::fillRoundedRect(float x0, float y0, float x1, float y1, float radius, Colour colour) {
  const float left = std::min(x0, x1), right = std::max(x0, x1);
  const float low = std::min(y0, y1), high = std::max(y0, y1);
  radius = std::clamp(radius, 0.0f, std::min(right - left, high - low) * 0.5f);
  if (radius <= 0.0f) {
    fillRect(left, low, right, high, colour);
    return;
  }
  const int cornerSegments = std::max(3, segmentsFor(radius) / 4);
  scratch_.clear();
  // Corner centres in order round the edge, each with the angle its arc starts at.
  const float centres[4][3] = {{right - radius, high - radius, 0.0f},
                               {left + radius, high - radius, 0.5f * kPi},
                               {left + radius, low + radius, kPi},
                               {right - radius, low + radius, 1.5f * kPi}};
  for (const auto& corner : centres) {
    for (int i = 0; i <= cornerSegments; ++i) {
      const float angle = corner[2] + 0.5f * kPi * static_cast<float>(i) / cornerSegments;
      scratch_.push_back(
          {corner[0] + radius * std::cos(angle), corner[1] + radius * std::sin(angle)});
    }
  }
  fillConvexPolygon(scratch_, colour);
}

void Painter::fillEllipse(float cx, float cy, float rx, float ry, Colour colour) {
  if (rx <= 0.0f || ry <= 0.0f) return;
  const int segments = segmentsFor(std::max(rx, ry));
  scratch_.clear();
  for (int i = 0; i < segments; ++i) {
    const float angle = 2.0f * kPi * static_cast<float>(i) / segments;
    scratch_.push_back({cx + rx * std::cos(angle), cy + ry * std::sin(angle)});
  }
  fillConvexPolygon(scratch_, colour);
}

void Painter::fillLine(float x0, float y0, float x1, float y1, float thickness, Colour colour) {
  const float length = std::hypot(x1 - x0, y1 - y0);
  if (length <= 0.0f || thickness <= 0.0f) return;
  const float nx = -(y1 - y0) / length * thickness * 0.5f;
  const float ny = (x1 - x0) / length * thickness * 0.5f;
  fillQuad({x0 + nx, y0 + ny}, {x1 + nx, y1 + ny}, {x1 - nx, y1 - ny}, {x0 - nx, y0 - ny}, colour);
}

void Painter::strokeCircle(float cx, float cy, float radius, float thickness, Colour colour) {
  if (radius <= 0.0f || thickness <= 0.0f) return;
  const int segments = segmentsFor(radius);
  const float inner = std::max(0.0f, radius - 0.5f * thickness), outer = radius + 0.5f * thickness;
  for (int i = 0; i < segments; ++i) {
    const float a0 = 2.0f * kPi * static_cast<float>(i) / segments;
    const float a1 = 2.0f * kPi * static_cast<float>(i + 1) / segments;
    fillQuad({cx + inner * std::cos(a0), cy + inner * std::sin(a0)},
             {cx + outer * std::cos(a0), cy + outer * std::sin(a0)},
             {cx + outer * std::cos(a1), cy + outer * std::sin(a1)},
             {cx + inner * std::cos(a1), cy + inner * std::sin(a1)}, colour);
  }
}

void Painter::flush() {
  // Opaque triangles are drawn without blending, which writes the very same pixels (the colour
  // times one, plus what lay there times zero) without reading what lies beneath: that is most of
  // the cost of a big fill where pixels are made by the processor. Runs of each kind keep the
  // order of drawing.
  std::size_t start = 0;
  while (start < vertices_.size()) {
    const bool opaque = vertices_[start].color.a == 255;
    std::size_t end = start;
    while (end < vertices_.size() && (vertices_[end].color.a == 255) == opaque) end += 3;
    SDL_SetRenderDrawBlendMode(renderer_, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_RenderGeometry(renderer_, nullptr, vertices_.data() + start, static_cast<int>(end - start),
                       nullptr, 0);
    start = end;
  }
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  vertices_.clear();
}

}  // namespace platform::desktop
