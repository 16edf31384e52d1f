// What the desktop front end reads from the scene: the order things are drawn in, the element a
// pointer lands on, the camera, whether music is wanted and the animation state behind a sprite.
//
// Design note. Drawing and pointer hit tests must agree, or a player taps one thing and another
// reacts: both use uiDrawOrder(), and the topmost element under a pointer is the last one drawn.
// Everything here reads the scene without changing it and needs no SDL, so tests cover it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <vector>

#include "platform/engine.h"
#include "platform/graphics.h"
#include "platform/object.h"
#include "platform/ui.h"

namespace platform::desktop {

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
enum class PointerTargetKind { Button, TextField, BlockingPanel };

// The topmost element under a pointer.
struct PointerTarget {
  GameObject* object = nullptr;
  PointerTargetKind kind = PointerTargetKind::BlockingPanel;
  Button* button = nullptr;        // set for PointerTargetKind::Button
  TextField* textField = nullptr;  // set for PointerTargetKind::TextField
};

// The topmost element of `drawOrder` whose UiRect holds the canvas point, or nothing. An object
// that is both a button and something else counts as the button, then as the text field. A button
// that does not accept events still covers what lies beneath it, as it does on screen.
inline std::optional<PointerTarget> pointerTargetAt(const std::vector<GameObject*>& drawOrder,
                                                    float x, float y) {
  for (auto it = drawOrder.rbegin(); it != drawOrder.rend(); ++it) {
    GameObject* object = *it;
    if (object == nullptr || !object->activeInHierarchy()) continue;
    const UiRect* rect = object->getComponent<UiRect>();
    if (rect == nullptr || !rect->contains(x, y)) continue;
    if (Button* button = object->getComponent<Button>()) {
      return PointerTarget{object, PointerTargetKind::Button, button, nullptr};
    }
    if (TextField* field = object->getComponent<TextField>()) {
      return PointerTarget{object, PointerTargetKind::TextField, nullptr, field};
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

// The camera that shows the board: the first created object active in the hierarchy that has one.
inline const Camera* activeCamera(const Engine& engine) {
  for (const GameObject* object : engine.objects()) {
    if (object == nullptr || !object->activeInHierarchy()) continue;
    if (const Camera* camera = object->getComponent<Camera>()) return camera;
  }
  return nullptr;
}

// One sprite to draw with the object that places it.
struct SpriteToDraw {
  const Sprite* sprite = nullptr;
  const GameObject* object = nullptr;
};

// The sprites of all objects active in the hierarchy, in drawing order: by sorting order, then by
// their object's creation order, then by their order on the object.
inline std::vector<SpriteToDraw> spriteDrawOrder(const Engine& engine) {
  std::vector<SpriteToDraw> sprites;
  for (const GameObject* object : engine.objects()) {
    if (object == nullptr || !object->activeInHierarchy()) continue;
    for (const auto& component : object->components()) {
      if (const auto* sprite = dynamic_cast<const Sprite*>(component.get())) {
        sprites.push_back({sprite, object});
      }
    }
  }
  // Stable, so sprites of one object keep their order on it.
  std::stable_sort(sprites.begin(), sprites.end(),
                   [](const SpriteToDraw& a, const SpriteToDraw& b) {
                     if (a.sprite->sortingOrder != b.sprite->sortingOrder) {
                       return a.sprite->sortingOrder < b.sprite->sortingOrder;
                     }
                     return a.object->serial() < b.object->serial();
                   });
  return sprites;
}

// Whether the game wants music: some object active in the hierarchy has an enabled AudioSource.
inline bool musicWanted(const Engine& engine) {
  for (const GameObject* object : engine.objects()) {
    if (object == nullptr || !object->activeInHierarchy()) continue;
    for (const auto& component : object->components()) {
      const auto* source = dynamic_cast<const AudioSource*>(component.get());
      if (source != nullptr && source->enabled) return true;
    }
  }
  return false;
}

// Which way a figure looks, from the "Direction" parameter of its object's Animator.
enum class Facing { Up, Right, Down, Left, Standing };

// The facing of a figure's object; Standing without an Animator or for any other value.
inline Facing figureFacing(const GameObject& object) {
  const Animator* animator = object.getComponent<Animator>();
  if (animator == nullptr) return Facing::Standing;
  switch (animator->getInteger("Direction")) {
    case 0:
      return Facing::Up;
    case 1:
      return Facing::Right;
    case 2:
      return Facing::Down;
    case 3:
      return Facing::Left;
    default:
      return Facing::Standing;
  }
}

// Whether a box shows as turned: the "Turn" parameter is set on the Animator of the box's object,
// of its first child or of that child's first child (a box's animation may sit on its model).
inline bool boxIsTurned(const GameObject& object) {
  const GameObject* candidates[3] = {&object, object.child(0), nullptr};
  if (candidates[1] != nullptr) candidates[2] = candidates[1]->child(0);
  for (const GameObject* candidate : candidates) {
    if (candidate == nullptr) continue;
    const Animator* animator = candidate->getComponent<Animator>();
    if (animator != nullptr && animator->getBool("Turn")) return true;
  }
  return false;
}

}  // namespace platform::desktop
