#include "hurdles/sweep.h"

#include "game/scene_names.h"

namespace game {

namespace {

// The arms (1 to 4, clockwise) that each shape has.
struct ShapeArms {
  HurdleShape shape;
  std::array<bool, 4> arms;
};
constexpr ShapeArms kShapeArms[] = {
    {HurdleShape::OneSided, {true, false, false, false}},
    {HurdleShape::TwoSided, {true, false, true, false}},  // a straight bar
    {HurdleShape::TwoSidedL, {true, true, false, false}},
    {HurdleShape::ThreeSided, {true, true, true, false}},
    {HurdleShape::FourSided, {true, true, true, true}},
};

bool hasArm(HurdleShape shape, int arm) {
  const int index = ((arm - 1) % 4 + 4) % 4;
  for (const ShapeArms& row : kShapeArms) {
    if (row.shape == shape) return row.arms[static_cast<std::size_t>(index)];
  }
  return false;
}

// The way each of the two swept corners is entered: the ahead arm's corner (-2, 1) and the
// opposite arm's corner (-2, -1). Only the combinations of face and shape that have the arm
// are listed; every other pair is entered inward.
struct CornerEntries {
  int face;
  HurdleShape shape;
  Entry ahead;
  Entry opposite;
};
constexpr Entry F = Entry::Forward, B = Entry::Backward, I = Entry::Inward;
constexpr CornerEntries kCornerEntries[] = {
    {1, HurdleShape::TwoSided, I, B},   {1, HurdleShape::ThreeSided, I, B},
    {1, HurdleShape::FourSided, I, B},  {2, HurdleShape::TwoSided, I, B},
    {4, HurdleShape::FourSided, I, B},  {5, HurdleShape::TwoSided, I, B},
    {5, HurdleShape::FourSided, F, I},  {6, HurdleShape::TwoSided, I, B},
    {6, HurdleShape::ThreeSided, I, B}, {6, HurdleShape::FourSided, I, B},
    {8, HurdleShape::FourSided, F, B},
};

// Face two of a four-armed hurdle enters one corner its own way for two of its directions.
struct CornerException {
  int face;
  HurdleShape shape;
  FaceDirection push;
  bool aheadCorner;  // which of the two corners
  Entry entry;
};
constexpr CornerException kCornerExceptions[] = {
    {2, HurdleShape::FourSided, FaceDirection::Left, false, B},
    {2, HurdleShape::FourSided, FaceDirection::Up, true, F},
};

Entry cornerEntry(int face, HurdleShape shape, FaceDirection push, bool aheadCorner) {
  for (const CornerException& exception : kCornerExceptions) {
    if (exception.face == face && exception.shape == shape && exception.push == push &&
        exception.aheadCorner == aheadCorner) {
      return exception.entry;
    }
  }
  for (const CornerEntries& row : kCornerEntries) {
    if (row.face == face && row.shape == shape) return aheadCorner ? row.ahead : row.opposite;
  }
  return I;
}

// The carry of a face whose hurdle has no shape flag (level data that breaks the rules): the
// face's own turn operation then falls back to these.
constexpr Carry kCarryWithoutShape[8] = {Carry::Single, Carry::Double, Carry::Double,
                                         Carry::None,   Carry::Double, Carry::Single,
                                         Carry::Double, Carry::Double};

bool isOdd(int face) {
  return face % 2 == 1;
}

// The arm of a face and the arms named from it: the turn of an odd face is clockwise, so the
// arm ahead is the next one clockwise; an even face turns the other way.
int armOf(int face) {
  return (face + 1) / 2;
}
int aheadArm(int face) {
  return isOdd(face) ? armOf(face) + 1 : armOf(face) + 3;
}
int oppositeArm(int face) {
  return armOf(face) + 2;
}
int behindArm(int face) {
  return isOdd(face) ? armOf(face) + 3 : armOf(face) + 1;
}

}  // namespace

Vec3 unitStep(FaceDirection direction) {
  switch (direction) {
    case FaceDirection::Down:
      return {0.0f, -1.0f};
    case FaceDirection::Left:
      return {-1.0f, 0.0f};
    case FaceDirection::Up:
      return {0.0f, 1.0f};
    case FaceDirection::Right:
      return {1.0f, 0.0f};
  }
  return {};
}

SweepPlan sweepPlan(int face, std::optional<HurdleShape> shape, FaceDirection push) {
  SweepPlan plan;
  plan.slotCount = face == 1 || face == 2 || face == 5 || face == 6 ? 4 : 3;
  if (face == 7 || face == 8) shape = HurdleShape::FourSided;
  if (!shape) return plan;  // every slot empty

  const bool ahead = hasArm(*shape, aheadArm(face));
  const bool opposite = hasArm(*shape, oppositeArm(face));
  const bool behind = hasArm(*shape, behindArm(face));
  std::size_t slot = 0;
  const auto probe = [&](int s, int f, Entry entry) {
    if (slot < plan.slots.size()) plan.slots[slot++] = SweepProbe{s, f, entry};
  };
  probe(0, 1, Entry::Forward);
  if (!ahead) probe(-1, 1, Entry::Forward);
  if (ahead) {
    probe(-2, 1, cornerEntry(face, *shape, push, true));
    if (!opposite) probe(-2, 0, Entry::Inward);
  }
  if (opposite) {
    probe(-2, -1, cornerEntry(face, *shape, push, false));
    if (!behind) probe(-1, -1, Entry::Backward);
  }
  return plan;
}

Carry carryOf(int face, std::optional<HurdleShape> shape) {
  if (face < 1 || face > 8) return Carry::None;
  if (face == 7 || face == 8) return Carry::Double;
  if (!shape) return kCarryWithoutShape[face - 1];
  return hasArm(*shape, behindArm(face)) ? Carry::Double : Carry::Single;
}

SweepRay placeProbe(const SweepProbe& probe, int face, FaceDirection push, Vec3 facePosition) {
  const Vec3 forward = unitStep(push);
  // A quarter turn counter-clockwise maps (x, y) to (-y, x), clockwise to (y, -x).
  const Vec3 outward = isOdd(face) ? Vec3{-forward.y, forward.x} : Vec3{forward.y, -forward.x};
  const Vec3 target =
      facePosition + outward * static_cast<float>(probe.s) + forward * static_cast<float>(probe.f);
  Vec3 along = forward;
  if (probe.entry == Entry::Backward) along = forward * -1.0f;
  if (probe.entry == Entry::Inward) along = outward * -1.0f;
  SweepRay ray;
  ray.origin = target - along * 0.5f;
  ray.origin.z = 0.0f;
  ray.direction = along;
  return ray;
}

std::optional<platform::RayHit> sweepSees(const std::vector<platform::RayHit>& met) {
  for (const platform::RayHit& hit : met) {
    if (hit.tag() != kTagWater) return hit;
  }
  if (met.empty()) return std::nullopt;
  return met.front();
}

bool sweepRule(const std::optional<platform::RayHit>* slots, int count, bool& doubleJumpCheck) {
  if (count <= 0) {
    doubleJumpCheck = false;
    return true;
  }
  if (slots[0]) {
    // The landing cell holds something: everything met must be water, open or covered.
    for (int i = 0; i < count; ++i) {
      if (slots[i] && slots[i]->tag() != kTagWater) return false;
    }
    doubleJumpCheck = true;
    return true;
  }
  doubleJumpCheck = false;
  // The landing cell is clear: the arms may sweep only over open water.
  for (int i = 1; i < count; ++i) {
    if (slots[i] && (slots[i]->tag() != kTagWater || slots[i]->isTrigger())) return false;
  }
  return true;
}

}  // namespace game
