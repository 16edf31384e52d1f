// Drawing the scene on the desktop canvas: the board through its camera, then the interface.
#pragma once

#include <SDL.h>

#include <map>

#include "front/desktop/canvas_geometry.h"
#include "front/desktop/drawn_motion.h"
#include "front/desktop/painter.h"
#include "front/desktop/scene_queries.h"
#include "front/desktop/text_renderer.h"
#include "engine/engine.h"
#include "engine/ui.h"

namespace platform {

class Services;

namespace desktop {

// Draws one frame of the scene onto the renderer's canvas in a flat style on a dark ground: every
// sprite shape has its own look, buttons are rounded with centred labels.
class SceneRenderer {
 public:
  // Draws through `renderer`, which must outlive it; font problems are logged to `services`.
  SceneRenderer(SDL_Renderer* renderer, Services& services);

  // Draws the whole canvas without presenting it; `focusedField` (may be null) shows a caret.
  void draw(const Engine& engine, const GameObject* focusedField);
  // Whether the last picture drawn had shapes that follow the game's clock, so that the next
  // frame will look different even if nothing in the scene changes.
  bool followedClock() const { return followedClock_; }
  // Whether what followed the clock in the last picture was motion that must be seen at the
  // display's pace (a figure walking into the exit, a box sinking, a panel fading in), rather than
  // only the slow shimmer of water, the exit and the steered figure's ring.
  bool movedWithClock() const { return movedWithClock_; }

 private:
  // The camera's viewport and every sprite through it, clipped to the viewport.
  void drawBoard(const Engine& engine);
  // `markSteered`: the level has several figures, so the steered one gets its ring.
  void drawSprite(const SpriteToDraw& item, const WorldView& view, double time, bool markSteered);
  // Where an object is drawn now: where the rules have it, or where a glide of it or of the piece
  // it belongs to has it (drawn_motion.h).
  Pose drawnPoseOf(const GameObject& object, double time) const;
  // Figures that have just stepped into the exit, walking in and fading (feedback.h).
  void drawDepartures(const Engine& engine, const WorldView& view);
  // The marks on tapped cells: a ring where the steered figure walks to, a "can't reach" sign
  // where it cannot.
  void drawTappedCells(const Engine& engine, const WorldView& view);
  // Panels, buttons, text fields and texts in drawing order.
  void drawInterface(const Engine& engine, const GameObject* focusedField);
  // `lockedSeconds`: how long the button has not been interactable; `fade`: its panel's fade.
  void drawButton(const UiRect& rect, const Button& button, double lockedSeconds, float fade);
  void drawTextField(const UiRect& rect, const TextField& field, bool focused);
  // Limits drawing to a canvas rectangle, or lifts the limit with nullptr.
  void clipTo(const SDL_Rect* rect);

  SDL_Renderer* renderer_;
  // The glides under way in the picture being drawn.
  std::map<const GameObject*, Glide> glides_;
  bool followedClock_ = false;
  bool movedWithClock_ = false;
  Painter painter_;
  TextRenderer text_;
  // Since when each button drawn in the last frame has been locked (game time).
  std::map<const Button*, double> lockedSince_;
  // Since when each panel that covers the screen has been shown (game time).
  std::map<const GameObject*, double> panelShownSince_;
  bool drewBefore_ = false;  // a frame was drawn before this one
};

}  // namespace desktop
}  // namespace platform
