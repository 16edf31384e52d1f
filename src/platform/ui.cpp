// Buttons and text fields: events from the front end or the headless driver, passed to handlers.
//
// Handlers are called from a copy of their list, so a handler may add or remove handlers of the
// very button it runs for (a menu that rewires itself) without invalidating the loop.
#include "platform/ui.h"

namespace platform {

bool Button::accepts() const {
  return interactable && gameObject().activeInHierarchy();
}

void Button::press() {
  if (!accepts()) return;
  held_ = true;
  const auto handlers = onPress;
  for (const auto& handler : handlers) {
    if (handler) handler();
  }
}

void Button::release() {
  // A button hidden or disabled while held must not stay held for good (a figure would keep
  // walking), so the hold ends whatever the state; only a button that accepts reports it.
  held_ = false;
  if (!accepts()) return;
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
