#include "undo/undo.h"

#include <algorithm>

#include "boxes/block.h"
#include "game/game_manager.h"
#include "game/grid.h"
#include "game/scene_names.h"
#include "hurdles/move_parent.h"
#include "engine/engine.h"
#include "engine/graphics.h"
#include "engine/physics.h"
#include "player/move.h"

namespace game {

std::array<hurdlesBool, 8> faceFlagsForOrientation(int orientation) {
  std::array<hurdlesBool, 8> faces{};
  if (orientation < 1 || orientation > 4) return faces;
  const bool d = orientation == 1, l = orientation == 2, u = orientation == 3, r = orientation == 4;
  // Rows of faces one/six, two/five, three/eight and four/seven: the index at which each of
  // downMove, leftMove, upMove and rightMove is set.
  const hurdlesBool oneSix{d, l, u, r};
  const hurdlesBool twoFive{u, r, d, l};
  const hurdlesBool threeEight{r, d, l, u};
  const hurdlesBool fourSeven{l, u, r, d};
  faces = {oneSix, twoFive, threeEight, fourSeven, twoFive, oneSix, fourSeven, threeEight};
  return faces;
}

namespace {

// Where a figure stands for the history: the cell it is on, or, on its way, the cell its step
// ends on. A restore never puts a figure between two cells, from where its steps would run
// along the seams of the grid.
Vec3 standingCell(const GameObject& figure) {
  const auto* move = figure.getComponent<Move>();
  return move ? snapToGrid(move->destination) : figure.position();
}

}  // namespace

objectValues::objectValues(const platform::Engine& engine, const GameManager* gameManager,
                           GameObject* box_hurdle, Vec3 boxPosition_, bool boxAnimation_,
                           bool isBoxColliderActive_, int boxOrderLayer_, Colour boxColor_,
                           float hurdleRotation_, int hurdleDirection) {
  for (int k = 1; k <= 4; ++k) {
    GameObject* figure = engine.findWithTag(kFigureTags[k - 1]);
    player(k) = figure;
    playerPosition(k) = figure ? standingCell(*figure) : Vec3{};
    isPlayerActive(k) = figure && figure->activeSelf();
  }
  // A new snapshot takes the level controller's current figure count and departure flags, so
  // that it already says what MultiplePlayer would write into it at the next departure; a
  // snapshot made after a departure then keeps that departure when it is restored.
  if (gameManager) {
    playerCount = gameManager->count;
    noChange = gameManager->noChange;
    noChange1 = gameManager->noChange1;
    noChange2 = gameManager->noChange2;
  }
  gameObject = box_hurdle;
  boxPosition = boxPosition_;
  boxAnimation = boxAnimation_;
  isBoxColliderActive = isBoxColliderActive_;
  boxOrderLayer = boxOrderLayer_;
  boxColor = boxColor_;
  hurdleRotation = hurdleRotation_;
  const std::array<hurdlesBool, 8> faces = faceFlagsForOrientation(hurdleDirection);
  for (int k = 1; k <= 8; ++k) face(k) = faces[k - 1];
}

ObjectRef& objectValues::player(int k) {
  switch (k) {
    case 1:
      return player1;
    case 2:
      return player2;
    case 3:
      return player3;
    default:
      return player4;
  }
}

Vec3& objectValues::playerPosition(int k) {
  switch (k) {
    case 1:
      return playerPosition1;
    case 2:
      return playerPosition2;
    case 3:
      return playerPosition3;
    default:
      return playerPosition4;
  }
}

bool& objectValues::isPlayerActive(int k) {
  switch (k) {
    case 1:
      return isPlayer1Active;
    case 2:
      return isPlayer2Active;
    case 3:
      return isPlayer3Active;
    default:
      return isPlayer4Active;
  }
}

ObjectRef& objectValues::water(int k) {
  ObjectRef* const cells[9] = {&waterOne, &waterTwo,   &waterThree, &waterFour, &waterFive,
                               &waterSix, &waterSeven, &waterEight, &waterNine};
  return *cells[std::clamp(k, 1, 9) - 1];
}

bool& objectValues::child(int k) {
  bool* const flags[9] = {&childOne, &childTwo,   &childThree, &childFour, &childFive,
                          &childSix, &childSeven, &childEight, &childNine};
  return *flags[std::clamp(k, 1, 9) - 1];
}

hurdlesBool& objectValues::face(int k) {
  hurdlesBool* const faces[8] = {&one, &two, &three, &four, &five, &six, &seven, &eight};
  return *faces[std::clamp(k, 1, 8) - 1];
}

void Undo::start() {
  gameManager = engine().findObjectOfType<GameManager>();
}

void Undo::Save_Player_Box_Hurdle_Value(GameObject* box, Vec3 boxPosition, bool boxAnimation,
                                        bool isBoxColliderActive, int boxOrderLayer,
                                        Colour boxColor, float hurdleRotation,
                                        int hurdleDirection) {
  objectValues snapshot(engine(), gameManager, box, boxPosition, boxAnimation, isBoxColliderActive,
                        boxOrderLayer, boxColor, hurdleRotation, hurdleDirection);
  // The depth comes from the stack itself, so a restore of a snapshot whose object the level's
  // lists miss cannot leave the count out of step with what is held.
  stackSize = static_cast<int>(saveStateStack.size());
  if (stackSize > 2) {
    for (int i = 0; i < 3; ++i) {
      swappingStack.push(saveStateStack.top());
      saveStateStack.pop();
    }
    swappingStack.pop();  // the oldest
    for (int i = 0; i < 2; ++i) {
      saveStateStack.push(swappingStack.top());
      swappingStack.pop();
    }
    --stackSize;
  }
  saveStateStack.push(snapshot);
  ++stackSize;
}

void Undo::PopStack(const std::array<WaterPair, 9>& pairs) {
  if (saveStateStack.empty()) return;
  objectValues newest = saveStateStack.top();
  saveStateStack.pop();
  for (int k = 1; k <= 9; ++k) {
    newest.water(k) = pairs[k - 1].water;
    newest.child(k) = pairs[k - 1].child;
  }
  saveStateStack.push(newest);
}

void Undo::MultiplePlayer(int playerCount, bool noChange, bool noChange1, bool noChange2) {
  if (saveStateStack.empty()) return;
  objectValues newest = saveStateStack.top();
  saveStateStack.pop();
  newest.playerCount = playerCount;
  newest.noChange = noChange;
  newest.noChange1 = noChange1;
  newest.noChange2 = noChange2;
  saveStateStack.push(newest);
}

void Undo::reportPutBack(const GameObject& piece, Vec3 position, float rotation) {
  const Vec3 back = position - piece.position();
  engine().feedback().report(platform::Cue::Undo, piece,
                             {back.x, back.y, rotation - piece.rotation()});
}

void Undo::UndoGame() {
  if (saveStateStack.empty()) return;
  const objectValues snapshot = saveStateStack.top();
  saveStateStack.pop();
  GameObject* changed = snapshot.gameObject.get();
  for (GameObject* box : pushBox) {
    if (box == nullptr || box != changed) continue;
    putBoxBack(*box, snapshot);
    --stackSize;
  }
  putWaterBack(snapshot);
  for (GameObject* root : rotatingHurdles) {
    if (root == nullptr || root != changed) continue;
    putHurdleBack(*root, snapshot);
    --stackSize;
  }
  if (gameManager) {
    putFiguresBack(snapshot);
    recountDepartures();
  }
}

void Undo::putBoxBack(GameObject& box, const objectValues& snapshot) {
  reportPutBack(box, snapshot.boxPosition, box.rotation());
  box.setPosition(snapshot.boxPosition);
  if (auto* block = box.getComponent<Block>()) block->destination = snapshot.boxPosition;
  GameObject* sprite = box.child(0);
  GameObject* animation = sprite ? sprite->child(0) : nullptr;
  if (auto* animator = animation ? animation->getComponent<platform::Animator>() : nullptr) {
    animator->setBool(kTurnParameter, snapshot.boxAnimation);
  }
  if (auto* collider = box.getComponent<platform::BoxCollider2D>()) {
    collider->setEnabled(snapshot.isBoxColliderActive);
  }
  if (auto* drawn = sprite ? sprite->getComponent<platform::Sprite>() : nullptr) {
    drawn->sortingOrder = snapshot.boxOrderLayer;
    drawn->colour = snapshot.boxColor;
  }
}

void Undo::putWaterBack(const objectValues& snapshot) {
  for (GameObject* cell : water) {
    for (int k = 1; k <= 9; ++k) {
      if (cell != nullptr && snapshot.water(k).get() == cell) cell->setActive(snapshot.child(k));
    }
  }
}

void Undo::putHurdleBack(GameObject& root, const objectValues& snapshot) {
  // A turn whose second half is still to come would otherwise add it to the restored angle.
  for (GameObject* child : root.children()) {
    if (auto* face = child->getComponent<MoveParent>()) face->stopAllRoutines();
  }
  reportPutBack(root, root.position(), snapshot.hurdleRotation);
  root.setRotation(snapshot.hurdleRotation);
  // Which children hold which faces, by the hurdle's shape.
  std::vector<int> faces;
  if (const auto* block = root.getComponent<Block>()) {
    if (block->oneSide) {
      faces = {1, 2};
    } else if (block->sTwoSide) {
      faces = {1, 2, 5, 6};
    } else if (block->twoSide) {
      faces = {1, 2, 3, 4};
    } else if (block->threeSide) {
      faces = {1, 2, 3, 4, 5, 6};
    } else if (block->fourSide) {
      faces = {1, 2, 3, 4, 5, 6, 7, 8};
    }
  }
  for (std::size_t i = 0; i < faces.size(); ++i) {
    GameObject* child = root.child(i + 1);
    auto* face = child ? child->getComponent<MoveParent>() : nullptr;
    if (!face) continue;
    const hurdlesBool& flags = snapshot.face(faces[i]);
    face->downMove = flags.downMove;
    face->leftMove = flags.leftMove;
    face->upMove = flags.upMove;
    face->rightMove = flags.rightMove;
  }
}

std::array<GameObject*, 4> Undo::levelFigures() const {
  return {gameManager->player1, gameManager->player2, gameManager->player3, gameManager->player4};
}

void Undo::putFiguresBack(const objectValues& snapshot) {
  const std::array<GameObject*, 4> figures = levelFigures();
  for (int k = 1; k <= 4; ++k) {
    if (!snapshot.isPlayerActive(k) || figures[k - 1] == nullptr) continue;
    GameObject& figure = *figures[k - 1];
    reportPutBack(figure, snapshot.playerPosition(k), figure.rotation());
    figure.setActive(true);
    figure.setPosition(snapshot.playerPosition(k));
    if (auto* move = figure.getComponent<Move>()) {
      move->destination = snapshot.playerPosition(k);
      move->finish = true;
      move->forgetPresses();  // taps made before the undo were meant for the board undone
      if (!move->anim) move->anim = figure.getComponent<platform::Animator>();
      if (move->anim) move->anim->setInteger(kDirectionParameter, kStanding);
    }
  }
}

void Undo::recountDepartures() {
  // The figure count and the departure flags are those of the board as restored: the figures
  // of the level that are off it. The snapshot's own count can be one too many, because every
  // departure after a push amends that push's snapshot, and a second one writes the count of
  // before itself, when the first figure was already out.
  const std::array<GameObject*, 4> figures = levelFigures();
  const int inLevel = gameManager->figureCount();
  int out = 0;
  for (int k = 1; k <= inLevel; ++k) {
    if (figures[k - 1] == nullptr || !figures[k - 1]->activeSelf()) ++out;
  }
  gameManager->count = out;
  gameManager->noChange = out >= 1;
  gameManager->noChange1 = out >= 2;
  gameManager->noChange2 = out >= 3;
}

std::vector<objectValues> Undo::snapshots() const {
  std::vector<objectValues> newestFirst;
  std::stack<objectValues> copy = saveStateStack;
  while (!copy.empty()) {
    newestFirst.push_back(copy.top());
    copy.pop();
  }
  return newestFirst;
}

}  // namespace game
