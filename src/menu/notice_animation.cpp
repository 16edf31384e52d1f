#include "menu/notice_animation.h"

#include <algorithm>
#include <functional>
#include <string>

#include "engine/engine.h"

namespace game {

namespace {

constexpr const char* kBreakParameter = "Break";

}  // namespace

void NoticeAnimation::start() {
  // Everything on the banner moves with it; interface rectangles are in canvas pixels, so each
  // one keeps its own place to move from.
  const std::function<void(platform::GameObject&)> gather = [&](platform::GameObject& object) {
    if (auto* rect = object.getComponent<platform::UiRect>()) placed_.push_back({rect, rect->y});
    for (platform::GameObject* child : object.children()) gather(*child);
  };
  gather(gameObject());
  placeAt(hiddenOffset);
}

void NoticeAnimation::frameTick() {
  if (animator == nullptr || !animator->getBool(kBreakParameter)) {
    placeAt(hiddenOffset);
    return;
  }
  const double since = engine().time() - animator->changedAt(kBreakParameter);
  const float progress =
      slideSeconds > 0.0f ? std::clamp(static_cast<float>(since) / slideSeconds, 0.0f, 1.0f) : 1.0f;
  // Fast at first, settling gently into place.
  const float remaining = 1.0f - progress;
  placeAt(hiddenOffset * remaining * remaining * remaining);
}

void NoticeAnimation::placeAt(float offset) {
  offset_ = offset;
  for (const Placed& item : placed_) item.rect->y = item.y + offset;
}

}  // namespace game
