#include "scenes/gameplay_scene.h"

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "game/game_manager.h"
#include "game/grid.h"
#include "game/scene_names.h"
#include "engine/graphics.h"
#include "engine/physics.h"
#include "store/services.h"
#include "store/settings.h"
#include "player/move.h"
#include "player/walk.h"
#include "scenes/level_library.h"
#include "scenes/palette.h"
#include "scenes/screen_layout.h"
#include "scenes/ui_build.h"

namespace game {

namespace {

using platform::Colour;
using platform::GameObject;

using Placements = ui::Placements<GameplayLayout>;

constexpr Colour kHintColour{0.98f, 0.88f, 0.52f, 1.0f};
constexpr Colour kStarColour{0.93f, 0.74f, 0.24f, 1.0f};

}  // namespace

GameObject& createFigure(platform::Engine& engine, int k) {
  GameObject& figure = engine.createObject("Figure" + std::to_string(k));
  figure.setTag(kFigureTags[k - 1]);
  figure.setActive(false);  // the level start places and activates the figures it uses
  figure.addComponent<platform::BoxCollider2D>(0.8f, 0.8f);
  auto& look = figure.addComponent<platform::Sprite>();
  look.shape = platform::SpriteShape::Figure;
  look.colour = palette::kFigures[static_cast<std::size_t>(k - 1)];
  look.outline = palette::kOutline;
  look.variant = palette::kFigureVariants[static_cast<std::size_t>(k - 1)];
  look.ringColour = palette::kSteeredRing;
  look.sortingOrder = 5;
  look.width = 0.8f;
  look.height = 0.8f;
  figure.addComponent<platform::Animator>().setInteger(kDirectionParameter, kStanding);
  figure.addComponent<Move>();
  figure.addComponent<Walk>();  // a tap on the board walks the steered figure there
  return figure;
}

namespace {

// The four arrow buttons that steer one figure; pressing holds the arrow, releasing lets go. A
// thumb may slide from one arrow to the next without lifting.
GameObject& makeControlSet(platform::Engine& engine, Placements& at, GameObject& canvas, int k,
                           Move& move, Walk& walk) {
  GameObject& set = engine.createObject("Controls" + std::to_string(k), &canvas);
  set.addComponent<platform::UiRect>();
  set.addComponent<platform::Panel>();  // transparent; shown while its figure is steered
  at(set, &GameplayLayout::controls);
  move.controls = &set;
  const std::string prefix = "player" + std::to_string(k) + ".";
  const Colour colour = palette::kFigures[static_cast<std::size_t>(k - 1)];
  struct Arrow {
    const char* name;
    const char* label;
    Rect GameplayLayout::*place;
    platform::Key key;
    void (Move::*press)();
    void (Move::*release)();
  };
  const Arrow arrows[4] = {{"up", "\xe2\x96\xb2", &GameplayLayout::up, platform::Key::Up,
                            &Move::OnClickUp, &Move::OnReleaseUp},
                           {"down", "\xe2\x96\xbc", &GameplayLayout::down, platform::Key::Down,
                            &Move::OnClickDown, &Move::OnReleaseDown},
                           {"right", "\xe2\x96\xb6", &GameplayLayout::right, platform::Key::Right,
                            &Move::OnClickRight, &Move::OnReleaseRight},
                           {"left", "\xe2\x97\x80", &GameplayLayout::left, platform::Key::Left,
                            &Move::OnClickLeft, &Move::OnReleaseLeft}};
  for (const Arrow& arrow : arrows) {
    platform::Button& button = at(ui::button(engine, std::string("Arrow_") + arrow.name, &set,
                                             prefix + arrow.name, arrow.label, {}, colour),
                                  arrow.place);
    // The arrow keys work the arrows of the one set that is shown: the steered figure's; so does
    // a swipe on the board.
    button.shortcut = arrow.key;
    button.slideGroup = 1;
    auto press = arrow.press;
    auto release = arrow.release;
    button.onPress.push_back([&move, press] { (move.*press)(); });
    button.onRelease.push_back([&move, release] { (move.*release)(); });
    walk.arrows[static_cast<std::size_t>(arrow.key)] = &button;  // a walk presses these
  }
  return set;
}

// A tap on the board at the canvas point (x, y): the cell the level's camera shows there, told to
// every figure's walk (only the steered figure's answers).
void tapBoardCell(platform::Engine& engine, float x, float y) {
  const platform::Camera* camera = platform::activeCamera(engine.objects());
  if (camera == nullptr) return;  // no level on the board
  const Cell cell = Cell::at(platform::viewOf(*camera).toWorld({x, y}));
  const BoardCells cells = BoardCells::shownBy(*camera);
  for (Walk* walk : engine.findAllOfType<Walk>()) walk->tapCell(cell, cells);
}

// A question on a panel of its own over the canvas, and where its parts go.
struct Question {
  const char* text;
  const char* id;      // the answers are the buttons "ID.confirm" and "ID.cancel"
  const char* answer;  // the label of the answer that does it
  Rect GameplayLayout::*question;
  Rect GameplayLayout::*confirm;
  Rect GameplayLayout::*cancel;
};

// Puts the question and its two answers on `panel` and hides it until it is asked: the first
// answer calls `confirmed`, Cancel hides the panel again. Nothing moves while such a panel is
// shown (GameManager::playHalted), and, as under the pause panel, the level's clock stands: the
// one who asks stops it, either answer lets it run again.
void fillQuestion(platform::Engine& engine, Placements& place, GameManager& level,
                  GameObject& panel, const Question& question, std::function<void()> confirmed) {
  const std::string id = question.id;
  place(ui::text(engine, "Question", &panel, question.text, 30.0f), question.question);
  place(ui::button(engine, "Confirm", &panel, id + ".confirm", question.answer,
                   [&level, confirmed = std::move(confirmed)] {
                     confirmed();
                     level.StartTimer();
                   }),
        question.confirm);
  place(ui::button(
            engine, "Cancel", &panel, id + ".cancel", "Cancel",
            [&level, &panel] {
              panel.setActive(false);
              level.StartTimer();
            },
            ui::kQuietButtonColour),
        question.cancel);
  panel.setActive(false);
}

// What every part of the level's screen is built with: the engine, the placements that lay it
// out on any canvas, the canvas it sits on and the level's manager that its buttons call.
struct ScreenParts {
  platform::Engine& engine;
  Placements& place;
  GameObject& canvas;
  GameManager& level;
};

// The level's manager, which makes the level itself when the scene starts.
GameManager& createLevelManager(platform::Engine& engine, const LevelLibrary& levels) {
  GameObject& controller = engine.createObject("GameController");
  controller.setTag(kTagGameController);
  auto& level = controller.addComponent<GameManager>();
  level.levels = &levels;
  return level;
}

// The music's player, which the pause panel's music switch turns off and on.
GameObject& createMusic(platform::Engine& engine, GameManager& level) {
  GameObject& sound = engine.createObject("Sound");
  sound.addComponent<platform::AudioSource>();
  level.sound = &sound;
  return sound;
}

// The four figures, each hidden until the level places it.
std::array<GameObject*, 4> createFigures(platform::Engine& engine, GameManager& level) {
  std::array<GameObject*, 4> figures{};
  for (int k = 1; k <= 4; ++k) figures[static_cast<std::size_t>(k - 1)] = &createFigure(engine, k);
  level.player1 = figures[0];
  level.player2 = figures[1];
  level.player3 = figures[2];
  level.player4 = figures[3];
  return figures;
}

// The canvas the controls and panels sit in, laid out again whenever the window's size changes.
GameObject& buildCanvas(platform::Engine& engine, const std::shared_ptr<Placements>& at,
                        GameplayExtras extras) {
  GameObject& canvas = engine.createObject("Canvas");
  canvas.addComponent<platform::UiRect>();
  (*at)(canvas, &GameplayLayout::canvasRect);
  ui::relayoutOnResize<GameplayLayout>(canvas, at, [extras](const platform::CanvasSize& size) {
    return gameplayLayout(size, extras);
  });
  // The level's camera fills the board, wherever the layout puts it.
  at->afterwards = [&engine](const GameplayLayout& l) {
    for (GameObject* object : engine.objects()) {
      if (auto* camera = object->getComponent<platform::Camera>()) {
        camera->viewportX = l.board.x;
        camera->viewportY = l.board.y;
        camera->viewportW = l.board.w;
        camera->viewportH = l.board.h;
      }
    }
  };
  return canvas;
}

// The board: a swipe on it works the steered figure's arrows, and a tap on a cell walks the
// steered figure there (walk.h). It lies beneath every control.
void buildBoard(const ScreenParts& screen) {
  platform::Engine& engine = screen.engine;
  GameObject& board = engine.createObject("Board", &screen.canvas);
  board.addComponent<platform::UiRect>();
  board.addComponent<platform::SwipeArea>().onTap.push_back(
      [&engine](float x, float y) { tapBoardCell(engine, x, y); });
  screen.place(board, &GameplayLayout::board);
}

// The bar: home, steps, time, pause. Restart is at the other end of the screen, with undo.
void addHomeButton(const ScreenParts& screen) {
  GameManager& level = screen.level;
  screen.place(ui::button(
                   screen.engine, "Home", &screen.canvas, "home", "Home",
                   [&level] { level.Home(); }, ui::kQuietButtonColour),
               &GameplayLayout::home);
}

// The bar's steps and time: the level's own, or in a series its running totals and how far the
// series has come.
void buildCounters(const ScreenParts& screen, bool vsMode) {
  platform::Engine& engine = screen.engine;
  Placements& place = screen.place;
  GameObject& canvas = screen.canvas;
  GameManager& level = screen.level;
  place(ui::text(engine, "StepCaption", &canvas, "STEPS", kSmallestText),
        &GameplayLayout::stepCaption)
      .colour = ui::kCaptionColour;
  place(ui::text(engine, "TimeCaption", &canvas, "TIME", kSmallestText),
        &GameplayLayout::timeCaption)
      .colour = ui::kCaptionColour;
  platform::Text& stepText =
      place(ui::text(engine, "Step", &canvas, "0", 32.0f), &GameplayLayout::stepValue);
  platform::Text& timerText =
      place(ui::text(engine, "Timer", &canvas, "00.00", 32.0f), &GameplayLayout::timeValue);
  platform::Text& vsStepText =
      place(ui::text(engine, "VsStep", &canvas, "0", 32.0f), &GameplayLayout::stepValue);
  platform::Text& vsTimerText =
      place(ui::text(engine, "VsTimer", &canvas, "00.00", 32.0f), &GameplayLayout::timeValue);
  // A series shows its running totals in place of the level's own counters.
  (vsMode ? stepText : vsStepText).gameObject().setActive(false);
  (vsMode ? timerText : vsTimerText).gameObject().setActive(false);
  level.step = &stepText;
  level.timer = &timerText;
  level.vsstep = &vsStepText;
  level.vstimer = &vsTimerText;
  if (vsMode) {
    // The totals move only between levels, so the bar also says how far the series has come.
    place(ui::text(engine, "SeriesCaption", &canvas, "LEVEL", kSmallestText),
          &GameplayLayout::seriesCaption)
        .colour = ui::kCaptionColour;
    level.vsseries =
        &place(ui::text(engine, "VsSeries", &canvas, "", 32.0f), &GameplayLayout::seriesValue);
  }
}

// The level's number as players count, and its name where it has one.
void addLevelTitle(const ScreenParts& screen, const LevelLibrary& levels, int levelNumber) {
  // Wide enough for any stored number (a typed one may be the largest there is).
  std::string title = "Level " + std::to_string(static_cast<long long>(levelNumber) + 1);
  if (const std::string named = levels.title(levelNumber); !named.empty()) title += ": " + named;
  screen.place(ui::text(screen.engine, "LevelTitle", &screen.canvas, title, 22.0f),
               &GameplayLayout::title);
}

// The level's hint, in its band above the board until the first step.
void buildHint(const ScreenParts& screen, const std::string& hint) {
  GameObject& banner = screen.place(
      ui::panel(screen.engine, "Hint", &screen.canvas, Colour{0.06f, 0.07f, 0.10f, 0.86f}, false),
      &GameplayLayout::hint);
  screen
      .place(ui::text(screen.engine, "HintText", &banner, hint, kSmallestText),
             &GameplayLayout::hintText)
      .colour = kHintColour;
  screen.level.hint = &banner;
}

// How the level before went, when it went straight on to this one: over the top of the board,
// where a swipe still reaches the board, until the first step.
void buildFinishBanner(const ScreenParts& screen) {
  GameManager& level = screen.level;
  GameObject& finishBanner = screen.place(ui::panel(screen.engine, "FinishBanner", &screen.canvas,
                                                    Colour{0.10f, 0.22f, 0.16f, 0.92f}, false),
                                          &GameplayLayout::finish);
  level.finishTitle =
      &screen.place(ui::text(screen.engine, "FinishTitle", &finishBanner, "", 30.0f),
                    &GameplayLayout::finishTitle);
  level.finishFigures =
      &screen.place(ui::text(screen.engine, "FinishFigures", &finishBanner, "", 22.0f),
                    &GameplayLayout::finishFigures);
  finishBanner.setActive(false);
  level.finishBanner = &finishBanner;
}

// Controls: one set of arrows per figure, and the change button that passes the steering on.
void buildControls(const ScreenParts& screen, const std::array<GameObject*, 4>& figures) {
  GameManager& level = screen.level;
  GameObject* sets[4];
  for (int k = 1; k <= 4; ++k) {
    GameObject& figure = *figures[static_cast<std::size_t>(k - 1)];
    sets[k - 1] = &makeControlSet(screen.engine, screen.place, screen.canvas, k,
                                  *figure.getComponent<Move>(), *figure.getComponent<Walk>());
    if (k > 1) sets[k - 1]->setActive(false);  // figure 1 is steered first
    // The steered figure is the one whose set is shown; the board marks it.
    if (auto* look = figure.getComponent<platform::Sprite>()) {
      look->steeredWhileShown = sets[k - 1]->ref();
    }
  }
  level.player1Button = sets[0];
  level.player2Button = sets[1];
  level.player3Button = sets[2];
  level.player4Button = sets[3];

  platform::Button& change =
      screen.place(ui::button(screen.engine, "ChangeButton", &screen.canvas, "change", "Change",
                              [&level] { level.ChangePressed(); }),
                   &GameplayLayout::change);
  change.gameObject().setActive(false);
  level.changeButton = &change.gameObject();
  for (GameObject* figure : figures) figure->getComponent<Move>()->changerPlayer = &change;
}

// Restart sits under Undo, so a slip of the thumb must not throw a level's steps away: once
// there are steps it asks first (the question is made with the undo question, below).
void addRestartButton(const ScreenParts& screen) {
  GameManager& level = screen.level;
  screen.place(ui::button(
                   screen.engine, "Restart", &screen.canvas, "restart", "Restart",
                   [&level] { level.AskRestart(); }, ui::kQuietButtonColour),
               &GameplayLayout::restart);
}

// Pause holds the timer and play until the player resumes. Its button lies beneath every panel
// and is hidden while its own panel is shown; Escape (a phone's Back key) works the one that
// is reachable, so it opens the panel and closes it again.
platform::Button& addPauseButton(const ScreenParts& screen) {
  platform::Button& pauseButton =
      screen.place(ui::button(screen.engine, "Pause", &screen.canvas, "pause", "Pause", {},
                              ui::kQuietButtonColour),
                   &GameplayLayout::pause);
  pauseButton.shortcut = platform::Key::Escape;
  return pauseButton;
}

// Undo asks before it takes a move back. Nothing moves while it asks, and, as under the pause
// panel, the level's clock stands too.
void buildUndo(const ScreenParts& screen) {
  GameManager& level = screen.level;
  GameObject& undoScreen = screen.place(ui::panel(screen.engine, "UndoScreen", &screen.canvas),
                                        &GameplayLayout::canvasRect);
  platform::Button& undoButton =
      screen.place(ui::button(
                       screen.engine, "UndoButton", &screen.canvas, "undo", "Undo",
                       [&level, &undoScreen] {
                         level.PauseTimer();
                         undoScreen.setActive(true);
                       },
                       ui::kQuietButtonColour),
                   &GameplayLayout::undo);
  level.undoButton = &undoButton.gameObject();
  level.undoScreen = &undoScreen;
  fillQuestion(screen.engine, screen.place, level, undoScreen,
               {"Take back the last push?", "undo", "Undo", &GameplayLayout::undoQuestion,
                &GameplayLayout::undoConfirm, &GameplayLayout::undoCancel},
               [&level] { level.UndoGame(); });
}

// Restart, once the level has steps, asks as Undo does (GameManager::AskRestart).
void buildRestartQuestion(const ScreenParts& screen) {
  GameManager& level = screen.level;
  GameObject& restartScreen = screen.place(
      ui::panel(screen.engine, "RestartScreen", &screen.canvas), &GameplayLayout::canvasRect);
  fillQuestion(screen.engine, screen.place, level, restartScreen,
               {"Start this level again?", "restart", "Restart", &GameplayLayout::restartQuestion,
                &GameplayLayout::restartConfirm, &GameplayLayout::restartCancel},
               [&level] { level.Restart(); });
  level.restartScreen = &restartScreen;
}

// The pause panel's music and sound switches, each with the line that says it is off.
void addPauseSwitches(const ScreenParts& screen, GameObject& pausePanel, GameObject& sound,
                      platform::AudioSource& effectsSource) {
  platform::Engine& engine = screen.engine;
  Placements& place = screen.place;
  platform::Button& music = place(ui::button(engine, "PauseMusic", &pausePanel, "pause.music",
                                             "Music", {}, ui::kQuietButtonColour),
                                  &GameplayLayout::pauseMusic);
  platform::Text& musicOff =
      place(ui::text(engine, "PauseMusicOff", &pausePanel, "music off", kSmallestText),
            &GameplayLayout::pauseMusicOff);
  musicOff.colour = ui::kCaptionColour;
  // The music stops or starts at once, and the setting holds for the levels after.
  ui::settingSwitch(engine, music, "Music", kMusicKey, musicOff.gameObject(), [&sound](bool off) {
    if (auto* source = sound.getComponent<platform::AudioSource>()) source->enabled = !off;
  });
  platform::Button& soundSwitch = place(ui::button(engine, "PauseSound", &pausePanel, "pause.sound",
                                                   "Sound", {}, ui::kQuietButtonColour),
                                        &GameplayLayout::pauseSound);
  platform::Text& soundOff =
      place(ui::text(engine, "PauseSoundOff", &pausePanel, "sound off", kSmallestText),
            &GameplayLayout::pauseSoundOff);
  soundOff.colour = ui::kCaptionColour;
  ui::settingSwitch(engine, soundSwitch, "Sound", ui::kSoundKey, soundOff.gameObject(),
                    [&effectsSource](bool off) { effectsSource.enabled = !off; });
  if (engine.services().canVibrate()) {
    ui::vibrationSwitch(engine, place, pausePanel, "PauseVibration", "pause.vibration",
                        &GameplayLayout::pauseVibration, &GameplayLayout::pauseVibrationOff);
  }
}

// The pause panel: resume, restart, the music and sound switches, and home.
void buildPausePanel(const ScreenParts& screen, platform::Button& pauseButton, GameObject& sound,
                     platform::AudioSource& effectsSource) {
  platform::Engine& engine = screen.engine;
  Placements& place = screen.place;
  GameManager& level = screen.level;
  GameObject& pausePanel =
      place(ui::panel(engine, "PausePanel", &screen.canvas), &GameplayLayout::canvasRect);
  place(ui::text(engine, "Paused", &pausePanel, "Paused", 44.0f), &GameplayLayout::pausedTitle);
  platform::Button& resume = place(ui::button(engine, "Resume", &pausePanel, "resume", "Resume",
                                              [&level, &pausePanel, &pauseButton] {
                                                level.StartTimer();
                                                pausePanel.setActive(false);
                                                pauseButton.gameObject().setActive(true);
                                              }),
                                   &GameplayLayout::resume);
  resume.shortcut = platform::Key::Escape;
  place(ui::button(
            engine, "PauseRestart", &pausePanel, "pause.restart", "Restart",
            [&level] { level.Restart(); }, ui::kQuietButtonColour),
        &GameplayLayout::pauseRestart);
  addPauseSwitches(screen, pausePanel, sound, effectsSource);
  place(ui::button(
            engine, "PauseHome", &pausePanel, "pause.home", "Home", [&level] { level.Home(); },
            ui::kQuietButtonColour),
        &GameplayLayout::pauseHome);
  platform::Text& pauseHint =
      place(ui::text(engine, "PauseHint", &pausePanel, "Esc resumes", kSmallestText),
            &GameplayLayout::pauseHint);
  pauseHint.colour = ui::kCaptionColour;
  pauseHint.keyboardOnly = true;
  pausePanel.setActive(false);
  level.pauseScreen = &pausePanel;
  pauseButton.onClick.push_back([&level, &pausePanel, &pauseButton] {
    level.PauseTimer();
    pausePanel.setActive(true);
    pauseButton.gameObject().setActive(false);
  });
}

// The level just finished, in four figures: its steps and time, its par and the best so far.
void addWinFigures(const ScreenParts& screen, GameObject& winScreen) {
  GameManager& level = screen.level;
  struct Figure {
    const char* name;
    const char* caption;
    platform::Text** shown;
  };
  const Figure results[4] = {{"WinSteps", "STEPS", &level.winSteps},
                             {"WinTime", "TIME", &level.winTime},
                             {"WinPar", "PAR", &level.winPar},
                             {"WinBest", "BEST", &level.winBest}};
  for (std::size_t i = 0; i < 4; ++i) {
    screen
        .place(ui::text(screen.engine, std::string(results[i].name) + "Caption", &winScreen,
                        results[i].caption, kSmallestText),
               [i](const GameplayLayout& l) { return l.winCaptions[i]; })
        .colour = ui::kCaptionColour;
    *results[i].shown =
        &screen.place(ui::text(screen.engine, results[i].name, &winScreen, "-", 36.0f),
                      [i](const GameplayLayout& l) { return l.winValues[i]; });
  }
}

// The panel of a level finished: its figures, a star in par, and the ways on.
void buildWinScreen(const ScreenParts& screen) {
  platform::Engine& engine = screen.engine;
  Placements& place = screen.place;
  GameManager& level = screen.level;
  GameObject& winScreen =
      place(ui::panel(engine, "WinScreen", &screen.canvas), &GameplayLayout::canvasRect);
  place(ui::text(engine, "Complete", &winScreen, "Level complete!", 44.0f),
        &GameplayLayout::winTitle);
  // \u2605 a star, shown when the level was finished in par steps or fewer.
  platform::Text& star =
      place(ui::text(engine, "WinStar", &winScreen, "\u2605 Finished in par", 30.0f),
            &GameplayLayout::winStar);
  star.colour = kStarColour;
  star.gameObject().setActive(false);
  level.winStar = &star.gameObject();
  addWinFigures(screen, winScreen);
  place(ui::button(engine, "Next", &winScreen, "next", "Next", [&level] { level.Next(); }),
        &GameplayLayout::next);
  place(ui::button(
            engine, "Replay", &winScreen, "win.replay", "Replay", [&level] { level.Restart(); },
            ui::kQuietButtonColour),
        &GameplayLayout::replay);
  place(ui::button(
            engine, "WinHome", &winScreen, "win.home", "Home", [&level] { level.Home(); },
            ui::kQuietButtonColour),
        &GameplayLayout::winHome);
  winScreen.setActive(false);
  level.winScreen = &winScreen;
}

// The panel at the end of a series: a new record or none, and the way home.
void buildVersusWinScreen(const ScreenParts& screen) {
  platform::Engine& engine = screen.engine;
  Placements& place = screen.place;
  GameManager& level = screen.level;
  GameObject& versusWinScreen =
      place(ui::panel(engine, "VersusWinScreen", &screen.canvas), &GameplayLayout::canvasRect);
  platform::Text& winText =
      place(ui::text(engine, "WinText", &versusWinScreen, "New record!", 44.0f),
            &GameplayLayout::versusTitle);
  platform::Text& loseText =
      place(ui::text(engine, "LoseText", &versusWinScreen, "No record this time", 36.0f),
            &GameplayLayout::versusTitle);
  winText.gameObject().setActive(false);
  loseText.gameObject().setActive(false);
  place(ui::button(engine, "VersusHome", &versusWinScreen, "vswin.home", "Home",
                   [&level] { level.Home(); }),
        &GameplayLayout::versusHome);
  versusWinScreen.setActive(false);
  level.versusWinScreen = &versusWinScreen;
  level.winText = &winText.gameObject();
  level.loseText = &loseText.gameObject();
}

// The notice that a series' records could not be shared for want of the internet.
void buildNoInternetNotice(const ScreenParts& screen) {
  GameObject& noInternet = screen.place(ui::panel(screen.engine, "NoInternet", &screen.canvas,
                                                  Colour{0.55f, 0.18f, 0.18f, 0.95f}, false),
                                        &GameplayLayout::noInternet);
  screen.place(ui::text(screen.engine, "NoInternetText", &noInternet,
                        "No internet: records are not shared", 22.0f),
               &GameplayLayout::noInternetText);
  noInternet.setActive(false);
  screen.level.noInternet = &noInternet;
}

}  // namespace

void buildGameplayScene(platform::Engine& engine, const LevelLibrary& levels) {
  const bool vsMode = engine.settings().getInt(kVsModeKey) == 1;
  const int levelNumber = engine.settings().getInt(kLevelKey);
  const LevelDefinition* definition = levels.definition(levelNumber);
  const GameplayExtras extras{.hint = definition && !definition->hint.empty(),
                              .series = vsMode,
                              .vibration = engine.services().canVibrate()};
  const auto at = std::make_shared<Placements>(gameplayLayout(engine.canvas(), extras));

  GameManager& level = createLevelManager(engine, levels);
  GameObject& sound = createMusic(engine, level);
  platform::AudioSource& effectsSource = ui::effectsSource(engine);
  const std::array<GameObject*, 4> figures = createFigures(engine, level);

  const ScreenParts screen{engine, *at, buildCanvas(engine, at, extras), level};
  buildBoard(screen);
  addHomeButton(screen);
  buildCounters(screen, vsMode);
  addLevelTitle(screen, levels, levelNumber);
  if (extras.hint) buildHint(screen, definition->hint);
  buildFinishBanner(screen);
  buildControls(screen, figures);
  addRestartButton(screen);
  platform::Button& pauseButton = addPauseButton(screen);
  buildUndo(screen);
  buildRestartQuestion(screen);
  buildPausePanel(screen, pauseButton, sound, effectsSource);
  buildWinScreen(screen);
  buildVersusWinScreen(screen);
  buildNoInternetNotice(screen);
}

}  // namespace game
