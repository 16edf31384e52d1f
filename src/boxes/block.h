// The box controller: takes a push from a figure, asks the footprint probe whether the box may
// move one cell, slides the box there with the figure following, and sinks it into water.
#pragma once

#include "engine/behaviour.h"
#include "engine/math.h"

namespace game {

class Undo;
class GameManager;
enum class PushDirection;
using platform::GameObject;
using platform::Vec3;

class Block : public platform::Behaviour {
 public:
  bool changing = false;  // set when the scene starts; nothing reads it
  bool moveable = true;   // slides and snaps only while set
  // Side flags: the shape of a hurdle, on a hurdle root only (read by the undo restore).
  bool oneSide = false, sTwoSide = false, twoSide = false, threeSide = false, fourSide = false;
  // Footprint flags, width x height in cells; exactly one is set on a box.
  bool box1x1 = false, box2x2 = false, box3x3 = false, box5x5 = false, box2x1 = false;
  bool box1x2 = false, box1x3 = false, box1x4 = false, box1x5 = false, box1x11 = false;
  bool box2x3 = false, box3x1 = false, box3x2 = false, box4x1 = false, box5x1 = false;
  Vec3 nextPos{-1.0f, 0.0f, 0.0f};  // unit step of the push being handled
  Vec3 destination;                 // where the box slides to
  float speed = 4.0f;               // sliding speed, units per second

 private:
  // Pending flags: the way the next footprint probe looks.
  bool upMove = false, downMove = false, leftMove = false, rightMove = false;

 public:
  bool canMove = false;   // a push has arrived and is not answered yet
  bool MainMenu = false;  // a box of the main menu: no history, no step counting

 private:
  GameObject* gameManager = nullptr;  // the object tagged "GameController"
  Undo* undo = nullptr;
  // The figure of the push just accepted, waiting for this box to set off (Move::waitForBox).
  platform::ObjectRef carriedFigure;

 public:
  bool canRotate = false;  // nothing reads it
  // Carry flags: the direction of the push being carried out, for placing the figure.
  bool moveUp = false, moveDown = false, moveRight = false, moveLeft = false;

  void start() override;
  void frameTick() override;

  // A figure's push; `player` is the pushing figure.
  void moveBlockAt(GameObject& player);
  // Whether the box is still on its way to its destination: a push now is ignored.
  bool sliding() const;
  // The footprint probe: whether the box may move one cell the way of its first pending push.
  bool Valid();
  // Records the box in the undo history before it moves.
  void UndoSave();
  void MoveFalse() { moveUp = moveDown = moveRight = moveLeft = false; }
  // Stops the figure that the next change of figure selects.
  void ChangePlayer(GameObject& player);

  // The pending flags, for tests and the headless dump.
  bool pending(PushDirection direction) const;
  void setPending(PushDirection direction, bool value);

 private:
  void BoxMove(GameObject& player);
  void sinkCheck();
  GameManager* levelController() const;
};

}  // namespace game
