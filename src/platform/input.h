// Keyboard input as the game sees it: which keys went down in this frame.
#pragma once

#include <array>

namespace platform {

enum class Key { Up, Down, Left, Right, Escape };
inline constexpr int kKeyCount = 5;

class Input {
 public:
  // True only in the frame of the press.
  bool keyDown(Key key) const { return down_[static_cast<int>(key)]; }
  bool anyArrowDown() const {
    return keyDown(Key::Up) || keyDown(Key::Down) || keyDown(Key::Left) || keyDown(Key::Right);
  }

  // A front end reports a press between frames; it goes down in the next frame.
  void queueKeyDown(Key key) { pending_[static_cast<int>(key)] = true; }

 private:
  friend class Engine;
  void beginFrame() {
    down_ = pending_;
    pending_ = {};
  }
  void endFrame() { down_ = {}; }
  std::array<bool, kKeyCount> down_{};
  std::array<bool, kKeyCount> pending_{};
};

}  // namespace platform
