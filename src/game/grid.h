// Grid conventions shared by every piece on the board: cells, snapping, position equality, the
// four directions and the time display.
#pragma once

#include <charconv>
#include <cmath>
#include <string>

#include "engine/input.h"
#include "engine/math.h"
#include "store/number_text.h"

namespace game {

using platform::Vec3;

// Nearest whole number, a value exactly halfway going to the even neighbour (2.5 -> 2, 3.5 -> 4).
inline float snapCoordinate(float value) {
  const float lower = std::floor(value);
  const float fraction = value - lower;
  if (fraction > 0.5f) return lower + 1.0f;
  if (fraction < 0.5f) return lower == 0.0f ? 0.0f : lower;  // no negative zero
  return std::fmod(lower, 2.0f) == 0.0f ? lower : lower + 1.0f;
}

// Snaps x and y to whole cells and puts the point on the board plane (z = 0).
inline Vec3 snapToGrid(Vec3 position) {
  return {snapCoordinate(position.x) + 0.0f, snapCoordinate(position.y) + 0.0f, 0.0f};
}

// A cell of the board by its whole coordinates (x to the right, y up, as in the level files).
struct Cell {
  int x = 0;
  int y = 0;
  bool operator==(const Cell&) const = default;
  // The cell that holds a board point (the nearest cell centre).
  static Cell at(Vec3 point) {
    const Vec3 snapped = snapToGrid(point);
    return {static_cast<int>(snapped.x), static_cast<int>(snapped.y)};
  }
  Vec3 centre() const { return {static_cast<float>(x), static_cast<float>(y), 0.0f}; }
  // The cell one step on towards an arrow's direction.
  Cell next(platform::Key direction) const;
};

// Two positions are the same place when their squared distance is below 1e-10.
inline bool samePosition(Vec3 a, Vec3 b) {
  return (a - b).squaredLength() < 1e-10f;
}

// The unit steps of the four directions.
inline constexpr Vec3 kStepUp{0.0f, 1.0f, 0.0f};
inline constexpr Vec3 kStepDown{0.0f, -1.0f, 0.0f};
inline constexpr Vec3 kStepRight{1.0f, 0.0f, 0.0f};
inline constexpr Vec3 kStepLeft{-1.0f, 0.0f, 0.0f};

// The unit step of an arrow's direction (none for a key that is no arrow).
inline Vec3 unitStep(platform::Key direction) {
  switch (direction) {
    case platform::Key::Up:
      return kStepUp;
    case platform::Key::Down:
      return kStepDown;
    case platform::Key::Right:
      return kStepRight;
    case platform::Key::Left:
      return kStepLeft;
    default:
      return {};
  }
}

inline Cell Cell::next(platform::Key direction) const {
  return Cell::at(centre() + unitStep(direction));
}

// Values of a figure's "Direction" animation parameter.
inline constexpr int kFacingUp = 0;
inline constexpr int kFacingRight = 1;
inline constexpr int kFacingDown = 2;
inline constexpr int kFacingLeft = 3;
inline constexpr int kStanding = 4;

// Seconds as the displays and the records file show them: at least two digits before the point,
// exactly two after it ("07.50", "123.50"), with '.' whatever the locale, since the records file
// is shared between devices.
inline std::string formatTime(float seconds) {
  char digits[64];
  const auto written =
      platform::toChars(digits, digits + sizeof digits, seconds, std::chars_format::fixed, 2);
  std::string text(digits, written.ptr);
  if (!std::isfinite(seconds)) return text;
  const bool negative = text.front() == '-';
  if (negative) text.erase(0, 1);
  if (text.find_first_not_of("0.") == std::string::npos) return "00.00";  // no "-00.00"
  const std::size_t whole = text.find('.');
  if (whole < 2) text.insert(0, 2 - whole, '0');
  return negative ? "-" + text : text;
}

// How many figures a level has follows from its number alone.
inline int figuresInLevel(int levelNumber) {
  switch (levelNumber) {
    case 5:
    case 9:
      return 2;
    case 18:
      return 3;
    case 27:
      return 4;
    default:
      return 1;
  }
}

}  // namespace game
