// The behaviour on each face of a rotating hurdle's arms: its shape and orientation flags, its
// contacts with water, and the entry of a push against it.
#pragma once

#include "platform/behaviour.h"

namespace game {

class Undo;

class MoveParent : public platform::Behaviour {
 public:
  bool onWater = false;                    // the face lies on a water cell
  bool doubleJumpCheck = false;            // the last sweep check's first probe met water
  platform::GameObject* parent = nullptr;  // the hurdle root
  // The faces of the same hurdle by name, this one included; missing faces stay empty.
  MoveParent *one = nullptr, *two = nullptr, *three = nullptr, *four = nullptr;
  MoveParent *five = nullptr, *six = nullptr, *seven = nullptr, *eight = nullptr;
  Undo* undo = nullptr;
  // The hurdle's shape; exactly one is set, the same on every face.
  bool oneSided = false, twoSided = false, twoSidedL = false, threeSided = false, fourSided = false;
  // Orientation flags: the way a figure must move to push this face; exactly one is set.
  bool downMove = false, leftMove = false, upMove = false, rightMove = false;

  void start() override;
  void onContactStay(platform::BoxCollider2D& other) override;
  void onContactExit(platform::BoxCollider2D& other) override;

  // A figure's push against this face. The hurdle does not turn yet: until its sweep checks
  // exist a push against a face is refused, like a push against a wall.
  void CheckNext(platform::GameObject& player);

  // Set the orientation flags of every face of the hurdle to the row of an orientation.
  void State1_6();
  void State2_5();
  void State3_8();
  void State4_7();

  // The faces of this hurdle in the order one to eight (missing ones null).
  MoveParent* face(int k) const;
  // Applies the face flags of orientation index `orientation` (1 to 4) to every face.
  void applyOrientation(int orientation);
};

}  // namespace game
