// Small helpers that build the user interface of the scenes: panels, texts and buttons, and the
// placements that put them where the scene's layout says (screen_layout.h), again whenever the
// canvas changes size.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/canvas.h"
#include "engine/engine.h"
#include "store/settings.h"
#include "engine/ui.h"
#include "scenes/screen_layout.h"

namespace game::ui {

using platform::Colour;
using platform::GameObject;

inline constexpr Colour kPanelColour{0.06f, 0.07f, 0.10f, 0.92f};
inline constexpr Colour kButtonColour{0.25f, 0.55f, 0.85f, 1.0f};
inline constexpr Colour kQuietButtonColour{0.30f, 0.33f, 0.40f, 1.0f};
inline constexpr Colour kTextColour{0.95f, 0.95f, 0.97f, 1.0f};
inline constexpr Colour kCaptionColour{0.66f, 0.69f, 0.76f, 1.0f};

// The settings key of the sound switch: 1 while the sounds of play are off (as "Music" is 1
// while the music is off).
inline constexpr const char* kSoundKey = "Sound";
// The settings key of the vibration switch, shown only where the phone can vibrate: 1 while
// pushes, bumps and wins are not felt.
inline constexpr const char* kVibrationKey = "Vibration";

// Sets the object's place on the canvas.
inline void setRect(GameObject& object, const Rect& rect) {
  if (auto* place = object.getComponent<platform::UiRect>()) {
    place->x = rect.x;
    place->y = rect.y;
    place->w = rect.w;
    place->h = rect.h;
  }
}

// Where each control of one scene goes, as a rule over the scene's layout `L`: applied at once,
// and again with every new layout (the canvas changed size).
template <class L>
class Placements {
 public:
  using Rule = std::function<Rect(const L&)>;

  explicit Placements(L layout) : layout_(std::move(layout)) {}
  const L& layout() const { return layout_; }

  // Places the object of `part` (a component or an object) by `rule`, now and from now on.
  template <class T>
  T& operator()(T& part, Rule rule) {
    GameObject& object = objectOf(part);
    setRect(object, rule(layout_));
    rules_.emplace_back(object.ref(), std::move(rule));
    return part;
  }
  template <class T>
  T& operator()(T& part, Rect L::*member) {
    return (*this)(part, Rule([member](const L& layout) { return layout.*member; }));
  }

  // A new layout: every placed object that still exists moves, then `afterwards` runs.
  void apply(L layout) {
    layout_ = std::move(layout);
    for (const auto& [object, rule] : rules_) {
      if (GameObject* placed = object.get()) setRect(*placed, rule(layout_));
    }
    if (afterwards) afterwards(layout_);
  }
  // Further work of a new layout that is not a rectangle (a camera's viewport).
  std::function<void(const L&)> afterwards;

 private:
  static GameObject& objectOf(GameObject& object) { return object; }
  static GameObject& objectOf(platform::Component& component) { return component.gameObject(); }

  L layout_;
  std::vector<std::pair<platform::ObjectRef, Rule>> rules_;
};

// Lays the scene out again, through `placements`, whenever the canvas changes size; `layoutFor`
// computes the layout of a canvas size. The component lives on `holder`, an object of the scene.
template <class L>
void relayoutOnResize(GameObject& holder, std::shared_ptr<Placements<L>> placements,
                      std::function<L(const platform::CanvasSize&)> layoutFor) {
  auto& layout = holder.addComponent<platform::CanvasLayout>();
  layout.apply = [placements, layoutFor](const platform::CanvasSize& size) {
    placements->apply(layoutFor(size));
  };
}

// The pieces, each made with an empty place: a Placements rule gives it its rectangle.

inline GameObject& panel(platform::Engine& engine, std::string name, GameObject* parent,
                         Colour background = kPanelColour, bool blocksInput = true) {
  GameObject& object = engine.createObject(std::move(name), parent);
  object.addComponent<platform::UiRect>();
  auto& look = object.addComponent<platform::Panel>();
  look.background = background;
  look.blocksInput = blocksInput;
  return object;
}

inline platform::Text& text(platform::Engine& engine, std::string name, GameObject* parent,
                            std::string value, float fontSize = 28.0f,
                            platform::TextAlign align = platform::TextAlign::Centre) {
  GameObject& object = engine.createObject(std::move(name), parent);
  object.addComponent<platform::UiRect>();
  auto& shown = object.addComponent<platform::Text>();
  shown.text = std::move(value);
  shown.fontSize = fontSize;
  shown.align = align;
  shown.colour = kTextColour;
  return shown;
}

inline platform::Button& button(platform::Engine& engine, std::string name, GameObject* parent,
                                std::string id, std::string label,
                                std::function<void()> onClick = {}, Colour colour = kButtonColour) {
  GameObject& object = engine.createObject(std::move(name), parent);
  object.addComponent<platform::UiRect>();
  auto& pressed = object.addComponent<platform::Button>();
  pressed.id = std::move(id);
  pressed.label = std::move(label);
  pressed.colour = colour;
  if (onClick) pressed.onClick.push_back(std::move(onClick));
  return pressed;
}

// The source of the short sounds of play, on an object "Effects" of its own: heard while the
// "Sound" setting is not 1.
inline platform::AudioSource& effectsSource(platform::Engine& engine) {
  GameObject& effects = engine.createObject("Effects");
  auto& source = effects.addComponent<platform::AudioSource>();
  source.clip = platform::kEffectsClip;
  source.enabled = engine.settings().getInt(kSoundKey) != 1;
  return source;
}

// The label of a switch of `name` ("Music", "Sound") that says its state: "Music on", "Music off".
inline std::string switchLabel(const std::string& name, bool off) {
  return name + (off ? " off" : " on");
}

// A switch of a setting that is 1 while something is off ("Music", "Sound"): each click flips it,
// says the new state on the button, shows `offIndicator` while it is off and tells `changed`
// whether it is now off.
inline void settingSwitch(platform::Engine& engine, platform::Button& button, std::string name,
                          const char* key, GameObject& offIndicator,
                          std::function<void(bool off)> changed) {
  const bool off = engine.settings().getInt(key) == 1;
  offIndicator.setActive(off);
  button.label = switchLabel(name, off);
  button.onClick.push_back([&engine, &button, name, key, &offIndicator, changed] {
    const bool nowOff = engine.settings().getInt(key) != 1;
    engine.settings().setInt(key, nowOff ? 1 : 0);
    offIndicator.setActive(nowOff);
    button.label = switchLabel(name, nowOff);
    if (changed) changed(nowOff);
  });
}

// The vibration switch ("Vibration on", "Vibration off") with its indicator, on `parent` where
// the layout `L` puts them; built only where the phone can vibrate (Services::canVibrate).
template <class L>
void vibrationSwitch(platform::Engine& engine, Placements<L>& place, GameObject& parent,
                     const std::string& name, std::string id, Rect L::*switchRect,
                     Rect L::*indicatorRect) {
  platform::Button& toggle = place(
      button(engine, name, &parent, std::move(id), "Vibration", {}, kQuietButtonColour),
      switchRect);
  platform::Text& off =
      place(text(engine, name + "Off", &parent, "vibration off", kSmallestText), indicatorRect);
  off.colour = kCaptionColour;
  settingSwitch(engine, toggle, "Vibration", kVibrationKey, off.gameObject(), {});
}

}  // namespace game::ui
