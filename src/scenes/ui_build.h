// Small helpers that lay out the user interface of the scenes: panels, texts and buttons on
// the portrait canvas.
#pragma once

#include <functional>
#include <string>

#include "platform/engine.h"
#include "platform/ui.h"

namespace game::ui {

using platform::Colour;
using platform::GameObject;

inline constexpr Colour kPanelColour{0.06f, 0.07f, 0.10f, 0.92f};
inline constexpr Colour kButtonColour{0.25f, 0.55f, 0.85f, 1.0f};
inline constexpr Colour kQuietButtonColour{0.30f, 0.33f, 0.40f, 1.0f};
inline constexpr Colour kTextColour{0.95f, 0.95f, 0.97f, 1.0f};
inline constexpr Colour kCaptionColour{0.66f, 0.69f, 0.76f, 1.0f};

inline GameObject& panel(platform::Engine& engine, std::string name, GameObject* parent, float x,
                         float y, float w, float h, Colour background = kPanelColour,
                         bool blocksInput = true) {
  GameObject& object = engine.createObject(std::move(name), parent);
  object.addComponent<platform::UiRect>(x, y, w, h);
  auto& look = object.addComponent<platform::Panel>();
  look.background = background;
  look.blocksInput = blocksInput;
  return object;
}

inline platform::Text& text(platform::Engine& engine, std::string name, GameObject* parent,
                            std::string value, float x, float y, float w, float h,
                            float fontSize = 28.0f,
                            platform::TextAlign align = platform::TextAlign::Centre) {
  GameObject& object = engine.createObject(std::move(name), parent);
  object.addComponent<platform::UiRect>(x, y, w, h);
  auto& shown = object.addComponent<platform::Text>();
  shown.text = std::move(value);
  shown.fontSize = fontSize;
  shown.align = align;
  shown.colour = kTextColour;
  return shown;
}

inline platform::Button& button(platform::Engine& engine, std::string name, GameObject* parent,
                                std::string id, std::string label, float x, float y, float w,
                                float h, std::function<void()> onClick = {},
                                Colour colour = kButtonColour) {
  GameObject& object = engine.createObject(std::move(name), parent);
  object.addComponent<platform::UiRect>(x, y, w, h);
  auto& pressed = object.addComponent<platform::Button>();
  pressed.id = std::move(id);
  pressed.label = std::move(label);
  pressed.colour = colour;
  if (onClick) pressed.onClick.push_back(std::move(onClick));
  return pressed;
}

}  // namespace game::ui
