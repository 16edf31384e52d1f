// Playing the game beside a real bucket: the transfers run in real time, the game at its fixed
// frame time, so a test plays frames until what it waits for has come.
#pragma once

#include <chrono>
#include <thread>

#include "engine/engine.h"
#include "engine/object.h"
#include "engine/ui.h"
#include "support/playthrough.h"

namespace testing_support {

// Plays frames until `done` holds, for at most `seconds` of wall-clock time; each frame also
// lets a moment of real time pass.
template <class Condition>
bool playUntil(Playthrough& player, Condition done, double seconds = 60.0) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    player.frames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// Whether "Download Complete" is on screen in the current menu.
inline bool downloadMessageShown(Playthrough& player) {
  platform::GameObject* message = player.engine().find("DownloadText");
  if (message == nullptr) return false;
  const auto* text = message->getComponent<platform::Text>();
  return text != nullptr && text->text == "Download Complete";
}

}  // namespace testing_support
