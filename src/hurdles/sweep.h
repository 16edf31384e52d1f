// The sweep clearance checks of a rotating hurdle: which cells a push on one of its faces
// probes before the hurdle turns, how far the pushing figure is carried, and the rule that
// decides from what the probes met whether the turn may happen.
//
// Design note. Every push is described in a frame attached to it, so that one rule serves all
// eight faces, five shapes and four push directions (32 push handlers):
//  - forward (f) runs along the push, which is the pushed face's orientation flag;
//  - outward (s) runs along the pushed arm, from the pivot towards it: the push turned a quarter
//    counter-clockwise for an odd face (one, three, five, seven), clockwise for an even one.
// In that frame the pushed arm stands at (0, 0), the pivot at (-1, 0) and the pushing figure at
// (0, -1). The other arms are named by where they stand: the ahead arm (-1, 1) is the one the
// pushed arm turns into, the opposite arm (-2, 0), and the behind arm (-1, -1) the one the turn
// carries into the pushed arm's cell. The cells to probe follow from the arms present:
//  1. the landing cell (0, 1), entered forward, always, in slot 1: the corner that the pushed
//     arm sweeps and the cell where a double carry ends;
//  2. without an ahead arm, the pushed arm's destination (-1, 1), entered forward;
//  3. with an ahead arm, the corner it sweeps (-2, 1), and, without an opposite arm, its
//     destination (-2, 0), entered inward;
//  4. with an opposite arm, the corner it sweeps (-2, -1), and, without a behind arm, its
//     destination (-1, -1), entered backward;
//  5. the behind arm sweeps the pushing figure's own cell and needs no probe; where it exists
//     the figure is carried two cells, over the pushed arm's old cell into the landing cell.
// Each probe is half a cell long: it starts on the midpoint of the edge through which it enters
// its cell and ends at the cell's centre. Only the way the two swept corners are entered does
// not follow from the frame; it is kept as data beside the rule.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "engine/math.h"
#include "engine/physics.h"

namespace game {

using platform::Vec3;

// The shapes of a hurdle, as its faces' shape flags name them.
enum class HurdleShape { OneSided, TwoSided, TwoSidedL, ThreeSided, FourSided };

// The way a figure must move to push a face, in the order in which a face's orientation flags
// are read: downMove, leftMove, upMove, rightMove.
enum class FaceDirection { Down, Left, Up, Right };

// The way a probe runs through its cell: forward, backward (against the push), or inward
// (towards the pivot's side, against outward).
enum class Entry { Forward, Backward, Inward };

// How far a turn carries the pushing figure; None is a turn of nothing at all.
enum class Carry { None, Single, Double };

// One probe in the push frame: the cell it looks into and the way it enters that cell.
struct SweepProbe {
  int s = 0;
  int f = 0;
  Entry entry = Entry::Forward;
  bool operator==(const SweepProbe&) const = default;
};

// The probes of one push in slot order. Faces one, two, five and six fill four slots, faces
// three, four, seven and eight three; a slot left over holds no probe and never blocks.
struct SweepPlan {
  std::array<std::optional<SweepProbe>, 4> slots;
  int slotCount = 4;
};

// The probes of a push on face `face` (1 to 8) of a hurdle of `shape` in direction `push`.
// With no shape, faces one to six probe nothing; faces seven and eight always probe as the
// four-armed hurdle that alone has them.
SweepPlan sweepPlan(int face, std::optional<HurdleShape> shape, FaceDirection push);

// How far a turn by face `face` of a hurdle of `shape` carries the pushing figure.
Carry carryOf(int face, std::optional<HurdleShape> shape);

// The unit step of a direction.
Vec3 unitStep(FaceDirection direction);

// A probe placed in the world, for a face at `facePosition`: where the ray starts, which way it
// runs, and its length.
struct SweepRay {
  Vec3 origin;
  Vec3 direction;
  float length = 0.5f;
};
SweepRay placeProbe(const SweepProbe& probe, int face, FaceDirection push, Vec3 facePosition);

// What a sweep probe reports of everything it met (`met`, nearest first): what stands in its
// cell, over any water beneath. A box that lies partly over water meets the probe behind the
// water's own collider, and the arm must not come to rest inside it nor carry the figure there.
std::optional<platform::RayHit> sweepSees(const std::vector<platform::RayHit>& met);

// The sweep rule over the results of the filled slots (slot 1 first). Answers whether the turn
// may happen, and updates `doubleJumpCheck`: true when slot 1 met water and the rule passed,
// false when slot 1 met nothing, unchanged when slot 1 met something and the rule failed.
bool sweepRule(const std::optional<platform::RayHit>* slots, int count, bool& doubleJumpCheck);

}  // namespace game
