// The behaviour on each face of a rotating hurdle's arms: its shape and orientation flags, its
// contacts with water, the push handlers that check the swept cells, and the turn itself.
//
// A push against a face runs, in the pushing figure's late tick: CheckNext picks the handler
// named after the face and its orientation flag (onedownMove .. eightrightMove); the handler
// probes the cells of its sweep plan (hurdles/sweep.h), refuses or records the hurdle for undo,
// turns it a quarter turn in two halves 0.1 seconds apart, carries the figure one or two cells
// on, and gives every face the orientation flags of the new orientation. While the second half
// is still to come, the hurdle refuses every push.
#pragma once

#include <optional>

#include "hurdles/sweep.h"
#include "engine/behaviour.h"
#include "engine/physics.h"

namespace game {

class Undo;
using platform::GameObject;
using platform::RayHit;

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
  // A water cell that this face lies on is covered (its collider becomes a trigger); the start
  // of a contact is not enough, the face must still lie there at the next physics step.
  void onContactStay(platform::BoxCollider2D& other) override;
  void onContactExit(platform::BoxCollider2D& other) override;

  // A figure's push against this face: the figure's face flag names the face, this face's
  // first orientation flag the direction, and together they name the handler that runs.
  void CheckNext(GameObject& player);

  // The push handlers, one per face and direction; all share one algorithm (pushFace).
  void onedownMove(GameObject& player);
  void oneleftMove(GameObject& player);
  void oneupMove(GameObject& player);
  void onerightMove(GameObject& player);
  void twodownMove(GameObject& player);
  void twoleftMove(GameObject& player);
  void twoupMove(GameObject& player);
  void tworightMove(GameObject& player);
  void threedownMove(GameObject& player);
  void threeleftMove(GameObject& player);
  void threeupMove(GameObject& player);
  void threerightMove(GameObject& player);
  void fourdownMove(GameObject& player);
  void fourleftMove(GameObject& player);
  void fourupMove(GameObject& player);
  void fourrightMove(GameObject& player);
  void fivedownMove(GameObject& player);
  void fiveleftMove(GameObject& player);
  void fiveupMove(GameObject& player);
  void fiverightMove(GameObject& player);
  void sixdownMove(GameObject& player);
  void sixleftMove(GameObject& player);
  void sixupMove(GameObject& player);
  void sixrightMove(GameObject& player);
  void sevendownMove(GameObject& player);
  void sevenleftMove(GameObject& player);
  void sevenupMove(GameObject& player);
  void sevenrightMove(GameObject& player);
  void eightdownMove(GameObject& player);
  void eightleftMove(GameObject& player);
  void eightupMove(GameObject& player);
  void eightrightMove(GameObject& player);

  // The sweep rule over four or three probe results, slot 1 (the landing cell) first; writes
  // doubleJumpCheck.
  bool fourRayCast(const std::optional<RayHit>& hit, const std::optional<RayHit>& hit1,
                   const std::optional<RayHit>& hit2, const std::optional<RayHit>& hit3);
  bool threeRayCast(const std::optional<RayHit>& hit, const std::optional<RayHit>& hit1,
                    const std::optional<RayHit>& hit2);

  // Records the hurdle in the undo history; `i` is the orientation index before the turn.
  void UndoSave(int i);

  // The turn for a push on face one, two, four, five or six: the angle of the face's turn and
  // the carry that the shape gives it.
  void oneRotation(GameObject& player);
  void twoRotation(GameObject& player);
  void fourRotation(GameObject& player);
  void fiveRotation(GameObject& player);
  void sixRotation(GameObject& player);
  // Turns the hurdle by `rotation` degrees (-90 clockwise, +90 counter-clockwise) in two halves
  // and carries the figure one cell (`single`) or two.
  void RotateParent(float rotation, GameObject& player, bool single);
  // The timed routine of a turn: the figure's carrying speed and the first half at once, the
  // second half 0.1 seconds later.
  platform::Routine Rotation(float rotation, GameObject* player);

  // Set the orientation flags of every face of the hurdle to the row of an orientation.
  void State1_6();
  void State2_5();
  void State3_8();
  void State4_7();

  // The faces of this hurdle in the order one to eight (missing ones null).
  MoveParent* face(int k) const;
  // Applies the face flags of orientation index `orientation` (1 to 4) to every face.
  void applyOrientation(int orientation);
  // The orientation index (1 to 4) that this face's flags imply when it is face `faceNumber`,
  // or 0 when no flag is set.
  int orientationIndex(int faceNumber) const;
  // The hurdle's shape as the shape flags give it, or nothing when none is set.
  std::optional<HurdleShape> shape() const;
  // Whether the second half of a turn started on this face is still to come.
  bool halfTurnPending() const { return halfTurnPending_; }
  // Whether any face of this hurdle is between the two halves of a turn.
  bool hurdleTurning() const;

 private:
  // The one algorithm of the 32 handlers: a push on face `faceNumber` in direction `push`.
  void pushFace(int faceNumber, FaceDirection push, GameObject& player);
  // The angle of a half turn: half the turn, plus the z term of this face's own rotation
  // against the root (none for a face that is not turned against it).
  float halfTurn(float rotation) const;

  bool halfTurnPending_ = false;
};

}  // namespace game
