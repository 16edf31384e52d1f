// The footprints of pushable boxes: their cells around the pivot, the probe pattern each casts
// before it moves, and how many of its water probes decide whether it sinks.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace game {

class Block;

enum class Footprint {
  Box1x1,
  Box1x2,
  Box1x3,
  Box1x4,
  Box1x5,
  Box1x11,
  Box2x1,
  Box2x2,
  Box2x3,
  Box3x1,
  Box3x2,
  Box3x3,
  Box5x5,
  Box4x1,
  Box5x1
};
inline constexpr int kFootprintCount = 15;

// Directions of a push, in the order in which pending pushes are served.
enum class PushDirection { Up, Down, Right, Left };

// One probe of a pattern: origin offset from the box's position, cast in the push direction.
struct FootprintProbe {
  float dx;
  float dy;
  float length;
};

// What a footprint is and does.
struct FootprintInfo {
  Footprint footprint;
  std::string_view name;  // as the footprint flag is named, "box2x3"
  int width;
  int height;
  int minDx, maxDx, minDy, maxDy;  // cells relative to the pivot cell
  bool dryRule;                    // moves only where its probes meet nothing at all
  int sinkProbes;                  // water probes read by the sink check; 0 never sinks
  bool hasPattern;                 // box4x1 and box5x1 refuse every push
};

const FootprintInfo& footprintInfo(Footprint footprint);
// The footprint of a width x height box, if boxes come in that size.
std::optional<Footprint> footprintOfSize(int width, int height);
// The probes that a box of `footprint` casts when pushed `direction`, in casting order.
std::span<const FootprintProbe> probePattern(Footprint footprint, PushDirection direction);

// The footprint named by the first set footprint flag of a box, in the order in which the
// footprint probe tests them (box4x1 and box5x1 last), or nothing.
std::optional<Footprint> footprintOf(const Block& block);
// Sets exactly the flag of `footprint` on the box.
void setFootprint(Block& block, Footprint footprint);

}  // namespace game
