// Small boards with rotating hurdles for the hurdle tests: a walled room drawn as text, the
// hurdles' roots and faces found in the played level, and a hurdle set to any orientation.
#pragma once

#include <string>
#include <vector>

#include "hurdles/move_parent.h"
#include "engine/object.h"
#include "support/playthrough.h"
#include "undo/undo.h"

namespace game::hurdle_testing {

using platform::GameObject;
using platform::Vec3;

// Clockwise directions from right, as the level files number a hurdle's arms.
inline constexpr int kDirX[4] = {1, 0, -1, 0};
inline constexpr int kDirY[4] = {0, -1, 0, 1};

// A room of `width` x `height` cells with walls round it; (0, 0) is the bottom-left cell.
struct Board {
  int width;
  int height;
  std::vector<std::string> rows;
  Board(int w, int h)
      : width(w), height(h), rows(static_cast<std::size_t>(h), std::string(w, '.')) {
    for (int x = 0; x < w; ++x) set(x, 0, '#'), set(x, h - 1, '#');
    for (int y = 0; y < h; ++y) set(0, y, '#'), set(w - 1, y, '#');
  }
  void set(int x, int y, char c) { rows[static_cast<std::size_t>(height - 1 - y)][x] = c; }
  char get(int x, int y) const { return rows[static_cast<std::size_t>(height - 1 - y)][x]; }
  // Draws a hurdle: its pivot and an arm in each of the given directions (clockwise from right).
  void hurdle(int x, int y, const std::vector<int>& directions) {
    set(x, y, '+');
    for (int d : directions) set(x + kDirX[d], y + kDirY[d], d % 2 == 0 ? '-' : '|');
  }
  std::string text() const {
    std::string out;
    for (const std::string& row : rows) out += row + "\n";
    return out;
  }
};

// The root of hurdle `number` (1 for the first in the level's reading order).
inline GameObject* hurdleRoot(testing_support::Playthrough& play, int number = 1) {
  return play.engine().find("Hurdle" + std::to_string(number));
}

// The face tagged `tag` of a hurdle.
inline MoveParent* faceOf(GameObject* root, const std::string& tag) {
  if (!root) return nullptr;
  for (GameObject* child : root->children()) {
    if (child->tag() == tag) return child->getComponent<MoveParent>();
  }
  return nullptr;
}

// The root's angle for an orientation index: arm 1 right, down, left or up.
inline float angleOf(int orientation) {
  constexpr float kAngles[4] = {0.0f, -90.0f, 180.0f, 90.0f};
  return kAngles[(orientation - 1) & 3];
}

// Turns a hurdle to orientation `orientation` as an undo would: the root's angle and every
// face's flags.
inline void setOrientation(GameObject* root, int orientation) {
  root->setRotation(angleOf(orientation));
  for (GameObject* child : root->children()) {
    if (auto* face = child->getComponent<MoveParent>()) {
      face->applyOrientation(orientation);
      break;
    }
  }
}

inline int snapshotCount(testing_support::Playthrough& play) {
  return static_cast<int>(play.dump()["undo"]["snapshots"].size());
}

}  // namespace game::hurdle_testing
