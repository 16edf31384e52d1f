/*
 * Turns a hurdle with up to eight faces when a figure pushes against one of them, and opens the
 * water cells that its faces cover. CheckNext combines the figure's face flag with this face's
 * orientation flag to pick a handler, and the handlers all lead to pushFace, which probes the
 * swept cells, refuses the push or records the hurdle for undo, starts the turn and rewrites the
 * orientation flags. The turn runs as a routine that outlives the push, so the flags already
 * describe the new orientation while the hurdle stands half turned; halfTurnPending_ covers that
 * gap by making CheckNext refuse. The contact callbacks set onWater and the sweep check sets
 * doubleJumpCheck, and pushFace reads both before it changes anything.
 */
#include "hurdles/move_parent.h"

#include <cmath>
#include <sstream>

#include "game/scene_names.h"
#include "engine/engine.h"
#include "engine/feedback.h"
#include "engine/graphics.h"
#include "engine/physics.h"
#include "store/services.h"
#include "player/move.h"
#include "undo/undo.h"

namespace game {

namespace {

// The figure crosses the swept cells quickly; it goes back to walking speed when it arrives.
constexpr float kCarrySpeed = 15.0f;
// The two halves of a turn are this many seconds apart.
constexpr float kHalfTurnGap = 0.1f;

// Marks a face as between the halves of its turn for as long as the turn routine lives: the
// mark goes when the routine ends, whether it finishes or is ended early.
class HalfTurnMark {
 public:
  explicit HalfTurnMark(bool& mark) : mark_(mark) { mark_ = true; }
  ~HalfTurnMark() { mark_ = false; }
  // A copy would clear the shared flag when it was destroyed, while the turn was still under way,
  // so copying is ruled out.
  HalfTurnMark(const HalfTurnMark&) = delete;
  HalfTurnMark& operator=(const HalfTurnMark&) = delete;

