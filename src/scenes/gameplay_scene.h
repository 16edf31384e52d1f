// The "Gameplay" scene: the level controller, the four figures, and the level's controls and
// panels. The level itself is instantiated by the level controller when the scene starts.
#pragma once

#include "engine/engine.h"

namespace game {

class LevelLibrary;

void buildGameplayScene(platform::Engine& engine, const LevelLibrary& levels);

// Figure k (1 to 4): its tag, collider, look, animation and player controller; inactive until a
// level places it.
platform::GameObject& createFigure(platform::Engine& engine, int k);

}  // namespace game
