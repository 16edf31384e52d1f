// The look of the game on the desktop. Each sprite is drawn in its own frame (its object's
// position and rotation, scaled by the camera), so a hurdle arm turning through 37 degrees is
// drawn as exactly as one at rest. Local sprite coordinates have y up, as in the world; interface
// coordinates are canvas pixels with y down.
#include "platform/desktop/scene_renderer.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace platform::desktop {

namespace {

constexpr float kTwoPi = 6.2831853f;
constexpr Colour kCanvasBackground{0.075f, 0.08f, 0.10f, 1.0f};
constexpr Colour kDarkInk{0.08f, 0.09f, 0.12f, 1.0f};
constexpr Colour kLightInk{0.98f, 0.98f, 1.0f, 1.0f};
constexpr Colour kFieldBox{0.93f, 0.94f, 0.96f, 1.0f};
constexpr Colour kFieldFocus{0.36f, 0.62f, 0.95f, 1.0f};
constexpr Colour kPlaceholderInk{0.55f, 0.57f, 0.62f, 1.0f};
constexpr Colour kDisabledGrey{0.34f, 0.36f, 0.41f, 1.0f};

float luminance(Colour colour) {
  return 0.2126f * colour.r + 0.7152f * colour.g + 0.0722f * colour.b;
}

// --- Sprite shapes, in the sprite's own frame: (0, 0) is its centre, it spans +-halfW, +-halfH ---

void drawFloor(Painter& painter, float halfW, float halfH, Colour colour) {
  // Each tile's darker rim meets its neighbour's, so the floor reads as a faint grid.
  const float rim = 0.025f * std::min(halfW, halfH) * 2.0f;
  painter.fillRect(-halfW, -halfH, halfW, halfH, darker(colour, 0.14f));
  painter.fillRect(-halfW + rim, -halfH + rim, halfW - rim, halfH - rim, colour);
}

void drawWall(Painter& painter, float halfW, float halfH, Colour colour) {
  const float height = 2.0f * halfH;
  painter.fillRect(-halfW, -halfH, halfW, halfH, colour);
  // Light from above: a bright top edge and a shaded foot make the block stand up off the floor.
  painter.fillRect(-halfW, halfH - 0.16f * height, halfW, halfH, lighter(colour, 0.22f));
  painter.fillRect(-halfW, -halfH, halfW, -halfH + 0.2f * height, darker(colour, 0.32f));
}

void drawWater(Painter& painter, float halfW, float halfH, Colour colour, float worldCentreX,
               double time) {
  painter.fillRect(-halfW, -halfH, halfW, halfH, colour);
  const float width = 2.0f * halfW, height = 2.0f * halfH;
  const Colour ripple = faded(lighter(colour, 0.35f), 0.6f);
  const float thickness = 0.05f * std::min(width, height);
  constexpr int kSegments = 10;
  const float rows[2][2] = {{0.2f, 0.0f}, {-0.2f, 2.2f}};  // height fraction, phase
  for (const auto& row : rows) {
    const auto rippleY = [&](float localX) {
      // The phase follows world x, so the ripples of neighbouring tiles join into one wave.
      const float phase = kTwoPi * (worldCentreX + localX) / width + row[1] +
                          static_cast<float>(std::fmod(time * 1.3, kTwoPi));
      return row[0] * height + 0.055f * height * std::sin(phase);
    };
    for (int i = 0; i < kSegments; ++i) {
      const float x0 = -halfW + width * static_cast<float>(i) / kSegments;
      const float x1 = -halfW + width * static_cast<float>(i + 1) / kSegments;
      const float y0 = rippleY(x0), y1 = rippleY(x1);
      painter.fillQuad({x0, y0 + thickness * 0.5f}, {x1, y1 + thickness * 0.5f},
                       {x1, y1 - thickness * 0.5f}, {x0, y0 - thickness * 0.5f}, ripple);
    }
  }
}

void drawExit(Painter& painter, float halfW, float halfH, Colour colour, double time) {
  const float size = 2.0f * std::min(halfW, halfH);
  const float frame = 0.13f * size;
  painter.fillRoundedRect(-halfW, -halfH, halfW, halfH, 0.12f * size, colour);
  painter.fillRect(-halfW + frame, -halfH + frame, halfW - frame, halfH - frame,
                   darker(colour, 0.62f));
  // A slow glow breathing in the doorway marks it as the way out.
  const float glow = 0.22f + 0.12f * static_cast<float>(std::sin(time * 2.0));
  const float inner = 0.3f * size;
  painter.fillRect(-halfW + inner, -halfH + inner, halfW - inner, halfH - inner,
                   faded(lighter(colour, 0.3f), glow));
}

Vec3 facingVector(Facing facing) {
  switch (facing) {
    case Facing::Up:
      return {0.0f, 1.0f};
    case Facing::Right:
      return {1.0f, 0.0f};
    case Facing::Left:
      return {-1.0f, 0.0f};
    case Facing::Down:
    case Facing::Standing:
      break;
  }
  return {0.0f, -1.0f};
}

void drawFigure(Painter& painter, float halfW, float halfH, Colour colour, Facing facing,
                float objectRotation) {
  const float size = 2.0f * std::min(halfW, halfH);
  const float radius = 0.38f * size;
  painter.fillEllipse(0.0f, -0.06f * size, radius, radius * 0.92f, {0, 0, 0, 0.25f * colour.a});
  painter.fillEllipse(0.0f, 0.0f, radius, radius, darker(colour, 0.3f));
  painter.fillEllipse(0.0f, 0.0f, radius * 0.88f, radius * 0.88f, colour);
  painter.fillEllipse(-0.12f * size, 0.13f * size, 0.09f * size, 0.07f * size,
                      faded(lighter(colour, 0.6f), 0.45f));

  // The direction is the world's; the sprite frame turns with its object, so turn it back.
  const Vec3 look = rotateZ(facingVector(facing), -objectRotation);
  const Vec3 across{-look.y, look.x};
  const bool standing = facing == Facing::Standing;
  const float eyeOut = 0.15f * size, eyeApart = 0.12f * size;
  const float eyeRadius = 0.075f * size, pupilRadius = 0.04f * size;
  // Standing, the pupils sit centred; walking, they look ahead.
  const float pupilShift = standing ? 0.0f : 0.03f * size;
  for (float side : {-1.0f, 1.0f}) {
    const Vec3 eye = look * eyeOut + across * (side * eyeApart);
    painter.fillEllipse(eye.x, eye.y, eyeRadius, eyeRadius, faded(kLightInk, colour.a));
    const Vec3 pupil = eye + look * pupilShift;
    painter.fillEllipse(pupil.x, pupil.y, pupilRadius, pupilRadius, faded(kDarkInk, colour.a));
  }
}

void drawBox(Painter& painter, float halfW, float halfH, Colour colour, bool turned) {
  if (turned) {
    // A turned box lies flat in the water and becomes ground: pale, edge to edge, without the
    // crate's relief, so that it reads as a stepping stone rather than as something to push.
    painter.fillRect(-halfW, -halfH, halfW, halfH, mix(colour, {1, 1, 1, colour.a}, 0.55f));
    return;
  }
  const float size = 2.0f * std::min(halfW, halfH);
  // A small gap keeps neighbouring crates apart.
  const float gap = 0.05f * size;
  const float left = -halfW + gap, right = halfW - gap, low = -halfH + gap, high = halfH - gap;
  const float border = 0.1f * size;
  painter.fillRect(left, low - 0.03f * size, right, high, darker(colour, 0.55f));
  painter.fillRect(left, low, right, high, darker(colour, 0.35f));
  const float innerLeft = left + border, innerRight = right - border;
  const float innerLow = low + border, innerHigh = high - border;
  painter.fillRect(innerLeft, innerLow, innerRight, innerHigh, colour);
  const Colour brace = darker(colour, 0.25f);
  const float braceWidth = 0.08f * size;
  painter.fillLine(innerLeft, innerLow, innerRight, innerHigh, braceWidth, brace);
  painter.fillLine(innerLeft, innerHigh, innerRight, innerLow, braceWidth, brace);
  painter.fillRect(left, high - 0.04f * size, right, high, lighter(colour, 0.25f));
}

void drawHurdleArm(Painter& painter, float halfW, float halfH, Colour colour) {
  const float thickness = 2.0f * std::min(halfW, halfH);
  painter.fillRoundedRect(-halfW, -halfH, halfW, halfH, 0.45f * thickness, darker(colour, 0.3f));
  const float inset = 0.14f * thickness;
  painter.fillRoundedRect(-halfW + inset, -halfH + inset, halfW - inset, halfH - inset,
                          0.35f * thickness, colour);
}

void drawHurdlePivot(Painter& painter, float halfW, float halfH, Colour colour) {
  const float radius = std::min(halfW, halfH);
  painter.fillEllipse(0.0f, 0.0f, radius, radius, darker(colour, 0.35f));
  painter.fillEllipse(0.0f, 0.0f, 0.8f * radius, 0.8f * radius, colour);
  painter.fillEllipse(0.0f, 0.0f, 0.3f * radius, 0.3f * radius, darker(colour, 0.45f));
}

}  // namespace

