// Keyboard input as the game sees it: which keys are held, and which went down or up in this
// frame.
//
// Design note. A front end reports presses and releases between frames, in the order they
// happened; the engine applies them at the start of the next frame. A key always stays down for
// at least one whole frame: a release that arrives in the same gap as its press (a quick tap, or
// the headless driver's `key`) is held back to the frame after. Repeats of a held key are not
// presses.
#pragma once

#include <array>
#include <utility>
#include <vector>

namespace platform {

enum class Key { Up, Down, Left, Right, Escape };
inline constexpr int kKeyCount = 5;
inline constexpr std::array<Key, kKeyCount> kAllKeys = {Key::Up, Key::Down, Key::Left, Key::Right,
                                                        Key::Escape};

class Input {
 public:
  // True only in the frame of the press.
  bool keyDown(Key key) const { return wentDown_[index(key)]; }
  // True only in the frame of the release.
  bool keyUp(Key key) const { return wentUp_[index(key)]; }
  // From the frame of the press until the frame of the release.
  bool keyHeld(Key key) const { return held_[index(key)]; }

  // A front end reports a press or a release between frames; it counts from the next frame.
  void queueKeyDown(Key key) { pending_.emplace_back(key, true); }
  void queueKeyUp(Key key) { pending_.emplace_back(key, false); }
  // Down in the next frame and up again in the frame after.
  void queueKeyTap(Key key) {
    queueKeyDown(key);
    queueKeyUp(key);
  }
  // Whether the player has a keyboard at hand, so that hints naming keys make sense. Front ends
  // say so: a desktop starts with one, a touch on the screen means a phone in the hand, and a
  // key pressed means a keyboard again.
  bool keyboardInUse() const { return keyboardInUse_; }
  void setKeyboardInUse(bool inUse) { keyboardInUse_ = inUse; }

  // Lets go of every key that is held or about to be (the window lost the keyboard).
  void queueReleaseAll() {
    for (Key key : kAllKeys) queueKeyUp(key);
  }

 private:
  friend class Engine;
  static int index(Key key) { return static_cast<int>(key); }

  void beginFrame() {
    wentDown_ = {};
    wentUp_ = {};
    std::array<bool, kKeyCount> deferred{};
    std::vector<std::pair<Key, bool>> later;
    for (const auto& [key, down] : pending_) {
      const int k = index(key);
      // Once one event of a key waits for the next frame, the ones after it wait too.
      if (deferred[k] || (!down && wentDown_[k])) {
        deferred[k] = true;
        later.emplace_back(key, down);
        continue;
      }
      if (down && !held_[k]) {
        held_[k] = true;
        wentDown_[k] = true;
      } else if (!down && held_[k]) {
        held_[k] = false;
        wentUp_[k] = true;
      }
    }
    pending_ = std::move(later);
  }
  void endFrame() {
    wentDown_ = {};
    wentUp_ = {};
  }

  std::array<bool, kKeyCount> held_{};
  std::array<bool, kKeyCount> wentDown_{};
  std::array<bool, kKeyCount> wentUp_{};
  std::vector<std::pair<Key, bool>> pending_;
  bool keyboardInUse_ = false;
};

}  // namespace platform
