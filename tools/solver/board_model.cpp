/*
 * Models a level's rules on small states so that a search can explore them without running the
 * game. The constructor turns a level into fixed cells, box shapes with their probed cells,
 * hurdles and a start state. Each move is tried on a Scene, a per-cell view rebuilt from the
 * state: stepIn finds what lies ahead of the figure and then walks, leaves by the exit, pushes a
 * box or turns a hurdle, returning a new state or nothing. pack and unpack convert states to and
 * from byte keys. The model itself does not change after construction.
 */
#include "solver/board_model.h"

#include <cmath>
#include <stdexcept>

#include "game/grid.h"

namespace solver {

namespace {

// Unit steps of the solution letters U, D, L, R.
constexpr int kStepX[4] = {0, 0, -1, 1};
// The y axis points up, so Up adds 1. pushDirectionOf and letterOf rely on this same order of
// directions.
constexpr int kStepY[4] = {1, -1, 0, 0};
// Clockwise directions from right, as hurdle arms point.
constexpr int kArmX[4] = {1, 0, -1, 0};
// This order differs from the step tables above: index 1 is down here but Up there. Indices from
// the two must not be mixed.
constexpr int kArmY[4] = {0, -1, 0, 1};

game::PushDirection pushDirectionOf(int stepIndex) {
  switch (stepIndex) {
    case 0:
      return game::PushDirection::Up;
    case 1:
      return game::PushDirection::Down;
    case 2:
      return game::PushDirection::Left;
    default:
      return game::PushDirection::Right;
  }
}

}  // namespace

char letterOf(Step step) {
  return "UDLR"[static_cast<int>(step)];
}

bool BoardModel::Hurdle::has(int arm) const {
  for (int existing : arms) {
    if (existing == arm) return true;
  }
  return false;
}

// Boxes and hurdles keep the level's order, because their index also selects their slot in State.
// Throws std::invalid_argument when the level is too large or when a figure that the level number
// calls for has no spawn.
BoardModel::BoardModel(const game::LevelDefinition& level)
    : width_(level.width), height_(level.height), rows_(level.rows) {
  // Cell indices share their type with kGone, which marks a figure that has left, so no real cell
  // may reach that value.
  if (width_ * height_ >= kGone) {
    throw std::invalid_argument(level.file + ": the solver handles boards of at most 254 cells");
  }
  // Checked before the loops below, which write into the start state by box and hurdle index.
  if (static_cast<int>(level.boxes.size()) > kMaxBoxes ||
      static_cast<int>(level.hurdles.size()) > kMaxHurdles) {
    throw std::invalid_argument(level.file + ": too many boxes or hurdles for the solver");
  }
  figureCount_ = game::figuresInLevel(level.number);
  fixed_.assign(static_cast<std::size_t>(width_ * height_), Fixed::Floor);
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      const char c = level.at(x, y);
      Fixed& cell = fixed_[static_cast<std::size_t>(index(x, y))];
      // Both characters are equally closed to play; the original one stays in rows_ so that draw
      // can show it.
      if (c == ' ' || c == '#') {
        cell = Fixed::Outside;
      } else if (c == '~') {
        cell = Fixed::Water;
      } else if (c == 'E') {
        cell = Fixed::Exit;
      }
    }
  }
  for (int k = 0; k < figureCount_; ++k) {
    const auto& spawn = level.spawns[static_cast<std::size_t>(k)];
    if (!spawn) throw std::invalid_argument(level.file + ": a figure has no spawn marker");
    start_.figures[static_cast<std::size_t>(k)] = static_cast<CellIndex>(index(spawn->x, spawn->y));
  }
  for (std::size_t b = 0; b < level.boxes.size(); ++b) {
    const game::LevelBox& source = level.boxes[b];
    const game::FootprintInfo& info = game::footprintInfo(source.footprint);
    Box box;
    box.footprint = source.footprint;
    // A box fills the whole rectangle of its footprint, stored as offsets from its pivot.
    for (int dy = info.minDy; dy <= info.maxDy; ++dy) {
      for (int dx = info.minDx; dx <= info.maxDx; ++dx) box.cells.push_back({dx, dy});
    }
    box.moves = info.hasPattern;
    box.dryRule = info.dryRule;
    box.sinks = info.sinkProbes > 0;
    // The cell each of the game's probes ends in: a probe ends at the centre of the cell in
    // front (or, for the long probes of the big box, on its far edge).
    for (int s = 0; s < 4; ++s) {
      for (const game::FootprintProbe& probe :
           game::probePattern(source.footprint, pushDirectionOf(s))) {
        // The end point is rounded to a cell offset. A probe of length 1.25 starting at dx 0 and
        // pushed right, for instance, has a reach of 1.0 and gives offset 1, the next cell.
        const float reach = probe.length - 0.25f;
        box.probed[static_cast<std::size_t>(s)].push_back(
            {static_cast<int>(std::lround(probe.dx + static_cast<float>(kStepX[s]) * reach)),
             static_cast<int>(std::lround(probe.dy + static_cast<float>(kStepY[s]) * reach))});
      }
    }
    boxes_.push_back(std::move(box));
    letters_.push_back(source.letter);
    start_.boxes[b] = static_cast<CellIndex>(index(source.pivot.x, source.pivot.y));
  }
  for (std::size_t h = 0; h < level.hurdles.size(); ++h) {
    const game::LevelHurdle& source = level.hurdles[h];
    hurdles_.push_back(Hurdle{index(source.pivot.x, source.pivot.y), source.arms});
    start_.hurdles[h] = static_cast<std::uint8_t>(source.orientation);
  }
  const int boxCount = static_cast<int>(boxes_.size());
  // Must match the bytes pack writes. Two figures, three boxes and one hurdle need 2 + 3 + 1 + 1 =
  // 7, as the sunk flags take one byte for every eight boxes begun.
  keyBytes_ = figureCount_ + boxCount + (boxCount + 7) / 8 + static_cast<int>(hurdles_.size());
}

