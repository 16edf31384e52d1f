// What lies on top of what on the canvas: the drawing order of the user interface, the element
// a pointer lands on, and the button a key reaches.
//
// Design note. Drawing, pointer hit tests and keyboard shortcuts must agree, or a player taps
// one thing and another reacts, or a key presses a button hidden under a panel: all three use
// one order, uiDrawOrder() (hit tests and keys its interface part alone, which the engine keeps
// as Engine::canvasDrawOrder()), and the topmost element under a point is the last one drawn.
// A key reaches a button exactly when a tap on the button's centre would, and a button stays held
// only while a tap could still reach it (the engine lets go of it otherwise, Engine::runFrame).
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "engine/input.h"
#include "engine/object.h"
#include "engine/ui.h"

namespace platform {

namespace detail {

// Appends `object` and, depth-first, its children, skipping whatever is switched off.
inline void appendActiveSubtree(GameObject& object, std::vector<GameObject*>& order) {
  if (!object.activeSelf()) return;
  order.push_back(&object);
  for (GameObject* child : object.children()) {
    if (child != nullptr) appendActiveSubtree(*child, order);
  }
}

}  // namespace detail

// Every object active in the hierarchy, in drawing order: root objects in creation order, each
// followed depth-first by its children in their order. Later entries are drawn on top.
inline std::vector<GameObject*> uiDrawOrder(const Engine& engine) {
  std::vector<GameObject*> order;
  order.reserve(engine.objects().size());
  for (GameObject* object : engine.objects()) {
    if (object != nullptr && object->parent() == nullptr) {
      detail::appendActiveSubtree(*object, order);
    }
  }
  return order;
}

// What a pointer can land on. Texts and panels that do not block input are decoration: a pointer
// passes through them to whatever lies beneath.
enum class PointerTargetKind { Button, TextField, SwipeArea, BlockingPanel };

// The topmost element under a pointer.
struct PointerTarget {
  GameObject* object = nullptr;
  PointerTargetKind kind = PointerTargetKind::BlockingPanel;
  Button* button = nullptr;        // set for PointerTargetKind::Button
  TextField* textField = nullptr;  // set for PointerTargetKind::TextField
};

// The topmost element of `drawOrder` whose UiRect holds the canvas point, or nothing. An object
// that is both a button and something else counts as the button, then as the text field, then as
// the swipe area. A button
// that does not accept events still covers what lies beneath it, as it does on screen.
inline std::optional<PointerTarget> pointerTargetAt(const std::vector<GameObject*>& drawOrder,
                                                    float x, float y) {
  for (auto it = drawOrder.rbegin(); it != drawOrder.rend(); ++it) {
    GameObject* object = *it;
    // Objects of the board have no interface parts: passed over without a look at each part.
    if (object == nullptr || !object->onCanvas() || !object->activeInHierarchy()) continue;
    const UiRect* rect = object->getComponent<UiRect>();
    if (rect == nullptr || !rect->contains(x, y)) continue;
    if (Button* button = object->getComponent<Button>()) {
      return PointerTarget{object, PointerTargetKind::Button, button, nullptr};
    }
    if (TextField* field = object->getComponent<TextField>()) {
      return PointerTarget{object, PointerTargetKind::TextField, nullptr, field};
    }
    if (object->getComponent<SwipeArea>() != nullptr) {
      return PointerTarget{object, PointerTargetKind::SwipeArea, nullptr, nullptr};
    }
    for (const auto& component : object->components()) {
      const auto* panel = dynamic_cast<const Panel*>(component.get());
      if (panel != nullptr && panel->blocksInput) {
        return PointerTarget{object, PointerTargetKind::BlockingPanel, nullptr, nullptr};
      }
    }
  }
  return std::nullopt;
}

// Whether a tap could press `button` now, on the screen drawn in `drawOrder`: it is shown and
// interactable, and a tap on its centre would reach it (no panel that blocks input, nor another
// button, lies over it). A button without a place on the canvas is reached when it accepts
// events.
inline bool reachableByTap(const std::vector<GameObject*>& drawOrder, const Button& button) {
  if (!button.accepts()) return false;
  const UiRect* rect = button.gameObject().getComponent<UiRect>();
  if (rect == nullptr) return true;
  const std::optional<PointerTarget> top =
      pointerTargetAt(drawOrder, rect->x + rect->w / 2.0f, rect->y + rect->h / 2.0f);
  return top && top->object == &button.gameObject();
}

// The button that a key presses: the topmost one drawn that carries the key as its shortcut and
// that a tap could reach. Nothing when no button qualifies.
inline Button* keyboardTarget(const Engine& engine, Key key) {
  const std::vector<GameObject*>& order = engine.canvasDrawOrder();
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    if (!(*it)->onCanvas()) continue;
    Button* button = (*it)->getComponent<Button>();
    if (button != nullptr && button->shortcut == key && reachableByTap(order, *button)) {
      return button;
    }
  }
  return nullptr;
}

// The shown button named `id` that a tap could reach, the topmost one drawn; nothing when no
// button qualifies. What a replay of a player's moves presses, as the player's finger would.
inline Button* tappableButton(const Engine& engine, std::string_view id) {
  const std::vector<GameObject*>& order = engine.canvasDrawOrder();
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    if (!(*it)->onCanvas()) continue;
    Button* button = (*it)->getComponent<Button>();
    if (button != nullptr && button->id == id && reachableByTap(order, *button)) return button;
  }
  return nullptr;
}

}  // namespace platform
