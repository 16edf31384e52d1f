#include "scenes/level_template.h"

#include <algorithm>
#include <cmath>

#include "boxes/block.h"
#include "boxes/drop_box.h"
#include "game/game_manager.h"
#include "game/grid.h"
#include "game/scene_names.h"
#include "hurdles/move_parent.h"
#include "engine/engine.h"
#include "engine/graphics.h"
#include "engine/physics.h"
#include "scenes/palette.h"
#include "scenes/screen_layout.h"
#include "undo/undo.h"

namespace game {

using platform::Colour;
using platform::Prefab;
using platform::SpriteShape;
using platform::Vec3;

namespace {

// Drawing order on the board, bottom first.
constexpr int kFloorOrder = -2;
constexpr int kWaterOrder = -1;
constexpr int kFixtureOrder = 1;  // walls and the exit
constexpr int kBoxOrder = 2;
constexpr int kHurdleOrder = 3;

constexpr Colour kFloorColour = palette::kFloor;
constexpr Colour kWallColour = palette::kWall;
constexpr Colour kWaterColour = palette::kWater;
constexpr Colour kExitColour = palette::kExit;
constexpr Colour kHurdleColour = palette::kHurdle;

Colour boxColour(char letter) {
  return palette::kBoxes[static_cast<std::size_t>((letter - 'a') % palette::kBoxes.size())];
}

int boxPattern(char letter) {
  return palette::kBoxPatterns[static_cast<std::size_t>((letter - 'a') %
                                                        palette::kBoxPatterns.size())];
}

bool isBoardCell(char c) {
  return c != ' ';
}

Vec3 at(Cell cell) {
  return {static_cast<float>(cell.x), static_cast<float>(cell.y), 0.0f};
}

template <class T, class... Args>
std::function<void(platform::GameObject&)> add(Args... args) {
  return [=](platform::GameObject& object) { object.addComponent<T>(args...); };
}

std::function<void(platform::GameObject&)> sprite(SpriteShape shape, Colour colour, int order,
                                                  float width = 1.0f, float height = 1.0f,
                                                  Vec3 offset = {}, Colour outline = {0, 0, 0, 0}) {
  return [=](platform::GameObject& object) {
    auto& drawn = object.addComponent<platform::Sprite>();
    drawn.shape = shape;
    drawn.colour = colour;
    drawn.outline = outline;
    drawn.sortingOrder = order;
    drawn.width = width;
    drawn.height = height;
    drawn.offset = offset;
  };
}

Prefab cellObject(std::string name, std::string tag, Cell cell) {
  Prefab object;
  object.name = std::move(name);
  object.tag = std::move(tag);
  object.localPosition = at(cell);
  return object;
}

}  // namespace

Prefab wallTemplate(Cell cell) {
  Prefab wall = cellObject("Wall", kTagUnMoveable, cell);
  wall.components.push_back(add<platform::BoxCollider2D>(1.0f, 1.0f));
  wall.components.push_back(sprite(SpriteShape::Wall, kWallColour, kFixtureOrder));
  return wall;
}

Prefab floorTemplate(Cell cell) {
  Prefab floor = cellObject("Floor", "Untagged", cell);
  floor.components.push_back(sprite(SpriteShape::Floor, kFloorColour, kFloorOrder));
  return floor;
}

// A box: its collider covers its whole footprint; child 0 draws it (with the "Turn" animation on
// its own child 0); children 1 to N are the water probes, one over each cell in reading order.
// A probe's collider sits off the cell's centre lines and clear of its outer quarter, so that
// once the box has sunk, figures and other boxes probe past it onto the floor it has become.
Prefab boxTemplate(const LevelBox& box, float speed) {
  const FootprintInfo& info = footprintInfo(box.footprint);
  const Vec3 centre{0.5f * static_cast<float>(info.minDx + info.maxDx),
                    0.5f * static_cast<float>(info.minDy + info.maxDy)};
  const float width = static_cast<float>(info.width), height = static_cast<float>(info.height);
  Prefab root = cellObject(std::string("Box ") + box.letter, kTagMoveable, box.pivot);
  root.piece = true;
  root.components.push_back(add<platform::BoxCollider2D>(width - 0.04f, height - 0.04f, centre));
  const Footprint footprint = box.footprint;
  root.components.push_back([footprint, speed](platform::GameObject& object) {
    auto& block = object.addComponent<Block>();
    setFootprint(block, footprint);
    block.moveable = true;
    block.speed = speed;
  });
  Prefab& look = root.addChild({});
  look.name = "Sprite";
  look.components.push_back(sprite(SpriteShape::Box, boxColour(box.letter), kBoxOrder, width,
                                   height, centre, palette::kOutline));
  const int pattern = boxPattern(box.letter);
  look.components.push_back([pattern](platform::GameObject& object) {
    object.getComponent<platform::Sprite>()->variant = pattern;
  });
  // Sinking, it goes down into the water and comes to lie as floor.
  const Colour crate = boxColour(box.letter);
  look.components.push_back([crate](platform::GameObject& object) {
    auto& settles = object.addComponent<platform::SinkingLook>();
    settles.crate = crate;
    settles.water = kWaterColour;
    settles.floor = kFloorColour;
  });
  Prefab& animation = look.addChild({});
  animation.name = "Animation";
  animation.components.push_back([](platform::GameObject& object) {
    object.addComponent<platform::Animator>().setBool(kTurnParameter, false);
  });
  int index = 1;
  for (const Cell& cell : box.cells) {
    Prefab& probe = root.addChild({});
    probe.name = "WaterProbe" + std::to_string(index++);
    probe.localPosition = {static_cast<float>(cell.x - box.pivot.x),
                           static_cast<float>(cell.y - box.pivot.y)};
    probe.components.push_back(
        add<platform::BoxCollider2D>(0.15f, 0.15f, Vec3{0.12f, 0.12f}, true));
    probe.components.push_back(add<DropBox>());
  }
  return root;
}

namespace {

// A box of `along` x `across` in an arm's frame (u along the arm, v to its counter-clockwise
// side), placed for the arm pointing `direction` (clockwise from right).
std::function<void(platform::GameObject&)> armCollider(int direction, float u0, float u1, float v0,
                                                       float v1, bool trigger) {
  const float ax = static_cast<float>(kArmStepX[direction]),
              ay = static_cast<float>(kArmStepY[direction]);
  const float cx = -ay, cy = ax;  // the counter-clockwise side
  const float cu = 0.5f * (u0 + u1), cv = 0.5f * (v0 + v1);
  const float du = u1 - u0, dv = v1 - v0;
  const Vec3 offset{cu * ax + cv * cx, cu * ay + cv * cy};
  const float width = std::abs(ax) * du + std::abs(cx) * dv;
  const float height = std::abs(ay) * du + std::abs(cy) * dv;
  return add<platform::BoxCollider2D>(width, height, offset, trigger);
}

// A hurdle's shape by its number of arms, as its block and each of its faces are told it.
struct HurdleShape {
  bool oneSided = false;
  bool twoSided = false;  // a straight bar
  bool twoSidedL = false;
  bool threeSided = false;
  bool fourSided = false;
};

HurdleShape shapeOf(const LevelHurdle& hurdle) {
  return {.oneSided = hurdle.armCount == 1,
          .twoSided = hurdle.armCount == 2 && hurdle.straight,
          .twoSidedL = hurdle.armCount == 2 && !hurdle.straight,
          .threeSided = hurdle.armCount == 3,
          .fourSided = hurdle.armCount == 4};
}

// Along the arm, where the faces end and the tip begins.
constexpr float kTipStart = 0.4375f;

// Child 0 of a hurdle: the pivot drawn, with a bar for each arm.
void addHurdleLook(Prefab& root, const LevelHurdle& hurdle) {
  Prefab& look = root.addChild({});
  look.name = "Sprite";
  look.components.push_back(sprite(SpriteShape::HurdlePivot, kHurdleColour, kHurdleOrder + 1, 0.5f,
                                   0.5f, {}, palette::kOutline));
  for (int arm : hurdle.arms) {
    const int direction = arm - 1;
    Prefab& bar = look.addChild({});
    bar.name = "Arm" + std::to_string(arm);
    bar.localPosition = {0.5f * static_cast<float>(kArmStepX[direction]),
                         0.5f * static_cast<float>(kArmStepY[direction])};
    const bool horizontal = direction % 2 == 0;
    bar.components.push_back(sprite(SpriteShape::HurdleArm, kHurdleColour, kHurdleOrder,
                                    horizontal ? 1.4f : 0.26f, horizontal ? 0.26f : 1.4f, {},
                                    palette::kOutline));
  }
}

// The two faces of every arm, in the order of their names, each with the way it moves a push at
// the hurdle's start.
void addHurdleFaces(Prefab& root, const LevelHurdle& hurdle, HurdleShape shape) {
  const std::array<hurdlesBool, 8> flags = faceFlagsForOrientation(hurdle.orientation);
  for (int arm : hurdle.arms) {
    const int direction = arm - 1;
    for (int side = 0; side < 2; ++side) {
      const int faceNumber = 2 * arm - 1 + side;  // odd face on the counter-clockwise side
      Prefab& face = root.addChild({});
      face.name = kFaceTags[faceNumber - 1];
      face.tag = kFaceTags[faceNumber - 1];
      face.localPosition = {static_cast<float>(kArmStepX[direction]),
                            static_cast<float>(kArmStepY[direction])};
      // The two faces overlap across the arm's centre line, so that no probe slips between them.
      // Their extents are binary fractions, so that their outer sides lie exactly on the cell's
      // edges, where the water under an arm begins too.
      face.components.push_back(
          side == 0 ? armCollider(direction, -0.5f, kTipStart, -0.0625f, 0.5f, true)
                    : armCollider(direction, -0.5f, kTipStart, -0.5f, 0.0625f, true));
      const hurdlesBool start = flags[static_cast<std::size_t>(faceNumber - 1)];
      face.components.push_back([=](platform::GameObject& object) {
        auto& behaviour = object.addComponent<MoveParent>();
        behaviour.oneSided = shape.oneSided;
        behaviour.twoSided = shape.twoSided;
        behaviour.twoSidedL = shape.twoSidedL;
        behaviour.threeSided = shape.threeSided;
        behaviour.fourSided = shape.fourSided;
        behaviour.downMove = start.downMove;
        behaviour.leftMove = start.leftMove;
        behaviour.upMove = start.upMove;
        behaviour.rightMove = start.rightMove;
      });
    }
  }
}

// The blockers at the arm tips, which stop a figure walking at an arm end-on.
void addArmTips(Prefab& root, const LevelHurdle& hurdle) {
  for (int arm : hurdle.arms) {
    const int direction = arm - 1;
    Prefab& tip = root.addChild({});
    tip.name = "ArmTip" + std::to_string(arm);
    tip.tag = kTagUnMoveable;
    tip.localPosition = {static_cast<float>(kArmStepX[direction]),
                         static_cast<float>(kArmStepY[direction])};
    tip.components.push_back(armCollider(direction, kTipStart, 0.5f, -0.5f, 0.5f, false));
  }
}

// Every face of a made hurdle knows the hurdle root and its sibling faces by name.
void linkFaces(platform::GameObject& hurdle) {
  std::vector<MoveParent*> faces;
  for (platform::GameObject* child : hurdle.children()) {
    if (auto* face = child->getComponent<MoveParent>()) faces.push_back(face);
  }
  for (MoveParent* face : faces) {
    face->parent = &hurdle;
    for (MoveParent* sibling : faces) {
      const std::string& tag = sibling->gameObject().tag();
      for (int k = 0; k < 8; ++k) {
        if (tag != kFaceTags[k]) continue;
        MoveParent** slots[8] = {&face->one,  &face->two, &face->three, &face->four,
                                 &face->five, &face->six, &face->seven, &face->eight};
        *slots[k] = sibling;
      }
    }
  }
}

// A rotating hurdle. The root stands on the pivot and turns; child 0 draws it; children 1 on
// are the faces of the existing arms in the order of their names; then come the blockers at the
// arm tips, which stop a figure walking at an arm end-on. Arms are laid out for orientation 1
// (arm 1 right, arm 2 down, arm 3 left, arm 4 up) and the root is turned to the map's one.
Prefab hurdlePrefab(const LevelHurdle& hurdle, int number) {
  Prefab root = cellObject("Hurdle" + std::to_string(number), kTagUnMoveable, hurdle.pivot);
  root.piece = true;
  // Arm 1 right, down, left or up.
  constexpr float kStartAngles[4] = {0.0f, -90.0f, 180.0f, 90.0f};
  root.localRotation = kStartAngles[(hurdle.orientation - 1) & 3];
  root.components.push_back(add<platform::BoxCollider2D>(0.6f, 0.6f));
  const HurdleShape shape = shapeOf(hurdle);
  root.components.push_back([=](platform::GameObject& object) {
    auto& block = object.addComponent<Block>();
    block.oneSide = shape.oneSided;
    block.sTwoSide = shape.twoSided;
    block.twoSide = shape.twoSidedL;
    block.threeSide = shape.threeSided;
    block.fourSide = shape.fourSided;
  });
  addHurdleLook(root, hurdle);
  addHurdleFaces(root, hurdle, shape);
  addArmTips(root, hurdle);
  root.link = linkFaces;
  return root;
}

// The level's undo, on the puzzle grid: its lists name every box, hurdle root and water cell of
// the level's copy.
Prefab puzzleGrid() {
  Prefab grid;
  grid.name = kPuzzleGrid;
  grid.components.push_back(add<Undo>());
  grid.link = [](platform::GameObject& object) {
    auto* undo = object.getComponent<Undo>();
    platform::GameObject* level = object.parent();
    if (!undo || !level) return;
    for (platform::GameObject* child : level->children()) {
      if (child->tag() == kTagMoveable) {
        undo->pushBox.push_back(child);
      } else if (child->tag() == kTagWater) {
        undo->water.push_back(child);
      } else if (child->getComponent<Block>()) {
        undo->rotatingHurdles.push_back(child);
      }
    }
  };
  return grid;
}

// The camera that shows the whole board with a margin round it.
Prefab boardCamera(const LevelDefinition& level) {
  Prefab camera;
  camera.name = "Camera";
  const float margin = 0.6f;
  const Vec3 worldMin{-0.5f - margin, -0.5f - margin};
  const Vec3 worldMax{static_cast<float>(level.width) - 0.5f + margin,
                      static_cast<float>(level.height) - 0.5f + margin};
  const bool hasHint = !level.hint.empty();
  camera.components.push_back([=](platform::GameObject& object) {
    auto& view = object.addComponent<platform::Camera>();
    view.worldMin = worldMin;
    view.worldMax = worldMax;
    view.background = palette::kBoardBackground;
    // The board's place on the canvas as it is now (under the hint's band when the level has a
    // hint); the scene moves it when the canvas changes.
    const Rect board = gameplayLayout(object.engine().canvas(), {.hint = hasHint}).board;
    view.viewportX = board.x;
    view.viewportY = board.y;
    view.viewportW = board.w;
    view.viewportH = board.h;
  });
  return camera;
}

// Cells outside the board that touch it block like walls, so nothing leaves the board.
bool touchesBoard(const LevelDefinition& level, int x, int y) {
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      if (isBoardCell(level.at(x + dx, y + dy))) return true;
    }
  }
  return false;
}