bool BoardModel::solved(const State& state) const {
  for (int k = 0; k < figureCount_; ++k) {
    if (state.figures[static_cast<std::size_t>(k)] != kGone) return false;
  }
  return true;
}

// Writes figures, box pivots, sunk flags and hurdle orientations in that order, without bounds
// checks, so the buffer needs keyBytes_ bytes. unpack reads the same order, and the two have to
// change together.
void BoardModel::pack(const State& state, std::uint8_t* bytes) const {
  for (int k = 0; k < figureCount_; ++k) *bytes++ = state.figures[static_cast<std::size_t>(k)];
  const int boxCount = static_cast<int>(boxes_.size());
  for (int b = 0; b < boxCount; ++b) *bytes++ = state.boxes[static_cast<std::size_t>(b)];
  for (int b = 0; b < boxCount; b += 8) {
    *bytes++ = static_cast<std::uint8_t>((state.sunk >> b) & 0xffu);
  }
  for (std::size_t h = 0; h < hurdles_.size(); ++h) *bytes++ = state.hurdles[h];
}

State BoardModel::unpack(const std::uint8_t* bytes) const {
  State state;
  for (int k = 0; k < figureCount_; ++k) state.figures[static_cast<std::size_t>(k)] = *bytes++;
  const int boxCount = static_cast<int>(boxes_.size());
  for (int b = 0; b < boxCount; ++b) state.boxes[static_cast<std::size_t>(b)] = *bytes++;
  // Puts each flag byte back at its own bit position: with nine boxes, the byte read at b = 8
  // restores the flag of box 8. This relies on a new State having no flags set.
  for (int b = 0; b < boxCount; b += 8) state.sunk |= static_cast<std::uint32_t>(*bytes++) << b;
  for (std::size_t h = 0; h < hurdles_.size(); ++h) state.hurdles[h] = *bytes++;
  return state;
}