SceneRenderer::SceneRenderer(SDL_Renderer* renderer, Services& services)
    : renderer_(renderer), painter_(renderer), text_(renderer, services) {}

void SceneRenderer::clipTo(const SDL_Rect* rect) {
  painter_.flush();
  SDL_RenderSetClipRect(renderer_, rect);
}

void SceneRenderer::draw(const Engine& engine, const GameObject* focusedField) {
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  // Clearing covers the letterbox bars as well as the canvas.
  SDL_SetRenderDrawColor(renderer_, 10, 11, 14, 255);
  SDL_RenderClear(renderer_);
  painter_.useCanvasFrame();
  painter_.fillRect(0.0f, 0.0f, kCanvasWidth, kCanvasHeight, kCanvasBackground);
  drawBoard(engine);
  drawInterface(engine, focusedField);
  painter_.flush();
}

void SceneRenderer::drawBoard(const Engine& engine) {
  const Camera* camera = activeCamera(engine);
  if (camera == nullptr) return;
  painter_.useCanvasFrame();
  painter_.fillRect(camera->viewportX, camera->viewportY, camera->viewportX + camera->viewportW,
                    camera->viewportY + camera->viewportH, camera->background);
  const SDL_Rect viewport{static_cast<int>(std::floor(camera->viewportX)),
                          static_cast<int>(std::floor(camera->viewportY)),
                          static_cast<int>(std::ceil(camera->viewportW)),
                          static_cast<int>(std::ceil(camera->viewportH))};
  clipTo(&viewport);
  const WorldView view = viewOf(*camera);
  const double time = engine.time();
  for (const SpriteToDraw& item : spriteDrawOrder(engine)) drawSprite(item, view, time);
  clipTo(nullptr);
  painter_.useCanvasFrame();
}

