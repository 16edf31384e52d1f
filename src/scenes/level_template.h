// The level template: what a parsed level file becomes in the scene (the board's cells, its
// boxes, its hurdles and the undo that knows them all), built once as the level is loaded and
// instantiated each time it starts.
#pragma once

#include "engine/prefab.h"
#include "scenes/level_file.h"

namespace game {

// The template of a parsed level, satisfying the scene contract that the pieces rely on.
platform::Prefab buildLevelPrefab(const LevelDefinition& level);

// The templates of one box, one wall cell and one floor cell, as levels build them (the main
// menu shows a few too).
platform::Prefab boxTemplate(const LevelBox& box, float speed);
platform::Prefab wallTemplate(Cell cell);
platform::Prefab floorTemplate(Cell cell);

}  // namespace game
