#include "engine/pointer_router.h"

#include <cmath>

#include "engine/ui.h"

namespace platform {

std::optional<Key> swipeDirection(float dx, float dy) {
  if (std::abs(dx) < kSwipeDistance && std::abs(dy) < kSwipeDistance) return std::nullopt;
  if (std::abs(dx) > std::abs(dy)) return dx > 0.0f ? Key::Right : Key::Left;
  return dy > 0.0f ? Key::Down : Key::Up;
}

Button* PointerRouter::buttonOf(const ObjectRef& object) {
  GameObject* found = object.get();
  return found != nullptr ? found->getComponent<Button>() : nullptr;
}

std::optional<PointerTarget> PointerRouter::down(PointerId pointer, float x, float y) {
  // A pointer that goes down again without having come up lost its up event; end its hold first.
  up(pointer, -1.0f, -1.0f);
  const std::optional<PointerTarget> target = pointerTargetAt(engine_.canvasDrawOrder(), x, y);
  if (!target) return target;
  if (target->kind == PointerTargetKind::Button && target->button->accepts()) {
    Held press;
    press.button = target->object->ref();
    held_[pointer] = press;
    target->button->press();
  } else if (target->kind == PointerTargetKind::SwipeArea) {
    Held swipe;
    swipe.swiping = true;
    swipe.anchorX = x;
    swipe.anchorY = y;
    swipe.area = target->object->ref();
    swipe.downTime = engine_.time();
    held_[pointer] = swipe;
  }
  return target;
}

void PointerRouter::move(PointerId pointer, float x, float y) {
  const auto found = held_.find(pointer);
  if (found == held_.end()) return;
  Held& held = found->second;

  if (held.swiping) {
    const std::optional<Key> way = swipeDirection(x - held.anchorX, y - held.anchorY);
    if (!way) return;
    // Measured afresh from here, so that a finger that turns back is seen at once.
    held.anchorX = x;
    held.anchorY = y;
    if (way == held.way && buttonOf(held.button) != nullptr) return;
    if (Button* before = buttonOf(held.button)) before->release();
    held.button = ObjectRef();
    held.way = way;
    // The button the key of that direction would press: the steered figure's arrow.
    if (Button* arrow = keyboardTarget(engine_, *way)) {
      held.button = arrow->gameObject().ref();
      arrow->press();
    }
    return;
  }

  Button* current = buttonOf(held.button);
  if (current == nullptr || current->slideGroup == 0) return;
  const std::optional<PointerTarget> target = pointerTargetAt(engine_.canvasDrawOrder(), x, y);
  if (!target || target->kind != PointerTargetKind::Button || target->button == current) return;
  // Only onto a button of the same group: elsewhere the finger keeps what it holds.
  if (target->button->slideGroup != current->slideGroup || !target->button->accepts()) return;
  current->release();
  held.button = target->object->ref();
  target->button->press();
}

void PointerRouter::up(PointerId pointer, float x, float y) {
  const auto found = held_.find(pointer);
  if (found == held_.end()) return;
  const Held held = found->second;
  held_.erase(found);
  Button* button = buttonOf(held.button);
  if (held.swiping && !held.way) {
    // It never swiped: a tap when it was short and went nowhere. The anchor is still where the
    // finger went down, and the tap is there (a finger rolls a little as it lifts).
    // The area must still be what lies on top there (a panel shown meanwhile takes the tap).
    const bool quick = engine_.time() - held.downTime <= kTapSeconds;
    const std::optional<PointerTarget> under =
        pointerTargetAt(engine_.canvasDrawOrder(), held.anchorX, held.anchorY);
    if (quick && under && under->object == held.area.get() &&
        !swipeDirection(x - held.anchorX, y - held.anchorY)) {
      if (const auto* swipeArea = under->object->getComponent<SwipeArea>()) {
        const auto handlers = swipeArea->onTap;
        for (const auto& handler : handlers) {
          if (handler) handler(held.anchorX, held.anchorY);
        }
      }
    }
    return;
  }
  if (button == nullptr) return;
  if (held.swiping) {
    button->release();
    return;
  }
  // Judged on the screen as the player saw it, before the release handlers change it.
  const std::optional<PointerTarget> target = pointerTargetAt(engine_.canvasDrawOrder(), x, y);
  const bool stillOver = target && target->button == button;
  button->release();
  if (stillOver) button->click();
}

void PointerRouter::releaseAll() {
  const auto held = std::move(held_);
  held_.clear();
  for (const auto& [pointer, state] : held) {
    if (Button* button = buttonOf(state.button)) button->release();
  }
}

bool PointerRouter::holds(PointerId pointer) const {
  const auto found = held_.find(pointer);
  return found != held_.end() && buttonOf(found->second.button) != nullptr;
}

}  // namespace platform