// Rebuilds every cell from the state, so a Scene can be reused without clearing it first. Later
// pieces overwrite earlier ones in a cell: figures first, then boxes, then hurdles.
void BoardModel::fillScene(const State& state, Scene& scene) const {
  const std::size_t cells = fixed_.size();
  scene.occupants.assign(cells, Occupant{});
  scene.waterActive.assign(cells, 0);
  scene.covered.assign(cells, 0);
  for (std::size_t i = 0; i < cells; ++i) scene.waterActive[i] = fixed_[i] == Fixed::Water;
  for (int k = 0; k < figureCount_; ++k) {
    const CellIndex at = state.figures[static_cast<std::size_t>(k)];
    if (at != kGone) scene.occupants[at] = Occupant{Kind::Figure, k, 0};
  }
  for (std::size_t b = 0; b < boxes_.size(); ++b) {
    // An index is y * width + x, so on a board 5 wide index 13 is x 3, y 2.
    const int px = state.boxes[b] % width_, py = state.boxes[b] / width_;
    const bool sunk = (state.sunk >> b) & 1u;
    for (const auto& [dx, dy] : boxes_[b].cells) {
      const auto i = static_cast<std::size_t>(index(px + dx, py + dy));
      if (sunk) {
        // A sunk box switched its water cells off: floor to walk and push over.
        scene.waterActive[i] = 0;
      } else {
        scene.occupants[i] = Occupant{Kind::Box, static_cast<int>(b), 0};
        scene.covered[i] = 1;
      }
    }
  }
  for (std::size_t h = 0; h < hurdles_.size(); ++h) {
    const Hurdle& hurdle = hurdles_[h];
    scene.occupants[static_cast<std::size_t>(hurdle.pivot)] =
        Occupant{Kind::Pivot, static_cast<int>(h), 0};
    const int px = hurdle.pivot % width_, py = hurdle.pivot / width_;
    for (int arm : hurdle.arms) {
      const int direction = armDirection(state.hurdles[h], arm);
      const int x = px + kArmX[direction], y = py + kArmY[direction];
      // An arm may reach past the board's edge; that part has no cell to occupy and is left out.
      if (!onBoard(x, y)) continue;
      const auto i = static_cast<std::size_t>(index(x, y));
      scene.occupants[i] = Occupant{Kind::Arm, static_cast<int>(h), arm};
      scene.covered[i] = 1;
    }
  }
}

// Tells what a probe meets in one cell. The moving piece ignores itself through ownBox or
// ownHurdle, with -1 for none. Everything off the board, outside the floor or on an exit blocks.
// The order of the tests below matters, because a cell can hold water and a piece at once.
BoardModel::Probe BoardModel::probeCell(const Scene& scene, int x, int y, int ownBox,
                                        int ownHurdle) const {
  if (!onBoard(x, y)) return Probe::Blocker;
  const auto i = static_cast<std::size_t>(index(x, y));
  if (fixed_[i] == Fixed::Outside || fixed_[i] == Fixed::Exit) return Probe::Blocker;
  const Occupant& occupant = scene.occupants[i];
  const bool own =
      (occupant.kind == Kind::Box && occupant.index == ownBox) ||
      ((occupant.kind == Kind::Pivot || occupant.kind == Kind::Arm) && occupant.index == ownHurdle);
  // An arm's faces reach the cell's edges, like the water under it, and were made before it:
  // met at the same distance, the arm is reported.
  if (occupant.kind == Kind::Arm && !own) return Probe::Blocker;
  // A water cell's collider covers its whole cell, so it is met before a box standing on it.
  if (scene.waterActive[i]) return scene.covered[i] ? Probe::CoveredWater : Probe::OpenWater;
  if (occupant.kind == Kind::None || own) return Probe::Nothing;
  return Probe::Blocker;
}

