// Small value types shared by the engine and the game: positions and colours.
#pragma once

#include <cmath>

namespace platform {

// A point or vector in world units; the board lies in the plane z = 0.
struct Vec3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  constexpr Vec3() = default;
  constexpr Vec3(float x_, float y_, float z_ = 0.0f) : x(x_), y(y_), z(z_) {}

  constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr bool operator==(const Vec3&) const = default;

  constexpr float squaredLength() const { return x * x + y * y + z * z; }
  float length() const { return std::sqrt(squaredLength()); }
};

// Moves `from` towards `to` by at most `maxStep`, landing exactly on `to` when it is within reach.
// Reach allows for the rounding of 32-bit steps: fifteen steps of 4/60 cover one cell, even when
// their float sum falls a hair short, so a walk does not take a sixteenth frame per cell.
inline Vec3 moveTowards(Vec3 from, Vec3 to, float maxStep) {
  constexpr float kReachSlack = 1e-5f;
  const Vec3 delta = to - from;
  const float distance = delta.length();
  if (distance <= maxStep + kReachSlack || distance == 0.0f) return to;
  return from + delta * (maxStep / distance);
}

// Turns (x, y) about the origin by `degrees` (positive is counter-clockwise); z is kept.
inline Vec3 rotateZ(Vec3 v, float degrees) {
  if (degrees == 0.0f) return v;
  // Quarter turns are exact, so pieces that turn by 90 degrees stay on whole cells.
  const double turns = std::fmod(static_cast<double>(degrees), 360.0);
  if (std::fmod(turns, 90.0) == 0.0) {
    switch (static_cast<int>((turns < 0 ? turns + 360.0 : turns) / 90.0)) {
      case 1:
        return {-v.y, v.x, v.z};
      case 2:
        return {-v.x, -v.y, v.z};
      case 3:
        return {v.y, -v.x, v.z};
      default:
        return v;
    }
  }
  const double radians = static_cast<double>(degrees) * 3.14159265358979323846 / 180.0;
  const double c = std::cos(radians);
  const double s = std::sin(radians);
  return {static_cast<float>(c * v.x - s * v.y), static_cast<float>(s * v.x + c * v.y), v.z};
}

// A colour as red, green, blue and alpha from 0 to 1.
struct Colour {
  float r = 1.0f;
  float g = 1.0f;
  float b = 1.0f;
  float a = 1.0f;
  constexpr bool operator==(const Colour&) const = default;
};

}  // namespace platform
