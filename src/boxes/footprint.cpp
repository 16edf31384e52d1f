/*
 * Holds the data that tells boxes of different sizes apart, and links it to the flags on Block.
 * One table gives each footprint's cells and rules, a second the probes cast for each push
 * direction, and flagOf ties a footprint to its flag. Block::Valid goes through them in turn:
 * footprintOf finds the footprint from the flags, footprintInfo gives its rules and probePattern
 * the rays to cast. The tables must agree with each other on where the pivot lies, and with the
 * figure placements in Block::BoxMove.
 */
#include "boxes/footprint.h"

#include "boxes/block.h"

namespace game {

namespace {

// Rows stand in the order of the enum, because footprintInfo uses the enum value as the index. The
// four offsets span the cells around the pivot: box2x3 has dx -1 to 0 and dy -1 to 1, so its pivot
// is the middle cell of the right column. Width is maxDx - minDx + 1, here 2, and height likewise
// 3.
constexpr FootprintInfo kFootprints[kFootprintCount] = {
    {Footprint::Box1x1, "box1x1", 1, 1, 0, 0, 0, 0, false, 1, true},
    {Footprint::Box1x2, "box1x2", 1, 2, 0, 0, 0, 1, false, 2, true},
    {Footprint::Box1x3, "box1x3", 1, 3, 0, 0, -1, 1, false, 3, true},
    {Footprint::Box1x4, "box1x4", 1, 4, 0, 0, 0, 3, false, 0, true},
    {Footprint::Box1x5, "box1x5", 1, 5, 0, 0, 0, 4, true, 0, true},
    {Footprint::Box1x11, "box1x11", 1, 11, 0, 0, -5, 5, true, 0, true},
    {Footprint::Box2x1, "box2x1", 2, 1, -1, 0, 0, 0, false, 2, true},
    {Footprint::Box2x2, "box2x2", 2, 2, -1, 0, -1, 0, false, 4, true},
    {Footprint::Box2x3, "box2x3", 2, 3, -1, 0, -1, 1, false, 6, true},
    {Footprint::Box3x1, "box3x1", 3, 1, -1, 1, 0, 0, false, 3, true},
    {Footprint::Box3x2, "box3x2", 3, 2, -1, 1, -1, 0, false, 6, true},
    {Footprint::Box3x3, "box3x3", 3, 3, -1, 1, -1, 1, false, 9, true},
    {Footprint::Box5x5, "box5x5", 5, 5, -2, 2, -2, 2, true, 0, true},
    // No pattern: the pivot is the leftmost cell.
    {Footprint::Box4x1, "box4x1", 4, 1, 0, 3, 0, 0, false, 0, false},
    {Footprint::Box5x1, "box5x1", 5, 1, 0, 4, 0, 0, false, 0, false},
};

// The probe patterns, one row per footprint with its up, down, right and left probes in casting
// order. Each probe is (dx, dy, length) from the box's position.
struct PatternRow {
  // Matched by value in probePattern, so the order of these rows is free, unlike that of
  // kFootprints.
  Footprint footprint;
  std::vector<FootprintProbe> up, down, right, left;
};

const std::vector<PatternRow>& patterns() {
  // Each side has one probe per cell along it, so box2x3 casts two up and three to the right.
  // Cells are one unit wide: box1x3 pushed up starts at 1.5, the edge of its top cell, and reaches
  // 2, the centre of the next. Some probes start at a cell's centre with length 1 and end at the
  // same place, as box2x1 does to the left, from -1 to -2.
  static const std::vector<PatternRow> rows = {
      {Footprint::Box1x1,
       {{0, 0.5f, 0.5f}},
       {{0, -0.5f, 0.5f}},
       {{0.5f, 0, 0.5f}},
       {{-0.5f, 0, 0.5f}}},
      {Footprint::Box1x2,
       {{0, 1, 1}},
       {{0, -0.5f, 0.5f}},
       {{0.5f, 0, 0.5f}, {0.5f, 1, 0.5f}},
       {{-0.5f, 0, 0.5f}, {-0.5f, 1, 0.5f}}},
      {Footprint::Box1x3,
       {{0, 1.5f, 0.5f}},
       {{0, -1.5f, 0.5f}},
       {{0.5f, 0, 0.5f}, {0.5f, 1, 0.5f}, {0.5f, -1, 0.5f}},
       {{-0.5f, 0, 0.5f}, {-0.5f, 1, 0.5f}, {-0.5f, -1, 0.5f}}},
      {Footprint::Box1x4,
       {{0, 3.5f, 0.5f}},
       {{0, -0.5f, 0.5f}},
       {{0.5f, 0, 0.5f}, {0.5f, 1, 0.5f}, {0.5f, 2, 0.5f}, {0.5f, 3, 0.5f}},
       {{-0.5f, 0, 0.5f}, {-0.5f, 1, 0.5f}, {-0.5f, 2, 0.5f}, {-0.5f, 3, 0.5f}}},
      {Footprint::Box1x5,
       {{0, 4.5f, 0.5f}},
       {{0, -0.5f, 0.5f}},
       {{0.5f, 0, 0.5f}, {0.5f, 1, 0.5f}, {0.5f, 2, 0.5f}, {0.5f, 3, 0.5f}, {0.5f, 4, 0.5f}},
       {{-0.5f, 0, 0.5f}, {-0.5f, 1, 0.5f}, {-0.5f, 2, 0.5f}, {-0.5f, 3, 0.5f}, {-0.5f, 4, 0.5f}}},
      {Footprint::Box1x11,
       {{0, 5.5f, 0.5f}},
       {{0, -5.5f, 0.5f}},
       {{0.5f, 0, 0.5f},
        {0.5f, 1, 0.5f},
        {0.5f, 2, 0.5f},
        {0.5f, 3, 0.5f},
        {0.5f, 4, 0.5f},
        {0.5f, 5, 0.5f},
        {0.5f, -1, 0.5f},
        {0.5f, -2, 0.5f},
        {0.5f, -3, 0.5f},
        {0.5f, -4, 0.5f},
        {0.5f, -5, 0.5f}},
       {{-0.5f, 0, 0.5f},
        {-0.5f, 1, 0.5f},
        {-0.5f, 2, 0.5f},
        {-0.5f, 3, 0.5f},
        {-0.5f, 4, 0.5f},
        {-0.5f, 5, 0.5f},
        {-0.5f, -1, 0.5f},
        {-0.5f, -2, 0.5f},
        {-0.5f, -3, 0.5f},
        {-0.5f, -4, 0.5f},
        {-0.5f, -5, 0.5f}}},
      {Footprint::Box2x1,
       {{0, 0.5f, 0.5f}, {-1, 0.5f, 0.5f}},
       {{0, -0.5f, 0.5f}, {-1, -0.5f, 0.5f}},
       {{0.5f, 0, 0.5f}},
       {{-1, 0, 1}}},
      {Footprint::Box2x2,
       {{0, 0.5f, 0.5f}, {-1, 0.5f, 0.5f}},
       {{0, -1, 1}, {-1, -1, 1}},
       {{0.5f, 0, 0.5f}, {0.5f, -1, 0.5f}},
       {{-1, 0, 1}, {-1, -1, 1}}},
      {Footprint::Box2x3,
       {{0, 1, 1}, {-1, 1, 1}},
       {{0, -1, 1}, {-1, -1, 1}},
       {{0.5f, 0, 0.5f}, {0.5f, -1, 0.5f}, {0.5f, 1, 0.5f}},
       {{-1, 0, 1}, {-1, -1, 1}, {-1, 1, 1}}},
      {Footprint::Box3x1,
       {{0, 0.5f, 0.5f}, {-1, 0.5f, 0.5f}, {1, 0.5f, 0.5f}},
       {{0, -0.5f, 0.5f}, {-1, -0.5f, 0.5f}, {1, -0.5f, 0.5f}},
       {{1.5f, 0, 0.5f}},
       {{-1.5f, 0, 0.5f}}},
      {Footprint::Box3x2,
       {{0, 0.5f, 0.5f}, {-1, 0.5f, 0.5f}, {1, 0.5f, 0.5f}},
       {{0, -1.5f, 0.5f}, {-1, -1.5f, 0.5f}, {1, -1.5f, 0.5f}},
       {{1.5f, 0, 0.5f}, {1.5f, -1, 0.5f}},
       {{-1.5f, 0, 0.5f}, {-1.5f, -1, 0.5f}}},
      {Footprint::Box3x3,
       {{0, 1.5f, 0.5f}, {-1, 1.5f, 0.5f}, {1, 1.5f, 0.5f}},
       {{0, -1.5f, 1}, {-1, -1.5f, 1}, {1, -1.5f, 0.5f}},
       {{1.5f, 0, 0.5f}, {1.5f, 1, 0.5f}, {1.5f, -1, 0.5f}},
       {{-1.5f, 0, 1}, {-1.5f, -1, 1}, {-1.5f, 1, 0.5f}}},
      {Footprint::Box5x5,
       {{0, 2.5f, 0.5f}, {-1, 2.5f, 0.5f}, {1, 2.5f, 0.5f}, {-2, 2.5f, 0.5f}, {2, 2.5f, 0.5f}},
       {{0, -2.5f, 0.5f}, {-1, -2.5f, 0.5f}, {1, -2.5f, 0.5f}, {-2, -2.5f, 0.5f}, {2, -2.5f, 0.5f}},
       {{2.5f, 0, 0.5f}, {2.5f, 1, 0.5f}, {2.5f, -1, 0.5f}, {2.5f, -2, 0.5f}, {2.5f, 2, 0.5f}},
       {{-2.5f, 0, 0.5f},
        {-2.5f, 1, 0.5f},
        {-2.5f, -1, 0.5f},
        {-2.5f, -2, 0.5f},
        {-2.5f, 2, 0.5f}}},
  };
  // Built on the first call and kept until the program ends, so the spans that probePattern hands
  // out stay valid.
  return rows;
}

}  // namespace

const FootprintInfo& footprintInfo(Footprint footprint) {
  // No range check: the value must be one of the enum's own.
  return kFootprints[static_cast<int>(footprint)];
}

std::optional<Footprint> footprintOfSize(int width, int height) {
  for (const FootprintInfo& info : kFootprints) {
    // Width comes first: 2 by 3 gives Box2x3 and 3 by 2 gives Box3x2, while 4 by 4 gives nothing.
    // No two rows share a size, so the first match is the only one. Sizes that refuse every push,
    // such as 4 by 1, are found too.
    if (info.width == width && info.height == height) return info.footprint;
  }
  return std::nullopt;
}

std::span<const FootprintProbe> probePattern(Footprint footprint, PushDirection direction) {
  for (const PatternRow& row : patterns()) {
    if (row.footprint != footprint) continue;
    switch (direction) {
      case PushDirection::Up:
        // The span is a view into the static table, not a copy.
        return row.up;
      case PushDirection::Down:
        return row.down;
      case PushDirection::Right:
        return row.right;
      case PushDirection::Left:
        return row.left;
    }
  }
  // Reached for box4x1 and box5x1, which have no row. An empty pattern hits nothing and would read
  // as a free way, so Block::Valid tests hasPattern before it asks for probes.
  return {};
}

namespace {

bool* flagOf(Block& block, Footprint footprint) {
  // A new footprint needs a case here as well as a higher kFootprintCount: footprintOf and
  // setFootprint walk all values up to that count and dereference the result.
  switch (footprint) {
    case Footprint::Box1x1:
      return &block.box1x1;
    case Footprint::Box1x2:
      return &block.box1x2;
    case Footprint::Box1x3:
      return &block.box1x3;
    case Footprint::Box1x4:
      return &block.box1x4;
    case Footprint::Box1x5:
      return &block.box1x5;
    case Footprint::Box1x11:
      return &block.box1x11;
    case Footprint::Box2x1:
      return &block.box2x1;
    case Footprint::Box2x2:
      return &block.box2x2;
    case Footprint::Box2x3:
      return &block.box2x3;
    case Footprint::Box3x1:
      return &block.box3x1;
    case Footprint::Box3x2:
      return &block.box3x2;
    case Footprint::Box3x3:
      return &block.box3x3;
    case Footprint::Box5x5:
      return &block.box5x5;
    case Footprint::Box4x1:
      return &block.box4x1;
    case Footprint::Box5x1:
      return &block.box5x1;
  }
  return nullptr;
}

}  // namespace

std::optional<Footprint> footprintOf(const Block& block) {
  // The cast only lets flagOf serve both reading and writing; nothing is changed through it here.
  Block& flags = const_cast<Block&>(block);
  for (int i = 0; i < kFootprintCount; ++i) {
    const auto footprint = static_cast<Footprint>(i);
    // The first set flag in enum order wins if several are set. A Block with none, such as a
    // hurdle root, gives nothing, and Block::Valid then refuses the push.
    if (*flagOf(flags, footprint)) return footprint;
  }
  return std::nullopt;
}

void setFootprint(Block& block, Footprint footprint) {
  // All flags are cleared first, so a box that had another footprint does not end up with two.
  for (int i = 0; i < kFootprintCount; ++i) *flagOf(block, static_cast<Footprint>(i)) = false;
  *flagOf(block, footprint) = true;
}

}  // namespace game
