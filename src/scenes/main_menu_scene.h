// The "MainMenu" scene: the shared versus controller, the menu controller and the menu's
// panels, with one button for every level that can be played.
#pragma once

#include "engine/engine.h"

namespace game {

class LevelLibrary;

void buildMainMenuScene(platform::Engine& engine, const LevelLibrary& levels);

}  // namespace game
