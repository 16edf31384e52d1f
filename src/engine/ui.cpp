// Buttons and text fields: events from the front end or the headless driver, passed to handlers.
//
// Handlers are called from a copy of their list, so a handler may add or remove handlers of the
// very button it runs for (a menu that rewires itself) without invalidating the loop.
#include "engine/ui.h"

#include "engine/engine.h"

namespace platform {

bool Button::accepts() const {
  return interactable && gameObject().activeInHierarchy();
}

void Button::press() {
  if (!accepts()) return;
  held_ = true;
  // The engine lets go of a held button that no tap could reach any more (ui_layers.h).
  engine().noteHeldButton(*this);
  const auto handlers = onPress;
  for (const auto& handler : handlers) {
    if (handler) handler();
  }
}

void Button::release() {
  // A button hidden or disabled while held is released all the same: its handlers end what the
  // press began (a figure would otherwise walk on by itself behind its hidden arrows).
  if (!held_) return;
  held_ = false;
  const auto handlers = onRelease;
  for (const auto& handler : handlers) {
    if (handler) handler();
  }
}

void Button::click() {
  if (!accepts()) return;
  const auto handlers = onClick;
  for (const auto& handler : handlers) {
    if (handler) handler();
  }
}

void TextField::setText(std::string value) {
  text = std::move(value);
  // Every handler hears the text as typed, even when an earlier handler rewrites the field.
  const std::string typed = text;
  const auto handlers = onChanged;
  for (const auto& handler : handlers) {
    if (handler) handler(typed);
  }
}

}  // namespace platform
