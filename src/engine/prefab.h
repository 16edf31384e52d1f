// Templates of object trees: what a level file or a scene builder describes, instantiated on
// demand.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/object.h"

namespace platform {

// One object of a template with its components and children. `components` add and configure the
// object's components in order; `link` runs once the whole copy exists (before any behaviour's
// creation step) to wire references between the copy's objects.
struct Prefab {
  std::string name;
  std::string tag = "Untagged";
  bool active = true;
  bool piece = false;
  Vec3 localPosition;
  float localRotation = 0.0f;
  std::vector<std::function<void(GameObject&)>> components;
  std::vector<Prefab> children;
  std::function<void(GameObject&)> link;

  Prefab& addChild(Prefab child) {
    children.push_back(std::move(child));
    return children.back();
  }
};

}  // namespace platform
