// The level controller: starts the chosen level, places its figures, counts steps and time,
// detects completion and moves on, and passes control between the figures of a level.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/behaviour.h"
#include "engine/routine.h"
#include "game/saved_game.h"
#include "engine/ui.h"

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
  GameObject* hint = nullptr;     // the level's hint, shown from its start until the first step
  GameObject* winStar = nullptr;  // on the win screen: the level was finished in par
  GameObject* restartScreen = nullptr;  // the question Restart asks once the level has steps
  platform::Text* vsseries = nullptr;   // in a series, which level of it this is ("2 of 5")
  // The banner over the start of this level that shows how the level before it went, when that
  // one went straight on without a win screen; gone at the first step or after a few seconds.
  GameObject* finishBanner = nullptr;
  platform::Text* finishTitle = nullptr;
  platform::Text* finishFigures = nullptr;

  void start() override;
  void frameTick() override;

  // Buttons of the level.
  void Next();
  void Restart();
  // The level's own Restart button: at once while nothing has been done, else after the question.
  void AskRestart();
  void Home();
  void WinScreen();
  void VersusWinScreen();
  void UndoGame();
  void PauseTimer() { stopTimer = true; }
  void StartTimer() { stopTimer = false; }

  // Change of figure.
  void ChangePlayer();
  // The change button's press: a change of figure the player asked for, kept with the moves.
  void ChangePressed();
  // Counts a step, a push or a turn the steered figure took in the direction `step`, and keeps
  // the level's moves so far in the store (saved_game.h).
  void stepCounted(platform::Vec3 step);
  // Whether every figure on the board stands in its cell ready for a step, with no walk to a
  // tapped cell under way, and every box and turnstile lies still.
  bool boardAtRest() const;
  // While the moves of a kept game are played again on its board.
  bool replaying() const { return replaying_; }
  // The moves of this level so far, in the letters of a solution line.
  const std::string& moves() const { return moves_; }
  // Keeps the level as it stands, clock included, when it is put away mid-play.
  void onPutAway() override;
  void twoPlayerChange();
  void threePlayerChange();
  void fourPlayerChange();
  void idle(GameObject& figure);
  void OnUndoControlBack();

  // Whether play stands still: the pause panel, the win screen, the series end panel, the undo
  // question or the restart question is shown. No figure starts a step then.
  bool playHalted() const;

  // Whether the level template was found and started.
  bool levelRunning() const { return levelRunning_; }
  // How many figures the level has, from one to four.
  int figureCount() const { return fourPlayer ? 4 : threePlayer ? 3 : twoPlayer ? 2 : 1; }

 private:
  void changeAmong(int figures);
  void upkeepChangeButton();
  void handleDepartures();
  GameObject* figure(int k) const;
  GameObject* controlSet(int k) const;
  bool* nextFigureFlag(int k);
  // Goes on to the next level at once, leaving it a FinishedLevel to show.
  void goStraightOn();
  // Shows the banner of the level finished just before, when it left a FinishedLevel.
  void showLevelFinishedBefore();
  // Hides that banner after a few seconds, should no step have hidden it before.
  platform::Routine hideFinishBanner();
  // The level in progress into the store, or out of it (saved_game.h).
  void keepGame();
  void forgetGame();
  void noteMove(char move);
  // Keeps the clock once the board has come to rest after a move, so that a game killed while
  // the player thinks loses no time of it.
  void keepClockAtRest();
  // Plays the moves of the kept game `saved` again, frames back to back, then sets the clock.
  platform::Routine replay(SavedGame saved);
  // One move of a replay: presses what a player would press; answers whether the game took it.
  bool pressForReplay(char move);
  bool levelRunning_ = false;
  bool replaying_ = false;
  std::string moves_;
  bool movedSinceKept_ = false;  // a move was kept, the clock at its end not yet
  std::vector<platform::ObjectRef> boxes_;  // the level's boxes, for the rest check
};

// Asks the next level start to bring back the kept game instead of a fresh board: the menu's
// Continue leaves it on an object kept across the scene load.
class ContinueLevel : public platform::Behaviour {
 public:
  SavedGame saved;
};

// How a level that went straight on to the next one went, for that next level to show: it lives
// on an object kept across the scene load, and the next level's start takes it away.
class FinishedLevel : public platform::Behaviour {
 public:
  int level = 0;
  int steps = 0;
  float time = 0.0f;
  std::optional<int> par;
};

// The exit marker: whatever enters it leaves the board.
class WinState : public platform::Behaviour {
 public:
  void onContactEnter(platform::BoxCollider2D& other) override;
};

}  // namespace game
