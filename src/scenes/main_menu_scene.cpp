#include "scenes/main_menu_scene.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "boxes/block.h"
#include "game/progress.h"
#include "game/scene_names.h"
#include "menu/main_manager.h"
#include "menu/notice_animation.h"
#include "engine/graphics.h"
#include "engine/physics.h"
#include "store/services.h"
#include "store/settings.h"
#include "engine/ui.h"
#include "player/move.h"
#include "scenes/gameplay_scene.h"
#include "scenes/level_file.h"
#include "scenes/level_library.h"
#include "scenes/level_template.h"
#include "scenes/palette.h"
#include "scenes/screen_layout.h"
#include "scenes/ui_build.h"
#include "versus/versus.h"

namespace game {

using platform::GameObject;

namespace {

using Placements = ui::Placements<MenuLayout>;

// A strip of floor under the level buttons where a figure gives a box a push as the menu opens.
// The box belongs to the menu: it slides, but nothing is counted or recorded.
void buildWelcomeStrip(platform::Engine& engine, Placements& at) {
  constexpr int kCells = 9;
  GameObject& view = engine.createObject("MenuBoard");
  auto& camera = view.addComponent<platform::Camera>();
  camera.worldMin = {-1.5f, -0.7f};
  camera.worldMax = {static_cast<float>(kCells) + 0.5f, 0.7f};
  camera.background = palette::kBoardBackground;
  const auto placeCamera = [&camera](const MenuLayout& l) {
    camera.viewportX = l.strip.x;
    camera.viewportY = l.strip.y;
    camera.viewportW = l.strip.w;
    camera.viewportH = l.strip.h;
  };
  placeCamera(at.layout());
  at.afterwards = placeCamera;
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

// What the groups of ten levels bring, as their pages say it under the tab that names them.
constexpr const char* kGroupThemes[6] = {
    "Walking, boxes, water and two figures", "Boxes of every size, three figures",
    "The biggest boxes, four figures",       "Turnstiles of every shape",
    "Turnstiles, water and boxes",           "Everything together"};

constexpr platform::Colour kFinishedColour{0.30f, 0.62f, 0.44f, 1.0f};
constexpr platform::Colour kParColour{0.93f, 0.74f, 0.24f, 1.0f};

constexpr platform::Colour kVersusColour{0.93f, 0.55f, 0.22f, 1.0f};
constexpr platform::Colour kSwitchOnColour{0.30f, 0.72f, 0.42f, 1.0f};
constexpr platform::Colour kCardColour{0.13f, 0.15f, 0.20f, 1.0f};
constexpr platform::Colour kNoticeColour{0.78f, 0.24f, 0.24f, 1.0f};
using ui::kCaptionColour;
constexpr platform::Colour kWarningColour{0.98f, 0.72f, 0.36f, 1.0f};

// A level's number as players count, from 1; the last level an int can name still shows.
std::string shownNumber(int number) {
  return std::to_string(static_cast<long long>(number) + 1);
}

// What every part of the menu is built with: the engine, the placements that lay it out on any
// canvas, the home panel it sits on and the manager its buttons call.
struct MenuParts {
  platform::Engine& engine;
  Placements& place;
  GameObject& home;
  MainManager& manager;
};

// The canvas every panel of the menu sits in, laid out again whenever the window's size changes.
GameObject& buildCanvas(platform::Engine& engine, const std::shared_ptr<Placements>& at,
                        int groups) {
  GameObject& canvas = engine.createObject("Canvas");
  canvas.addComponent<platform::UiRect>();
  (*at)(canvas, &MenuLayout::canvasRect);
  const bool vibration = engine.services().canVibrate();
  ui::relayoutOnResize<MenuLayout>(canvas, at, [groups, vibration](const platform::CanvasSize& size) {
    return menuLayout(size, groups, vibration);
  });
  return canvas;
}

// The game's name and, under it, what a player does in it.
void addTitles(const MenuParts& menu) {
  menu.place(ui::text(menu.engine, "Title", &menu.home, "TURNSTILE", 56.0f), &MenuLayout::title);
  menu.place(
      ui::text(menu.engine, "Subtitle", &menu.home, "push, turn, sink, escape", kSmallestText),
      &MenuLayout::subtitle);
}

// The pages of ten levels and the tabs that pick them; the tabs' buttons hold a copy, so both
// lists are shared.
struct GroupPages {
  std::shared_ptr<std::vector<platform::Button*>> tabs =
      std::make_shared<std::vector<platform::Button*>>();
  std::shared_ptr<std::vector<GameObject*>> pages = std::make_shared<std::vector<GameObject*>>();

  // Shows the page of `group` alone and lights its tab.
  void show(int group) const {
    for (std::size_t g = 0; g < pages->size(); ++g) {
      (*pages)[g]->setActive(static_cast<int>(g) == group);
      (*tabs)[g]->colour =
          static_cast<int>(g) == group ? ui::kButtonColour : ui::kQuietButtonColour;
    }
  }
};

// A tab and an empty page for each group, the page headed by what its levels bring.
GroupPages buildGroupTabs(const MenuParts& menu, int groups) {
  GroupPages groupPages;
  for (int g = 0; g < groups; ++g) {
    const std::string name = std::to_string(g * 10 + 1) + "-" + std::to_string(g * 10 + 10);
    const auto tab = static_cast<std::size_t>(g);
    groupPages.tabs->push_back(
        &menu.place(ui::button(
                        menu.engine, "Group" + std::to_string(g + 1) + "Tab", &menu.home,
                        "group." + std::to_string(g + 1), name,
                        [groupPages, g] { groupPages.show(g); }, ui::kQuietButtonColour),
                    [tab](const MenuLayout& l) { return l.tabs[tab]; }));
    GameObject& page = menu.engine.createObject("Group" + std::to_string(g + 1), &menu.home);
    page.addComponent<platform::UiRect>();
    menu.place(page, &MenuLayout::pageArea);
    groupPages.pages->push_back(&page);
    menu.place(ui::text(menu.engine, "Theme", &page, g < 6 ? kGroupThemes[g] : "Levels " + name,
                        kSmallestText),
               &MenuLayout::theme)
        .colour = kCaptionColour;
  }
  return groupPages;
}

// A level's button on its page, coloured by how the player did: finished, or finished in par
// steps or fewer, which its corner marks with a tick or a star.
void addLevelButton(const MenuParts& menu, GameObject& page, int number,
                    const LevelLibrary& levels) {
  const auto spot = static_cast<std::size_t>(number % 10);
  const LevelProgress progress = progressOf(menu.engine.settings(), number);
  const bool inPar = progress.withinPar(levels.par(number));
  MainManager& manager = menu.manager;
  menu.place(
      ui::button(
          menu.engine, "Level" + std::to_string(number), &page, "level." + std::to_string(number),
          shownNumber(number), [&manager, number] { manager.LoadGame(number); },
          inPar               ? kParColour
          : progress.finished ? kFinishedColour
                              : ui::kButtonColour),
      [spot](const MenuLayout& l) { return l.page[spot]; });
  if (progress.finished) {
    // \u2605 a star, \u2713 a tick, in the corner of the button.
    menu.place(ui::text(menu.engine, "Mark" + std::to_string(number), &page,
                        inPar ? "\u2605" : "\u2713", kSmallestText, platform::TextAlign::Right),
               [spot](const MenuLayout& l) {
                 const Rect& button = l.page[spot];
                 return Rect{button.right() - 34, button.y + 2, 30, 28};
               });
  }
}

// Levels count from 0; a negative number, which only a test or a script can give a level, has
// no page to be shown on, nor has one past the last group.
bool hasPage(int number, int groups) {
  return number >= 0 && number / 10 < groups;
}

// The group the menu opens on: that of the first level not yet finished, or the last group.
int openingGroup(const platform::SettingsStore& settings, const std::vector<int>& numbers,
                 int groups) {
  for (int number : numbers) {
    if (hasPage(number, groups) && !progressOf(settings, number).finished) return number / 10;
  }
  return groups - 1;
}

// The levels in groups of ten, one page each: a block of tabs picks the page, whose buttons, big
// enough for a thumb, start their levels (numbered from 1, as players count).
void buildLevelPages(const MenuParts& menu, const LevelLibrary& levels,
                     const std::vector<int>& numbers, int groups) {
  const GroupPages groupPages = buildGroupTabs(menu, groups);
  for (int number : numbers) {
    if (!hasPage(number, groups)) continue;
    addLevelButton(menu, *(*groupPages.pages)[static_cast<std::size_t>(number / 10)], number,
                   levels);
  }
  groupPages.show(openingGroup(menu.engine.settings(), numbers, groups));
}

// The versus switch: one button turns versus mode on, the other, in its place, off again; the
// one shown tells the state. With versus on the series buttons take the place of their hint.
// Answers the row that holds the series buttons.
GameObject& buildVersusSwitch(const MenuParts& menu) {
  platform::Engine& engine = menu.engine;
  Placements& place = menu.place;
  GameObject& home = menu.home;
  place(ui::text(engine, "VersusCaption", &home, "Versus", 30.0f, platform::TextAlign::Left),
        &MenuLayout::versusCaption);
  place(ui::text(engine, "VersusHint", &home, "beat the records everyone shares", kSmallestText,
                 platform::TextAlign::Left),
        &MenuLayout::versusHint)
      .colour = kCaptionColour;
  platform::Button& versusOn =
      place(ui::button(engine, "VersusOn", &home, "vs.on", "Off", {}, ui::kQuietButtonColour),
            &MenuLayout::versusSwitch);
  platform::Button& versusOff =
      place(ui::button(engine, "VersusOff", &home, "vs.off", "On", {}, kSwitchOnColour),
            &MenuLayout::versusSwitch);
  GameObject& seriesRow = engine.createObject("SeriesButtons", &home);
  seriesRow.addComponent<platform::UiRect>();
  place(seriesRow, &MenuLayout::seriesRow);
  platform::Text& seriesHint = place(
      ui::text(engine, "SeriesHint", &home, "Switch versus on to play a series", kSmallestText),
      &MenuLayout::seriesHint);
  seriesHint.colour = kCaptionColour;
  place(ui::text(engine, "BestOf", &seriesRow, "Best of", 24.0f, platform::TextAlign::Left),
        &MenuLayout::bestOf);
  const auto showVersus = [&versusOn, &versusOff, &seriesRow, &seriesHint](bool on) {
    versusOn.gameObject().setActive(!on);
    versusOff.gameObject().setActive(on);
    seriesRow.setActive(on);
    seriesHint.gameObject().setActive(!on);
  };
  MainManager& manager = menu.manager;
  versusOn.onClick.push_back([&manager, showVersus] {
    manager.VsMode();
    showVersus(true);
  });
  versusOff.onClick.push_back([&manager, showVersus] {
    manager.NoVsMode();
    showVersus(false);
  });
  showVersus(false);  // the menu always opens in normal mode
  return seriesRow;
}

// The series buttons, in the flat style of the level grid. The chosen length is shown on the
// record panel, made further down: answers where its text will be.
std::shared_ptr<platform::Text*> buildSeriesButtons(const MenuParts& menu, GameObject& seriesRow) {
  const auto seriesName = std::make_shared<platform::Text*>(nullptr);
  struct SeriesButton {
    int length;
    void (MainManager::*choose)();
  };
  const SeriesButton seriesButtons[4] = {{3, &MainManager::best3},
                                         {5, &MainManager::best5},
                                         {7, &MainManager::best7},
                                         {9, &MainManager::best9}};
  MainManager& manager = menu.manager;
  for (std::size_t i = 0; i < 4; ++i) {
    const SeriesButton& choice = seriesButtons[i];
    const std::string length = std::to_string(choice.length);
    const auto choose = choice.choose;
    menu.place(ui::button(
                   menu.engine, "Best" + length, &seriesRow, "best" + length, length,
                   [&manager, seriesName, choose, length] {
                     if (*seriesName) (*seriesName)->text = "Best of " + length;
                     (manager.*choose)();
                   },
                   kVersusColour),
               [i](const MenuLayout& l) { return l.series[i]; });
  }
  return seriesName;
}

// A level typed by number: its caption, the field and the button that plays it.
void buildTypedLevel(const MenuParts& menu, const std::vector<int>& numbers) {
  platform::Engine& engine = menu.engine;
  MainManager& manager = menu.manager;
  platform::Text& typedCaption =
      menu.place(ui::text(engine, "TypeCaption", &menu.home, "Level number", kSmallestText,
                          platform::TextAlign::Left),
                 &MenuLayout::typedCaption);
  manager.levelCaption = &typedCaption.gameObject();
  GameObject& field = engine.createObject("LevelNumber", &menu.home);
  field.addComponent<platform::UiRect>();
  menu.place(field, &MenuLayout::typedField);
  auto& typed = field.addComponent<platform::TextField>();
  typed.id = "levelnumber";
  typed.placeholder = "1 to " + shownNumber(numbers.empty() ? 0 : numbers.back());
  typed.onChanged.push_back([&manager](const std::string& text) { manager.NoLoad(text); });
  menu.place(ui::button(engine, "LoadLevel", &menu.home, "load", "Play",
                        [&manager] { manager.LoadLevel(); }),
             &MenuLayout::typedPlay);
}

// The music switch with its indicator, and the sound switch beside it; each says its state.
void buildSoundSwitches(const MenuParts& menu, platform::AudioSource& effectsSource) {
  platform::Engine& engine = menu.engine;
  Placements& place = menu.place;
  GameObject& home = menu.home;
  MainManager& manager = menu.manager;
  const auto musicLabel = [&engine] {
    return ui::switchLabel("Music", engine.settings().getInt(kMusicKey) == 1);
  };
  platform::Button& music =
      place(ui::button(engine, "Music", &home, "music", musicLabel(), {}, ui::kQuietButtonColour),
            &MenuLayout::music);
  music.onClick.push_back([&manager, &music, musicLabel] {
    manager.MusicControl();
    music.label = musicLabel();
  });
  platform::Text& musicOff =
      place(ui::text(engine, "MusicOff", &home, "music off", kSmallestText), &MenuLayout::musicOff);
  musicOff.colour = kCaptionColour;
  manager.musicOff = &musicOff.gameObject();
  platform::Button& soundSwitch =
      place(ui::button(engine, "SoundSwitch", &home, "sound", "Sound", {}, ui::kQuietButtonColour),
            &MenuLayout::sound);
  platform::Text& soundOff =
      place(ui::text(engine, "SoundOff", &home, "sound off", kSmallestText), &MenuLayout::soundOff);
  soundOff.colour = kCaptionColour;
  ui::settingSwitch(engine, soundSwitch, "Sound", ui::kSoundKey, soundOff.gameObject(),
                    [&effectsSource](bool off) { effectsSource.enabled = !off; });
  if (engine.services().canVibrate()) {
    ui::vibrationSwitch(engine, place, home, "VibrationSwitch", "vibration", &MenuLayout::vibration,
                        &MenuLayout::vibrationOff);
  }
}

// The download message takes the subtitle's place for the moment it shows, on a ground of the
// canvas's own colour that covers the subtitle.
void buildDownloadLine(const MenuParts& menu, versus& series) {
  GameObject& downloadLine =
      menu.place(ui::panel(menu.engine, "DownloadText", &menu.home, platform::kCanvasColour, false),
                 &MenuLayout::download);
  downloadLine.addComponent<platform::Text>().colour = ui::kTextColour;
  downloadLine.getComponent<platform::Text>()->fontSize = kSmallestText;
  downloadLine.setActive(false);
  series.downloadText = downloadLine.ref();
}

// Where a key can quit the game, a hint that shows to keyboard players only.
void addQuitHint(const MenuParts& menu) {
  platform::Text& keyHint = menu.place(
      ui::text(menu.engine, "Hint", &menu.home, "Esc quits", kSmallestText), &MenuLayout::keyHint);
  keyHint.colour = kCaptionColour;
  keyHint.keyboardOnly = true;
}

// In the caption's place over the level field and its button, when the typed entry names no
// level: the rows under the field are the switches', and a small canvas has no room for one
// more.
void buildLevelHint(const MenuParts& menu, const std::vector<int>& numbers) {
  menu.manager.levelNumbers = numbers;
  platform::Text& levelHint =
      menu.place(ui::text(menu.engine, "LevelHint", &menu.home, menu.manager.levelHintText(),
                          kSmallestText, platform::TextAlign::Left),
                 [](const MenuLayout& l) {
                   Rect line = l.typedCaption;
                   line.w = l.typedPlay.right() - line.x;
                   return line;
                 });
  levelHint.colour = kWarningColour;
  levelHint.gameObject().setActive(false);
  menu.manager.levelHint = &levelHint;
}

// The record panel: the record of the chosen row, and the button that starts the series. It
// must be findable when the menu starts, so it hides itself only then.
void buildRecordPanel(const MenuParts& menu, const std::shared_ptr<platform::Text*>& seriesName) {
  platform::Engine& engine = menu.engine;
  Placements& place = menu.place;
  MainManager& manager = menu.manager;
  GameObject& history = place(ui::panel(engine, "History", &menu.home), &MenuLayout::canvasRect);
  place(ui::panel(engine, "Card", &history, kCardColour), &MenuLayout::card);
  place(ui::text(engine, "RecordCaption", &history, "Record to beat", 40.0f),
        &MenuLayout::recordCaption);
  *seriesName =
      &place(ui::text(engine, "SeriesName", &history, "", 22.0f), &MenuLayout::seriesName);
  (*seriesName)->colour = kVersusColour;
  GameObject& gameMenu = engine.createObject("GameMenu", &history);
  GameObject& steps = engine.createObject("Steps", &gameMenu);
  place(ui::text(engine, "StepCaption", &steps, "STEPS", kSmallestText),
        &MenuLayout::recordStepCaption)
      .colour = kCaptionColour;
  place(ui::text(engine, "StepText", &steps, "0", 52.0f), &MenuLayout::recordStepValue);
  GameObject& timer = engine.createObject("Timer", &gameMenu);
  place(ui::text(engine, "TimerCaption", &timer, "SECONDS", kSmallestText),
        &MenuLayout::recordTimeCaption)
      .colour = kCaptionColour;
  place(ui::text(engine, "TimerText", &timer, "0", 52.0f), &MenuLayout::recordTimeValue);
  place(ui::button(engine, "PlaySeries", &history, "vs.play", "Play",
                   [&manager] { manager.LoadVsMode(); }),
        &MenuLayout::playSeries);
  place(ui::button(
            engine, "CloseRecord", &history, "vs.back", "Back",
            [&history] { history.setActive(false); }, ui::kQuietButtonColour),
        &MenuLayout::closeRecord);
  history.addComponent<StartsHidden>();
}

// The level left half-played, on a card of its own over the menu (MainManager shows it).
void buildResumeCard(const MenuParts& menu, const LevelLibrary& levels) {
  platform::Engine& engine = menu.engine;
  Placements& place = menu.place;
  MainManager& manager = menu.manager;
  GameObject& resume = place(ui::panel(engine, "Resume", &menu.home), &MenuLayout::canvasRect);
  place(ui::panel(engine, "ResumeCard", &resume, kCardColour), &MenuLayout::card);
  place(ui::text(engine, "ResumeCaption", &resume, "Welcome back", 40.0f),
        &MenuLayout::recordCaption);
  manager.resumeTitle =
      &place(ui::text(engine, "ResumeTitle", &resume, "", 22.0f), &MenuLayout::seriesName);
  place(ui::text(engine, "ResumeStepCaption", &resume, "STEPS", kSmallestText),
        &MenuLayout::recordStepCaption)
      .colour = kCaptionColour;
  manager.resumeSteps =
      &place(ui::text(engine, "ResumeSteps", &resume, "0", 52.0f), &MenuLayout::recordStepValue);
  place(ui::text(engine, "ResumeTimeCaption", &resume, "SECONDS", kSmallestText),
        &MenuLayout::recordTimeCaption)
      .colour = kCaptionColour;
  manager.resumeTime =
      &place(ui::text(engine, "ResumeTime", &resume, "0", 52.0f), &MenuLayout::recordTimeValue);
  manager.resumeButton =
      &place(ui::button(engine, "Continue", &resume, "continue", "Continue level 60",
                        [&manager] { manager.Continue(); }),
             &MenuLayout::playSeries);
  place(ui::button(
            engine, "ResumeLater", &resume, "continue.later", "Not now",
            [&resume] { resume.setActive(false); }, ui::kQuietButtonColour),
        &MenuLayout::closeRecord);
  manager.resumeCard = &resume;
  manager.levels = &levels;
}

// The loading panel, which like the record panel must be findable when the menu starts.
void buildLoadingScreen(const MenuParts& menu) {
  GameObject& loading =
      menu.place(ui::panel(menu.engine, "LoadingScreen", &menu.home), &MenuLayout::canvasRect);
  menu.place(ui::text(menu.engine, "LoadingText", &loading, "Loading...", 40.0f),
             &MenuLayout::loadingText);
  loading.addComponent<StartsHidden>();
}

// The record-break notice: a banner that slides down over the title when "Break" is set.
void buildRecordBreakNotice(const MenuParts& menu, GameObject& canvas) {
  GameObject& notice = menu.place(
      ui::panel(menu.engine, "RecordBreak", &canvas, kNoticeColour, false), &MenuLayout::notice);
  platform::Text& noticeText = menu.place(
      ui::text(menu.engine, "RecordBreakText", &notice, "", 24.0f), &MenuLayout::noticeText);
  menu.manager.recordBreakText = &noticeText;
  menu.manager.notification = &notice.addComponent<platform::Animator>();
  notice.addComponent<NoticeAnimation>().animator = menu.manager.notification;
}

}  // namespace

void buildMainMenuScene(platform::Engine& engine, const LevelLibrary& levels) {
  const std::vector<int> numbers = levels.numbers();
  const int groups = numbers.empty() ? 1 : std::min(numbers.back() / 10 + 1, 10);
  const bool vibration = engine.services().canVibrate();
  const auto at = std::make_shared<Placements>(menuLayout(engine.canvas(), groups, vibration));
  Placements& place = *at;

  // Created first, so that its creation runs before anything of the menu starts.
  GameObject& versusObject = engine.createObject("Versus");
  auto& series = versusObject.addComponent<versus>();

  platform::AudioSource& effectsSource = ui::effectsSource(engine);

  GameObject& canvas = buildCanvas(engine, at, groups);
  GameObject& home =
      place(ui::panel(engine, "Home", &canvas, ui::Colour{0.0f, 0.0f, 0.0f, 0.0f}, false),
            &MenuLayout::canvasRect);  // the board strip shows through

  // Created before the panels that start hidden, so that its start (which looks them up) runs
  // while they are still active.
  GameObject& managerObject = engine.createObject("MainManager");
  const MenuParts menu{engine, place, home, managerObject.addComponent<MainManager>()};

  addTitles(menu);
  buildLevelPages(menu, levels, numbers, groups);
  GameObject& seriesRow = buildVersusSwitch(menu);
  const auto seriesName = buildSeriesButtons(menu, seriesRow);
  buildTypedLevel(menu, numbers);
  buildSoundSwitches(menu, effectsSource);
  buildDownloadLine(menu, series);
  // With the vibration switch the switches fill the row the hint would share.
  if (engine.services().canQuit() && !vibration) addQuitHint(menu);
  buildLevelHint(menu, numbers);
  buildRecordPanel(menu, seriesName);
  buildResumeCard(menu, levels);
  buildLoadingScreen(menu);
  buildRecordBreakNotice(menu, canvas);
  // The board strip fills the room between the level buttons and the versus switch.
  buildWelcomeStrip(engine, place);
}

}  // namespace game
