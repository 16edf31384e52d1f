#include "hurdles/move_parent.h"

#include "game/scene_names.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "undo/undo.h"

namespace game {

void MoveParent::start() {
  GameObject* grid = engine().find(kPuzzleGrid);
  undo = grid ? grid->getComponent<Undo>() : nullptr;
}

void MoveParent::onContactStay(platform::BoxCollider2D& other) {
  if (other.gameObject().tag() != kTagWater) return;
  if (auto* water = other.gameObject().getComponent<platform::BoxCollider2D>()) {
    water->setTrigger(true);
  }
  onWater = true;
}

void MoveParent::onContactExit(platform::BoxCollider2D& other) {
  if (other.gameObject().tag() != kTagWater) return;
  if (auto* water = other.gameObject().getComponent<platform::BoxCollider2D>()) {
    water->setTrigger(false);
  }
  onWater = false;
}

void MoveParent::CheckNext(platform::GameObject& /*player*/) {}

MoveParent* MoveParent::face(int k) const {
  MoveParent* const faces[8] = {one, two, three, four, five, six, seven, eight};
  return k >= 1 && k <= 8 ? faces[k - 1] : nullptr;
}

void MoveParent::applyOrientation(int orientation) {
  const std::array<hurdlesBool, 8> flags = faceFlagsForOrientation(orientation);
  for (int k = 1; k <= 8; ++k) {
    MoveParent* target = face(k);
    if (!target) continue;
    target->downMove = flags[k - 1].downMove;
    target->leftMove = flags[k - 1].leftMove;
    target->upMove = flags[k - 1].upMove;
    target->rightMove = flags[k - 1].rightMove;
  }
}

// Each is named after the two faces that then receive rightMove.
void MoveParent::State4_7() {
  applyOrientation(1);
}
void MoveParent::State2_5() {
  applyOrientation(2);
}
void MoveParent::State3_8() {
  applyOrientation(3);
}
void MoveParent::State1_6() {
  applyOrientation(4);
}

}  // namespace game
