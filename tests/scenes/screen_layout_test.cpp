// The layout of both scenes over a table of windows and of phones: the canvas each window gets,
// how the board fits, the touch rules (tall and wide enough on the screen, far enough apart, Home
// and Restart apart, all on the canvas), and the boxes of the texts.
#include "scenes/screen_layout.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "game/game_manager.h"
#include "engine/canvas.h"
#include "front/desktop/canvas_geometry.h"
#include "front/desktop/text_renderer.h"
#include "store/services.h"
#include "engine/ui.h"
#include "support/playthrough.h"
#include "versus/versus.h"

namespace game {
namespace {

using platform::CanvasSize;

struct WindowCase {
  const char* name;
  int width, height;
  CanvasSize canvas;
};

// Phones in portrait from 16:9 to 21:9 and beyond, and desktop windows of every shape.
const WindowCase kWindows[] = {
    {"phone 9:16", 1080, 1920, {540, 960}},
    {"the default window", 540, 960, {540, 960}},
    {"phone 9:19.5", 1080, 2340, {540, 1170}},
    {"phone 9:20", 1080, 2400, {540, 1200}},
    {"phone 9:21", 1080, 2520, {540, 1260}},
    {"narrower than 9:21: letterboxed", 300, 1200, {540, 1260}},
    {"tablet 3:4: letterboxed", 1536, 2048, {540, 960}},
    {"square window", 800, 800, {960, 720}},
    {"desktop 4:3", 1024, 768, {960, 720}},
    {"desktop 5:4", 1280, 1024, {960, 720}},
    {"desktop 16:10", 1680, 1050, {1152, 720}},
    {"desktop 16:9", 1920, 1080, {1280, 720}},
    {"ultrawide 21:9: pillarboxed", 2560, 1080, {1280, 720}},
    {"no size yet", 0, 0, {540, 960}},
};

// Phones as a page in their browser sees them: CSS pixels, at their device pixel ratio.
struct PhoneCase {
  const char* name;
  int width, height;  // CSS pixels
  float pixelRatio;   // device pixels per CSS pixel
};

const PhoneCase kPhones[] = {
    {"320x568 at 1 (the smallest phone)", 320, 568, 1.0f},
    {"320x568 at 2 (640x1136)", 320, 568, 2.0f},
    {"360x640 at 3 (1080x1920)", 360, 640, 3.0f},
    {"375x667 at 2", 375, 667, 2.0f},
    {"360x800 at 2 (720x1600)", 360, 800, 2.0f},
    {"360x780 at 3 (1080x2340)", 360, 780, 3.0f},
    {"360x780 at 4 (1440x3120)", 360, 780, 4.0f},
    {"390x844 at 3", 390, 844, 3.0f},
    {"412x915 at 2.625", 412, 915, 2.625f},
    {"568x320 at 2, on its side", 568, 320, 2.0f},
    {"640x360 at 3, on its side", 640, 360, 3.0f},
    {"915x412 at 2.625, on its side", 915, 412, 2.625f},
};

// A canvas to lay out on, with what it stands for.
struct Screen {
  std::string name;
  CanvasSize canvas;
};

// Every window's canvas and every phone's, the phones' with the size of their points.
std::vector<Screen> everyScreen() {
  std::vector<Screen> screens;
  for (const WindowCase& window : kWindows) screens.push_back({window.name, window.canvas});
  for (const PhoneCase& phone : kPhones) {
    screens.push_back({phone.name, platform::canvasSizeForScreen(phone.width, phone.height)});
  }
  return screens;
}

// The kinds of level: plain, with a hint, in a series, and both; on a phone that vibrates (a
// third switch on the pause panel), plain and with all of it.
const GameplayExtras kExtras[] = {{},          {.hint = true},       {.series = true},
                                  {true, true}, {.vibration = true}, {true, true, true}};

std::string described(const GameplayExtras& extras) {
  return std::string(extras.hint ? ", with a hint" : "") + (extras.series ? ", in a series" : "") +
         (extras.vibration ? ", with vibration" : "");
}

// Whether two rectangles keep at least `gap` between them along one axis.
bool apart(const Rect& a, const Rect& b, float gap) {
  gap -= 0.01f;  // the sums of fractional places round a little
  return a.right() + gap <= b.x || b.right() + gap <= a.x || a.bottom() + gap <= b.y ||
         b.bottom() + gap <= a.y;
}

bool onCanvas(const Rect& r, const CanvasSize& canvas) {
  return r.x >= 0.0f && r.y >= 0.0f && r.right() <= canvas.width && r.bottom() <= canvas.height &&
         r.w > 0.0f && r.h > 0.0f;
}

// Controls shown together: each tall and wide enough for a finger, on the canvas and on the
// screen, and far enough from the others.
void expectTappable(const std::string& where, const CanvasSize& canvas,
                    const std::vector<std::pair<const char*, Rect>>& group) {
  for (std::size_t i = 0; i < group.size(); ++i) {
    const auto& [name, rect] = group[i];
    EXPECT_GE(rect.h, kTouchHeight) << where << ": " << name;
    EXPECT_GE(rect.h * canvas.pointsPerPixel, kTouchPoints - 0.01f) << where << ": " << name;
    EXPECT_GE(rect.w * canvas.pointsPerPixel, kTouchPoints - 0.01f) << where << ": " << name;
    EXPECT_TRUE(onCanvas(rect, canvas)) << where << ": " << name << " leaves the canvas";
    for (std::size_t j = 0; j < i; ++j) {
      EXPECT_TRUE(apart(rect, group[j].second, kTouchGap))
          << where << ": " << name << " and " << group[j].first << " are closer than " << kTouchGap;
    }
  }
}

// Texts shown with `group`: on the canvas, and clear of every control of the group.
void expectClear(const std::string& where, const CanvasSize& canvas,
                 const std::vector<std::pair<const char*, Rect>>& texts,
                 const std::vector<std::pair<const char*, Rect>>& group) {
  for (const auto& [name, text] : texts) {
    EXPECT_TRUE(onCanvas(text, canvas)) << where << ": " << name << " leaves the canvas";
    for (const auto& [control, rect] : group) {
      EXPECT_TRUE(apart(text, rect, 0.0f)) << where << ": " << name << " runs into " << control;
    }
  }
}

TEST(CanvasSize, FollowsTheWindowsShape) {
  for (const WindowCase& window : kWindows) {
    EXPECT_EQ(platform::canvasSizeForWindow(window.width, window.height), window.canvas)
        << window.name;
  }
}

TEST(CanvasSize, ForAScreenTellsHowManyPointsALogicalPixelSpans) {
  struct Case {
    int width, height;
    CanvasSize canvas;
  };
  const Case cases[] = {
      {540, 960, {540, 960, 1.0f}},
      {320, 568, {540, 960, 568.0f / 960.0f}},
      {390, 844, {540, 1169, 844.0f / 1169.0f}},
      {1080, 2340, {540, 1170, 2.0f}},
      {568, 320, {1278, 720, 320.0f / 720.0f}},
      {915, 412, {1280, 720, 412.0f / 720.0f}},
      {2560, 1080, {1280, 720, 1.5f}},
      {0, 0, {540, 960, 1.0f}},
  };
  for (const Case& c : cases) {
    const CanvasSize canvas = platform::canvasSizeForScreen(c.width, c.height);
    EXPECT_EQ(canvas.width, c.canvas.width) << c.width << "x" << c.height;
    EXPECT_EQ(canvas.height, c.canvas.height) << c.width << "x" << c.height;
    EXPECT_NEAR(canvas.pointsPerPixel, c.canvas.pointsPerPixel, 1e-4f)
        << c.width << "x" << c.height;
  }
}

TEST(GameplayLayout, EveryControlIsTappableAndApartOnEveryWindowAndPhone) {
  for (const auto& [name, canvas] : everyScreen()) {
    for (const GameplayExtras& extras : kExtras) {
      const GameplayLayout l = gameplayLayout(canvas, extras);
      const std::string where = name + described(extras);
      expectTappable(where + ", in play", canvas,
                     {{"home", l.home},
                      {"pause", l.pause},
                      {"up", l.up},
                      {"down", l.down},
                      {"right", l.right},
                      {"left", l.left},
                      {"change", l.change},
                      {"undo", l.undo},
                      {"restart", l.restart}});
      std::vector<std::pair<const char*, Rect>> paused = {{"resume", l.resume},
                                                          {"restart", l.pauseRestart},
                                                          {"music", l.pauseMusic},
                                                          {"sound", l.pauseSound},
                                                          {"home", l.pauseHome}};
      if (extras.vibration) {
        paused.emplace_back("vibration", l.pauseVibration);
        expectClear(where + ", paused", canvas,
                    {{"music off", l.pauseMusicOff},
                     {"sound off", l.pauseSoundOff},
                     {"vibration off", l.pauseVibrationOff}},
                    paused);
      }
      expectTappable(where + ", paused", canvas, paused);
      expectTappable(where + ", undo question", canvas,
                     {{"undo", l.undoConfirm}, {"cancel", l.undoCancel}});
      expectTappable(where + ", restart question", canvas,
                     {{"restart", l.restartConfirm}, {"cancel", l.restartCancel}});
      expectTappable(where + ", level complete", canvas,
                     {{"next", l.next}, {"replay", l.replay}, {"home", l.winHome}});
      expectTappable(where + ", series end", canvas, {{"home", l.versusHome}});
      // Home and Restart are never neighbours: in play they are at opposite ends, on the pause
      // panel a whole row lies between them.
      EXPECT_TRUE(apart(l.home, l.restart, 200.0f)) << where;
      EXPECT_TRUE(apart(l.pauseHome, l.pauseRestart, kTouchHeight)) << where;
      // Texts fit in their boxes on the canvas; the counters do not run into the buttons.
      for (const Rect& text : {l.stepCaption, l.stepValue, l.timeCaption, l.timeValue, l.title,
                               l.pausedTitle, l.pauseHint, l.winTitle, l.undoQuestion}) {
        EXPECT_TRUE(onCanvas(text, canvas)) << where;
      }
      EXPECT_TRUE(apart(l.timeValue, l.pause, 0.0f)) << where;
      EXPECT_TRUE(apart(l.stepValue, l.home, 0.0f)) << where;
      EXPECT_TRUE(apart(l.stepValue, l.timeValue, 0.0f)) << where;
      // The time has room for four digits before its point at the smallest text size (about 13
      // pixels a digit), so a run past 1000 seconds stays readable.
      EXPECT_GE(l.timeValue.w, 7 * 13.0f) << where;
      // The board keeps clear of every control.
      EXPECT_TRUE(onCanvas(l.board, canvas)) << where;
      for (const Rect& control : {l.home, l.pause, l.controls, l.change, l.undo, l.restart, l.title,
                                  l.stepValue, l.timeValue}) {
        EXPECT_TRUE(apart(l.board, control, 0.0f)) << where;
      }
      // The arrows are larger still: a thumb works them without looking.
      for (const Rect& arrow : {l.up, l.down, l.right, l.left}) {
        EXPECT_GE(std::min(arrow.w, arrow.h) * canvas.pointsPerPixel, kArrowPoints - 0.01f)
            << where;
      }
      // The texts of each screen keep clear of its controls.
      const std::vector<std::pair<const char*, Rect>> bar = {
          {"home", l.home}, {"pause", l.pause},     {"controls", l.controls}, {"change", l.change},
          {"undo", l.undo}, {"restart", l.restart}, {"board", l.board}};
      std::vector<std::pair<const char*, Rect>> barTexts = {{"steps caption", l.stepCaption},
                                                            {"steps", l.stepValue},
                                                            {"time caption", l.timeCaption},
                                                            {"time", l.timeValue},
                                                            {"title", l.title}};
      if (extras.series) {
        barTexts.emplace_back("series caption", l.seriesCaption);
        barTexts.emplace_back("series", l.seriesValue);
        EXPECT_TRUE(apart(l.seriesValue, l.stepValue, 0.0f)) << where;
      }
      if (extras.hint) barTexts.emplace_back("hint", l.hint);
      expectClear(where + ", in play", canvas, barTexts, bar);
      expectClear(where + ", level complete", canvas,
                  {{"title", l.winTitle},
                   {"star", l.winStar},
                   {"steps", l.winValues[0]},
                   {"best", l.winValues[3]}},
                  {{"next", l.next}, {"replay", l.replay}, {"home", l.winHome}});
      expectClear(where + ", paused", canvas, {{"title", l.pausedTitle}, {"hint", l.pauseHint}},
                  {{"resume", l.resume}, {"restart", l.pauseRestart}, {"home", l.pauseHome}});
      expectClear(where + ", restart question", canvas, {{"question", l.restartQuestion}},
                  {{"restart", l.restartConfirm}, {"cancel", l.restartCancel}});
      // The banner of the level finished before lies on the board, whole.
      EXPECT_GE(l.finish.y, l.board.y) << where;
      EXPECT_LE(l.finish.bottom(), l.board.bottom()) << where;
    }
  }
}

TEST(GameplayLayout, AHintHasItsOwnBandAboveTheBoardAndNoOtherLevelLosesBoardToIt) {
  for (const auto& [name, canvas] : everyScreen()) {
    const GameplayLayout plain = gameplayLayout(canvas);
    const GameplayLayout hinted = gameplayLayout(canvas, {.hint = true});
    EXPECT_TRUE(apart(hinted.hint, hinted.board, 4.0f)) << name << ": the hint covers the board";
    EXPECT_LE(hinted.hint.bottom(), hinted.board.y) << name << ": the hint is above the board";
    EXPECT_GE(hinted.hint.y, plain.board.y) << name << ": in the room the board would have had";
    EXPECT_EQ(hinted.board.bottom(), plain.board.bottom()) << name;
    EXPECT_EQ(hinted.board.w, plain.board.w) << name;
    // Two lines of the smallest text fit in the band.
    EXPECT_GE(hinted.hintText.h, 2.0f * 1.17f * kSmallestText) << name;
    // A series changes the bar, not the board.
    EXPECT_EQ(gameplayLayout(canvas, {.series = true}).board, plain.board) << name;
  }
}

TEST(GameplayLayout, ATallerPhoneGivesAllItsExtraHeightToTheBoard) {
  const GameplayLayout shortest = gameplayLayout({540, 960});
  for (float height : {1170.0f, 1200.0f, 1260.0f}) {
    const GameplayLayout tall = gameplayLayout({540, height});
    EXPECT_FLOAT_EQ(tall.board.h - shortest.board.h, height - 960.0f);
    EXPECT_FLOAT_EQ(tall.board.w, shortest.board.w);
    // The controls keep their size and stay at the bottom, under the thumbs.
    EXPECT_FLOAT_EQ(tall.up.h, shortest.up.h);
    EXPECT_FLOAT_EQ(height - tall.restart.bottom(), 960.0f - shortest.restart.bottom());
    EXPECT_EQ(tall.home, shortest.home);
  }
}

TEST(GameplayLayout, ALandscapeWindowPutsTheControlsBesideTheBoard) {
  for (const CanvasSize canvas : {CanvasSize{960, 720}, CanvasSize{1280, 720}}) {
    const GameplayLayout l = gameplayLayout(canvas);
    for (const Rect& control : {l.home, l.pause, l.controls, l.change, l.undo, l.restart}) {
      EXPECT_GE(control.x, l.board.right() + kTouchGap) << canvas.width;
    }
    EXPECT_GE(l.board.h, canvas.height - 2 * kEdgeMargin);
  }
  EXPECT_GT(gameplayLayout({1280, 720}).board.w, gameplayLayout({960, 720}).board.w);
}

// How many canvas pixels a cell gets when a level of `columns` x `rows` fills the board, as the
// level's camera shows it (half a cell and a margin round the map).
float cellSize(const GameplayLayout& l, int columns, int rows) {
  const float margin = 0.6f;
  const platform::desktop::WorldView view = platform::desktop::fitWorldToViewport(
      {-0.5f - margin, -0.5f - margin},
      {static_cast<float>(columns) - 0.5f + margin, static_cast<float>(rows) - 0.5f + margin},
      l.board.x, l.board.y, l.board.w, l.board.h);
  return view.scale;
}

TEST(GameplayLayout, TheBoardFitsTheLargestLevelAndGrowsOnATallerPhone) {
  struct Fit {
    CanvasSize canvas;
    int columns, rows;
    float cell;  // canvas pixels per cell
  };
  // A level at most 12 cells wide and 16 high fits every phone; a tall one gains on a tall phone,
  // a wide one is held by the width.
  const Fit fits[] = {
      {{540, 960}, 12, 16, 512.0f / 17.2f},  {{540, 1170}, 12, 16, 508.0f / 13.2f},
      {{540, 960}, 10, 16, 512.0f / 17.2f},  {{540, 1170}, 10, 16, 722.0f / 17.2f},
      {{540, 1260}, 10, 16, 508.0f / 11.2f}, {{540, 960}, 12, 8, 508.0f / 13.2f},
      {{540, 1170}, 12, 8, 508.0f / 13.2f},  {{1280, 720}, 12, 16, 688.0f / 17.2f},
  };
  for (const Fit& fit : fits) {
    const GameplayLayout l = gameplayLayout(fit.canvas);
    EXPECT_NEAR(cellSize(l, fit.columns, fit.rows), fit.cell, 0.01f)
        << fit.canvas.width << "x" << fit.canvas.height << ", level " << fit.columns << "x"
        << fit.rows;
    // Even the largest level's cells are larger than a fingertip's aim needs to see.
    EXPECT_GE(cellSize(l, fit.columns, fit.rows), 29.0f);
  }
}

TEST(MenuLayout, EveryButtonIsTappableAndApartOnEveryWindowAndPhone) {
  for (const auto& [name, canvas] : everyScreen()) {
    for (const auto& [groups, vibration] :
         {std::pair{1, false}, {2, false}, {6, false}, {1, true}, {6, true}}) {
      const MenuLayout l = menuLayout(canvas, groups, vibration);
      const std::string where = name + ", " + std::to_string(groups) + " groups of levels" +
                                (vibration ? ", with vibration" : "");
      std::vector<std::pair<const char*, Rect>> buttons = {{"versus", l.versusSwitch},
                                                           {"typed number", l.typedField},
                                                           {"play", l.typedPlay},
                                                           {"music", l.music},
                                                           {"sound", l.sound}};
      if (vibration) buttons.emplace_back("vibration", l.vibration);
      for (const Rect& series : l.series) buttons.emplace_back("series", series);
      ASSERT_EQ(l.tabs.size(), static_cast<std::size_t>(groups)) << where;
      for (const Rect& tab : l.tabs) buttons.emplace_back("group tab", tab);
      for (const Rect& level : l.page) buttons.emplace_back("level", level);
      expectTappable(where, canvas, buttons);
      expectTappable(where + ", record panel", canvas,
                     {{"play series", l.playSeries}, {"back", l.closeRecord}});
      // A page's buttons are big enough for a thumb, below the tabs and the page's line.
      for (const Rect& level : l.page) {
        EXPECT_GE(std::min(level.w, level.h), kTouchHeight) << where;
        EXPECT_GE(level.y, l.theme.bottom()) << where;
      }
      for (const Rect& tab : l.tabs) EXPECT_LE(tab.bottom(), l.theme.y) << where;
      // The strip with the menu's little push fits between the page and what lies below, or
      // is left out where there is no room for it.
      if (l.strip.h > 0.0f) {
        EXPECT_TRUE(onCanvas(l.strip, canvas)) << where;
        for (const auto& [button, rect] : buttons) {
          EXPECT_TRUE(apart(l.strip, rect, 0.0f)) << where;
        }
      }
      // The texts keep clear of the buttons: the group's line of the tabs and the page, the
      // captions of their switches and fields.
      std::vector<std::pair<const char*, Rect>> texts = {{"title", l.title},
                                                         {"subtitle", l.subtitle},
                                                         {"download", l.download},
                                                         {"group line", l.theme},
                                                         {"versus caption", l.versusCaption},
                                                         {"versus hint", l.versusHint},
                                                         {"best of", l.bestOf},
                                                         {"level number caption", l.typedCaption},
                                                         {"music off", l.musicOff},
                                                         {"sound off", l.soundOff}};
      // Where the phone vibrates, its switch takes the key hint's room.
      texts.emplace_back(vibration ? std::pair{"vibration off", l.vibrationOff}
                                   : std::pair{"key hint", l.keyHint});
      expectClear(where, canvas, texts, buttons);
      expectClear(where + ", record panel", canvas,
                  {{"caption", l.recordCaption},
                   {"series", l.seriesName},
                   {"steps", l.recordStepValue},
                   {"time", l.recordTimeValue}},
                  {{"play series", l.playSeries}, {"back", l.closeRecord}});
    }
  }
}

TEST(MenuLayout, OnItsSideTheMenuPutsTheVersusPartAndTheSettingsBesideTheLevels) {
  for (const auto& [name, canvas] : everyScreen()) {
    if (!canvas.landscape()) continue;
    const MenuLayout l = menuLayout(canvas, 6);
    // The right half holds the versus part and the settings, from the height of the tabs down.
    for (const Rect& right : {l.versusSwitch, l.seriesRow, l.typedField, l.music, l.sound}) {
      EXPECT_GE(right.x, l.page[4].right() + kTouchGap) << name;
    }
    EXPECT_EQ(l.versusSwitch.y, l.tabs[0].y) << name;
    EXPECT_GE(l.versusSwitch.right(), canvas.width - kEdgeMargin - 0.01f) << name;
  }
}

TEST(MenuLayout, TheWelcomeStripShowsWhereThereIsRoomForIt) {
  EXPECT_GT(menuLayout({540, 960}, 3).strip.h, 0.0f) << "one row of tabs leaves room";
  EXPECT_EQ(menuLayout({540, 960}, 6).strip.h, 0.0f) << "two rows of tabs fill it";
  EXPECT_GT(menuLayout({540, 1170}, 6).strip.h, 0.0f) << "a taller phone has room for all";
  EXPECT_GT(menuLayout({1280, 720}, 6).strip.h, 0.0f) << "and so has a landscape window";
}

// Measures texts with the game's own fonts at a phone's real pixel size, as its screen draws them.
class TextRoom {
 public:
  explicit TextRoom(float devicePixelsPerLogicalPixel)
      : surface_(SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA8888)),
        renderer_(surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr),
        text_(renderer_, services_) {
    SDL_RenderSetScale(renderer_, devicePixelsPerLogicalPixel, devicePixelsPerLogicalPixel);
  }
  ~TextRoom() {
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
  }
  bool ready() { return renderer_ != nullptr && text_.measureWidth("M", 20, false) > 0; }

