#include "scenes/gameplay_scene.h"

#include <string>

#include "game/game_manager.h"
#include "game/grid.h"
#include "game/scene_names.h"
#include "platform/graphics.h"
#include "platform/physics.h"
#include "platform/settings.h"
#include "player/move.h"
#include "scenes/level_library.h"
#include "scenes/ui_build.h"

namespace game {

namespace {

using platform::Colour;
using platform::GameObject;

constexpr Colour kFigureColours[4] = {{0.95f, 0.55f, 0.20f, 1.0f},
                                      {0.35f, 0.70f, 0.95f, 1.0f},
                                      {0.70f, 0.45f, 0.90f, 1.0f},
                                      {0.45f, 0.85f, 0.45f, 1.0f}};

constexpr Colour kHintColour{0.98f, 0.88f, 0.52f, 1.0f};

}  // namespace

GameObject& createFigure(platform::Engine& engine, int k) {
  GameObject& figure = engine.createObject("Figure" + std::to_string(k));
  figure.setTag(kFigureTags[k - 1]);
  figure.setActive(false);  // the level start places and activates the figures it uses
  figure.addComponent<platform::BoxCollider2D>(0.8f, 0.8f);
  auto& look = figure.addComponent<platform::Sprite>();
  look.shape = platform::SpriteShape::Figure;
  look.colour = kFigureColours[k - 1];
  look.sortingOrder = 5;
  look.width = 0.8f;
  look.height = 0.8f;
  figure.addComponent<platform::Animator>().setInteger(kDirectionParameter, kStanding);
  figure.addComponent<Move>();
  return figure;
}

namespace {

// The four arrow buttons that steer one figure; pressing holds the arrow, releasing lets go.
GameObject& makeControlSet(platform::Engine& engine, GameObject& canvas, int k, Move& move) {
  GameObject& set = engine.createObject("Controls" + std::to_string(k), &canvas);
  set.addComponent<platform::UiRect>(0.0f, 660.0f, 340.0f, 300.0f);
  set.addComponent<platform::Panel>();  // transparent; shown while its figure is steered
  const std::string prefix = "player" + std::to_string(k) + ".";
  const Colour colour = kFigureColours[k - 1];
  struct Arrow {
    const char* name;
    const char* label;
    float x, y;
    platform::Key key;
    void (Move::*press)();
    void (Move::*release)();
  };
  const Arrow arrows[4] = {
      {"up", "\xe2\x96\xb2", 120, 672, platform::Key::Up, &Move::OnClickUp, &Move::OnReleaseUp},
      {"down", "\xe2\x96\xbc", 120, 862, platform::Key::Down, &Move::OnClickDown,
       &Move::OnReleaseDown},
      {"right", "\xe2\x96\xb6", 222, 767, platform::Key::Right, &Move::OnClickRight,
       &Move::OnReleaseRight},
      {"left", "\xe2\x97\x80", 18, 767, platform::Key::Left, &Move::OnClickLeft,
       &Move::OnReleaseLeft}};
  for (const Arrow& arrow : arrows) {
    platform::Button& button =
        ui::button(engine, std::string("Arrow_") + arrow.name, &set, prefix + arrow.name,
                   arrow.label, arrow.x, arrow.y, 100.0f, 88.0f, {}, colour);
    // The arrow keys work the arrows of the one set that is shown: the steered figure's.
    button.shortcut = arrow.key;
    auto press = arrow.press;
    auto release = arrow.release;
    button.onPress.push_back([&move, press] { (move.*press)(); });
    button.onRelease.push_back([&move, release] { (move.*release)(); });
  }
  return set;
}

}  // namespace

void buildGameplayScene(platform::Engine& engine, const LevelLibrary& levels) {
  const bool vsMode = engine.settings().getInt(kVsModeKey) == 1;
  const int levelNumber = engine.settings().getInt(kLevelKey);

  GameObject& controller = engine.createObject("GameController");
  controller.setTag(kTagGameController);
  auto& level = controller.addComponent<GameManager>();
  level.levels = &levels;

  GameObject& sound = engine.createObject("Sound");
  sound.addComponent<platform::AudioSource>();
  level.sound = &sound;

  GameObject* figures[4];
  for (int k = 1; k <= 4; ++k) figures[k - 1] = &createFigure(engine, k);
  level.player1 = figures[0];
  level.player2 = figures[1];
  level.player3 = figures[2];
  level.player4 = figures[3];

  GameObject& canvas = engine.createObject("Canvas");
  canvas.addComponent<platform::UiRect>(0.0f, 0.0f, platform::kCanvasWidth,
                                        platform::kCanvasHeight);

  // Top bar: home, restart, steps, time, pause.
  ui::button(
      engine, "Home", &canvas, "home", "Home", 10, 22, 84, 52, [&level] { level.Home(); },
      ui::kQuietButtonColour);
  ui::button(
      engine, "Restart", &canvas, "restart", "Restart", 100, 22, 106, 52,
      [&level] { level.Restart(); }, ui::kQuietButtonColour);
  ui::text(engine, "StepCaption", &canvas, "STEPS", 212, 8, 110, 20, 15.0f);
  ui::text(engine, "TimeCaption", &canvas, "TIME", 326, 8, 110, 20, 15.0f);
  platform::Text& stepText = ui::text(engine, "Step", &canvas, "0", 212, 30, 110, 46, 32.0f);
  platform::Text& timerText = ui::text(engine, "Timer", &canvas, "00.00", 326, 30, 110, 46, 32.0f);
  platform::Text& vsStepText = ui::text(engine, "VsStep", &canvas, "0", 212, 30, 110, 46, 32.0f);
  platform::Text& vsTimerText =
      ui::text(engine, "VsTimer", &canvas, "00.00", 326, 30, 110, 46, 32.0f);
  // A series shows its running totals in place of the level's own counters.
  (vsMode ? stepText : vsStepText).gameObject().setActive(false);
  (vsMode ? timerText : vsTimerText).gameObject().setActive(false);
  level.step = &stepText;
  level.timer = &timerText;
  level.vsstep = &vsStepText;
  level.vstimer = &vsTimerText;
  // Wide enough for any stored number (a typed one may be the largest there is).
  std::string title = "Level " + std::to_string(static_cast<long long>(levelNumber) + 1);
  if (const std::string named = levels.title(levelNumber); !named.empty()) title += ": " + named;
  ui::text(engine, "LevelTitle", &canvas, title, 10, 628, 520, 28, 18.0f);
  // The level's hint, on a banner over the top of the board until the first step.
  if (const LevelDefinition* shown = levels.definition(levelNumber);
      shown && !shown->hint.empty()) {
    GameObject& banner = ui::panel(engine, "Hint", &canvas, 20, 102, 500, 52,
                                   Colour{0.06f, 0.07f, 0.10f, 0.86f}, false);
    ui::text(engine, "HintText", &banner, shown->hint, 30, 104, 480, 48, 19.0f).colour =
        kHintColour;
    level.hint = &banner;
  }

  // Controls: one set of arrows per figure, the change and undo buttons.
  GameObject* sets[4];
  for (int k = 1; k <= 4; ++k) {
    sets[k - 1] = &makeControlSet(engine, canvas, k, *figures[k - 1]->getComponent<Move>());
    if (k > 1) sets[k - 1]->setActive(false);  // figure 1 is steered first
  }
  level.player1Button = sets[0];
  level.player2Button = sets[1];
  level.player3Button = sets[2];
  level.player4Button = sets[3];

  platform::Button& change = ui::button(engine, "ChangeButton", &canvas, "change", "Change", 360,
                                        684, 160, 80, [&level] { level.ChangePlayer(); });
  change.gameObject().setActive(false);
  level.changeButton = &change.gameObject();
  for (GameObject* figure : figures) figure->getComponent<Move>()->changerPlayer = &change;

  // Pause holds the timer and play until the player resumes. Its button lies beneath every panel
  // and is hidden while its own panel is shown; Escape (a phone's Back key) works the one that
  // is reachable, so it opens the panel and closes it again.
  platform::Button& pauseButton = ui::button(engine, "Pause", &canvas, "pause", "Pause", 444, 22,
                                             86, 52, {}, ui::kQuietButtonColour);
  pauseButton.shortcut = platform::Key::Escape;

  // Undo asks before it takes a move back.
  GameObject& undoScreen = ui::panel(engine, "UndoScreen", &canvas, 0, 0, platform::kCanvasWidth,
                                     platform::kCanvasHeight);
  platform::Button& undoButton = ui::button(
      engine, "UndoButton", &canvas, "undo", "Undo", 360, 784, 160, 80,
      [&undoScreen] { undoScreen.setActive(true); }, ui::kQuietButtonColour);
  level.undoButton = &undoButton.gameObject();
  level.undoScreen = &undoScreen;
  ui::text(engine, "Question", &undoScreen, "Take back the last push?", 40, 360, 460, 60, 30.0f);
  ui::button(engine, "Confirm", &undoScreen, "undo.confirm", "Undo", 80, 460, 170, 80,
             [&level] { level.UndoGame(); });
  ui::button(
      engine, "Cancel", &undoScreen, "undo.cancel", "Cancel", 290, 460, 170, 80,
      [&undoScreen] { undoScreen.setActive(false); }, ui::kQuietButtonColour);
  undoScreen.setActive(false);

  GameObject& pausePanel = ui::panel(engine, "PausePanel", &canvas, 0, 0, platform::kCanvasWidth,
                                     platform::kCanvasHeight);
  ui::text(engine, "Paused", &pausePanel, "Paused", 40, 360, 460, 70, 44.0f);
  platform::Button& resume = ui::button(engine, "Resume", &pausePanel, "resume", "Resume", 170, 470,
                                        200, 86, [&level, &pausePanel, &pauseButton] {
                                          level.StartTimer();
                                          pausePanel.setActive(false);
                                          pauseButton.gameObject().setActive(true);
                                        });
  resume.shortcut = platform::Key::Escape;
  ui::text(engine, "PauseHint", &pausePanel, "Esc resumes", 40, 580, 460, 30, 16.0f);
  pausePanel.setActive(false);
  level.pauseScreen = &pausePanel;
  pauseButton.onClick.push_back([&level, &pausePanel, &pauseButton] {
    level.PauseTimer();
    pausePanel.setActive(true);
    pauseButton.gameObject().setActive(false);
  });

  GameObject& winScreen = ui::panel(engine, "WinScreen", &canvas, 0, 0, platform::kCanvasWidth,
                                    platform::kCanvasHeight);
  ui::text(engine, "Complete", &winScreen, "Level complete!", 40, 250, 460, 70, 44.0f);
  // The level just finished, in four figures: its steps and time, its par and the best so far.
  struct Figure {
    const char* name;
    const char* caption;
    platform::Text** shown;
  };
  const Figure results[4] = {{"WinSteps", "STEPS", &level.winSteps},
                             {"WinTime", "TIME", &level.winTime},
                             {"WinPar", "PAR", &level.winPar},
                             {"WinBest", "BEST", &level.winBest}};
  for (int i = 0; i < 4; ++i) {
    const float x = 30.0f + 120.0f * static_cast<float>(i);
    ui::text(engine, std::string(results[i].name) + "Caption", &winScreen, results[i].caption, x,
             334, 120, 26, 16.0f)
        .colour = ui::kCaptionColour;
    *results[i].shown = &ui::text(engine, results[i].name, &winScreen, "-", x, 360, 120, 56, 36.0f);
  }
  ui::button(engine, "Next", &winScreen, "next", "Next", 170, 460, 200, 86,
             [&level] { level.Next(); });
  ui::button(
      engine, "WinHome", &winScreen, "win.home", "Home", 170, 570, 200, 70,
      [&level] { level.Home(); }, ui::kQuietButtonColour);
  winScreen.setActive(false);
  level.winScreen = &winScreen;

  GameObject& versusWinScreen = ui::panel(engine, "VersusWinScreen", &canvas, 0, 0,
                                          platform::kCanvasWidth, platform::kCanvasHeight);
  platform::Text& winText =
      ui::text(engine, "WinText", &versusWinScreen, "New record!", 40, 340, 460, 70, 44.0f);
  platform::Text& loseText = ui::text(engine, "LoseText", &versusWinScreen, "No record this time",
                                      40, 340, 460, 70, 36.0f);
  winText.gameObject().setActive(false);
  loseText.gameObject().setActive(false);
  ui::button(engine, "VersusHome", &versusWinScreen, "vswin.home", "Home", 170, 470, 200, 86,
             [&level] { level.Home(); });
  versusWinScreen.setActive(false);
  level.versusWinScreen = &versusWinScreen;
  level.winText = &winText.gameObject();
  level.loseText = &loseText.gameObject();

  GameObject& noInternet = ui::panel(engine, "NoInternet", &canvas, 40, 180, 460, 110,
                                     Colour{0.55f, 0.18f, 0.18f, 0.95f}, false);
  ui::text(engine, "NoInternetText", &noInternet, "No internet: records are not shared", 50, 200,
           440, 70, 22.0f);
  noInternet.setActive(false);
  level.noInternet = &noInternet;
}

}  // namespace game
