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
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/graphics.h"
#include "platform/object.h"
#include "platform/ui.h"
#include "platform/ui_layers.h"

namespace platform::desktop {

// Drawing order and pointer targets belong to the engine's user interface, which routes keys
// by them too; the front end uses the same ones.
using platform::PointerTarget;
using platform::pointerTargetAt;
using platform::PointerTargetKind;
using platform::uiDrawOrder;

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

// Whether some object active in the hierarchy has an enabled AudioSource of `clip`.
inline bool clipWanted(const Engine& engine, const std::string& clip) {
  for (const GameObject* object : engine.objects()) {
    if (object == nullptr || !object->activeInHierarchy()) continue;
    for (const auto& component : object->components()) {
      const auto* source = dynamic_cast<const AudioSource*>(component.get());
      if (source != nullptr && source->enabled && source->clip == clip) return true;
    }
  }
  return false;
}

// Whether the game wants music: an active, enabled source of the music.
inline bool musicWanted(const Engine& engine) {
  return clipWanted(engine, kMusicClip);
}

// Whether the game wants the sounds of play: an active, enabled source of them.
inline bool soundsWanted(const Engine& engine) {
  return clipWanted(engine, kEffectsClip);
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

// When the box last changed its "Turn" parameter (game time), looked for where boxIsTurned looks;
// -1 when it never did.
inline double boxTurnedAt(const GameObject& object) {
  const GameObject* candidates[3] = {&object, object.child(0), nullptr};
  if (candidates[1] != nullptr) candidates[2] = candidates[1]->child(0);
  for (const GameObject* candidate : candidates) {
    if (candidate == nullptr) continue;
    const Animator* animator = candidate->getComponent<Animator>();
    if (animator != nullptr && animator->changedAt("Turn") >= 0.0)
      return animator->changedAt("Turn");
  }
  return -1.0;
}

}  // namespace platform::desktop