 private:
  // Refers to the face's own flag, so the face has to outlive the routine that holds this mark.
  bool& mark_;
};

}  // namespace

// Looks up the undo history on the puzzle grid. Without a grid or its Undo component the pointer
// stays null, and UndoSave then records nothing while the hurdle still turns.
void MoveParent::start() {
  GameObject* grid = engine().find(kPuzzleGrid);
  undo = grid ? grid->getComponent<Undo>() : nullptr;
}

// Runs for as long as the contact lasts and sets the same values again each time, which is
// harmless. While onWater is set, pushFace refuses pushes on this face.
void MoveParent::onContactStay(platform::BoxCollider2D& other) {
  if (other.gameObject().tag() != kTagWater) return;
  if (auto* water = other.gameObject().getComponent<platform::BoxCollider2D>()) {
    water->setTrigger(true);
  }
  onWater = true;
}

// Reverses onContactStay: the water's collider stops being a trigger and onWater no longer makes
// pushFace refuse.
void MoveParent::onContactExit(platform::BoxCollider2D& other) {
  if (other.gameObject().tag() != kTagWater) return;
  if (auto* water = other.gameObject().getComponent<platform::BoxCollider2D>()) {
    water->setTrigger(false);
  }
  onWater = false;
}

// Turns a contact into one handler call, or into nothing when the figure has no Move, no face flag
// is set or this face has no orientation flag. A refusal here leaves the hurdle, the figure and
// the undo history untouched.
void MoveParent::CheckNext(GameObject& player) {
  // A push that finds the hurdle between the two halves of a turn is refused like a wall.
  if (hurdleTurning()) return;
  const auto* figure = player.getComponent<Move>();
  if (!figure) return;
  const bool faceFlags[8] = {figure->one,  figure->two, figure->three, figure->four,
                             figure->five, figure->six, figure->seven, figure->eight};
  int faceNumber = 0;
  // The lowest numbered flag wins: the loop stops as soon as faceNumber is no longer 0, so with
  // flags two and five both set the push counts for face 2.
  for (int k = 1; k <= 8 && faceNumber == 0; ++k) {
    if (faceFlags[k - 1]) faceNumber = k;
  }
  if (faceNumber == 0) return;
  int direction = -1;
  // These numbers are the columns of kHandlers, so their order must stay down, left, up, right.
  // With several flags set the first in this order decides, and orientationIndex follows the same
  // order.
  if (downMove) {
    direction = 0;
  } else if (leftMove) {
    direction = 1;
  } else if (upMove) {
    direction = 2;
  } else if (rightMove) {
    direction = 3;
  }
  if (direction < 0) return;

  // The handler named by face and direction, for faces one to eight and the directions in
  // the order of the orientation flags.
  using Handler = void (*)(MoveParent&, GameObject&);
  // Rows are faces one to eight, columns the directions 0 to 3. A push on face 4 with leftMove set
  // reads kHandlers[3][1], which calls fourleftMove and so pushFace(4, FaceDirection::Left, ...).
  // The lambdas capture nothing, which lets them convert to plain function pointers.
  static constexpr Handler kHandlers[8][4] = {
      {[](MoveParent& face, GameObject& figure) { face.onedownMove(figure); },
       [](MoveParent& face, GameObject& figure) { face.oneleftMove(figure); },
       [](MoveParent& face, GameObject& figure) { face.oneupMove(figure); },
       [](MoveParent& face, GameObject& figure) { face.onerightMove(figure); }},
      {[](MoveParent& face, GameObject& figure) { face.twodownMove(figure); },
       [](MoveParent& face, GameObject& figure) { face.twoleftMove(figure); },
       [](MoveParent& face, GameObject& figure) { face.twoupMove(figure); },
       [](MoveParent& face, GameObject& figure) { face.tworightMove(figure); }},
      {[](MoveParent& face, GameObject& figure) { face.threedownMove(figure); },
       [](MoveParent& face, GameObject& figure) { face.threeleftMove(figure); },
       [](MoveParent& face, GameObject& figure) { face.threeupMove(figure); },
       [](MoveParent& face, GameObject& figure) { face.threerightMove(figure); }},
      {[](MoveParent& face, GameObject& figure) { face.fourdownMove(figure); },
       [](MoveParent& face, GameObject& figure) { face.fourleftMove(figure); },
       [](MoveParent& face, GameObject& figure) { face.fourupMove(figure); },
       [](MoveParent& face, GameObject& figure) { face.fourrightMove(figure); }},
      {[](MoveParent& face, GameObject& figure) { face.fivedownMove(figure); },
       [](MoveParent& face, GameObject& figure) { face.fiveleftMove(figure); },
       [](MoveParent& face, GameObject& figure) { face.fiveupMove(figure); },
       [](MoveParent& face, GameObject& figure) { face.fiverightMove(figure); }},
      {[](MoveParent& face, GameObject& figure) { face.sixdownMove(figure); },
       [](MoveParent& face, GameObject& figure) { face.sixleftMove(figure); },
       [](MoveParent& face, GameObject& figure) { face.sixupMove(figure); },
       [](MoveParent& face, GameObject& figure) { face.sixrightMove(figure); }},
      {[](MoveParent& face, GameObject& figure) { face.sevendownMove(figure); },
       [](MoveParent& face, GameObject& figure) { face.sevenleftMove(figure); },
       [](MoveParent& face, GameObject& figure) { face.sevenupMove(figure); },
       [](MoveParent& face, GameObject& figure) { face.sevenrightMove(figure); }},
      {[](MoveParent& face, GameObject& figure) { face.eightdownMove(figure); },
       [](MoveParent& face, GameObject& figure) { face.eightleftMove(figure); },
       [](MoveParent& face, GameObject& figure) { face.eightupMove(figure); },
       [](MoveParent& face, GameObject& figure) { face.eightrightMove(figure); }},
  };
  kHandlers[faceNumber - 1][direction](*this, player);
}

// --- The 32 push handlers ---

void MoveParent::onedownMove(GameObject& player) {
  // The handlers only fix a face number and a direction. Calling one directly skips the check for
  // a turn in progress that CheckNext makes.
  pushFace(1, FaceDirection::Down, player);
}
void MoveParent::oneleftMove(GameObject& player) {
  pushFace(1, FaceDirection::Left, player);
}
void MoveParent::oneupMove(GameObject& player) {
  pushFace(1, FaceDirection::Up, player);
}
void MoveParent::onerightMove(GameObject& player) {
  pushFace(1, FaceDirection::Right, player);
}
void MoveParent::twodownMove(GameObject& player) {
  pushFace(2, FaceDirection::Down, player);
}
void MoveParent::twoleftMove(GameObject& player) {
  pushFace(2, FaceDirection::Left, player);
}
void MoveParent::twoupMove(GameObject& player) {
  pushFace(2, FaceDirection::Up, player);
}
void MoveParent::tworightMove(GameObject& player) {
  pushFace(2, FaceDirection::Right, player);
}
void MoveParent::threedownMove(GameObject& player) {
  pushFace(3, FaceDirection::Down, player);
}
void MoveParent::threeleftMove(GameObject& player) {
  pushFace(3, FaceDirection::Left, player);
}
void MoveParent::threeupMove(GameObject& player) {
  pushFace(3, FaceDirection::Up, player);
}
void MoveParent::threerightMove(GameObject& player) {
  pushFace(3, FaceDirection::Right, player);
}
void MoveParent::fourdownMove(GameObject& player) {
  pushFace(4, FaceDirection::Down, player);
}
void MoveParent::fourleftMove(GameObject& player) {
  pushFace(4, FaceDirection::Left, player);
}
void MoveParent::fourupMove(GameObject& player) {
  pushFace(4, FaceDirection::Up, player);
}
void MoveParent::fourrightMove(GameObject& player) {
  pushFace(4, FaceDirection::Right, player);
}
void MoveParent::fivedownMove(GameObject& player) {
  pushFace(5, FaceDirection::Down, player);
}
void MoveParent::fiveleftMove(GameObject& player) {
  pushFace(5, FaceDirection::Left, player);
}
void MoveParent::fiveupMove(GameObject& player) {
  pushFace(5, FaceDirection::Up, player);
}
void MoveParent::fiverightMove(GameObject& player) {
  pushFace(5, FaceDirection::Right, player);
}
void MoveParent::sixdownMove(GameObject& player) {
  pushFace(6, FaceDirection::Down, player);
}
void MoveParent::sixleftMove(GameObject& player) {
  pushFace(6, FaceDirection::Left, player);
}
void MoveParent::sixupMove(GameObject& player) {
  pushFace(6, FaceDirection::Up, player);
}
void MoveParent::sixrightMove(GameObject& player) {
  pushFace(6, FaceDirection::Right, player);
}
void MoveParent::sevendownMove(GameObject& player) {
  pushFace(7, FaceDirection::Down, player);
}
void MoveParent::sevenleftMove(GameObject& player) {
  pushFace(7, FaceDirection::Left, player);
}
void MoveParent::sevenupMove(GameObject& player) {
  pushFace(7, FaceDirection::Up, player);
}
void MoveParent::sevenrightMove(GameObject& player) {
  pushFace(7, FaceDirection::Right, player);
}
void MoveParent::eightdownMove(GameObject& player) {
  pushFace(8, FaceDirection::Down, player);
}
void MoveParent::eightleftMove(GameObject& player) {
  pushFace(8, FaceDirection::Left, player);
}
void MoveParent::eightupMove(GameObject& player) {
  pushFace(8, FaceDirection::Up, player);
}
void MoveParent::eightrightMove(GameObject& player) {
  pushFace(8, FaceDirection::Right, player);
}

// Carries out one push from probing to the new flags. The order matters: the probes and the undo
// record need the hurdle as it stands before the turn, and the flags change only once the push has
// been accepted.
void MoveParent::pushFace(int faceNumber, FaceDirection push, GameObject& player) {
  // 1. Probe the cells of the sweep, skipping every collider of this hurdle; a probe sees what
  //    stands in its cell, even over water.
  const SweepPlan plan = sweepPlan(faceNumber, shape(), push);
  // One entry per slot of the plan, which therefore may hold at most four. A slot that the plan
  // leaves out keeps its empty entry.
  std::optional<RayHit> hits[4];
  for (std::size_t slot = 0; slot < plan.slots.size(); ++slot) {
    if (!plan.slots[slot]) continue;
    const SweepRay ray = placeProbe(*plan.slots[slot], faceNumber, push, gameObject().position());
    hits[slot] =
        sweepSees(engine().physics().raycastAll(ray.origin, ray.direction, ray.length, parent));
  }
  // 2. The sweep rule, over four slots or three.
  const bool clear = plan.slotCount == 4 ? fourRayCast(hits[0], hits[1], hits[2], hits[3])
                                         : threeRayCast(hits[0], hits[1], hits[2]);
  // 3. Refusals: something in the way, this face lying on water, or a double carry that would
  //    land the figure on water.
  const Carry carry = carryOf(faceNumber, shape());
  // doubleJumpCheck is fresh here because the sweep check above has just written it. Water in the
  // landing cell stops only a double carry through this test; a single carry is left to the sweep
  // rule's verdict.
  if (!clear || onWater || (carry == Carry::Double && doubleJumpCheck)) return;

  // 4. Record, turn, and give every face the flags of the new orientation.
  const int before = orientationIndex(faceNumber);
  // Must come before the turn starts, since it stores the root's present rotation along with the
  // old orientation index.
  UndoSave(before);
  // Odd faces turn by -90 degrees and even faces by +90, which the calculation of the new
  // orientation below relies on. Faces 3, 7 and 8 pass false for single, so they carry the figure
  // two cells whatever the shape; the others ask carryOf.
  switch (faceNumber) {
    case 1:
      oneRotation(player);
      break;
    case 2:
      twoRotation(player);
      break;
    case 3:
      RotateParent(-90.0f, player, false);
      break;
    case 4:
      fourRotation(player);
      break;
    case 5:
      fiveRotation(player);
      break;
    case 6:
      sixRotation(player);
      break;
    case 7:
      RotateParent(-90.0f, player, false);
      break;
    default:
      RotateParent(90.0f, player, false);
      break;
  }
  // An odd face turns the hurdle clockwise (arm 1 one quarter further round), an even face back.
  const int after = faceNumber % 2 == 1 ? before % 4 + 1 : (before + 2) % 4 + 1;
  // The index runs from 1 to 4 and wraps. An odd face takes 2 to 2 % 4 + 1 = 3 and 4 back to 1; an
  // even face takes 3 to (3 + 2) % 4 + 1 = 2 and 1 round to 4.
  switch (after) {
    case 1:
      State4_7();
      break;
    case 2:
      State2_5();
      break;
    case 3:
      State3_8();
      break;
    default:
      State1_6();
      break;
  }
}

// --- The sweep rule ---

bool MoveParent::fourRayCast(const std::optional<RayHit>& hit, const std::optional<RayHit>& hit1,
                             const std::optional<RayHit>& hit2, const std::optional<RayHit>& hit3) {
  const std::optional<RayHit> slots[4] = {hit, hit1, hit2, hit3};
  // Passes the member itself, so that the check leaves its finding about water in doubleJumpCheck
  // for pushFace to read.
  return sweepRule(slots, 4, doubleJumpCheck);
}

bool MoveParent::threeRayCast(const std::optional<RayHit>& hit, const std::optional<RayHit>& hit1,
                              const std::optional<RayHit>& hit2) {
  const std::optional<RayHit> slots[3] = {hit, hit1, hit2};
  return sweepRule(slots, 3, doubleJumpCheck);
}

// --- Record and turn ---

void MoveParent::UndoSave(int i) {
  std::ostringstream angle;
  angle << gameObject().rotation();
  engine().services().log(angle.str());
  // Missing undo or root means no record, but the caller goes on with the turn.
  if (!undo || !parent) return;
  // The colour recorded is that of the root's first child; a hurdle without that child or its
  // sprite is recorded with a default colour.
  GameObject* look = parent->child(0);
  const auto* sprite = look ? look->getComponent<platform::Sprite>() : nullptr;
  undo->Save_Player_Box_Hurdle_Value(parent, {}, false, false, 0,
                                     sprite ? sprite->colour : platform::Colour{},
                                     parent->rotation(), i);
}

void MoveParent::oneRotation(GameObject& player) {
  // Anything but Carry::Single counts as a double carry here, also when the shape gives no carry
  // at all. Faces two, five and six work the same way; fourRotation tests for Carry::None first.
  RotateParent(-90.0f, player, carryOf(1, shape()) == Carry::Single);
}

void MoveParent::twoRotation(GameObject& player) {
  RotateParent(90.0f, player, carryOf(2, shape()) == Carry::Single);
}

void MoveParent::fourRotation(GameObject& player) {
  const Carry carry = carryOf(4, shape());
  if (carry == Carry::None) return;  // no shape flag: nothing turns
  RotateParent(90.0f, player, carry == Carry::Single);
}

void MoveParent::fiveRotation(GameObject& player) {
  RotateParent(-90.0f, player, carryOf(5, shape()) == Carry::Single);
}

void MoveParent::sixRotation(GameObject& player) {
  RotateParent(90.0f, player, carryOf(6, shape()) == Carry::Single);
}

// Starts the timed turn, sends the figure on its way and reports both to the feedback. The root's
// rotation is read before the routine starts, because the first half of the turn changes it.
void MoveParent::RotateParent(float rotation, GameObject& player, bool single) {
  // What the turn is reported with: the hurdle as it stood, and the figure's way through.
  const float turnedFrom = parent ? parent->rotation() : 0.0f;
  // Taken before the jump, so that the report holds the place where the figure stood when it
  // pushed.
  const platform::Vec3 carriedFrom = player.position();
  startRoutine(Rotation(rotation, &player));
  auto* figure = player.getComponent<Move>();
  if (single) {
    engine().services().log("Single");
    if (figure) figure->SingleJump();
  } else {
    engine().services().log("Double");
    if (figure) figure->DoubleJump();
  }
  if (parent) {
    // The report is completed through the returned reference, so the fields below belong to this
    // same event.
    platform::FeedbackEvent& turn =
        engine().feedback().report(platform::Cue::Turn, *parent, {0.0f, 0.0f, rotation});
    turn.rotation = turnedFrom;
    turn.carried = player.ref();
    turn.carriedFrom = carriedFrom;
    // Read after SingleJump or DoubleJump, so that it reflects the carry just begun. A figure
    // without a Move is reported as staying where it was.
    turn.carriedTo = figure ? figure->destination : carriedFrom;
  }
}

// For a face that lies at 0 degrees against the root, a turn of -90 gives -45 for each half. For a
// face at 90 degrees against it, the added term is sin(45 degrees), about 0.71, so a turn of +90
// gives about 45.71.
float MoveParent::halfTurn(float rotation) const {
  // The z term of the face's rotation against the root, taken as a quaternion: sin(angle / 2).
  const float against = parent ? gameObject().rotation() - parent->rotation() : 0.0f;
  // The sine takes radians, while the rotations are kept in degrees. The term is a plain number
  // between -1 and 1 that is added to the degrees as it is.
  const double radians = static_cast<double>(against) * 3.14159265358979323846 / 180.0;
  return rotation / 2.0f + static_cast<float>(std::sin(radians / 2.0));
}

platform::Routine MoveParent::Rotation(float rotation, GameObject* player) {
  // Lives in the coroutine's frame across the wait, so halfTurnPending_ stays set until the second
  // half is done or the routine is destroyed.
  const HalfTurnMark mark(halfTurnPending_);
  // The figure is used only before the wait, so the second half does not depend on it still being
  // there.
  if (auto* figure = player ? player->getComponent<Move>() : nullptr) figure->speed = kCarrySpeed;
  if (parent) parent->setRotation(parent->rotation() + halfTurn(rotation));
  co_await platform::waitSeconds(kHalfTurnGap);
  // Reads the root's rotation afresh and adds to it, instead of setting an angle worked out before
  // the wait. From 0 with a plain face and -90, the first half leads to -45 and this one to -90.
  if (parent) parent->setRotation(parent->rotation() + halfTurn(rotation));
}

// --- Orientation ---

MoveParent* MoveParent::face(int k) const {
  // Built from the named pointers at each call, so it follows later changes to them. A k outside 1
  // to 8 gives null, the same answer as a missing face, and callers have to test for it.
  MoveParent* const faces[8] = {one, two, three, four, five, six, seven, eight};
  return k >= 1 && k <= 8 ? faces[k - 1] : nullptr;
}

// Writes all four flags of a face, so nothing of the old orientation is left behind. Faces that
// the hurdle lacks are skipped, but their rows still count, which keeps flags[k - 1] in step with
// face k.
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
  // The index is the one pushFace computes and orientationIndex returns. The switch in pushFace
  // pairs the same numbers with these four methods, so the two must change together.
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

// Works backwards from the flags: it tries the four orientations and returns the first in which
// this face would have the direction it has now. A face number outside 1 to 8 gives 0, as does a
// face without flags.
int MoveParent::orientationIndex(int faceNumber) const {
  if (faceNumber < 1 || faceNumber > 8) return 0;
  const hurdlesBool own{downMove, leftMove, upMove, rightMove};
  for (int o = 1; o <= 4; ++o) {
    // Row faceNumber - 1 is this face's entry in the table for orientation o, the same entry that
    // applyOrientation copies to it.
    const hurdlesBool expected =
        faceFlagsForOrientation(o)[static_cast<std::size_t>(faceNumber - 1)];
    // The first set flag decides, as it decides the push direction.
    const bool matches = own.downMove    ? expected.downMove
                         : own.leftMove  ? expected.leftMove
                         : own.upMove    ? expected.upMove
                         : own.rightMove ? expected.rightMove
                                         : false;
    if (matches) return o;
  }
  return 0;
}

// The flags are tested in a fixed order, so if more than one were set the first would decide.
// sweepPlan and carryOf take the result as it is, including an empty one.
std::optional<HurdleShape> MoveParent::shape() const {
  if (oneSided) return HurdleShape::OneSided;
  if (twoSided) return HurdleShape::TwoSided;
  if (twoSidedL) return HurdleShape::TwoSidedL;
  if (threeSided) return HurdleShape::ThreeSided;
  if (fourSided) return HurdleShape::FourSided;
  return std::nullopt;
}

// The routine marks only the face that was pushed, yet the whole hurdle moves, so the other faces
// have to be asked too. This face's own mark is tested first and needs no pointer to itself.
bool MoveParent::hurdleTurning() const {
  if (halfTurnPending_) return true;
  for (int k = 1; k <= 8; ++k) {
    if (const MoveParent* other = face(k); other && other->halfTurnPending_) return true;
  }
  return false;
}

}  // namespace game
