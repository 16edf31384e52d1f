#include "scenes/main_menu_scene.h"

#include <string>

#include "boxes/block.h"
#include "menu/main_manager.h"
#include "platform/graphics.h"
#include "platform/physics.h"
#include "platform/ui.h"
#include "player/move.h"
#include "scenes/gameplay_scene.h"
#include "scenes/level_file.h"
#include "scenes/level_library.h"
#include "scenes/ui_build.h"
#include "versus/versus.h"

namespace game {

using platform::GameObject;

namespace {

// A strip of floor under the title where a figure gives a box a push as the menu opens. The box
// belongs to the menu: it slides, but nothing is counted or recorded.
void buildWelcomeStrip(platform::Engine& engine) {
  constexpr int kCells = 9;
  GameObject& view = engine.createObject("MenuBoard");
  auto& camera = view.addComponent<platform::Camera>();
  camera.worldMin = {-1.5f, -0.7f};
  camera.worldMax = {static_cast<float>(kCells) + 0.5f, 0.7f};
  camera.viewportX = 40.0f;
  camera.viewportY = 560.0f;
  camera.viewportW = 460.0f;
  camera.viewportH = 100.0f;
  camera.background = {0.09f, 0.10f, 0.13f, 1.0f};
  for (int x = -1; x <= kCells; ++x) {
    const Cell cell{x, 0};
    engine.instantiate(x < 0 || x == kCells ? wallTemplate(cell) : floorTemplate(cell), &view);
  }
  GameObject& box =
      engine.instantiate(boxTemplate(LevelBox{'a', Footprint::Box1x1, {5, 0}, {{5, 0}}}, 4.0f));
  box.getComponent<Block>()->MainMenu = true;
  GameObject& figure = createFigure(engine, 1);
  figure.setName("MenuFigure");
  figure.setPosition({6.0f, 0.0f});
  figure.getComponent<Move>()->once = true;  // a short walk to the left, then it rests
  figure.setActive(true);
}

}  // namespace

void buildMainMenuScene(platform::Engine& engine, const LevelLibrary& levels) {
  // Created first, so that its creation runs before anything of the menu starts.
  GameObject& versusObject = engine.createObject("Versus");
  auto& series = versusObject.addComponent<versus>();

  GameObject& canvas = engine.createObject("Canvas");
  canvas.addComponent<platform::UiRect>(0.0f, 0.0f, platform::kCanvasWidth,
                                        platform::kCanvasHeight);
  GameObject& home =
      ui::panel(engine, "Home", &canvas, 0, 0, platform::kCanvasWidth, platform::kCanvasHeight,
                ui::Colour{0.0f, 0.0f, 0.0f, 0.0f}, false);  // the board strip shows through

  GameObject& managerObject = engine.createObject("MainManager");
  auto& menu = managerObject.addComponent<MainManager>();

  ui::text(engine, "Title", &home, "TURNSTILE", 20, 40, 500, 80, 56.0f);
  ui::text(engine, "Subtitle", &home, "push, turn, sink, escape", 20, 118, 500, 34, 20.0f);

  // One button per level, five to a row, numbered from 1 as players count.
  const std::vector<int> numbers = levels.numbers();
  float x = 30.0f, y = 180.0f;
  int column = 0;
  for (int number : numbers) {
    std::string label = std::to_string(number + 1);
    ui::button(engine, "Level" + std::to_string(number), &home, "level." + std::to_string(number),
               label, x, y, 84, 70, [&menu, number] { menu.LoadGame(number); });
    x += 98.0f;
    if (++column == 5) {
      column = 0;
      x = 30.0f;
      y += 84.0f;
    }
  }

  // A level typed by number.
  ui::text(engine, "TypeCaption", &home, "Level number", 30, 700, 220, 30, 20.0f,
           platform::TextAlign::Left);
  GameObject& field = engine.createObject("LevelNumber", &home);
  field.addComponent<platform::UiRect>(30.0f, 734.0f, 220.0f, 64.0f);
  auto& typed = field.addComponent<platform::TextField>();
  typed.id = "levelnumber";
  typed.placeholder = "1 to " + std::to_string(numbers.empty() ? 1 : numbers.back() + 1);
  typed.onChanged.push_back([&menu](const std::string& text) { menu.NoLoad(text); });
  ui::button(engine, "LoadLevel", &home, "load", "Play", 262, 734, 120, 64,
             [&menu] { menu.LoadLevel(); });

  // Music switch with its indicator.
  ui::button(
      engine, "Music", &home, "music", "Music", 394, 734, 120, 64, [&menu] { menu.MusicControl(); },
      ui::kQuietButtonColour);
  platform::Text& musicOff =
      ui::text(engine, "MusicOff", &home, "music off", 394, 800, 120, 28, 18.0f);
  menu.musicOff = &musicOff.gameObject();

  // The record panel and the loading panel; both must be findable when the menu starts.
  GameObject& history = ui::panel(engine, "History", &home, 20, 220, 500, 420);
  ui::text(engine, "RecordCaption", &history, "Record to beat", 40, 240, 460, 60, 34.0f);
  GameObject& gameMenu = engine.createObject("GameMenu", &history);
  GameObject& steps = engine.createObject("Steps", &gameMenu);
  ui::text(engine, "StepCaption", &steps, "Steps", 40, 320, 220, 40, 22.0f);
  ui::text(engine, "StepText", &steps, "0", 40, 360, 220, 60, 36.0f);
  GameObject& timer = engine.createObject("Timer", &gameMenu);
  ui::text(engine, "TimerCaption", &timer, "Time", 280, 320, 220, 40, 22.0f);
  ui::text(engine, "TimerText", &timer, "0", 280, 360, 220, 60, 36.0f);
  ui::button(engine, "PlaySeries", &history, "vs.play", "Play", 170, 520, 200, 80,
             [&menu] { menu.LoadVsMode(); });
  history.addComponent<StartsHidden>();

  GameObject& loading = ui::panel(engine, "LoadingScreen", &home, 0, 0, platform::kCanvasWidth,
                                  platform::kCanvasHeight);
  ui::text(engine, "LoadingText", &loading, "Loading...", 40, 440, 460, 80, 40.0f);
  loading.addComponent<StartsHidden>();

  platform::Text& downloaded = ui::text(engine, "DownloadText", &home, "", 20, 900, 500, 40, 20.0f);
  downloaded.gameObject().setActive(false);
  series.downloadText = downloaded.gameObject().ref();

  ui::text(engine, "Hint", &home, "Esc quits", 20, 860, 500, 30, 16.0f);
  buildWelcomeStrip(engine);
}

}  // namespace game
