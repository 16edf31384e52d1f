// The main menu controller: the music switch, the choice of a level by button or by typed
// number, versus mode on and off with its series buttons, the record-break notice, and quitting
// on Escape.
#pragma once

#include <string>
#include <vector>

#include "engine/behaviour.h"
#include "engine/graphics.h"
#include "engine/ui.h"

namespace game {

class LevelTemplates;

class MainManager : public platform::Behaviour {
 private:
  int no = 0;  // the typed level number, already counted from 0

 public:
  bool vsMode = false;
  platform::Text* recordBreakText = nullptr;
  platform::Animator* notification = nullptr;
  platform::GameObject* musicOff = nullptr;  // shown while music is off
  bool musicOffBool = false;                 // music is on: the next press switches it off
  // The levels the game has, in order, which a typed number must name; and the line by the
  // level field that says what to type, shown in place of the field's caption when the entry
  // names none.
  std::vector<int> levelNumbers;
  platform::Text* levelHint = nullptr;
  platform::GameObject* levelCaption = nullptr;

  void start() override;
  void frameTick() override;

  // The level left half-played, offered on its own card ("Resume") when its file is unchanged.
  const LevelTemplates* levels = nullptr;
  platform::GameObject* resumeCard = nullptr;
  platform::Button* resumeButton = nullptr;     // "Continue level N"
  platform::Text* resumeTitle = nullptr;        // the level's title
  platform::Text* resumeSteps = nullptr;        // its steps and time so far
  platform::Text* resumeTime = nullptr;
  // Brings back the kept level as it was left (saved_game.h).
  void Continue();

  void LoadGame(int level);
  void NoLoad(const std::string& text);
  void LoadLevel();
  void VsMode();
  void NoVsMode();
  // The series buttons: a series of three, five, seven or nine levels on a row drawn at random.
  void best3();
  void best5();
  void best7();
  void best9();
  void LoadVsMode();
  void MusicControl();

  int typedLevel() const { return no; }
  // Whether the level field holds the number of a level the game has.
  bool typedIsLevel() const { return typedIsLevel_; }
  // "Type a level from 1 to N", N the last level as players count.
  std::string levelHintText() const;

 private:
  void showLevelHint(bool shown);
  void offerKeptGame();
  bool typedIsLevel_ = false;
  platform::Routine disable();
  // The record-break notice: starts the versus controller's menu start-up, then, 1.5 seconds
  // later, tells the player of the first series row on which a shared record now beats the
  // player's own last result.
  platform::Routine notificationcheck();
  int randomRow();
};

// Hides its object once the scene has started; for panels that must be findable when the scene
// starts but are shown only later.
class StartsHidden : public platform::Behaviour {
 public:
  void start() override { gameObject().setActive(false); }
};

}  // namespace game