Prefab outsideTemplate(Cell cell) {
  Prefab outside = cellObject("Outside", kTagUnMoveable, cell);
  outside.components.push_back(add<platform::BoxCollider2D>(1.0f, 1.0f));
  return outside;
}

Prefab waterTemplate(Cell cell) {
  Prefab water = cellObject("Water", kTagWater, cell);
  water.components.push_back(add<platform::BoxCollider2D>(1.0f, 1.0f));
  water.components.push_back(sprite(SpriteShape::Water, kWaterColour, kWaterOrder));
  return water;
}

Prefab exitTemplate(Cell cell) {
  Prefab exit = cellObject("Exit", kTagExit, cell);
  exit.components.push_back(add<platform::BoxCollider2D>(1.0f, 1.0f, Vec3{}, true));
  exit.components.push_back(add<WinState>());
  exit.components.push_back(sprite(SpriteShape::Exit, kExitColour, kFixtureOrder));
  return exit;
}

// The cells of the board and the ring round it, bottom row first: what each map character is.
void addCells(Prefab& root, const LevelDefinition& level) {
  for (int y = -1; y <= level.height; ++y) {
    for (int x = -1; x <= level.width; ++x) {
      const char c = level.at(x, y);
      const Cell cell{x, y};
      if (c == ' ') {
        if (touchesBoard(level, x, y)) root.children.push_back(outsideTemplate(cell));
      } else if (c == '#') {
        root.children.push_back(wallTemplate(cell));
      } else if (c == '~') {
        root.children.push_back(waterTemplate(cell));
      } else {
        // Everything else stands on floor.
        root.children.push_back(floorTemplate(cell));
        if (c == 'E') root.children.push_back(exitTemplate(cell));
      }
    }
  }
}

}  // namespace

platform::Prefab buildLevelPrefab(const LevelDefinition& level) {
  Prefab root;
  root.name = "Level";
  root.children.push_back(puzzleGrid());
  root.children.push_back(boardCamera(level));

  // Hurdles come before the cells. A probe that enters an arm's cell meets the face and the
  // water under it at the same edge, and of two colliders met at the same distance the earlier
  // made is reported: so a figure beside an arm that lies on water pushes the face (which then
  // refuses), and another hurdle's sweep sees an arm there, not just water.
  int number = 1;
  for (const LevelHurdle& hurdle : level.hurdles) {
    root.children.push_back(hurdlePrefab(hurdle, number++));
  }
  addCells(root, level);
  for (std::size_t k = 0; k < level.spawns.size(); ++k) {
    if (!level.spawns[k]) continue;
    root.children.push_back(cellObject(kSpawnMarkers[k], "Untagged", *level.spawns[k]));
  }
  for (const LevelBox& box : level.boxes) root.children.push_back(boxTemplate(box, level.boxSpeed));
  return root;
}

}  // namespace game