  // Whether `text` fits in a box of `w` x `h` as the renderer draws it: shrunk as far as the
  // smallest size on one line, or wrapped at spaces at that size onto lines that the box holds.
  bool fits(const std::string& text, float fontSize, bool bold, float w, float h) {
    const float smallest = std::min(fontSize, kSmallestText);
    if (text_.measureWidth(text, smallest, bold) <= w) {
      return text_.lineHeight(fontSize, bold) <= h + 1.0f;
    }
    int lines = 1;
    std::string line, word;
    std::istringstream words(text);
    while (words >> word) {
      const std::string longer = line.empty() ? word : line + " " + word;
      if (!line.empty() && text_.measureWidth(longer, smallest, bold) > w) {
        ++lines;
        line = word;
      } else {
        line = longer;
      }
      if (text_.measureWidth(line, smallest, bold) > w) return false;  // a word wider than the box
    }
    return static_cast<float>(lines) * text_.lineHeight(smallest, bold) <= h + 1.0f;
  }

  // Whether a button's label fits on one line inside its edges, at the smallest size at most.
  bool fitsOnButton(const std::string& label, float w, float h) {
    const float size = std::min({30.0f, 0.42f * h, kSmallestText});
    return text_.measureWidth(label, size, true) <= w - 16.0f;
  }

