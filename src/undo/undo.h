// The undo history of a level: a snapshot of the changing box or hurdle and of all figures before
// every push or turn, the three newest kept, amended when a box sinks or a figure leaves.
#pragma once

#include <array>
#include <stack>
#include <vector>

#include "engine/behaviour.h"
#include "engine/math.h"

namespace game {

class GameManager;

using platform::Colour;
using platform::GameObject;
using platform::ObjectRef;
using platform::Vec3;

// The orientation flags of one hurdle face: the way a figure must move to push it.
struct hurdlesBool {
  bool downMove = false;
  bool leftMove = false;
  bool upMove = false;
  bool rightMove = false;
  bool operator==(const hurdlesBool&) const = default;
};

// The orientation flags of all eight faces for a hurdle orientation index (1 to 4, where arm 1
// points right, down, left, up); any other index gives all flags clear.
std::array<hurdlesBool, 8> faceFlagsForOrientation(int orientation);

// A water cell under a sinking box and whether it was active when the box sank.
struct WaterPair {
  ObjectRef water;
  bool child = false;
};

// One snapshot: a plain record copied whole into and out of the history.
struct objectValues {
  // Records the figures as they stand now; box_hurdle and the values after it describe the
  // box or hurdle root about to change.
  objectValues(const platform::Engine& engine, const GameManager* gameManager,
               GameObject* box_hurdle, Vec3 boxPosition, bool boxAnimation,
               bool isBoxColliderActive, int boxOrderLayer, Colour boxColor, float hurdleRotation,
               int hurdleDirection);
  objectValues() = default;

  ObjectRef gameObject;
  ObjectRef player1, player2, player3, player4;
  Vec3 playerPosition1, playerPosition2, playerPosition3, playerPosition4;
  bool isPlayer1Active = false, isPlayer2Active = false, isPlayer3Active = false,
       isPlayer4Active = false;
  int playerCount = 0;
  bool noChange = false, noChange1 = false, noChange2 = false;
  Vec3 boxPosition;
  bool boxAnimation = false;
  bool isBoxColliderActive = false;
  int boxOrderLayer = 0;
  Colour boxColor;
  ObjectRef waterOne;
  bool childOne = false;
  ObjectRef waterTwo;
  bool childTwo = false;
  ObjectRef waterThree;
  bool childThree = false;
  ObjectRef waterFour;
  bool childFour = false;
  ObjectRef waterFive;
  bool childFive = false;
  ObjectRef waterSix;
  bool childSix = false;
  ObjectRef waterSeven;
  bool childSeven = false;
  ObjectRef waterEight;
  bool childEight = false;
  ObjectRef waterNine;
  bool childNine = false;
  float hurdleRotation = 0.0f;
  hurdlesBool one, two, three, four, five, six, seven, eight;

  // Figure k (1 to 4) as recorded: reference, position and presence.
  ObjectRef& player(int k);
  Vec3& playerPosition(int k);
  bool& isPlayerActive(int k);
  const ObjectRef& player(int k) const { return const_cast<objectValues*>(this)->player(k); }
  Vec3 playerPosition(int k) const { return const_cast<objectValues*>(this)->playerPosition(k); }
  bool isPlayerActive(int k) const { return const_cast<objectValues*>(this)->isPlayerActive(k); }
  // Water pair k (1 to 9).
  ObjectRef& water(int k);
  bool& child(int k);
  const ObjectRef& water(int k) const { return const_cast<objectValues*>(this)->water(k); }
  bool child(int k) const { return const_cast<objectValues*>(this)->child(k); }
  // Face flags of face k (1 to 8).
  hurdlesBool& face(int k);
  const hurdlesBool& face(int k) const { return const_cast<objectValues*>(this)->face(k); }
};

// The undo stacks, on the level's "PuzzleGrid" object.
class Undo : public platform::Behaviour {
 public:
  int stackSize = 0;
  std::vector<GameObject*> pushBox;          // every pushable box of the level
  std::vector<GameObject*> rotatingHurdles;  // the root of every hurdle
  std::vector<GameObject*> water;            // every water cell a box can cover
  std::stack<objectValues> saveStateStack;
  std::stack<objectValues> swappingStack;
  GameManager* gameManager = nullptr;

  void start() override;

  // Records a snapshot of the given box or hurdle root and of the figures, dropping the oldest
  // of three.
  void Save_Player_Box_Hurdle_Value(GameObject* box, Vec3 boxPosition, bool boxAnimation,
                                    bool isBoxColliderActive, int boxOrderLayer, Colour boxColor,
                                    float hurdleRotation, int hurdleDirection);
  // Writes the water cells of a box that has just sunk into the newest snapshot.
  void PopStack(const std::array<WaterPair, 9>& pairs);
  // Writes the figure count and departure flags of before a departure into the newest snapshot.
  void MultiplePlayer(int playerCount, bool noChange, bool noChange1, bool noChange2);
  // Takes the newest snapshot off the history and puts back what it records.
  void UndoGame();

  // The snapshots held, newest first (for the headless dump and tests).
  std::vector<objectValues> snapshots() const;

 private:
  // Tells the front ends that a piece is about to be put back at `position`, turned `rotation`
  // (so that they can draw it going back rather than jumping).
  void reportPutBack(const GameObject& piece, Vec3 position, float rotation);
  // The parts of UndoGame, each putting back what the snapshot records of its pieces.
  void putBoxBack(GameObject& box, const objectValues& snapshot);
  void putWaterBack(const objectValues& snapshot);
  void putHurdleBack(GameObject& root, const objectValues& snapshot);
  void putFiguresBack(const objectValues& snapshot);
  // Sets the figure count and departure flags from the figures off the board as restored.
  void recountDepartures();
  // The level's four figures, by the level manager's fields.
  std::array<GameObject*, 4> levelFigures() const;
};

}  // namespace game
