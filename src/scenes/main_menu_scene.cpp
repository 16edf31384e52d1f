#include "scenes/main_menu_scene.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "boxes/block.h"
#include "game/progress.h"
#include "menu/main_manager.h"
#include "menu/notice_animation.h"
#include "platform/graphics.h"
#include "platform/physics.h"
#include "platform/settings.h"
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

// What the groups of ten levels bring, as their pages say it.
constexpr const char* kGroupThemes[6] = {
    "walking, boxes, water and two figures", "boxes of every size, three figures",
    "the biggest boxes, four figures",       "turnstiles of every shape",
    "turnstiles, water and boxes",           "everything together"};

constexpr platform::Colour kFinishedColour{0.30f, 0.62f, 0.44f, 1.0f};
constexpr platform::Colour kParColour{0.93f, 0.74f, 0.24f, 1.0f};

constexpr platform::Colour kVersusColour{0.93f, 0.55f, 0.22f, 1.0f};
constexpr platform::Colour kSwitchOnColour{0.30f, 0.72f, 0.42f, 1.0f};
constexpr platform::Colour kCardColour{0.13f, 0.15f, 0.20f, 1.0f};
constexpr platform::Colour kNoticeColour{0.78f, 0.24f, 0.24f, 1.0f};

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

  // The levels in groups of ten, one page each: a row of tabs picks the page, whose buttons,
  // big enough for a thumb, start their levels (numbered from 1, as players count). A finished
  // level shows a tick, one finished in par steps or fewer a star. The menu opens on the group
  // of the first level not yet finished.
  const std::vector<int> numbers = levels.numbers();
  const int groups = numbers.empty() ? 1 : std::min(numbers.back() / 10 + 1, 10);
  constexpr float kTabsTop = 146.0f, kTabHeight = 60.0f, kThemeTop = 214.0f;
  constexpr float kPageTop = 250.0f, kButtonSize = 84.0f, kButtonGap = 15.0f;
  const float tabGap = 8.0f;
  const float tabWidth = (kWidth - tabGap * static_cast<float>(groups - 1)) / groups;
  const platform::SettingsStore& settings = engine.settings();
  int openGroup = -1;
  auto tabs = std::make_shared<std::vector<platform::Button*>>();
  auto pages = std::make_shared<std::vector<GameObject*>>();
  const auto showGroup = [tabs, pages](int group) {
    for (std::size_t g = 0; g < pages->size(); ++g) {
      (*pages)[g]->setActive(static_cast<int>(g) == group);
      (*tabs)[g]->colour =
          static_cast<int>(g) == group ? ui::kButtonColour : ui::kQuietButtonColour;
    }
  };
  for (int g = 0; g < groups; ++g) {
    const std::string name = std::to_string(g * 10 + 1) + "-" + std::to_string(g * 10 + 10);
    tabs->push_back(&ui::button(
        engine, "Group" + std::to_string(g + 1) + "Tab", &home, "group." + std::to_string(g + 1),
        name, kLeft + static_cast<float>(g) * (tabWidth + tabGap), kTabsTop, tabWidth, kTabHeight,
        [showGroup, g] { showGroup(g); }, ui::kQuietButtonColour));
    GameObject& page = engine.createObject("Group" + std::to_string(g + 1), &home);
    page.addComponent<platform::UiRect>(kLeft, kThemeTop, kWidth, 220.0f);
    pages->push_back(&page);
    ui::text(engine, "Theme", &page,
             "Levels " + name + (g < 6 ? std::string(": ") + kGroupThemes[g] : std::string()),
             kLeft, kThemeTop, kWidth, 28, 18.0f)
        .colour = ui::kCaptionColour;
  }
  for (int number : numbers) {
    const int group = number / 10;
    if (group >= groups) continue;
    const int place = number % 10, column = place % 5, row = place / 5;
    const float x = kLeft + static_cast<float>(column) * (kButtonSize + kButtonGap);
    const float y = kPageTop + static_cast<float>(row) * (kButtonSize + kButtonGap);
    const LevelProgress progress = progressOf(settings, number);
    const bool inPar = progress.withinPar(levels.par(number));
    GameObject* page = (*pages)[static_cast<std::size_t>(group)];
    ui::button(
        engine, "Level" + std::to_string(number), page, "level." + std::to_string(number),
        std::to_string(number + 1), x, y, kButtonSize, kButtonSize,
        [&menu, number] { menu.LoadGame(number); },
        inPar               ? kParColour
        : progress.finished ? kFinishedColour
                            : ui::kButtonColour);
    if (progress.finished) {
      // \u2605 a star, \u2713 a tick, in the corner of the button.
      ui::text(engine, "Mark" + std::to_string(number), page, inPar ? "\u2605" : "\u2713", x + 52,
               y + 2, 30, 28, 20.0f, platform::TextAlign::Right);
    }
    if (!progress.finished && openGroup < 0) openGroup = group;
  }
  showGroup(openGroup < 0 ? groups - 1 : openGroup);
  const float gridEnd = kPageTop + 2 * kButtonSize + kButtonGap;

  // The versus switch: one button turns versus mode on, the other, in its place, off again; the
  // one shown tells the state. With versus on the series buttons take the place of their hint.
  ui::text(engine, "VersusCaption", &home, "Versus", kLeft, kVersusRow, 260, 36, 30.0f,
           platform::TextAlign::Left);
  platform::Text& versusHint =
      ui::text(engine, "VersusHint", &home, "beat the records everyone shares", kLeft,
               kVersusRow + 36, 300, 28, 17.0f, platform::TextAlign::Left);
  versusHint.colour = ui::kCaptionColour;
  platform::Button& versusOn = ui::button(engine, "VersusOn", &home, "vs.on", "Off", 380,
                                          kVersusRow, 130, 64, {}, ui::kQuietButtonColour);
  platform::Button& versusOff = ui::button(engine, "VersusOff", &home, "vs.off", "On", 380,
                                           kVersusRow, 130, 64, {}, kSwitchOnColour);
  GameObject& seriesRow = engine.createObject("SeriesButtons", &home);
  seriesRow.addComponent<platform::UiRect>(kLeft, kSeriesRow, kWidth, 76.0f);
  platform::Text& seriesHint =
      ui::text(engine, "SeriesHint", &home, "Switch versus on to play a series of levels", kLeft,
               kSeriesRow, kWidth, 76, 19.0f);
  seriesHint.colour = ui::kCaptionColour;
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
      .colour = ui::kCaptionColour;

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
  ui::text(engine, "StepCaption", &steps, "STEPS", 60, 392, 200, 28, 18.0f).colour =
      ui::kCaptionColour;
  ui::text(engine, "StepText", &steps, "0", 60, 420, 200, 70, 52.0f);
  GameObject& timer = engine.createObject("Timer", &gameMenu);
  ui::text(engine, "TimerCaption", &timer, "SECONDS", 280, 392, 200, 28, 18.0f).colour =
      ui::kCaptionColour;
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
