#include "boxes/drop_box.h"

#include "game/scene_names.h"
#include "engine/physics.h"

namespace game {

void DropBox::start() {
  isTrigger = false;
  gameObject1 = {};
}

void DropBox::onContactEnter(platform::BoxCollider2D& other) {
  if (other.gameObject().tag() != kTagWater) return;
  isTrigger = true;
  gameObject1 = other.gameObject().ref();
}

void DropBox::onContactStay(platform::BoxCollider2D& other) {
  if (other.gameObject().tag() != kTagWater) return;
  isTrigger = true;
  if (auto* water = other.gameObject().getComponent<platform::BoxCollider2D>()) {
    water->setTrigger(true);
  }
  gameObject1 = other.gameObject().ref();
}

void DropBox::onContactExit(platform::BoxCollider2D& other) {
  isTrigger = false;
  // Only a water cell goes back to open water: a hurdle face or another trigger that the probe
  // brushes keeps its own trigger flag, or it would stop taking part in contacts for good.
  if (other.gameObject().tag() == kTagWater) {
    if (auto* water = other.gameObject().getComponent<platform::BoxCollider2D>()) {
      water->setTrigger(false);
    }
  }
  gameObject1 = {};
}

}  // namespace game
