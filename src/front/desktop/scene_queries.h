// What the desktop front end reads from the scene: the order things are drawn in, the element a
// pointer lands on, the camera, whether music is wanted and the animation state behind a sprite.
//
// Design note. Drawing and pointer hit tests must agree, or a player taps one thing and another
// reacts: both use one order (uiDrawOrder(), and its interface part Engine::canvasDrawOrder()),
// and the topmost element under a pointer is the last one drawn.
// Everything here reads the scene without changing it and needs no SDL, so tests cover it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/graphics.h"
#include "engine/object.h"
#include "engine/ui.h"
#include "engine/ui_layers.h"

namespace platform::desktop {

// Drawing order and pointer targets belong to the engine's user interface, which routes keys
// by them too; the front end uses the same ones.
using platform::PointerTarget;
using platform::pointerTargetAt;
using platform::PointerTargetKind;
using platform::uiDrawOrder;

// The camera that shows the board: the first created object active in the hierarchy that has one.
inline const Camera* activeCamera(const Engine& engine) {
  return platform::activeCamera(engine.objects());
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

// The caret of a focused text field blinks on real time: shown for the first 600 ms of every
// second of `milliseconds` (SDL's tick count).
inline bool caretShownAt(std::uint32_t milliseconds) {
  return milliseconds % 1000 < 600;
}

// Milliseconds from `milliseconds` until the caret next appears or disappears.
inline std::uint32_t millisecondsUntilCaretBlinks(std::uint32_t milliseconds) {
  const std::uint32_t phase = milliseconds % 1000;
  return phase < 600 ? 600 - phase : 1000 - phase;
}

// Sprite shapes whose look follows the game's clock (the ripple of water, the glow of the exit):
// while one is on screen the picture changes every frame. A shape that starts to move with the
// clock in the renderer must be listed here too; effects that follow the clock for a while (a
// panel fading in, a figure walking into the exit) tell the renderer so where they are drawn.
inline bool shapeFollowsClock(SpriteShape shape) {
  return shape == SpriteShape::Water || shape == SpriteShape::Exit;
}

namespace detail {

// Accumulates a 64-bit digest of values (FNV-1a over 64-bit words, with a final stir).
class Digest {
 public:
  void add(std::uint64_t value) {
    hash_ ^= value;
    hash_ *= 0x100000001b3ULL;
    hash_ ^= hash_ >> 29;
  }
  void add(float value) {
    // The float's bits as they are (what std::bit_cast gives, which the browser build's library
    // does not have).
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    add(static_cast<std::uint64_t>(bits));
  }
  void add(bool value) { add(static_cast<std::uint64_t>(value ? 1 : 2)); }
  void add(int value) { add(static_cast<std::uint64_t>(static_cast<std::uint32_t>(value))); }
  void add(Vec3 value) {
    add(value.x);
    add(value.y);
    add(value.z);
  }
  void add(Colour value) {
    add(value.r);
    add(value.g);
    add(value.b);
    add(value.a);
  }
  void add(const std::string& text) {
    add(static_cast<std::uint64_t>(text.size()));
    for (char c : text) add(static_cast<std::uint64_t>(static_cast<unsigned char>(c)));
  }
  std::uint64_t value() const { return hash_; }

 private:
  std::uint64_t hash_ = 0xcbf29ce484222325ULL;
};

// Two digests that take the same values, unless one is given a value of its own.
struct DigestPair {
  Digest picture, withoutWords;
  template <class T>
  void add(const T& value) {
    picture.add(value);
    withoutWords.add(value);
  }
};

}  // namespace detail

// Two digests of everything the renderer reads to draw the scene: the objects that are shown with
// their place and turn, their sprites, cameras, panels, buttons (held or not), fields and texts,
// and the animation parameters that choose a look. Two frames with the same `picture` draw the
// same picture, apart from shapes that follow the clock (see shapeFollowsClock) and the caret,
// whose blinking the caller passes in; whether a keyboard is in use counts too (hints that name
// keys show only then). `withoutWords` leaves out what texts and fields say and the
// caret: while only it stays the same, nothing moves but words (a level's clock counting).
struct PictureDigests {
  std::uint64_t picture = 0;
  std::uint64_t withoutWords = 0;
};

inline PictureDigests pictureDigests(const Engine& engine, const GameObject* focusedField,
                                     bool caretShown) {
  // Everything goes into both digests but the words, which go into the picture's only.
  detail::DigestPair digest;
  digest.add(static_cast<std::uint64_t>(engine.objects().size()));
  digest.add(focusedField != nullptr ? focusedField->serial() : 0);
  digest.picture.add(caretShown);
  // Hints that name keys show only while a keyboard is in use.
  digest.add(engine.input().keyboardInUse());
  for (const GameObject* object : engine.objects()) {
    if (object == nullptr) continue;
    // A look may be chosen by the animation of an object that is not itself shown.
    if (const Animator* animator = object->getComponent<Animator>()) {
      digest.add(object->serial());
      digest.add(animator->changes());
    }
    if (!object->activeInHierarchy()) continue;
    digest.add(object->serial());
    digest.add(object->position());
    digest.add(object->rotation());
    for (const auto& component : object->components()) {
      const Component* part = component.get();
      if (const auto* sprite = dynamic_cast<const Sprite*>(part)) {
        digest.add(static_cast<int>(sprite->shape));
        digest.add(sprite->variant);
        digest.add(sprite->colour);
        digest.add(sprite->sortingOrder);
        digest.add(sprite->width);
        digest.add(sprite->height);
        digest.add(sprite->offset);
      } else if (const auto* rect = dynamic_cast<const UiRect*>(part)) {
        digest.add(Colour{rect->x, rect->y, rect->w, rect->h});
      } else if (const auto* panel = dynamic_cast<const Panel*>(part)) {
        digest.add(panel->background);
      } else if (const auto* button = dynamic_cast<const Button*>(part)) {
        digest.add(button->label);
        digest.add(button->colour);
        digest.add(button->interactable);
        digest.add(button->held());
      } else if (const auto* field = dynamic_cast<const TextField*>(part)) {
        digest.picture.add(field->text);
        digest.add(field->placeholder);
      } else if (const auto* text = dynamic_cast<const Text*>(part)) {
        digest.picture.add(text->text);
        digest.add(text->fontSize);
        digest.add(text->colour);
        digest.add(static_cast<int>(text->align));
      } else if (const auto* camera = dynamic_cast<const Camera*>(part)) {
        digest.add(camera->worldMin);
        digest.add(camera->worldMax);
        digest.add(
            Colour{camera->viewportX, camera->viewportY, camera->viewportW, camera->viewportH});
        digest.add(camera->background);
      }
    }
  }
  return {digest.picture.value(), digest.withoutWords.value()};
}

// The digest of the whole picture (pictureDigests' `picture`).
inline std::uint64_t pictureSignature(const Engine& engine, const GameObject* focusedField,
                                      bool caretShown) {
  return pictureDigests(engine, focusedField, caretShown).picture;
}

}  // namespace platform::desktop
