// A water probe of a box: learns from trigger contacts whether a water cell lies under its cell
// of the box, and covers that water so that no other box enters it.
#pragma once

#include "engine/behaviour.h"

namespace game {

class DropBox : public platform::Behaviour {
 public:
  bool isTrigger = false;           // the probe lies on a water cell
  platform::ObjectRef gameObject1;  // that water cell

  void start() override;
  void onContactEnter(platform::BoxCollider2D& other) override;
  void onContactStay(platform::BoxCollider2D& other) override;
  void onContactExit(platform::BoxCollider2D& other) override;
};

}  // namespace game