// A turning arm is stopped by a box even where the box stands on water. probeCell alone would
// report such a cell as covered water, which some turns let pass.
BoardModel::Probe BoardModel::sweepCell(const Scene& scene, int x, int y, int hurdle) const {
  if (onBoard(x, y) && scene.occupants[static_cast<std::size_t>(index(x, y))].kind == Kind::Box) {
    return Probe::Blocker;
  }
  return probeCell(scene, x, y, -1, hurdle);
}

std::optional<State> BoardModel::step(const State& state, int figure, Step step,
                                      Outcome* outcome) const {
  Scene scene;
  fillScene(state, scene);
  return stepIn(state, scene, figure, step, outcome);
}

// Lists the legal moves by figure and then by step; a negative onlyFigure means all figures. The
// state must not be an element of out, since out is emptied before the state is read.
void BoardModel::successors(const State& state, std::vector<Successor>& out, int onlyFigure) const {
  out.clear();
  // Kept between calls so its vectors need not be allocated for each state, with one per thread so
  // that parallel searches do not share it.
  thread_local Scene scene;
  fillScene(state, scene);
  for (int k = 0; k < figureCount_; ++k) {
    if (onlyFigure >= 0 && k != onlyFigure) continue;
    if (state.figures[static_cast<std::size_t>(k)] == kGone) continue;
    for (Step s : kSteps) {
      if (std::optional<State> next = stepIn(state, scene, k, s, nullptr)) {
        out.push_back(Successor{k, s, *next});
      }
    }
  }
}

// Returns nothing for an illegal move. The scene must have been filled from this same state. The
// outcome pointer may be null and is written only when the move succeeds.
std::optional<State> BoardModel::stepIn(const State& state, const Scene& scene, int figure,
                                        Step step, Outcome* outcome) const {
  const CellIndex at = state.figures[static_cast<std::size_t>(figure)];
  if (at == kGone) return std::nullopt;
  const int s = static_cast<int>(step);
  const int dx = kStepX[s], dy = kStepY[s];
  const int x = at % width_ + dx, y = at / width_ + dy;
  if (!onBoard(x, y)) return std::nullopt;
  const auto i = static_cast<std::size_t>(index(x, y));
  if (fixed_[i] == Fixed::Outside) return std::nullopt;
  // Tested before water and occupants: stepping onto an exit removes the figure and leaves
  // everything else in place.
  if (fixed_[i] == Fixed::Exit) {
    State next = state;
    next.figures[static_cast<std::size_t>(figure)] = kGone;
    if (outcome) *outcome = Outcome::Left;
    return next;
  }
  // Water blocks a figure, also where a box or an arm stands on it: the water is met first.
  if (scene.waterActive[i]) return std::nullopt;
  const Occupant& occupant = scene.occupants[i];
  switch (occupant.kind) {
    case Kind::None: {
      State next = state;
      next.figures[static_cast<std::size_t>(figure)] = static_cast<CellIndex>(i);
      if (outcome) *outcome = Outcome::Walked;
      return next;
    }
    case Kind::Box:
      return push(state, scene, figure, occupant.index, dx, dy, s, outcome);
    case Kind::Arm:
      return turn(state, scene, figure, occupant.index, occupant.arm, dx, dy, outcome);
    case Kind::Figure:
    case Kind::Pivot:
      return std::nullopt;
  }
  return std::nullopt;
}

