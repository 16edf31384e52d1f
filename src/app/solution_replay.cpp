#include "app/solution_replay.h"

#include <cmath>
#include <utility>
#include <vector>

#include "boxes/block.h"
#include "game/game_manager.h"
#include "game/grid.h"
#include "game/scene_names.h"
#include "engine/engine.h"
#include "engine/physics.h"
#include "store/settings.h"
#include "engine/ui.h"
#include "player/move.h"
#include "undo/undo.h"

namespace app {

namespace {

constexpr float kFrameTime = 1.0f / 60.0f;
constexpr int kRestFrames = 240;  // a step or a push ends well within four seconds

std::string describe(int level, int index, char move) {
  return "level " + std::to_string(level) + ", move " + std::to_string(index + 1) + " (" +
         std::string(1, move) + ")";
}

platform::Button* acceptingButton(platform::Engine& engine, const std::string& id) {
  for (platform::GameObject* object : engine.objects()) {
    if (!object->onCanvas()) continue;  // a cell of the board carries no button
    auto* button = object->getComponent<platform::Button>();
    if (button && button->id == id && button->accepts()) return button;
  }
  return nullptr;
}

}  // namespace

SolutionReplay::SolutionReplay(GameApp& game, int level)
    : game_(game), level_(level), figures_(game::figuresInLevel(level)) {
  game_.start();
  game_.settings().setInt(game::kLevelKey, level);
  game_.settings().setInt(game::kVsModeKey, 0);
  game_.engine().loadScene(game::kGameplayScene);
  frame();  // the load
  frame();  // the level's start
  if (!running()) {
    notStarted_ = "level " + std::to_string(level) + " did not start";
    return;
  }
}

SolutionReplay::SolutionReplay(GameApp& game, int level, PlayOn)
    : game_(game), level_(level), figures_(game::figuresInLevel(level)) {
  if (!running()) notStarted_ = "level " + std::to_string(level) + " is not running";
}

void SolutionReplay::frame() {
  game_.engine().runFrame(kFrameTime);
  // The completion is seen in the frame the last figure leaves, before a level that goes
  // straight on loads the next one.
  auto* level = game_.engine().findObjectOfType<game::GameManager>();
  if (!completed_ && level && level->levelRunning() && level->no == level_ &&
      level->count >= figures_) {
    completed_ = true;
    completedSteps_ = level->countStep;
  }
}

bool SolutionReplay::running() {
  auto* level = game_.engine().findObjectOfType<game::GameManager>();
  return !completed_ && level && level->levelRunning() && level->no == level_;
}

void SolutionReplay::waitForRest() {
  for (int i = 0; i < kRestFrames && running(); ++i) {
    const auto* level = game_.engine().findObjectOfType<game::GameManager>();
    if (level && level->boardAtRest()) break;
    frame();
  }
  // A box's sink check and the water contacts follow its arrival.
  for (int i = 0; i < 2 && running(); ++i) frame();
}

int SolutionReplay::steeredFigure() {
  auto* level = game_.engine().findObjectOfType<game::GameManager>();
  if (!level || figures_ == 1) return 1;
  platform::GameObject* sets[4] = {level->player1Button, level->player2Button, level->player3Button,
                                   level->player4Button};
  for (int k = 1; k <= figures_; ++k) {
    if (sets[k - 1] && sets[k - 1]->activeSelf()) return k;
  }
  return 0;
}

bool SolutionReplay::play(char move) {
  problem_.clear();
  if (!running()) {
    problem_ = completed_ ? "the level was already complete" : "the level is not running";
    return false;
  }
  platform::Engine& engine = game_.engine();
  auto* level = engine.findObjectOfType<game::GameManager>();
  const int before = level->countStep;
  if (move == 'U' || move == 'D' || move == 'L' || move == 'R') {
    const int k = steeredFigure();
    const char* direction = move == 'U'   ? "up"
                            : move == 'D' ? "down"
                            : move == 'L' ? "left"
                                          : "right";
    const std::string id = "player" + std::to_string(k) + "." + direction;
    platform::Button* arrow = acceptingButton(engine, id);
    if (!arrow) {
      problem_ = "no arrow button '" + id + "' to press";
      return false;
    }
    arrow->press();
    frame();
    arrow->release();
    waitForRest();
    if (completed_) {
      // The level controller handles the completion in its next frame tick (the win screen, the
      // next level, the player's progress) before anything else is asked of the game.
      frame();
      frame();
    }
    const int after = completed_ ? completedSteps_ : level->countStep;
    if (after != before + 1) {
      problem_ = after == before ? "figure " + std::to_string(k) + " could not take the step"
                                 : "the step counted " + std::to_string(after - before);
      return false;
    }
    return true;
  }
  if (move == 'X') {
    const int steered = steeredFigure();
    // The change button is locked while a figure moves and for a moment after a release.
    platform::Button* change = nullptr;
    for (int i = 0; i < 60 && !(change = acceptingButton(engine, "change")); ++i) frame();
    if (!change) {
      problem_ = "the change button cannot be pressed";
      return false;
    }
    change->click();
    frame();
    if (steeredFigure() == steered) {
      problem_ = "the change button left figure " + std::to_string(steered) + " steered";
      return false;
    }
    return true;
  }
  if (move == 'Z') {
    platform::Button* undo = acceptingButton(engine, "undo");
    if (!undo) {
      problem_ = "there is no undo button";
      return false;
    }
    undo->click();
    platform::Button* confirm = acceptingButton(engine, "undo.confirm");
    if (!confirm) {
      problem_ = "the undo button asked nothing";
      return false;
    }
    confirm->click();
    frame();
    waitForRest();
    return true;
  }
  problem_ = std::string("'") + move + "' is not a move";
  return false;
}

ReplayReport SolutionReplay::playAll(const std::string& solution) {
  ReplayReport report;
  if (!notStarted_.empty()) {
    report.message = notStarted_;
    return report;
  }
  for (std::size_t i = 0; i < solution.size(); ++i) {
    if (!play(solution[i])) {
      report.failedMove = static_cast<int>(i);
      report.message = describe(level_, static_cast<int>(i), solution[i]) + ": " + problem_;
      if (completed_) {
        report.message = describe(level_, static_cast<int>(i), solution[i]) +
                         ": the level was complete before the solution ended";
      }
      report.completed = false;
      report.steps = completed_ ? completedSteps_ : 0;
      return report;
    }
  }
  for (int i = 0; i < 3 && !completed_; ++i) frame();
  report.completed = completed_;
  if (completed_) {
    report.steps = completedSteps_;
  } else {
    auto* level = game_.engine().findObjectOfType<game::GameManager>();
    report.steps = level ? level->countStep : 0;
    report.failedMove = static_cast<int>(solution.size());
    report.message = "level " + std::to_string(level_) + ": the solution ended with " +
                     std::to_string(level ? level->count : 0) + " of " + std::to_string(figures_) +
                     " figures out";
  }
  return report;
}

BoardObservation SolutionReplay::observe() {
  BoardObservation seen;
  auto* level = game_.engine().findObjectOfType<game::GameManager>();
  if (!level || !running()) return seen;
  platform::GameObject* figures[4] = {level->player1, level->player2, level->player3,
                                      level->player4};
  for (int k = 0; k < figures_; ++k) {
    if (figures[k] && figures[k]->activeSelf()) {
      seen.figures.push_back(figures[k]->position());
    } else {
      seen.figures.push_back(std::nullopt);
    }
  }
  if (level->undo) {
    for (platform::GameObject* box : level->undo->pushBox) {
      seen.boxes.push_back(box->position());
      const auto* collider = box->getComponent<platform::BoxCollider2D>();
      seen.sunk.push_back(collider && !collider->enabled());
    }
    for (platform::GameObject* root : level->undo->rotatingHurdles) {
      // A hurdle stands at -90 degrees times (orientation - 1).
      const int quarters = static_cast<int>(std::lround(-root->rotation() / 90.0f));
      seen.hurdles.push_back(((quarters % 4) + 4) % 4 + 1);
    }
  }
  seen.countStep = level->countStep;
  seen.steered = steeredFigure();
  return seen;
}

}  // namespace app
