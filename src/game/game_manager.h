// The level controller: starts the chosen level, places its figures, counts steps and time,
// detects completion and moves on, and passes control between the figures of a level.
#pragma once

#include "platform/behaviour.h"
#include "platform/ui.h"

namespace game {

class LevelTemplates;
class Undo;
using platform::GameObject;

class GameManager : public platform::Behaviour {
 public:
  GameObject* sound = nullptr;            // carries the music's audio source
  GameObject* noInternet = nullptr;       // shown when a series ends offline
  GameObject* winScreen = nullptr;        // shown when a level is completed
  GameObject* versusWinScreen = nullptr;  // shown when a versus series ends
  GameObject* winText = nullptr;
  GameObject* loseText = nullptr;
  const LevelTemplates* levels = nullptr;  // the level templates by number
  int no = 0;                              // the level being played
  GameObject* player1 = nullptr;
  GameObject* player2 = nullptr;
  GameObject* player3 = nullptr;
  GameObject* player4 = nullptr;
  GameObject* changeButton = nullptr;
  GameObject* player1Button = nullptr;  // control sets of figures 1 to 4
  GameObject* player2Button = nullptr;
  GameObject* player3Button = nullptr;
  GameObject* player4Button = nullptr;
  // Next-figure flags: the figure that the next change of figure tries first.
  bool active1st = false, active2nd = false, active3rd = false, active4th = false;
  bool onePlayer = false, twoPlayer = false, threePlayer = false, fourPlayer = false;
  int count = 0;  // figures out through the exit (one more once completion is handled)
  bool noChange = false, noChange1 = false, noChange2 = false;  // departures handled
  GameObject* undoScreen = nullptr;
  GameObject* undoButton = nullptr;
  GameObject* pauseScreen = nullptr;  // the pause panel
  Undo* undo = nullptr;
  int countStep = 0;        // steps taken in this level
  float timercheck = 0.0f;  // seconds played in this level
  platform::Text* step = nullptr;
  platform::Text* timer = nullptr;
  platform::Text* vsstep = nullptr;
  platform::Text* vstimer = nullptr;
  bool stopTimer = false;
  // What the win screen shows of the level just finished: its steps, time and par, and the
  // player's best steps for it.
  platform::Text* winSteps = nullptr;
  platform::Text* winTime = nullptr;
  platform::Text* winPar = nullptr;
  platform::Text* winBest = nullptr;
  GameObject* hint = nullptr;  // the level's hint, shown from its start until the first step

  void start() override;
  void frameTick() override;

  // Buttons of the level.
  void Next();
  void Restart();
  void Home();
  void WinScreen();
  void VersusWinScreen();
  void UndoGame();
  void PauseTimer() { stopTimer = true; }
  void StartTimer() { stopTimer = false; }

  // Change of figure.
  void ChangePlayer();
  void twoPlayerChange();
  void threePlayerChange();
  void fourPlayerChange();
  void idle(GameObject& figure);
  void OnUndoControlBack();

  // Whether play stands still: the pause panel, the win screen, the series end panel or the
  // undo question is shown. No figure starts a step then.
  bool playHalted() const;

  // Whether the level template was found and started.
  bool levelRunning() const { return levelRunning_; }

 private:
  void changeAmong(int figures);
  void upkeepChangeButton();
  void handleDepartures();
  GameObject* figure(int k) const;
  GameObject* controlSet(int k) const;
  bool* nextFigureFlag(int k);
  bool levelRunning_ = false;
};

// The exit marker: whatever enters it leaves the board.
class WinState : public platform::Behaviour {
 public:
  void onContactEnter(platform::BoxCollider2D& other) override;
};

}  // namespace game