// The box moves one cell if every cell probed for this direction allows it, and the figure follows
// into the cell it pushed against.
std::optional<State> BoardModel::push(const State& state, const Scene& scene, int figure, int box,
                                      int dx, int dy, int stepIndex, Outcome* outcome) const {
  const Box& shape = boxes_[static_cast<std::size_t>(box)];
  if (!shape.moves) return std::nullopt;
  const CellIndex pivot = state.boxes[static_cast<std::size_t>(box)];
  const int px = pivot % width_, py = pivot / width_;
  for (const auto& [ox, oy] : shape.probed[static_cast<std::size_t>(stepIndex)]) {
    const Probe met = probeCell(scene, px + ox, py + oy, box, -1);
    if (met == Probe::Nothing) continue;
    // Open water stops only boxes under the dry rule. Covered water falls through to the refusal,
    // whatever the box.
    if (met == Probe::OpenWater && !shape.dryRule) continue;
    return std::nullopt;
  }
  State next = state;
  const int nx = px + dx, ny = py + dy;
  next.boxes[static_cast<std::size_t>(box)] = static_cast<CellIndex>(index(nx, ny));
  const CellIndex from = state.figures[static_cast<std::size_t>(figure)];
  next.figures[static_cast<std::size_t>(figure)] =
      static_cast<CellIndex>(index(from % width_ + dx, from / width_ + dy));
  bool sinks = shape.sinks;
  for (const auto& [cx, cy] : shape.cells) {
    if (!sinks) break;
    // A box sinks only when every one of its cells lands on active water; one cell on floor, or on
    // water that a sunk box has switched off, keeps it afloat.
    sinks = scene.waterActive[static_cast<std::size_t>(index(nx + cx, ny + cy))] != 0;
  }
  if (sinks) next.sunk |= 1u << box;
  if (outcome) *outcome = sinks ? Outcome::PushedAndSank : Outcome::Pushed;
  return next;
}

// Turns the hurdle a quarter when a figure pushes an arm from the side. The cells that the arms
// sweep are probed first, and the figure is then carried one or two cells.
std::optional<State> BoardModel::turn(const State& state, const Scene& scene, int figure,
                                      int hurdle, int arm, int dx, int dy, Outcome* outcome) const {
  const Hurdle& shape = hurdles_[static_cast<std::size_t>(hurdle)];
  const int o = state.hurdles[static_cast<std::size_t>(hurdle)];
  const int direction = armDirection(o, arm);
  const int ax = kArmX[direction], ay = kArmY[direction];
  // The odd face lies on the arm's counter-clockwise side; a figure there moves the way the
  // tip moves when the hurdle turns clockwise. Walking at the tip end meets the arm's tip.
  bool clockwise;
  // For an arm pointing right (ax 1, ay 0), a push down (dx 0, dy -1) turns it clockwise and a
  // push up turns it the other way. A push along the arm matches neither and is refused.
  if (dx == ay && dy == -ax) {
    clockwise = true;
  } else if (dx == -ay && dy == ax) {
    clockwise = false;
  } else {
    return std::nullopt;
  }
  const CellIndex pivotCell = static_cast<CellIndex>(shape.pivot);
  const int cx = pivotCell % width_ + ax, cy = pivotCell / width_ + ay;
  // A face lying on water refuses every push.
  if (scene.waterActive[static_cast<std::size_t>(index(cx, cy))]) return std::nullopt;

  // Wraps arm numbers into 1 to 4, so 5 becomes 1 and 0 becomes 4.
  const auto cycle = [](int k) { return (k - 1 + 4) % 4 + 1; };
  const bool ahead = shape.has(cycle(clockwise ? arm + 1 : arm - 1));
  const bool behind = shape.has(cycle(clockwise ? arm - 1 : arm + 1));
  const bool opposite = shape.has(cycle(arm + 2));
  // Cells in the push frame: s outward along the pushed arm, f forward along the push.
  const auto probe = [&](int s, int f) {
    return sweepCell(scene, cx + s * ax + f * dx, cy + s * ay + f * dy, hurdle);
  };
  const Probe landing = probe(0, 1);
  std::vector<Probe> others;
  // Without an arm ahead, the pushed arm ends in a cell not yet held by the hurdle. With one, that
  // cell is its own, and the arm ahead must swing through the next corner, ending in a new cell
  // unless an opposite arm is there.
  if (!ahead) others.push_back(probe(-1, 1));
  if (ahead) {
    others.push_back(probe(-2, 1));
    if (!opposite) others.push_back(probe(-2, 0));
  }
  // The opposite arm sweeps the corner on the far side in the same way, and its end cell needs a
  // probe only when no arm behind already holds it.
  if (opposite) {
    others.push_back(probe(-2, -1));
    if (!behind) others.push_back(probe(-1, -1));
  }
  // The arm behind swings into the cell the pushed arm leaves, which is where a single step would
  // put the figure, so the figure is carried on to the landing cell.
  const bool doubleCarry = behind;
  if (landing == Probe::Blocker) return std::nullopt;
  if (landing == Probe::Nothing) {
    for (Probe met : others) {
      // With a dry landing cell, open water elsewhere is allowed but covered water is not.
      if (met != Probe::Nothing && met != Probe::OpenWater) return std::nullopt;
    }
  } else {
    // Water in the landing cell: the rule lets water of any kind elsewhere pass, but the
    // figure may not be carried onto it.
    for (Probe met : others) {
      if (met == Probe::Blocker) return std::nullopt;
    }
    if (doubleCarry) return std::nullopt;
  }
  State next = state;
  // Orientations run from 1 to 4. Clockwise takes 4 to 1; the other way takes 1 to (1 + 2) % 4 + 1
  // = 4.
  next.hurdles[static_cast<std::size_t>(hurdle)] =
      static_cast<std::uint8_t>(clockwise ? o % 4 + 1 : (o + 2) % 4 + 1);
  const int carry = doubleCarry ? 2 : 1;
  const CellIndex from = state.figures[static_cast<std::size_t>(figure)];
  next.figures[static_cast<std::size_t>(figure)] =
      static_cast<CellIndex>(index(from % width_ + carry * dx, from / width_ + carry * dy));
  if (outcome) *outcome = doubleCarry ? Outcome::TurnedDouble : Outcome::TurnedSingle;
  return next;
}

