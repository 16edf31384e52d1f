#include "scenes/main_menu_scene.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "boxes/block.h"
#include "menu/main_manager.h"
#include "menu/notice_animation.h"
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
// It sits centred between `top` and `bottom` (canvas pixels), at most 100 pixels high.
void buildWelcomeStrip(platform::Engine& engine, float top, float bottom) {
  constexpr int kCells = 9;
  GameObject& view = engine.createObject("MenuBoard");
  auto& camera = view.addComponent<platform::Camera>();
  camera.worldMin = {-1.5f, -0.7f};
  camera.worldMax = {static_cast<float>(kCells) + 0.5f, 0.7f};
  const float height = std::clamp(bottom - top, 0.0f, 100.0f);
  camera.viewportX = 40.0f;
  camera.viewportY = top + 0.5f * (bottom - top - height);
  camera.viewportW = 460.0f;
  camera.viewportH = height;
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

// Where the level buttons go: as many columns as it takes (five at least, ten at most) for all
// of them to fit the area, each as large as the area allows.
struct LevelGrid {
  int columns = 5;
  float width = 84.0f, height = 70.0f, gap = 14.0f;
  float totalHeight(int count) const {
    const int rows = (count + columns - 1) / columns;
    return rows <= 0 ? 0.0f
                     : static_cast<float>(rows) * height + static_cast<float>(rows - 1) * gap;
  }
};

LevelGrid fitLevelGrid(int count, float areaWidth, float areaHeight) {
  LevelGrid grid;
  for (int columns = 5; columns <= 10; ++columns) {
    grid.columns = columns;
    grid.gap = columns <= 5 ? 14.0f : 10.0f;
    grid.width = (areaWidth - static_cast<float>(columns - 1) * grid.gap) / columns;
    grid.height = std::min(70.0f, 0.83f * grid.width);
    if (grid.totalHeight(count) <= areaHeight) return grid;
  }
  // More levels than even ten columns hold at full size: the rows get flatter.
  const int rows = (count + grid.columns - 1) / grid.columns;
  grid.height = (areaHeight - static_cast<float>(rows - 1) * grid.gap) / rows;
  return grid;
}

constexpr platform::Colour kVersusColour{0.93f, 0.55f, 0.22f, 1.0f};
constexpr platform::Colour kSwitchOnColour{0.30f, 0.72f, 0.42f, 1.0f};
constexpr platform::Colour kCardColour{0.13f, 0.15f, 0.20f, 1.0f};
constexpr platform::Colour kNoticeColour{0.78f, 0.24f, 0.24f, 1.0f};
constexpr platform::Colour kCaptionColour{0.66f, 0.69f, 0.76f, 1.0f};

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

  // Created before the panels that start hidden, so that its start (which looks them up) runs
  // while they are still active.
  GameObject& managerObject = engine.createObject("MainManager");
  auto& menu = managerObject.addComponent<MainManager>();

  ui::text(engine, "Title", &home, "TURNSTILE", 20, 28, 500, 76, 56.0f);
  ui::text(engine, "Subtitle", &home, "push, turn, sink, escape", 20, 102, 500, 30, 20.0f);

  // The lower half is laid out from the bottom up, where a thumb reaches on a phone.
  constexpr float kLeft = 30.0f, kWidth = 480.0f;
  constexpr float kTypedRow = 834.0f;   // typed level number, play and music
  constexpr float kSeriesRow = 730.0f;  // the series buttons
  constexpr float kVersusRow = 650.0f;  // the versus switch
  constexpr float kGridTop = 150.0f;
  constexpr float kGridBottom = 520.0f;  // the board strip sits between grid and versus row

  // One button per level, numbered from 1 as players count.
  const std::vector<int> numbers = levels.numbers();
  const LevelGrid grid =
      fitLevelGrid(static_cast<int>(numbers.size()), kWidth, kGridBottom - kGridTop);
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    const int number = numbers[i];
    const int column = static_cast<int>(i) % grid.columns, row = static_cast<int>(i) / grid.columns;
    ui::button(engine, "Level" + std::to_string(number), &home, "level." + std::to_string(number),
               std::to_string(number + 1),
               kLeft + static_cast<float>(column) * (grid.width + grid.gap),
               kGridTop + static_cast<float>(row) * (grid.height + grid.gap), grid.width,
               grid.height, [&menu, number] { menu.LoadGame(number); });
  }
  const float gridEnd = kGridTop + grid.totalHeight(static_cast<int>(numbers.size()));

  // The versus switch: one button turns versus mode on, the other, in its place, off again; the
  // one shown tells the state. With versus on the series buttons take the place of their hint.
  ui::text(engine, "VersusCaption", &home, "Versus", kLeft, kVersusRow, 260, 36, 30.0f,
           platform::TextAlign::Left);
  platform::Text& versusHint =
      ui::text(engine, "VersusHint", &home, "beat the records everyone shares", kLeft,
               kVersusRow + 36, 300, 28, 17.0f, platform::TextAlign::Left);
  versusHint.colour = kCaptionColour;
  platform::Button& versusOn = ui::button(engine, "VersusOn", &home, "vs.on", "Off", 380,
                                          kVersusRow, 130, 64, {}, ui::kQuietButtonColour);
  platform::Button& versusOff = ui::button(engine, "VersusOff", &home, "vs.off", "On", 380,
                                           kVersusRow, 130, 64, {}, kSwitchOnColour);
  GameObject& seriesRow = engine.createObject("SeriesButtons", &home);
  seriesRow.addComponent<platform::UiRect>(kLeft, kSeriesRow, kWidth, 76.0f);
  platform::Text& seriesHint =
      ui::text(engine, "SeriesHint", &home, "Switch versus on to play a series of levels", kLeft,
               kSeriesRow, kWidth, 76, 19.0f);
  seriesHint.colour = kCaptionColour;
  ui::text(engine, "BestOf", &seriesRow, "Best of", kLeft, kSeriesRow, 110, 76, 24.0f,
           platform::TextAlign::Left);
  const auto showVersus = [&versusOn, &versusOff, &seriesRow, &seriesHint](bool on) {
    versusOn.gameObject().setActive(!on);
    versusOff.gameObject().setActive(on);
    seriesRow.setActive(on);
    seriesHint.gameObject().setActive(!on);
  };
  versusOn.onClick.push_back([&menu, showVersus] {
    menu.VsMode();
    showVersus(true);
  });
  versusOff.onClick.push_back([&menu, showVersus] {
    menu.NoVsMode();
    showVersus(false);
  });
  showVersus(false);  // the menu always opens in normal mode

  // The series buttons, in the flat style of the level grid. The chosen length is shown on the
  // record panel, made further down.
  const auto seriesName = std::make_shared<platform::Text*>(nullptr);
  constexpr float kSeriesLeft = kLeft + 118.0f, kSeriesGap = 14.0f;
  constexpr float kSeriesWidth = (kLeft + kWidth - kSeriesLeft - 3 * kSeriesGap) / 4;
  struct SeriesButton {
    int length;
    void (MainManager::*choose)();
  };
  const SeriesButton seriesButtons[4] = {{3, &MainManager::best3},
                                         {5, &MainManager::best5},
                                         {7, &MainManager::best7},
                                         {9, &MainManager::best9}};
  for (int i = 0; i < 4; ++i) {
    const SeriesButton& choice = seriesButtons[i];
    const std::string length = std::to_string(choice.length);
    const auto choose = choice.choose;
    ui::button(
        engine, "Best" + length, &seriesRow, "best" + length, length,
        kSeriesLeft + static_cast<float>(i) * (kSeriesWidth + kSeriesGap), kSeriesRow, kSeriesWidth,
        76,
        [&menu, seriesName, choose, length] {
          if (*seriesName) (*seriesName)->text = "Best of " + length;
          (menu.*choose)();
        },
        kVersusColour);
  }

  // A level typed by number.
  ui::text(engine, "TypeCaption", &home, "Level number", kLeft, kTypedRow - 32, 220, 30, 20.0f,
           platform::TextAlign::Left);
  GameObject& field = engine.createObject("LevelNumber", &home);
  field.addComponent<platform::UiRect>(kLeft, kTypedRow, 220.0f, 64.0f);
  auto& typed = field.addComponent<platform::TextField>();
  typed.id = "levelnumber";
  typed.placeholder = "1 to " + std::to_string(numbers.empty() ? 1 : numbers.back() + 1);
  typed.onChanged.push_back([&menu](const std::string& text) { menu.NoLoad(text); });
  ui::button(engine, "LoadLevel", &home, "load", "Play", 262, kTypedRow, 120, 64,
             [&menu] { menu.LoadLevel(); });

  // Music switch with its indicator.
  ui::button(
      engine, "Music", &home, "music", "Music", 394, kTypedRow, 116, 64,
      [&menu] { menu.MusicControl(); }, ui::kQuietButtonColour);
  platform::Text& musicOff =
      ui::text(engine, "MusicOff", &home, "music off", 394, kTypedRow + 66, 116, 24, 16.0f);
  menu.musicOff = &musicOff.gameObject();

  platform::Text& downloaded = ui::text(engine, "DownloadText", &home, "", 20, 926, 500, 28, 18.0f);
  downloaded.gameObject().setActive(false);
  series.downloadText = downloaded.gameObject().ref();

  ui::text(engine, "Hint", &home, "Esc quits", kLeft, kTypedRow + 68, 220, 24, 15.0f,
           platform::TextAlign::Left)
      .colour = kCaptionColour;

  // The record panel: the record of the chosen row, and the button that starts the series. Both
  // it and the loading panel must be findable when the menu starts.
  GameObject& history =
      ui::panel(engine, "History", &home, 0, 0, platform::kCanvasWidth, platform::kCanvasHeight);
  ui::panel(engine, "Card", &history, 40, 250, 460, 460, kCardColour);
  ui::text(engine, "RecordCaption", &history, "Record to beat", 60, 274, 420, 56, 40.0f);
  *seriesName = &ui::text(engine, "SeriesName", &history, "", 60, 330, 420, 32, 22.0f);
  (*seriesName)->colour = kVersusColour;
  GameObject& gameMenu = engine.createObject("GameMenu", &history);
  GameObject& steps = engine.createObject("Steps", &gameMenu);
  ui::text(engine, "StepCaption", &steps, "STEPS", 60, 392, 200, 28, 18.0f).colour = kCaptionColour;
  ui::text(engine, "StepText", &steps, "0", 60, 420, 200, 70, 52.0f);
  GameObject& timer = engine.createObject("Timer", &gameMenu);
  ui::text(engine, "TimerCaption", &timer, "SECONDS", 280, 392, 200, 28, 18.0f).colour =
      kCaptionColour;
  ui::text(engine, "TimerText", &timer, "0", 280, 420, 200, 70, 52.0f);
  ui::button(engine, "PlaySeries", &history, "vs.play", "Play", 90, 530, 360, 80,
             [&menu] { menu.LoadVsMode(); });
  ui::button(
      engine, "CloseRecord", &history, "vs.back", "Back", 90, 626, 360, 60,
      [&history] { history.setActive(false); }, ui::kQuietButtonColour);
  history.addComponent<StartsHidden>();

  GameObject& loading = ui::panel(engine, "LoadingScreen", &home, 0, 0, platform::kCanvasWidth,
                                  platform::kCanvasHeight);
  ui::text(engine, "LoadingText", &loading, "Loading...", 40, 440, 460, 80, 40.0f);
  loading.addComponent<StartsHidden>();

  // The record-break notice: a banner that slides down over the title when "Break" is set.
  GameObject& notice =
      ui::panel(engine, "RecordBreak", &canvas, 16, 10, 508, 94, kNoticeColour, false);
  platform::Text& noticeText =
      ui::text(engine, "RecordBreakText", &notice, "", 36, 14, 468, 86, 24.0f);
  menu.recordBreakText = &noticeText;
  menu.notification = &notice.addComponent<platform::Animator>();
  notice.addComponent<NoticeAnimation>().animator = menu.notification;

  // The board strip fills the room between the level buttons and the versus switch.
  buildWelcomeStrip(engine, gridEnd + 16.0f, kVersusRow - 16.0f);
}

}  // namespace game
