// The user-interface toolkit: screen rectangles, panels, texts, buttons and a text field.
//
// The screen is a canvas of logical pixels with (0, 0) at the top left, whose size the engine
// keeps (Engine::canvas(), canvas.h); front ends scale it to their window. A panel is shown or
// hidden through its object's active flag, and so is everything under it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/canvas.h"
#include "engine/input.h"
#include "engine/object.h"

namespace platform {

// The colour of the canvas under everything drawn on it (and of the bars beside a letterboxed one).
inline constexpr Colour kCanvasColour{0.075f, 0.08f, 0.10f, 1.0f};

// Base of the parts of the user interface (places on the canvas, panels, texts, buttons, fields),
// so that the engine knows which objects are on the canvas without looking at each of them.
class InterfacePart : public Component {
 public:
  InterfacePart() : Component(Role::Interface) {}
};

// Where a user-interface element sits on the canvas.
class UiRect : public InterfacePart {
 public:
  UiRect() = default;
  UiRect(float x_, float y_, float w_, float h_) : x(x_), y(y_), w(w_), h(h_) {}
  bool contains(float px, float py) const { return px >= x && px < x + w && py >= y && py < y + h; }
  float x = 0, y = 0, w = 0, h = 0;
};

// A filled background; a panel with `blocksInput` keeps pointer events from what lies beneath.
class Panel : public InterfacePart {
 public:
  Colour background{0.0f, 0.0f, 0.0f, 0.0f};
  bool blocksInput = false;
};

enum class TextAlign { Left, Centre, Right };

// Text on screen, drawn inside the object's UiRect.
class Text : public InterfacePart {
 public:
  std::string text;
  float fontSize = 28.0f;
  Colour colour{1.0f, 1.0f, 1.0f, 1.0f};
  TextAlign align = TextAlign::Centre;
  // A hint that speaks of keys ("Esc quits"): drawn only while a keyboard is in use
  // (Input::keyboardInUse), so a phone never shows it.
  bool keyboardOnly = false;
};

// A button that calls its handlers when pressed, released or clicked. A press or a click on a
// button that is hidden (its object not active) or not interactable is ignored, as on screen; the
// release of a press always reaches the button that was pressed, shown or not, so that whatever
// the press started is ended.
class Button : public InterfacePart {
 public:
  // What a player does with this button, as the headless driver names it ("player1.up", "next").
  std::string id;
  std::string label;
  bool interactable = true;
  // A key that works this button as a finger would: going down presses it, going up releases
  // and clicks it. The engine gives the key to the topmost such button that a tap could reach.
  std::optional<Key> shortcut;
  // Buttons that share a slide group (not 0) hand a finger on to each other: a finger that went
  // down on one and slides onto another lets go of the first and holds the second, as a thumb
  // rolls across a pad of arrows without lifting.
  int slideGroup = 0;
  Colour colour{0.25f, 0.55f, 0.85f, 1.0f};
  std::vector<std::function<void()>> onClick;
  std::vector<std::function<void()>> onPress;
  std::vector<std::function<void()>> onRelease;

  bool accepts() const;  // shown and interactable
  void press();
  // Ends a hold, with its release handlers; a button that is not held has nothing to release.
  void release();
  void click();
  bool held() const { return held_; }

 private:
  bool held_ = false;
};

// A one-line field the player types into; its handlers get the new text.
class TextField : public InterfacePart {
 public:
  std::string id;
  std::string text;
  std::string placeholder;
  std::vector<std::function<void(const std::string&)>> onChanged;
  void setText(std::string value);  // as if typed: updates the text and calls the handlers
};

// A place on the canvas where a finger's swipe works the arrow keys' buttons: a swipe up
// presses the button that the Up key would press (keyboardTarget in ui_layers.h) and holds it
// until the finger lifts, so a held swipe walks on as a held arrow does. A swipe that turns
// lets go of the first button and presses the new direction's. A tap (a finger lifted soon,
// having travelled less than a swipe's distance: PointerRouter) goes to the tap handlers, with
// the canvas point where the finger went down.
class SwipeArea : public Component {
 public:
  std::vector<std::function<void(float x, float y)>> onTap;
};

// A source of sound. The clip kMusicClip is the game's music, played while an active, enabled
// source of it exists; kEffectsClip stands for the short sounds of what happens in play
// (feedback.h), heard while an active, enabled source of it exists.
inline constexpr const char* kMusicClip = "music";
inline constexpr const char* kEffectsClip = "effects";
class AudioSource : public Component {
 public:
  std::string clip = kMusicClip;
  bool enabled = true;
};

}  // namespace platform
