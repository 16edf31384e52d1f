#include "game/game_manager.h"

#include <cmath>
#include <limits>
#include <utility>
#include <string>

#include "game/grid.h"
#include "game/level_templates.h"
#include "game/progress.h"
#include "game/scene_names.h"
#include "engine/engine.h"
#include "engine/graphics.h"
#include "engine/physics.h"
#include "engine/ui_layers.h"
#include "boxes/block.h"
#include "store/services.h"
#include "store/settings.h"
#include "player/move.h"
#include "player/walk.h"
#include "undo/undo.h"
#include "versus/versus.h"

namespace game {

namespace {

void show(GameObject* object, bool shown) {
  if (object) object->setActive(shown);
}

void setText(platform::Text* text, std::string value) {
  if (text) text->text = std::move(value);
}

bool lastOfGroup(int level) {
  return level % 10 == 9 && level >= 9 && level <= 59;
}

// How long the banner of the level finished before stays when no step is taken.
constexpr float kFinishBannerSeconds = 4.0f;

// Frames a replayed move may take to come to rest: a step or a push ends well within four
// seconds, the change button unlocks within one.
constexpr int kReplayRestFrames = 240;
constexpr int kReplayButtonFrames = 60;
// Frames after the last move for the figures' poses to settle (a standing pose follows an
// arrival by up to 0.3 seconds), so that the board shows as it was left.
constexpr int kReplaySettleFrames = 30;

bool restsAt(const GameObject& object, platform::Vec3 destination) {
  if (!samePosition(object.position(), destination)) return false;
  // A turnstile carries a box behaviour too; between the halves of its turn it stands at an
  // angle that is no whole quarter turn.
  const float quarters = object.rotation() / 90.0f;
  return std::abs(quarters - std::round(quarters)) <= 1e-3f;
}

}  // namespace

void GameManager::start() {
  platform::SettingsStore& settings = engine().settings();
  if (settings.getInt(kMusicKey) == 1 && sound) {
    if (auto* music = sound->getComponent<platform::AudioSource>()) music->enabled = false;
  }
  countStep = 0;
  stopTimer = false;
  active1st = true;
  active2nd = active3rd = active4th = false;
  showLevelFinishedBefore();

  no = settings.getInt(kLevelKey);
  const platform::Prefab* level = levels ? levels->level(no) : nullptr;
  if (level == nullptr) {
    // A typed number or a stale setting may name a level that is not shipped, or its file may
    // be broken: say why and go back to the menu instead of starting an empty board.
    engine().services().warn(levels ? levels->problem(no)
                                    : "Level " + std::to_string(no) + " is not available");
    if (settings.getInt(kVsModeKey) == 1) {
      engine().services().warn("The versus series ends: level " + std::to_string(no) +
                               " cannot be played");
    }
    engine().loadScene(kMainMenuScene);
    return;
  }
  engine().instantiate(*level);

  GameObject* grid = engine().find(kPuzzleGrid);
  undo = grid ? grid->getComponent<Undo>() : nullptr;

  const auto place = [&](GameObject* figure, int marker) {
    GameObject* spawn = engine().find(kSpawnMarkers[marker]);
    if (!figure) return;
    if (spawn) figure->setPosition(spawn->position());
    figure->setActive(true);
  };
  place(player1, 0);

  const int figures = figuresInLevel(no);
  if (figures > 1) {
    active1st = false;
    active2nd = true;
    onePlayer = false;
    twoPlayer = figures == 2;
    threePlayer = figures == 3;
    fourPlayer = figures == 4;
    GameObject* others[3] = {player2, player3, player4};
    for (int k = 1; k < figures; ++k) place(others[k - 1], k);
    show(changeButton, true);
  } else {
    onePlayer = true;
    twoPlayer = threePlayer = fourPlayer = false;
  }

  if (settings.getInt(kVsModeKey) == 1) {
    show(undoButton, false);
    if (const versus* shared = versus::_versus) {
      setText(vsseries,
              std::to_string(shared->levelLoad + 1) + " of " + std::to_string(shared->turns));
    }
  }
  levelRunning_ = true;

  moves_.clear();
  movedSinceKept_ = false;
  boxes_.clear();
  for (Block* box : engine().findAllOfType<Block>()) boxes_.push_back(box->gameObject().ref());
  if (ContinueLevel* asked = engine().findObjectOfType<ContinueLevel>()) {
    SavedGame saved = asked->saved;
    engine().removeObject(asked->gameObject());
    if (saved.level == no && settings.getInt(kVsModeKey) != 1) startRoutine(replay(std::move(saved)));
  }
}

void GameManager::showLevelFinishedBefore() {
  FinishedLevel* before = engine().findObjectOfType<FinishedLevel>();
  if (before == nullptr) return;
  engine().removeObject(before->gameObject());
  if (!finishBanner) return;
  const bool star = withinPar(before->steps, before->par);
  // \u2605 a star, \u00b7 a middle dot.
  setText(finishTitle, "Level " + std::to_string(static_cast<long long>(before->level) + 1) +
                           " done" + (star ? " \u2605" : ""));
  setText(finishFigures, std::to_string(before->steps) + (before->steps == 1 ? " step" : " steps") +
                             " \u00b7 " + formatTime(before->time) + " s \u00b7 par " +
                             (before->par ? std::to_string(*before->par) : "-"));
  show(finishBanner, true);
  startRoutine(hideFinishBanner());
}

platform::Routine GameManager::hideFinishBanner() {
  co_await platform::waitSeconds(kFinishBannerSeconds);
  show(finishBanner, false);
}

void GameManager::frameTick() {
  if (!levelRunning_) return;
  platform::SettingsStore& settings = engine().settings();
  versus* shared = versus::_versus;

  if (!stopTimer) timercheck += engine().deltaTime();

  const bool vsMode = settings.getInt(kVsModeKey) == 1;
  if (vsMode) {
    if (shared) {
      setText(vsstep, std::to_string(shared->steps));
      setText(vstimer, formatTime(shared->timer));
    }
  } else {
    setText(step, std::to_string(countStep));
    setText(timer, formatTime(timercheck));
  }

  keepClockAtRest();

  // The hint, and the banner of the level before, stay until the first step is counted.
  if (countStep > 0) {
    if (hint && hint->activeSelf()) show(hint, false);
    if (finishBanner && finishBanner->activeSelf()) show(finishBanner, false);
  }

  if (onePlayer && count == 1) {
    // Every completed one-figure level adds to the series totals, in normal play too.
    if (shared) {
      shared->steps += countStep;
      shared->timer += timercheck;
    }
    stopTimer = true;
    const int level = settings.getInt(kLevelKey);
    if (!vsMode) recordCompletion(settings, no, countStep);
    forgetGame();
    if (vsMode) {
      if (shared && shared->turns == shared->levelLoad) {
        if (!engine().services().internetReachable()) show(noInternet, true);
        VersusWinScreen();
        ++count;
      } else {
        ++count;
        engine().feedback().report(platform::Cue::LevelWon);
        if (shared) shared->LoadVersusMode();
      }
    } else if (level < 30 || level == 39 || level == 49 || level == 59) {
      WinScreen();
      ++count;
    } else {
      engine().feedback().report(platform::Cue::LevelWon);
      goStraightOn();
    }
  } else if ((twoPlayer && count == 2) || (threePlayer && count == 3) ||
             (fourPlayer && count == 4)) {
    stopTimer = true;
    if (!vsMode) recordCompletion(settings, no, countStep);
    forgetGame();
    WinScreen();
    ++count;
  }

  upkeepChangeButton();
  handleDepartures();
}

void GameManager::Next() {
  platform::SettingsStore& settings = engine().settings();
  // The last level an int can name has no next one; it ends like the last of a group.
  if (lastOfGroup(no) || no == std::numeric_limits<int>::max()) {
    engine().services().log("Next");
    engine().loadScene(kMainMenuScene);
    settings.setInt(kLevelKey, 0);
  } else {
    engine().services().log("NO");
    ++no;
    settings.setInt(kLevelKey, no);
    engine().loadScene(kGameplayScene);
  }
}

// Levels that go on at once leave how they went to the next level, which shows it over its
// start; the scene load of Next() ends this level.
void GameManager::goStraightOn() {
  GameObject& kept = engine().createObject("FinishedLevel");
  auto& finished = kept.addComponent<FinishedLevel>();
  finished.level = no;
  finished.steps = countStep;
  finished.time = timercheck;
  finished.par = levels ? levels->par(no) : std::nullopt;
  engine().keepAcrossLoads(kept);
  Next();
}

void GameManager::Restart() {
  forgetGame();
  engine().loadScene(kGameplayScene);
}

void GameManager::AskRestart() {
  if (countStep == 0 || !restartScreen) {
    Restart();
  } else {
    PauseTimer();  // the question's answers let the clock run again
    show(restartScreen, true);
  }
}

void GameManager::Home() {
  forgetGame();
  engine().loadScene(kMainMenuScene);
}

void GameManager::WinScreen() {
  engine().feedback().report(platform::Cue::LevelWon);
  show(winScreen, true);
  setText(winSteps, std::to_string(countStep));
  setText(winTime, formatTime(timercheck));
  const std::optional<int> par = levels ? levels->par(no) : std::nullopt;
  setText(winPar, par ? std::to_string(*par) : "-");
  const LevelProgress progress = progressOf(engine().settings(), no);
  setText(winBest, progress.bestSteps ? std::to_string(*progress.bestSteps) : "-");
  show(winStar, withinPar(countStep, par));
}

void GameManager::VersusWinScreen() {
  if (versus::_versus) versus::_versus->RecordCheck();
  const bool won = versus::_versus && versus::_versus->win;
  engine().feedback().report(won ? platform::Cue::SeriesWon : platform::Cue::SeriesLost);
  show(won ? winText : loseText, true);
  show(versusWinScreen, true);
}

bool GameManager::playHalted() const {
  for (const GameObject* panel :
       {pauseScreen, winScreen, versusWinScreen, undoScreen, restartScreen}) {
    if (panel && panel->activeInHierarchy()) return true;
  }
  return false;
}

void GameManager::UndoGame() {
  noteMove('Z');
  if (undo) undo->UndoGame();
  show(undoScreen, false);
  OnUndoControlBack();
}

// --- Change of figure ---

GameObject* GameManager::figure(int k) const {
  GameObject* const figures[4] = {player1, player2, player3, player4};
  return figures[k - 1];
}

GameObject* GameManager::controlSet(int k) const {
  GameObject* const sets[4] = {player1Button, player2Button, player3Button, player4Button};
  return sets[k - 1];
}

bool* GameManager::nextFigureFlag(int k) {
  bool* const flags[4] = {&active1st, &active2nd, &active3rd, &active4th};
  return flags[k - 1];
}

void GameManager::ChangePressed() {
  noteMove('X');
  ChangePlayer();
}

void GameManager::ChangePlayer() {
  if (twoPlayer) {
    twoPlayerChange();
  } else if (threePlayer) {
    threePlayerChange();
  } else if (fourPlayer) {
    fourPlayerChange();
  }
}

// With two figures too the change skips a figure that has left: an undo passes control on
// after a departure it did not take back, and must not hand it to the figure that is gone.
void GameManager::twoPlayerChange() {
  changeAmong(2);
}

void GameManager::threePlayerChange() {
  changeAmong(3);
}

void GameManager::fourPlayerChange() {
  changeAmong(4);
}

void GameManager::changeAmong(int figures) {
  int k = 0;
  for (int candidate = 1; candidate <= 4; ++candidate) {
    if (*nextFigureFlag(candidate)) {
      k = candidate;
      break;
    }
  }
  if (k == 0) return;
  const auto passFlagTo = [&](int next) {
    for (int j = 1; j <= 4; ++j) *nextFigureFlag(j) = j == next;
  };
  // Each figure is tried once, skipping those that have left, so that every change ends on a
  // figure on the board whenever one is left.
  for (int tries = 0; tries < figures; ++tries) {
    const int next = k % figures + 1;
    GameObject* candidate = figure(k);
    if (candidate && candidate->activeSelf()) {
      engine().services().log(std::to_string(k));
      for (int j = 1; j <= figures; ++j) show(controlSet(j), j == k);
      passFlagTo(next);
      return;
    }
    engine().services().log(std::to_string(k) + std::to_string(k));
    passFlagTo(next);
    k = next;
  }
}

void GameManager::idle(GameObject& figureObject) {
  auto* move = figureObject.getComponent<Move>();
  if (!move) return;
  if (move->anim) move->anim->setInteger(kDirectionParameter, kStanding);
  move->up = move->down = move->right = move->left = false;
  move->boxFalse();
}

void GameManager::OnUndoControlBack() {
  int changes = 0;
  if (no == 27) {
    changes = 3;
  } else if (no == 18) {
    changes = 2;
  } else if (no == 5 || no == 9) {
    changes = 1;
  }
  for (int i = 0; i < changes; ++i) ChangePlayer();
}

void GameManager::upkeepChangeButton() {
  if (((no == 5 || no == 9) && count <= 0) || (no == 18 && count <= 1) ||
      (no == 27 && count <= 2)) {
    show(changeButton, true);
  }
}

void GameManager::handleDepartures() {
  const int figures = figureCount();
  bool* handled[3] = {&noChange, &noChange1, &noChange2};
  // The k-th departure is handled once. The newest snapshot is told the count and flags from
  // before it, so that an undo brings the figure back; the last but one figure out hides the
  // change button.
  for (int k = 1; k < figures; ++k) {
    if (count != k || *handled[k - 1]) continue;
    if (undo) {
      undo->MultiplePlayer(k - 1, k == 1 ? false : noChange, k == 2 ? false : noChange1,
                           k == 3 ? false : noChange2);
    }
    *handled[k - 1] = true;
    if (k == figures - 1) show(changeButton, false);
    ChangePlayer();
    // The figure that left locked the change button as it walked and never lets go of its arrow
    // now; the figures on the board stand still, so the button is free again.
    if (changeButton) {
      if (auto* button = changeButton->getComponent<platform::Button>())
        button->interactable = true;
    }
    return;
  }
}

// --- The level in progress, kept across a closed game ---

void GameManager::stepCounted(platform::Vec3 stepTaken) {
  ++countStep;
  if (const std::optional<char> letter = moveLetter(stepTaken)) noteMove(*letter);
}

void GameManager::noteMove(char move) {
  if (!levelRunning_) return;
  moves_ += move;
  movedSinceKept_ = true;
  keepGame();
}

void GameManager::keepGame() {
  // A versus series is played in one sitting; a finished level has nothing left to keep.
  if (replaying_ || !levelRunning_ || moves_.empty() || count >= figureCount() ||
      engine().settings().getInt(kVsModeKey) == 1) {
    return;
  }
  SavedGame game;
  game.level = no;
  game.moves = moves_;
  game.steps = countStep;
  game.seconds = timercheck;
  game.fingerprint = levels ? levels->fingerprint(no) : 0;
  keepSavedGame(engine().settings(), game);
}

void GameManager::forgetGame() {
  if (replaying_) return;
  moves_.clear();
  movedSinceKept_ = false;
  forgetSavedGame(engine().settings());
}

void GameManager::onPutAway() {
  keepGame();
  movedSinceKept_ = false;
}

void GameManager::keepClockAtRest() {
  if (!movedSinceKept_ || replaying_ || !boardAtRest()) return;
  movedSinceKept_ = false;
  keepGame();
}

bool GameManager::boardAtRest() const {
  for (int k = 1; k <= figureCount(); ++k) {
    const GameObject* figureObject = figure(k);
    const Move* move = figureObject ? figureObject->getComponent<Move>() : nullptr;
    if (move && figureObject->activeSelf() &&
        (!restsAt(*figureObject, move->destination) || !move->input)) {
      return false;
    }
    // A walk to a tapped cell presses its next step as the figure arrives: not at rest yet.
    const Walk* walk = figureObject ? figureObject->getComponent<Walk>() : nullptr;
    if (walk && figureObject->activeSelf() && walk->walking()) return false;
  }
  for (const platform::ObjectRef& handle : boxes_) {
    const GameObject* box = handle.get();
    const Block* block = box ? box->getComponent<Block>() : nullptr;
    if (block && box->activeInHierarchy() && !restsAt(*box, block->destination)) return false;
  }
  return true;
}

platform::Routine GameManager::replay(SavedGame saved) {
  replaying_ = true;
  engine().setCatchingUp(true);
  std::size_t played = 0;
  bool refused = false;
  for (; played < saved.moves.size() && !refused; ++played) {
    for (int i = 0; i < kReplayRestFrames && !boardAtRest(); ++i) co_await platform::waitSeconds(0);
    const char move = saved.moves[played];
    const int stepsBefore = countStep;
    if (move == 'X') {
      platform::Button* change = nullptr;
      for (int i = 0; i < kReplayButtonFrames &&
                      !(change = platform::tappableButton(engine(), "change"));
           ++i) {
        co_await platform::waitSeconds(0);
      }
      refused = change == nullptr;
      if (change) change->click();
      continue;
    }
    if (move == 'Z') {
      platform::Button* undoIt = platform::tappableButton(engine(), "undo");
      if (undoIt) undoIt->click();
      platform::Button* confirm = platform::tappableButton(engine(), "undo.confirm");
      refused = confirm == nullptr;
      if (confirm) confirm->click();
      continue;
    }
    int k = 1;
    for (int candidate = 1; candidate <= figureCount(); ++candidate) {
      if (const GameObject* set = controlSet(candidate); set && set->activeSelf()) k = candidate;
    }
    const char* direction = move == 'U' ? "up" : move == 'D' ? "down" : move == 'L' ? "left" : "right";
    platform::Button* arrow =
        platform::tappableButton(engine(), "player" + std::to_string(k) + "." + direction);
    if (arrow == nullptr) {
      refused = true;
      continue;
    }
    arrow->press();
    co_await platform::waitSeconds(0);
    arrow->release();
    for (int i = 0; i < kReplayRestFrames && !boardAtRest(); ++i) co_await platform::waitSeconds(0);
    refused = countStep != stepsBefore + 1;
  }
  for (int i = 0; i < kReplayRestFrames && !boardAtRest(); ++i) co_await platform::waitSeconds(0);
  for (int i = 0; i < kReplaySettleFrames && !refused; ++i) co_await platform::waitSeconds(0);
  replaying_ = false;
  engine().setCatchingUp(false);
  if (refused || moves_ != saved.moves || countStep != saved.steps) {
    engine().services().log("The kept game of level " + std::to_string(no + 1) +
                            " does not play back (move " + std::to_string(played) + " of " +
                            std::to_string(saved.moves.size()) + "); the level starts afresh");
    Restart();
    co_return;
  }
  timercheck = saved.seconds;
  movedSinceKept_ = false;
  keepGame();
}

void WinState::onContactEnter(platform::BoxCollider2D& other) {
  other.gameObject().setActive(false);
}

}  // namespace game
