// The "Gameplay" scene: the level controller, the four figures, and the level's controls and
// panels. The level itself is instantiated by the level controller when the scene starts.
#pragma once

#include "platform/engine.h"

namespace game {

class LevelLibrary;

void buildGameplayScene(platform::Engine& engine, const LevelLibrary& levels);

}  // namespace game