void SceneRenderer::drawSprite(const SpriteToDraw& item, const WorldView& view, double time) {
  const Sprite& sprite = *item.sprite;
  const GameObject& object = *item.object;
  if (sprite.width <= 0.0f || sprite.height <= 0.0f || sprite.colour.a <= 0.0f) return;
  const float rotation = object.rotation();
  const Vec3 centre = object.position() + rotateZ(sprite.offset, rotation);
  const CanvasPoint origin = view.toCanvas(centre);
  const CanvasPoint xAxis = view.directionToCanvas(rotateZ({1.0f, 0.0f}, rotation));
  const CanvasPoint yAxis = view.directionToCanvas(rotateZ({0.0f, 1.0f}, rotation));
  painter_.setFrame({{origin.x, origin.y}, {xAxis.x, xAxis.y}, {yAxis.x, yAxis.y}});

  const float halfW = sprite.width * 0.5f, halfH = sprite.height * 0.5f;
  const Colour colour = sprite.colour;
  switch (sprite.shape) {
    case SpriteShape::Rect:
      painter_.fillRect(-halfW, -halfH, halfW, halfH, colour);
      break;
    case SpriteShape::Floor:
      drawFloor(painter_, halfW, halfH, colour);
      break;
    case SpriteShape::Wall:
      drawWall(painter_, halfW, halfH, colour);
      break;
    case SpriteShape::Water:
      drawWater(painter_, halfW, halfH, colour, centre.x, time);
      break;
    case SpriteShape::Exit:
      drawExit(painter_, halfW, halfH, colour, time);
      break;
    case SpriteShape::Figure:
      drawFigure(painter_, halfW, halfH, colour, figureFacing(object), rotation);
      break;
    case SpriteShape::Box:
      drawBox(painter_, halfW, halfH, colour, boxIsTurned(object));
      break;
    case SpriteShape::HurdleArm:
      drawHurdleArm(painter_, halfW, halfH, colour);
      break;
    case SpriteShape::HurdlePivot:
      drawHurdlePivot(painter_, halfW, halfH, colour);
      break;
  }
}