// Counts arm cells rather than hurdles, so one hurdle can add several. Water switched off by a
// sunk box and arm parts beyond the edge do not count.
int BoardModel::armsOnWater(const State& state) const {
  Scene scene;
  fillScene(state, scene);
  int count = 0;
  for (std::size_t i = 0; i < scene.occupants.size(); ++i) {
    count += scene.occupants[i].kind == Kind::Arm && scene.waterActive[i];
  }
  return count;
}

std::string BoardModel::draw(const State& state) const {
  Scene scene;
  fillScene(state, scene);
  std::string out;
  // Starts at the highest y because the text begins with the top row, which is also why rows_ is
  // indexed from the other end below.
  for (int y = height_ - 1; y >= 0; --y) {
    for (int x = 0; x < width_; ++x) {
      const auto i = static_cast<std::size_t>(index(x, y));
      const Occupant& occupant = scene.occupants[i];
      char c = '.';
      switch (fixed_[i]) {
        case Fixed::Outside:
          c = rows_[static_cast<std::size_t>(height_ - 1 - y)][static_cast<std::size_t>(x)];
          break;
        case Fixed::Exit:
          c = 'E';
          break;
        case Fixed::Water:
          // An underscore marks a water cell that a sunk box has made walkable.
          c = scene.waterActive[i] ? '~' : '_';
          break;
        case Fixed::Floor:
          break;
      }
      // Pieces are drawn over the terrain, so an arm or a floating box hides the water beneath it.
      // Figure 0 appears as '1'.
      if (occupant.kind == Kind::Figure) {
        c = static_cast<char>('1' + occupant.index);
      } else if (occupant.kind == Kind::Box) {
        c = letters_[static_cast<std::size_t>(occupant.index)];
      } else if (occupant.kind == Kind::Pivot) {
        c = '+';
      } else if (occupant.kind == Kind::Arm) {
        const int direction =
            armDirection(state.hurdles[static_cast<std::size_t>(occupant.index)], occupant.arm);
        // Even directions are right and left, odd ones down and up.
        c = direction % 2 == 0 ? '-' : '|';
      }
      out += c;
    }
    out += '\n';
  }
  return out;
}

}  // namespace solver