  // Whether a field's placeholder fits inside its padding.
  bool fitsInField(const std::string& shown, float w, float h) {
    const float padding = std::min(12.0f, 0.25f * h);
    return text_.measureWidth(shown, std::min(26.0f, 0.5f * h), false) <= w - 2.0f * padding;
  }

 private:
  platform::Services services_;
  SDL_Surface* surface_;
  SDL_Renderer* renderer_;
  platform::desktop::TextRenderer text_;
};

// Every text, label and placeholder of the scene as it stands, shown or not (each is shown in its
// box at some time), fits its box.
void expectTextsFit(TextRoom& room, testing_support::Playthrough& play, const std::string& where) {
  int checked = 0;
  for (platform::GameObject* object : play.engine().objects()) {
    const auto* rect = object->getComponent<platform::UiRect>();
    if (rect == nullptr) continue;
    const std::string what = where + ": " + object->name();
    if (const auto* text = object->getComponent<platform::Text>(); text && !text->text.empty()) {
      ++checked;
      EXPECT_TRUE(room.fits(text->text, text->fontSize, text->fontSize >= 40.0f, rect->w, rect->h))
          << what << " \"" << text->text << "\" in " << rect->w << "x" << rect->h;
    }
    if (const auto* button = object->getComponent<platform::Button>();
        button && !button->label.empty()) {
      ++checked;
      EXPECT_TRUE(room.fitsOnButton(button->label, rect->w, rect->h))
          << what << " \"" << button->label << "\" on " << rect->w << "x" << rect->h;
    }
    if (const auto* field = object->getComponent<platform::TextField>()) {
      ++checked;
      EXPECT_TRUE(room.fitsInField(field->placeholder, rect->w, rect->h)) << what;
    }
  }
  EXPECT_GT(checked, 10) << where;
}

// A level of one step to its exit.
constexpr const char* kOneStep = "####\n#1E#\n####\n";

TEST(TextBoxes, EveryTextOfEveryScreenFitsItsBoxOnEveryPhone) {
  for (const PhoneCase& phone : kPhones) {
    const CanvasSize canvas = platform::canvasSizeForScreen(phone.width, phone.height);
    TextRoom room(canvas.pointsPerPixel * phone.pixelRatio);
    ASSERT_TRUE(room.ready()) << "the game's fonts cannot be measured";
    SCOPED_TRACE(phone.name);
    const auto onPhone = [&](testing_support::Playthrough& play) {
      play.run("start\nframes 1");
      play.engine().setCanvas(canvas);
    };

    // The menu: as it opens with a download just done, the level hint of a wrong number, the
    // record-break notice, and with versus on the record panel of a series.
    testing_support::Playthrough menu;
    menu.run("settings EverPlayed=1 Best9Steps1=100 Best9Time1=60.0");
    onPhone(menu);
    versus::_versus->steps9[0] = 90;
    versus::_versus->time9[0] = 55.5f;
    versus::_versus->download = true;
    menu.run("text levelnumber 999\nwait 1.6");
    ASSERT_TRUE(menu.dump()["menu"]["Break"]);
    ASSERT_TRUE(menu.dump()["versus"]["downloadText"]["shown"]);
    expectTextsFit(room, menu, "menu");
    menu.run("click vs.on\nframes 1");
    versus::_versus->best5.fill(30);
    versus::_versus->time5.fill(95.5f);
    menu.run("click best5\nframes 1");
    ASSERT_TRUE(menu.dump()["panels"]["History"]);
    expectTextsFit(room, menu, "record panel");

    // A level with a hint, finished in par to the win screen; one that went on by itself, seen
    // over the next; and the last level of a series.
    testing_support::Playthrough level;
    onPhone(level);
    level.run("level 22\nframes 2");
    expectTextsFit(room, level, "level 23 with its hint");
    level.startLevel(3, kOneStep);
    level.run("key right\nframes 3");
    expectTextsFit(room, level, "level 4 won");
    level.startLevel(35, kOneStep);
    level.run("key right\nframes 3");
    ASSERT_TRUE(level.dump()["panels"]["FinishBanner"]);
    expectTextsFit(room, level, "level 37 after level 36");
    level.run("settings vsMode=1");
    versus::_versus->turns = 9;
    versus::_versus->levelLoad = 8;
    versus::_versus->steps = 9999;
    versus::_versus->timer = 9999.99f;
    level.run("level 59\nframes 3");
    expectTextsFit(room, level, "the last level of a series");
  }
}

TEST(TextBoxes, EveryShippedLevelsTitleAndHintFitOnTheSmallestPhones) {
  for (const PhoneCase& phone : {kPhones[0], kPhones[1], kPhones[9], kPhones[11]}) {
    const CanvasSize canvas = platform::canvasSizeForScreen(phone.width, phone.height);
    TextRoom room(canvas.pointsPerPixel * phone.pixelRatio);
    testing_support::Playthrough play;
    play.run("start\nframes 1");
    play.engine().setCanvas(canvas);
    const std::vector<int> numbers = play.game().levels().numbers();
    ASSERT_GE(numbers.size(), 60u);
    for (int number : numbers) {
      play.run("level " + std::to_string(number) + "\nframes 2");
      for (const char* name : {"LevelTitle", "HintText"}) {
        platform::GameObject* object = play.engine().find(name);
        if (object == nullptr) continue;
        const auto* text = object->getComponent<platform::Text>();
        const auto* rect = object->getComponent<platform::UiRect>();
        EXPECT_TRUE(room.fits(text->text, text->fontSize, false, rect->w, rect->h))
            << phone.name << ", level " << number + 1 << ": \"" << text->text << "\"";
      }
    }
  }
}

}  // namespace
}  // namespace game
