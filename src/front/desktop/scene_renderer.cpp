// The look of the game on the desktop. Each sprite is drawn in its own frame (its object's
// position and rotation, scaled by the camera), so a hurdle arm turning through 37 degrees is
// drawn as exactly as one at rest. Local sprite coordinates have y up, as in the world; interface
// coordinates are canvas pixels with y down.
#include "front/desktop/scene_renderer.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace platform::desktop {

namespace {

constexpr float kTwoPi = 6.2831853f;
constexpr Colour kCanvasBackground = kCanvasColour;
constexpr Colour kDarkInk{0.08f, 0.09f, 0.12f, 1.0f};
// The "can't reach" mark: a warm red that stands out on floor, wall and water alike.
constexpr Colour kCannotReachColour{0.94f, 0.36f, 0.30f, 1.0f};
// The ring on a cell the steered figure sets off walking to: a clear blue, seen on floor and wall.
constexpr Colour kWalkToColour{0.27f, 0.58f, 0.95f, 1.0f};
constexpr Colour kLightInk{0.98f, 0.98f, 1.0f, 1.0f};
constexpr Colour kFieldBox{0.93f, 0.94f, 0.96f, 1.0f};
constexpr Colour kFieldFocus{0.36f, 0.62f, 0.95f, 1.0f};
constexpr Colour kPlaceholderInk{0.55f, 0.57f, 0.62f, 1.0f};
// The smallest text is drawn at: a text that would overflow shrinks no further.
constexpr float kSmallestFontSize = 20.0f;
// How long a panel that covers the screen takes to fade in.
constexpr double kPanelFadeSeconds = 0.3;
// How long a button must be locked before it is drawn locked.
constexpr double kLockShownAfterSeconds = 0.4;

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
  // A dark stone with a faintly lighter face: walls side by side read as one mass, each block
  // still seen, without the stripes that a lit edge per block would draw across a thick wall.
  const float inset = 0.08f * 2.0f * std::min(halfW, halfH);
  painter.fillRect(-halfW, -halfH, halfW, halfH, colour);
  painter.fillRoundedRect(-halfW + inset, -halfH + inset, halfW - inset, halfH - inset, inset,
                          lighter(colour, 0.06f));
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

// A figure's body is drawn larger than its sprite (which is the size of what it collides with):
// its outline spans three quarters of a cell, so that a figure reads at a glance on a small phone.
constexpr float kFigureBodyScale = 1.25f;

// The body of figure `variant` at `scale` (1: its full size), centred on the sprite's centre:
// round, square, pointed or six-sided. Each spans at least 0.72 of `size` across and up.
void fillFigureBody(Painter& painter, int variant, float size, float scale, Colour colour) {
  const float r = 0.38f * size * scale;
  switch (((variant % 4) + 4) % 4) {
    case 1:
      painter.fillRoundedRect(-0.96f * r, -0.96f * r, 0.96f * r, 0.96f * r, 0.3f * r, colour);
      break;
    case 2:
      painter.fillQuad({0.0f, 1.12f * r}, {1.12f * r, 0.0f}, {0.0f, -1.12f * r}, {-1.12f * r, 0.0f},
                       colour);
      break;
    case 3: {
      std::vector<Vec3> corners;
      for (int k = 0; k < 6; ++k) {
        const float angle = kTwoPi * (static_cast<float>(k) + 0.5f) / 6.0f;
        corners.push_back({1.1f * r * std::cos(angle), 1.1f * r * std::sin(angle)});
      }
      painter.fillPolygon(corners, colour);
      break;
    }
    default:
      painter.fillEllipse(0.0f, 0.0f, r, r, colour);
      break;
  }
}

void drawFigure(Painter& painter, float halfW, float halfH, const Sprite& sprite, Colour colour,
                Facing facing, float objectRotation) {
  const float size = 2.0f * std::min(halfW, halfH) * kFigureBodyScale;
  const Colour outline =
      sprite.outline.a > 0.0f ? faded(sprite.outline, colour.a) : darker(colour, 0.3f);
  painter.fillEllipse(0.0f, -0.06f * size, 0.38f * size, 0.35f * size, {0, 0, 0, 0.25f * colour.a});
  fillFigureBody(painter, sprite.variant, size, 1.0f, outline);
  fillFigureBody(painter, sprite.variant, size, 0.82f, colour);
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

// The ring under the steered figure: a light band edged with the figure's outline colour.
void drawSteeredRing(Painter& painter, float halfW, float halfH, const Sprite& sprite,
                     double time) {
  // Round the body, clear of its corners, at the edge of the figure's cell.
  const float size = 2.0f * std::min(halfW, halfH) * kFigureBodyScale;
  const Colour edge = sprite.outline.a > 0.0f ? sprite.outline : kDarkInk;
  // It breathes a little, so the eye finds it.
  const float pulse = 0.016f * size * static_cast<float>(std::sin(time * 4.0));
  const float radius = 0.47f * size + pulse;
  painter.strokeCircle(0.0f, 0.0f, radius, 0.09f * size, edge);
  painter.strokeCircle(0.0f, 0.0f, radius, 0.05f * size, sprite.ringColour);
}

// The pattern of a box's letter on its face, between the corners given: braces crossed, one
// brace, planks across, planks up, a panel, or a cross of battens. Planks come three to a cell.
void drawCratePattern(Painter& painter, int pattern, float left, float low, float right, float high,
                      float cell, Colour mark) {
  const float line = 0.08f * cell;
  const float width = right - left, height = high - low;
  const float middleX = 0.5f * (left + right), middleY = 0.5f * (low + high);
  const auto planks = [cell](float length) {
    return std::max(3, static_cast<int>(std::lround(3.0f * length / cell)));
  };
  switch (((pattern % 6) + 6) % 6) {
    case 1:
      painter.fillLine(left, low, right, high, line, mark);
      break;
    case 2: {
      const int count = planks(height + 0.4f * cell);
      for (int k = 1; k < count; ++k) {
        const float y = low + height * static_cast<float>(k) / static_cast<float>(count);
        painter.fillRect(left, y - 0.5f * line, right, y + 0.5f * line, mark);
      }
      break;
    }
    case 3: {
      const int count = planks(width + 0.4f * cell);
      for (int k = 1; k < count; ++k) {
        const float x = left + width * static_cast<float>(k) / static_cast<float>(count);
        painter.fillRect(x - 0.5f * line, low, x + 0.5f * line, high, mark);
      }
      break;
    }
    case 4: {
      const float inset = 0.2f * std::min(width, height);
      const float x0 = left + inset, x1 = right - inset, y0 = low + inset, y1 = high - inset;
      painter.fillRect(x0, y0, x1, y0 + line, mark);
      painter.fillRect(x0, y1 - line, x1, y1, mark);
      painter.fillRect(x0, y0 + line, x0 + line, y1 - line, mark);
      painter.fillRect(x1 - line, y0 + line, x1, y1 - line, mark);
      break;
    }
    case 5:
      painter.fillRect(middleX - 0.5f * line, low, middleX + 0.5f * line, high, mark);
      painter.fillRect(left, middleY - 0.5f * line, middleX - 0.5f * line, middleY + 0.5f * line,
                       mark);
      painter.fillRect(middleX + 0.5f * line, middleY - 0.5f * line, right, middleY + 0.5f * line,
                       mark);
      break;
    default:
      painter.fillLine(left, low, right, high, line, mark);
      painter.fillLine(left, high, right, low, line, mark);
      break;
  }
}

// A crate: an outline round a frame round its face, with its letter's pattern on the face.
void drawCrate(Painter& painter, float halfW, float halfH, Colour colour, Colour outline,
               int pattern) {
  const float size = 2.0f * std::min(halfW, halfH);
  // A small gap keeps neighbouring crates apart.
  const float gap = 0.04f * size;
  const float left = -halfW + gap, right = halfW - gap, low = -halfH + gap, high = halfH - gap;
  const float rim = 0.07f * size, border = 0.1f * size;
  painter.fillRect(left, low - 0.03f * size, right, high, faded(outline, 0.6f));
  painter.fillRect(left, low, right, high, outline);
  painter.fillRect(left + rim, low + rim, right - rim, high - rim, darker(colour, 0.3f));
  const float innerLeft = left + rim + border, innerRight = right - rim - border;
  const float innerLow = low + rim + border, innerHigh = high - rim - border;
  painter.fillRect(innerLeft, innerLow, innerRight, innerHigh, colour);
  drawCratePattern(painter, pattern, innerLeft, innerLow, innerRight, innerHigh, size,
                   darker(colour, 0.35f));
  painter.fillRect(left + rim, high - rim - 0.04f * size, right - rim, high - rim,
                   lighter(colour, 0.25f));
}

// A sunk box lying as floor: the floor's colour edge to edge, its seams showing faintly.
void drawSettledBox(Painter& painter, float halfW, float halfH, Colour floor) {
  const float rim = 0.025f * 2.0f * std::min(halfW, halfH);
  painter.fillRect(-halfW, -halfH, halfW, halfH, darker(floor, 0.12f));
  painter.fillRect(-halfW + rim, -halfH + rim, halfW - rim, halfH - rim, floor);
}

// Rises smoothly from 0 at `from` to 1 at `to`.
float smoothStep(float from, float to, float t) {
  const float x = std::clamp((t - from) / (to - from), 0.0f, 1.0f);
  return x * x * (3.0f - 2.0f * x);
}

void drawBox(Painter& painter, float halfW, float halfH, const Sprite& sprite, bool turned,
             const SinkingLook* sinking, double sinceTurned) {
  const Colour outline = sprite.outline.a > 0.0f ? sprite.outline : darker(sprite.colour, 0.55f);
  if (!turned) {
    drawCrate(painter, halfW, halfH, sprite.colour, outline, sprite.variant);
    return;
  }
  if (sinking == nullptr) {
    // A turned box lies flat in the water and becomes ground: pale, edge to edge, without the
    // crate's relief, so that it reads as a stepping stone rather than as something to push.
    painter.fillRect(-halfW, -halfH, halfW, halfH,
                     mix(sprite.colour, {1, 1, 1, sprite.colour.a}, 0.55f));
    return;
  }
  const float seconds = std::max(0.01f, sinking->seconds);
  const float progress =
      sinceTurned < 0.0 ? 1.0f : std::clamp(static_cast<float>(sinceTurned) / seconds, 0.0f, 1.0f);
  if (progress >= 1.0f) {
    drawSettledBox(painter, halfW, halfH, sinking->floor);
    return;
  }
  // The water under it, turning into floor once the crate is gone.
  const Colour ground = mix(sinking->water, sinking->floor, smoothStep(0.45f, 1.0f, progress));
  painter.fillRect(-halfW, -halfH, halfW, halfH, ground);
  // The crate goes down: smaller, and fading into the water.
  const float down = smoothStep(0.0f, 0.65f, progress);
  const float scale = 1.0f - 0.3f * down;
  const Colour fade{1, 1, 1, 1.0f - down};
  Colour crate = sinking->crate;
  crate.a = fade.a;
  if (crate.a > 0.0f) {
    drawCrate(painter, halfW * scale, halfH * scale, crate, faded(outline, fade.a), sprite.variant);
  }
  // The splash: rings running out from the middle, paling as they go.
  const float size = 2.0f * std::min(halfW, halfH);
  for (int k = 0; k < 2; ++k) {
    const float ring = std::clamp(progress * 1.3f - 0.25f * static_cast<float>(k), 0.0f, 1.0f);
    if (ring <= 0.0f) continue;
    const Colour splash{1.0f, 1.0f, 1.0f, 0.7f * (1.0f - ring)};
    painter.strokeCircle(0.0f, 0.0f, (0.15f + 0.45f * ring) * size, 0.06f * size, splash);
  }
}

void drawHurdleArm(Painter& painter, float halfW, float halfH, Colour colour, Colour outline) {
  const float thickness = 2.0f * std::min(halfW, halfH);
  painter.fillRoundedRect(-halfW, -halfH, halfW, halfH, 0.45f * thickness,
                          outline.a > 0.0f ? outline : darker(colour, 0.3f));
  const float inset = 0.14f * thickness;
  painter.fillRoundedRect(-halfW + inset, -halfH + inset, halfW - inset, halfH - inset,
                          0.35f * thickness, colour);
}

void drawHurdlePivot(Painter& painter, float halfW, float halfH, Colour colour, Colour outline) {
  const float radius = std::min(halfW, halfH);
  painter.fillEllipse(0.0f, 0.0f, radius, radius,
                      outline.a > 0.0f ? outline : darker(colour, 0.35f));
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
  followedClock_ = false;
  movedWithClock_ = false;
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  // Clearing covers the letterbox bars as well as the canvas, in the canvas's own colour, so
  // that no bar shows as a bar.
  const auto channel = [](float value) { return static_cast<Uint8>(std::lround(value * 255.0f)); };
  SDL_SetRenderDrawColor(renderer_, channel(kCanvasBackground.r), channel(kCanvasBackground.g),
                         channel(kCanvasBackground.b), 255);
  SDL_RenderClear(renderer_);
  // The clear has painted the canvas too: filling it again would cost a pass over every pixel.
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
  glides_ = glidesAt(engine.feedback(), time);
  if (!glides_.empty()) followedClock_ = movedWithClock_ = true;  // a piece glides
  const std::vector<SpriteToDraw> sprites = spriteDrawOrder(engine);
  // The steered figure is marked only where there are several to choose from.
  int steerable = 0;
  for (const SpriteToDraw& item : sprites)
    steerable += item.sprite->steeredWhileShown.isNone() ? 0 : 1;
  for (const SpriteToDraw& item : sprites) drawSprite(item, view, time, steerable >= 2);
  drawDepartures(engine, view);
  drawTappedCells(engine, view);
  clipTo(nullptr);
  painter_.useCanvasFrame();
}

void SceneRenderer::drawDepartures(const Engine& engine, const WorldView& view) {
  // A figure that stepped into the exit left the board at once; what is seen is it walking on
  // into the doorway, shrinking and fading, over a few tenths of a second.
  constexpr double kWalkSeconds = 0.25, kFadeSeconds = 0.4;
  const double now = engine.time();
  for (const FeedbackEvent& event : engine.feedback().recent()) {
    if (event.cue != Cue::Exit) continue;
    const double since = now - event.time;
    if (since < 0.0 || since >= kFadeSeconds) continue;
    followedClock_ = movedWithClock_ = true;  // a departure is under way
    const GameObject* figure = event.object.get();
    // Gone with its scene, or back on the board through undo: nothing to show.
    if (figure == nullptr || figure->activeInHierarchy()) continue;
    const Sprite* sprite = figure->getComponent<Sprite>();
    if (sprite == nullptr) continue;
    const float walked = static_cast<float>(std::min(1.0, since / kWalkSeconds));
    const float fade =
        1.0f - smoothStep(0.1f, static_cast<float>(kFadeSeconds), static_cast<float>(since));
    const Vec3 centre = event.position + event.direction * (0.9f * walked) + sprite->offset;
    const CanvasPoint origin = view.toCanvas(centre);
    const float scale = 1.0f - 0.35f * walked;
    painter_.setFrame(
        {{origin.x, origin.y}, {view.scale * scale, 0.0f}, {0.0f, -view.scale * scale}});
    Colour colour = sprite->colour;
    colour.a *= fade;
    drawFigure(painter_, 0.5f * sprite->width, 0.5f * sprite->height, *sprite, colour,
               figureFacing(*figure), 0.0f);
  }
}

void SceneRenderer::drawTappedCells(const Engine& engine, const WorldView& view) {
  // Each springs up on the tapped cell and fades within a few tenths of a second: it tells the
  // player where the tap went and is gone before the next one. A walk's ring widens as it fades,
  // like a ripple; the "no way" sign, a ring struck through, stays a moment longer.
  constexpr double kWalkSeconds = 0.5, kCannotReachSeconds = 0.7;
  const double now = engine.time();
  for (const FeedbackEvent& event : engine.feedback().recent()) {
    if (event.cue != Cue::CannotReach && event.cue != Cue::WalkTo) continue;
    const bool walk = event.cue == Cue::WalkTo;
    const double seconds = walk ? kWalkSeconds : kCannotReachSeconds;
    const double since = now - event.time;
    if (since < 0.0 || since >= seconds) continue;
    followedClock_ = movedWithClock_ = true;  // the mark fades
    const float age = static_cast<float>(since / seconds);
    const float fade = 1.0f - smoothStep(walk ? 0.2f : 0.55f, 1.0f, age);
    const CanvasPoint origin = view.toCanvas(event.position);
    painter_.setFrame({{origin.x, origin.y}, {view.scale, 0.0f}, {0.0f, -view.scale}});
    if (walk) {
      const float radius = 0.18f + 0.2f * smoothStep(0.0f, 1.0f, age);
      painter_.strokeCircle(0.0f, 0.0f, radius, 0.12f, faded(kDarkInk, fade));
      painter_.strokeCircle(0.0f, 0.0f, radius, 0.07f, faded(kWalkToColour, fade));
      continue;
    }
    const float grow = 0.8f + 0.2f * smoothStep(0.0f, 0.2f, age);
    const float radius = 0.3f * grow;
    const float bar = 0.21f * grow;  // half the stroke across, at 45 degrees
    for (const auto& [colour, width] : {std::pair{faded(kDarkInk, fade), 0.15f},
                                        std::pair{faded(kCannotReachColour, fade), 0.09f}}) {
      painter_.strokeCircle(0.0f, 0.0f, radius, width, colour);
      painter_.fillLine(-bar, bar, bar, -bar, width, colour);
    }
  }
}

Pose SceneRenderer::drawnPoseOf(const GameObject& object, double time) const {
  if (!glides_.empty()) {
    for (const GameObject* mover = &object; mover != nullptr; mover = mover->parent()) {
      const auto glide = glides_.find(mover);
      if (glide != glides_.end()) return drawnPose(object, *mover, glide->second, time);
    }
  }
  return {object.position(), object.rotation()};
}

void SceneRenderer::drawSprite(const SpriteToDraw& item, const WorldView& view, double time,
                               bool markSteered) {
  const Sprite& sprite = *item.sprite;
  const GameObject& object = *item.object;
  if (sprite.width <= 0.0f || sprite.height <= 0.0f || sprite.colour.a <= 0.0f) return;
  const Pose pose = drawnPoseOf(object, time);
  const float rotation = pose.rotation;
  const Vec3 centre = pose.position + rotateZ(sprite.offset, rotation);
  const CanvasPoint origin = view.toCanvas(centre);
  const CanvasPoint xAxis = view.directionToCanvas(rotateZ({1.0f, 0.0f}, rotation));
  const CanvasPoint yAxis = view.directionToCanvas(rotateZ({0.0f, 1.0f}, rotation));
  painter_.setFrame({{origin.x, origin.y}, {xAxis.x, xAxis.y}, {yAxis.x, yAxis.y}});

  const float halfW = sprite.width * 0.5f, halfH = sprite.height * 0.5f;
  const Colour colour = sprite.colour;
  if (shapeFollowsClock(sprite.shape)) followedClock_ = true;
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
    case SpriteShape::Figure: {
      const GameObject* steers = sprite.steeredWhileShown.get();
      if (markSteered && steers != nullptr && steers->activeInHierarchy()) {
        followedClock_ = true;  // the ring pulses
        drawSteeredRing(painter_, halfW, halfH, sprite, time);
      }
      drawFigure(painter_, halfW, halfH, sprite, colour, figureFacing(object), rotation);
      break;
    }
    case SpriteShape::Box: {
      const double turnedAt = boxTurnedAt(object);
      const SinkingLook* sinking = object.getComponent<SinkingLook>();
      // It sinks over time; once it lies as floor it looks the same from then on.
      if (turnedAt >= 0.0 && sinking != nullptr && boxIsTurned(object) &&
          time - turnedAt < std::max(0.01f, sinking->seconds)) {
        followedClock_ = movedWithClock_ = true;
      }
      drawBox(painter_, halfW, halfH, sprite, boxIsTurned(object), sinking,
              turnedAt < 0.0 ? -1.0 : time - turnedAt);
      break;
    }
    case SpriteShape::HurdleArm:
      drawHurdleArm(painter_, halfW, halfH, colour, sprite.outline);
      break;
    case SpriteShape::HurdlePivot:
      drawHurdlePivot(painter_, halfW, halfH, colour, sprite.outline);
      break;
  }
}

void SceneRenderer::drawInterface(const Engine& engine, const GameObject* focusedField) {
  painter_.useCanvasFrame();
  const bool keyboard = engine.input().keyboardInUse();
  const double now = engine.time();
  std::map<const Button*, double> lockedSince;
  const std::vector<GameObject*> order = uiDrawOrder(engine);
  // A panel that covers the screen fades in over a few tenths of a second, so that what just
  // happened beneath it (a figure walking into the exit) is still seen. Drawing only: it takes
  // taps from its first frame. What was shown before this renderer's first frame counts as
  // shown long ago.
  std::map<const GameObject*, double> shownSince;
  for (const GameObject* object : order) {
    const Panel* panel = object->getComponent<Panel>();
    if (panel == nullptr || !panel->blocksInput) continue;
    const auto earlier = panelShownSince_.find(object);
    shownSince[object] = earlier != panelShownSince_.end() ? earlier->second
                         : drewBefore_                     ? now
                                                           : now - kPanelFadeSeconds;
  }
  const auto fadeOf = [&](const GameObject* object) {
    float fade = 1.0f;
    for (const GameObject* at = object; at != nullptr; at = at->parent()) {
      const auto since = shownSince.find(at);
      if (since == shownSince.end()) continue;
      fade *= std::clamp(static_cast<float>((now - since->second) / kPanelFadeSeconds), 0.0f, 1.0f);
    }
    return fade;
  };
  for (const GameObject* object : order) {
    const UiRect* rect = object->getComponent<UiRect>();
    if (rect == nullptr) continue;
    const float fade = fadeOf(object);
    if (fade < 1.0f) followedClock_ = movedWithClock_ = true;  // a panel fading in
    if (fade <= 0.0f) continue;
    // An object's interface parts are drawn in the order they were added to it.
    for (const auto& component : object->components()) {
      if (const auto* panel = dynamic_cast<const Panel*>(component.get())) {
        painter_.fillRect(rect->x, rect->y, rect->x + rect->w, rect->y + rect->h,
                          faded(panel->background, fade));
      } else if (const auto* button = dynamic_cast<const Button*>(component.get())) {
        // How long the button has been locked, as far as this renderer has seen.
        double locked = 0.0;
        if (!button->interactable) {
          const auto earlier = lockedSince_.find(button);
          const double since = earlier != lockedSince_.end() ? earlier->second : now;
          lockedSince[button] = since;
          locked = now - since;
          // The button dims once its lock has lasted a while.
          if (locked < kLockShownAfterSeconds) followedClock_ = movedWithClock_ = true;
        }
        drawButton(*rect, *button, locked, fade);
      } else if (const auto* field = dynamic_cast<const TextField*>(component.get())) {
        drawTextField(*rect, *field, object == focusedField);
      } else if (const auto* text = dynamic_cast<const Text*>(component.get())) {
        if (text->keyboardOnly && !keyboard) continue;
        painter_.flush();
        // Large text is a heading, and headings read better bold.
        const bool bold = text->fontSize >= 40.0f;
        // Text that would overflow its box shrinks to fit, as far as it stays readable; beyond
        // that it wraps.
        float fontSize = text->fontSize;
        while (fontSize > kSmallestFontSize && rect->w > 0.0f &&
               text_.measureWidth(text->text, fontSize, bold) > rect->w) {
          fontSize = std::max(kSmallestFontSize, fontSize * 0.92f);
        }
        text_.draw(text->text, fontSize, faded(text->colour, fade), bold, text->align, rect->x,
                   rect->y, rect->w, rect->h);
      }
    }
  }
  lockedSince_ = std::move(lockedSince);
  panelShownSince_ = std::move(shownSince);
  drewBefore_ = true;
}

void SceneRenderer::drawButton(const UiRect& rect, const Button& button, double lockedSeconds,
                               float fade) {
  Colour colour = faded(button.colour, fade);
  // A lock shorter than a blink (the change button while a figure takes a step) is not shown;
  // a longer one dims the button quietly, without a change of colour.
  const bool showsLocked = !button.interactable && lockedSeconds >= kLockShownAfterSeconds;
  if (showsLocked) {
    colour = faded(colour, 0.45f);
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
  // A long label shrinks to fit rather than spilling over the button's edge, as far as it stays
  // readable.
  while (fontSize > kSmallestFontSize && text_.measureWidth(button.label, fontSize, true) > room) {
    fontSize = std::max(kSmallestFontSize, fontSize * 0.9f);
  }
  Colour ink = faded(luminance(colour) > 0.62f ? kDarkInk : kLightInk, fade);
  if (showsLocked) ink = faded(ink, 0.6f);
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
  if (focused && caretShownAt(SDL_GetTicks())) {
    const float caretX = empty ? left : left + width + 1.0f;
    painter_.useCanvasFrame();
    painter_.fillRect(caretX, rect.y + 0.22f * rect.h, caretX + 2.0f, rect.y + 0.78f * rect.h,
                      kDarkInk);
  }
  clipTo(nullptr);
}

}  // namespace platform::desktop
