/*
 * Plays a level from a string of move letters through the game's own buttons or cell taps and real
 * frames, and judges arrow steps and taps by how far the step counter moved. The constructor
 * brings the level up or joins one already running. playAll presses buttons letter by letter,
 * while playByTaps covers several steps with one tap where it can and falls back on play
 * otherwise. A letter that fails leaves its reason in problem_, which failed() turns into the
 * report; a solution played through goes to ended(). Frames have to run through frame(), because
 * that is where the completion is caught.
 */
#include "app/solution_replay.h"

#include <cmath>
#include <utility>
#include <vector>

#include "boxes/block.h"
#include "game/game_manager.h"
#include "game/grid.h"
#include "game/scene_names.h"
#include "engine/engine.h"
#include "engine/graphics.h"
#include "engine/physics.h"
#include "engine/pointer_router.h"
#include "store/settings.h"
#include "engine/ui.h"
#include "player/move.h"
#include "player/walk.h"
#include "undo/undo.h"

namespace app {

namespace {

constexpr float kFrameTime = 1.0f / 60.0f;
constexpr int kRestFrames = 240;  // a step or a push ends well within four seconds

// The index counts from zero and the text from one: level 3, index 0 and 'U' give "level 3, move 1
// (U)".
std::string describe(int level, int index, char move) {
  return "level " + std::to_string(level) + ", move " + std::to_string(index + 1) + " (" +
         std::string(1, move) + ")";
}

// Answers null both for a button that is missing and for one that accepts nothing just now, so a
// caller that expects a lock to pass has to run frames and ask again.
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
  // The level and the mode are stored before the scene loads, so that the level's start finds
  // them. A failed start is kept in notStarted_, which playAll and playByTaps report before
  // playing anything.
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

// Joins the level as it stands: no setting is written, no scene loaded and no frame played.
SolutionReplay::SolutionReplay(GameApp& game, int level, PlayOn)
    : game_(game), level_(level), figures_(game::figuresInLevel(level)) {
  if (!running()) notStarted_ = "level " + std::to_string(level) + " is not running";
}

void SolutionReplay::frame() {
  game_.engine().runFrame(kFrameTime);
  // The completion is seen in the frame the last figure leaves, before a level that goes
  // straight on loads the next one.
  auto* level = game_.engine().findObjectOfType<game::GameManager>();
  // Latched once, with the steps copied, since the manager found later may belong to the next
  // level. The comparison with level_ keeps that level's counts out. With two figures, a count of
  // 1 plays on and a count of 2 completes.
  if (!completed_ && level && level->levelRunning() && level->no == level_ &&
      level->count >= figures_) {
    completed_ = true;
    completedSteps_ = level->countStep;
  }
}

// Turns false as soon as the completion is latched, even while the manager still runs the level;
// this is also what ends the waiting loops early.
bool SolutionReplay::running() {
  auto* level = game_.engine().findObjectOfType<game::GameManager>();
  return !completed_ && level && level->levelRunning() && level->no == level_;
}

// Rest is tested before a frame is played, so a board already at rest costs just the two closing
// frames. Reaching the limit is not reported here; callers that compare the step count notice a
// move that did not happen.
void SolutionReplay::waitForRest() {
  for (int i = 0; i < kRestFrames && running(); ++i) {
    const auto* level = game_.engine().findObjectOfType<game::GameManager>();
    if (level && level->boardAtRest()) break;
    frame();
  }
  // A box's sink check and the water contacts follow its arrival.
  for (int i = 0; i < 2 && running(); ++i) frame();
}

// Counts figures from 1 and tells the steered one by which figure's set of arrow buttons is
// active; 0 means that none is. The array holds four sets, so figures_ must not exceed four.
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
    // Figure 2 and 'L' give "player2.left".
    const std::string id = "player" + std::to_string(k) + "." + direction;
    platform::Button* arrow = acceptingButton(engine, id);
    if (!arrow) {
      problem_ = "no arrow button '" + id + "' to press";
      return false;
    }
    // The arrow is down for exactly one frame and let go before the wait, so the board comes to
    // rest with no arrow held.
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
    // After a completion the manager found above may be gone with its scene, so the latched count
    // is used instead. From 7 steps, 8 is right, 7 means the figure stayed, and 9 is reported as a
    // step that counted 2.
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
    // Waits at most 60 frames, one second of game time; a button that accepts at once costs none.
    for (int i = 0; i < 60 && !(change = acceptingButton(engine, "change")); ++i) frame();
    if (!change) {
      problem_ = "the change button cannot be pressed";
      return false;
    }
    change->click();
    frame();
    // The change is judged by the steered figure, not by the step count. In a level with one
    // figure steeredFigure always answers 1, so 'X' fails there.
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
    // No frame runs between the two clicks, so the confirming button must accept as soon as the
    // first click returns. The step count is not compared after an undo.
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
  // Letters match in upper case only; a 'u', a space or a line end inside a solution ends here.
  problem_ = std::string("'") + move + "' is not a move";
  return false;
}

ReplayReport SolutionReplay::failed(const std::string& solution, std::size_t index) {
  ReplayReport report;
  report.failedMove = static_cast<int>(index);
  report.message = describe(level_, static_cast<int>(index), solution[index]) + ": " + problem_;
  // Letters left over after the completion get this message in place of problem_. If the sixth of
  // seven letters completes the level, failedMove is 6 and the text says move 7.
  if (completed_) {
    report.message = describe(level_, static_cast<int>(index), solution[index]) +
                     ": the level was complete before the solution ended";
  }
  report.completed = false;
  report.steps = completed_ ? completedSteps_ : 0;
  return report;
}

ReplayReport SolutionReplay::ended(const std::string& solution) {
  ReplayReport report;
  // A completion that comes a little late still counts, within three more frames.
  for (int i = 0; i < 3 && !completed_; ++i) frame();
  report.completed = completed_;
  if (completed_) {
    report.steps = completedSteps_;
  } else {
    auto* level = game_.engine().findObjectOfType<game::GameManager>();
    report.steps = level ? level->countStep : 0;
    // One past the last index, which tells a solution that ran out from a letter that failed.
    report.failedMove = static_cast<int>(solution.size());
    report.message = "level " + std::to_string(level_) + ": the solution ended with " +
                     std::to_string(level ? level->count : 0) + " of " + std::to_string(figures_) +
                     " figures out";
  }
  return report;
}

ReplayReport SolutionReplay::playAll(const std::string& solution) {
  if (!notStarted_.empty()) return {.message = notStarted_};
  for (std::size_t i = 0; i < solution.size(); ++i) {
    if (!play(solution[i])) return failed(solution, i);
  }
  return ended(solution);
}

void SolutionReplay::tapCell(int x, int y) {
  platform::Engine& engine = game_.engine();
  const platform::Camera* camera = platform::activeCamera(engine.objects());
  if (camera == nullptr) return;
  const platform::CanvasPoint point =
      platform::viewOf(*camera).toCanvas(game::Cell{x, y}.centre());
  platform::PointerRouter fingers(engine);
  // Both calls must name the same finger for them to make one tap; no frame runs between them.
  fingers.down({1, 0}, point.x, point.y);
  fingers.up({1, 0}, point.x, point.y);
}

// Picks the cell for one tap and answers how many letters it covers. 0 means that the letter must
// go through play: it is no arrow, no figure is steered or there is no camera. The level must be
// running, as the manager is used unchecked.
std::size_t SolutionReplay::tapFor(const std::string& solution, std::size_t first, int& x,
                                   int& y) {
  const auto arrowOf = [](char letter) -> std::optional<platform::Key> {
    switch (letter) {
      case 'U':
        return platform::Key::Up;
      case 'D':
        return platform::Key::Down;
      case 'L':
        return platform::Key::Left;
      case 'R':
        return platform::Key::Right;
      default:
        return std::nullopt;
    }
  };
  auto* level = game_.engine().findObjectOfType<game::GameManager>();
  platform::GameObject* figures[4] = {level->player1, level->player2, level->player3,
                                      level->player4};
  const int steered = steeredFigure();
  const platform::Camera* camera = platform::activeCamera(game_.engine().objects());
  if (!arrowOf(solution[first]) || steered == 0 || camera == nullptr) return 0;
  const platform::GameObject& figure = *figures[steered - 1];
  const platform::Physics& physics = game_.engine().physics();
  const game::Cell from = game::Cell::at(figure.position());
  const game::StepMeets meets = game::stepMeets(physics, figure, from, *arrowOf(solution[first]));
  // A step that meets something is tapped alone, on the neighbouring cell, because a push can
  // change the board that later letters are judged by.
  if (meets == game::StepMeets::Piece || meets == game::StepMeets::Blocked) {
    const game::Cell piece = from.next(*arrowOf(solution[first]));
    x = piece.x;
    y = piece.y;
    return 1;
  }
  // The cells a run of plain steps passes, up to the step out when it ends with one: only the
  // figure moves on such a run, so the board stays as it stands now.
  std::vector<game::Cell> run;
  game::Cell at = from;
  for (std::size_t i = first; i < solution.size() && arrowOf(solution[i]); ++i) {
    const game::StepMeets next = game::stepMeets(physics, figure, at, *arrowOf(solution[i]));
    if (next != game::StepMeets::Nothing && next != game::StepMeets::Exit) break;
    at = at.next(*arrowOf(solution[i]));
    run.push_back(at);
    if (next == game::StepMeets::Exit) break;
  }
  const game::BoardCells cells = game::BoardCells::shownBy(*camera);
  std::size_t taken = run.size();
  // A tap walks the shortest way, so letters are dropped from the end until that way is as long as
  // the run. On open floor "UURD" ends two steps from its start, not four, so 'D' is dropped and
  // "UUR" goes as one tap of three. Only lengths are compared; another route of equal length ends
  // on the same cell. A single step needs no test, but run must hold at least one cell here.
  for (; taken > 1; --taken) {
    const auto walk = game::shortestWalk(physics, figure, from, run[taken - 1], cells);
    if (walk && walk->size() == taken) break;
  }
  x = run[taken - 1].x;
  y = run[taken - 1].y;
  return taken;
}

ReplayReport SolutionReplay::playByTaps(const std::string& solution) {
  if (!notStarted_.empty()) return {.message = notStarted_};
  int taps = 0;
  for (std::size_t i = 0; i < solution.size();) {
    problem_.clear();
    if (!running()) {
      problem_ = "the level was already complete";
      return failed(solution, i);
    }
    int x = 0, y = 0;
    const std::size_t letters = tapFor(solution, i, x, y);
    if (letters == 0) {
      if (!play(solution[i])) return failed(solution, i);
      ++i;
      continue;
    }
    auto* level = game_.engine().findObjectOfType<game::GameManager>();
    const int before = level->countStep;
    tapCell(x, y);
    ++taps;
    waitForRest();
    if (completed_) {
      frame();  // the completion is handled, as after an arrow's step
      frame();
    }
    const int after = completed_ ? completedSteps_ : level->countStep;
    // A tap for three letters at 10 steps must leave the count at 13, whichever route was walked.
    if (after != before + static_cast<int>(letters)) {
      problem_ = "the tap on cell (" + std::to_string(x) + ", " + std::to_string(y) +
                 ") counted " + std::to_string(after - before) + " steps for " +
                 std::to_string(letters) + " letters";
      return failed(solution, i);
    }
    i += letters;
  }
  ReplayReport report = ended(solution);
  report.cellTaps = taps;
  return report;
}

BoardObservation SolutionReplay::observe() {
  BoardObservation seen;
  auto* level = game_.engine().findObjectOfType<game::GameManager>();
  // A level that is complete or not running gives an empty observation.
  if (!level || !running()) return seen;
  platform::GameObject* figures[4] = {level->player1, level->player2, level->player3,
                                      level->player4};
  for (int k = 0; k < figures_; ++k) {
    if (figures[k] && figures[k]->activeSelf()) {
      seen.figures.push_back(figures[k]->position());
    } else {
      // A figure that is not active keeps its place as an empty entry, so positions still match
      // figure numbers.
      seen.figures.push_back(std::nullopt);
    }
  }
  if (level->undo) {
    for (platform::GameObject* box : level->undo->pushBox) {
      seen.boxes.push_back(box->position());
      const auto* collider = box->getComponent<platform::BoxCollider2D>();
      // Goes in step with boxes, one entry for each; a box without a collider counts as not sunk.
      seen.sunk.push_back(collider && !collider->enabled());
    }
    for (platform::GameObject* root : level->undo->rotatingHurdles) {
      // A hurdle stands at -90 degrees times (orientation - 1).
      const int quarters = static_cast<int>(std::lround(-root->rotation() / 90.0f));
      // Brings any turn into 1 to 4, negative ones too: -90 degrees is 1 quarter and gives 2,
      // while 90 degrees is -1 quarter and gives 4.
      seen.hurdles.push_back(((quarters % 4) + 4) % 4 + 1);
    }
  }
  seen.countStep = level->countStep;
  seen.steered = steeredFigure();
  return seen;
}

}  // namespace app
