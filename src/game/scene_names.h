// The names and tags through which the pieces of the game find each other in the scene.
#pragma once

namespace game {

// Scenes.
inline constexpr const char* kMainMenuScene = "MainMenu";
inline constexpr const char* kGameplayScene = "Gameplay";

// Tags.
inline constexpr const char* kTagMoveable = "Moveable";
inline constexpr const char* kTagUnMoveable = "UnMoveable";
inline constexpr const char* kTagExit = "Exit";
inline constexpr const char* kTagWater = "Water";
inline constexpr const char* kTagGameController = "GameController";
// Figures 1 to 4.
inline constexpr const char* kFigureTags[4] = {"Player", "Player1", "Player2", "Player3"};
// Hurdle faces 1 to 8.
inline constexpr const char* kFaceTags[8] = {"one",  "two", "three", "four",
                                             "five", "six", "seven", "eight"};

// Objects looked up by name.
inline constexpr const char* kPuzzleGrid = "PuzzleGrid";
inline constexpr const char* kSpawnMarkers[4] = {"SpawnPoint", "SpawnPointF1", "SpawnPointF2",
                                                 "SpawnPointF3"};

// Settings keys.
inline constexpr const char* kLevelKey = "LEVEL";
inline constexpr const char* kVsModeKey = "vsMode";
inline constexpr const char* kMusicKey = "Music";

// Animation parameters.
inline constexpr const char* kDirectionParameter = "Direction";
inline constexpr const char* kTurnParameter = "Turn";

}  // namespace game
