// The user-interface toolkit: screen rectangles, panels, texts, buttons and a text field.
//
// The screen is a portrait canvas of kCanvasWidth x kCanvasHeight logical pixels with (0, 0) at
// the top left; front ends scale it to their window. A panel is shown or hidden through its
// object's active flag, and so is everything under it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/input.h"
#include "platform/object.h"

namespace platform {

inline constexpr float kCanvasWidth = 540.0f;
inline constexpr float kCanvasHeight = 960.0f;

// Where a user-interface element sits on the canvas.
class UiRect : public Component {
 public:
  UiRect() = default;
  UiRect(float x_, float y_, float w_, float h_) : x(x_), y(y_), w(w_), h(h_) {}
  bool contains(float px, float py) const { return px >= x && px < x + w && py >= y && py < y + h; }
  float x = 0, y = 0, w = 0, h = 0;
};

// A filled background; a panel with `blocksInput` keeps pointer events from what lies beneath.
class Panel : public Component {
 public:
  Colour background{0.0f, 0.0f, 0.0f, 0.0f};
  bool blocksInput = false;
};

enum class TextAlign { Left, Centre, Right };

// Text on screen, drawn inside the object's UiRect.
class Text : public Component {
 public:
  std::string text;
  float fontSize = 28.0f;
  Colour colour{1.0f, 1.0f, 1.0f, 1.0f};
  TextAlign align = TextAlign::Centre;
};

// A button that calls its handlers when pressed, released or clicked. Events on a button that is
// hidden (its object not active) or not interactable are ignored, as on screen.
class Button : public Component {
 public:
  // What a player does with this button, as the headless driver names it ("player1.up", "next").
  std::string id;
  std::string label;
  bool interactable = true;
  // A key that works this button as a finger would: going down presses it, going up releases
  // and clicks it. The engine gives the key to the topmost such button that a tap could reach.
  std::optional<Key> shortcut;
  Colour colour{0.25f, 0.55f, 0.85f, 1.0f};
  std::vector<std::function<void()>> onClick;
  std::vector<std::function<void()>> onPress;
  std::vector<std::function<void()>> onRelease;

  bool accepts() const;  // shown and interactable
  void press();
  void release();
  void click();
  bool held() const { return held_; }

 private:
  bool held_ = false;
};

// A one-line field the player types into; its handlers get the new text.
class TextField : public Component {
 public:
  std::string id;
  std::string text;
  std::string placeholder;
  std::vector<std::function<void(const std::string&)>> onChanged;
  void setText(std::string value);  // as if typed: updates the text and calls the handlers
};

// A source of the game's music; the front end plays music while one is active and enabled.
class AudioSource : public Component {
 public:
  std::string clip = "music";
  bool enabled = true;
};

}  // namespace platform