void SceneRenderer::drawInterface(const Engine& engine, const GameObject* focusedField) {
  painter_.useCanvasFrame();
  for (const GameObject* object : uiDrawOrder(engine)) {
    const UiRect* rect = object->getComponent<UiRect>();
    if (rect == nullptr) continue;
    // An object's interface parts are drawn in the order they were added to it.
    for (const auto& component : object->components()) {
      if (const auto* panel = dynamic_cast<const Panel*>(component.get())) {
        painter_.fillRect(rect->x, rect->y, rect->x + rect->w, rect->y + rect->h,
                          panel->background);
      } else if (const auto* button = dynamic_cast<const Button*>(component.get())) {
        drawButton(*rect, *button);
      } else if (const auto* field = dynamic_cast<const TextField*>(component.get())) {
        drawTextField(*rect, *field, object == focusedField);
      } else if (const auto* text = dynamic_cast<const Text*>(component.get())) {
        painter_.flush();
        // Large text is a heading, and headings read better bold.
        text_.draw(text->text, text->fontSize, text->colour, text->fontSize >= 40.0f, text->align,
                   rect->x, rect->y, rect->w, rect->h);
      }
    }
  }
}

void SceneRenderer::drawButton(const UiRect& rect, const Button& button) {
  Colour colour = button.colour;
  if (!button.interactable) {
    colour = faded(mix(colour, {kDisabledGrey.r, kDisabledGrey.g, kDisabledGrey.b, colour.a}, 0.6f),
                   0.7f);
  } else if (button.held()) {
    colour = lighter(colour, 0.2f);
  }
  const float radius = std::min(12.0f, 0.3f * std::min(rect.w, rect.h));
  // A held button sinks onto its shadow.
  const float sink = button.held() ? 2.0f : 0.0f;
  const float shadowDrop = button.held() ? 1.0f : 3.0f;
  painter_.fillRoundedRect(rect.x, rect.y + shadowDrop + sink, rect.x + rect.w,
                           rect.y + rect.h + shadowDrop, radius, {0, 0, 0, 0.3f * colour.a});
  painter_.fillRoundedRect(rect.x, rect.y + sink, rect.x + rect.w, rect.y + rect.h + sink, radius,
                           colour);
  if (button.label.empty()) return;

  float fontSize = std::min(30.0f, 0.42f * rect.h);
  const float room = rect.w - 16.0f;
  // A long label shrinks to fit rather than spilling over the button's edge.
  while (fontSize > 10.0f && text_.measureWidth(button.label, fontSize, true) > room) {
    fontSize *= 0.9f;
  }
  Colour ink = luminance(colour) > 0.62f ? kDarkInk : kLightInk;
  if (!button.interactable) ink = faded(ink, 0.6f);
  painter_.flush();
  text_.draw(button.label, fontSize, ink, true, TextAlign::Centre, rect.x, rect.y + sink, rect.w,
             rect.h);
}

void SceneRenderer::drawTextField(const UiRect& rect, const TextField& field, bool focused) {
  const float radius = std::min(8.0f, 0.25f * std::min(rect.w, rect.h));
  if (focused) {
    painter_.fillRoundedRect(rect.x - 2.0f, rect.y - 2.0f, rect.x + rect.w + 2.0f,
                             rect.y + rect.h + 2.0f, radius + 2.0f, kFieldFocus);
  }
  painter_.fillRoundedRect(rect.x, rect.y, rect.x + rect.w, rect.y + rect.h, radius, kFieldBox);

  const float padding = std::min(12.0f, 0.25f * rect.h);
  const float fontSize = std::min(26.0f, 0.5f * rect.h);
  const float room = std::max(0.0f, rect.w - 2.0f * padding);
  const bool empty = field.text.empty();
  const std::string& shown = empty ? field.placeholder : field.text;
  const float width = text_.measureWidth(shown, fontSize, false);
  // Text longer than the box scrolls so that its end, where the player types, stays in view.
  const float left = rect.x + padding - (!empty && width > room ? width - room : 0.0f);
  const SDL_Rect clip{static_cast<int>(rect.x), static_cast<int>(rect.y),
                      static_cast<int>(std::ceil(rect.w)), static_cast<int>(std::ceil(rect.h))};
  clipTo(&clip);
  // Width 0: one line, never wrapped, placed from its left edge.
  text_.draw(shown, fontSize, empty ? kPlaceholderInk : kDarkInk, false, TextAlign::Left, left,
             rect.y, 0.0f, rect.h);
  // The caret blinks on real time, so it blinks even while the game's clock stands still.
  if (focused && SDL_GetTicks() % 1000 < 600) {
    const float caretX = empty ? left : left + width + 1.0f;
    painter_.useCanvasFrame();
    painter_.fillRect(caretX, rect.y + 0.22f * rect.h, caretX + 2.0f, rect.y + 0.78f * rect.h,
                      kDarkInk);
  }
  clipTo(nullptr);
}

}  // namespace platform::desktop
