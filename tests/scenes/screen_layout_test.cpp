// The layout of both scenes over a table of windows: the canvas each window gets, how the board
// fits, and the touch rules (tall enough, far enough apart, Home and Restart apart, all on the
// canvas).
#include "scenes/screen_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/canvas.h"
#include "platform/desktop/canvas_geometry.h"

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

// Controls shown together: each tall enough for a finger and far enough from the others.
void expectTappable(const std::string& where, const CanvasSize& canvas,
                    const std::vector<std::pair<const char*, Rect>>& group) {
  for (std::size_t i = 0; i < group.size(); ++i) {
    const auto& [name, rect] = group[i];
    EXPECT_GE(rect.h, kTouchHeight) << where << ": " << name;
    EXPECT_TRUE(onCanvas(rect, canvas)) << where << ": " << name << " leaves the canvas";
    for (std::size_t j = 0; j < i; ++j) {
      EXPECT_TRUE(apart(rect, group[j].second, kTouchGap))
          << where << ": " << name << " and " << group[j].first << " are closer than " << kTouchGap;
    }
  }
}

TEST(CanvasSize, FollowsTheWindowsShape) {
  for (const WindowCase& window : kWindows) {
    EXPECT_EQ(platform::canvasSizeForWindow(window.width, window.height), window.canvas)
        << window.name;
  }
}

TEST(GameplayLayout, EveryControlIsTappableAndApartOnEveryWindow) {
  for (const WindowCase& window : kWindows) {
    const GameplayLayout l = gameplayLayout(window.canvas);
    const std::string where = window.name;
    expectTappable(where + ", in play", window.canvas,
                   {{"home", l.home},
                    {"pause", l.pause},
                    {"up", l.up},
                    {"down", l.down},
                    {"right", l.right},
                    {"left", l.left},
                    {"change", l.change},
                    {"undo", l.undo},
                    {"restart", l.restart}});
    expectTappable(where + ", paused", window.canvas,
                   {{"resume", l.resume},
                    {"restart", l.pauseRestart},
                    {"music", l.pauseMusic},
                    {"sound", l.pauseSound},
                    {"home", l.pauseHome}});
    expectTappable(where + ", undo question", window.canvas,
                   {{"undo", l.undoConfirm}, {"cancel", l.undoCancel}});
    expectTappable(where + ", level complete", window.canvas,
                   {{"next", l.next}, {"home", l.winHome}});
    expectTappable(where + ", series end", window.canvas, {{"home", l.versusHome}});
    // Home and Restart are never neighbours: in play they are at opposite ends, on the pause
    // panel a whole row lies between them.
    EXPECT_TRUE(apart(l.home, l.restart, 200.0f)) << where;
    EXPECT_TRUE(apart(l.pauseHome, l.pauseRestart, kTouchHeight)) << where;
    // Texts fit in their boxes on the canvas; the counters do not run into the buttons.
    for (const Rect& text : {l.stepCaption, l.stepValue, l.timeCaption, l.timeValue, l.title,
                             l.pausedTitle, l.pauseHint, l.winTitle, l.undoQuestion}) {
      EXPECT_TRUE(onCanvas(text, window.canvas)) << where;
    }
    EXPECT_TRUE(apart(l.timeValue, l.pause, 0.0f)) << where;
    EXPECT_TRUE(apart(l.stepValue, l.home, 0.0f)) << where;
    EXPECT_TRUE(apart(l.stepValue, l.timeValue, 0.0f)) << where;
    // The time has room for four digits before its point at the smallest text size (about 13
    // pixels a digit), so a run past 1000 seconds stays readable.
    EXPECT_GE(l.timeValue.w, 7 * 13.0f) << where;
    // The board keeps clear of every control.
    EXPECT_TRUE(onCanvas(l.board, window.canvas)) << where;
    for (const Rect& control : {l.home, l.pause, l.controls, l.change, l.undo, l.restart, l.title,
                                l.stepValue, l.timeValue}) {
      EXPECT_TRUE(apart(l.board, control, 0.0f)) << where;
    }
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

TEST(MenuLayout, EveryButtonIsTappableAndApartOnEveryWindow) {
  for (const WindowCase& window : kWindows) {
    for (int groups : {1, 2, 6}) {
      const MenuLayout l = menuLayout(window.canvas, groups);
      const std::string where =
          std::string(window.name) + ", " + std::to_string(groups) + " groups of levels";
      std::vector<std::pair<const char*, Rect>> buttons = {{"versus", l.versusSwitch},
                                                           {"typed number", l.typedField},
                                                           {"play", l.typedPlay},
                                                           {"music", l.music},
                                                           {"sound", l.sound}};
      for (const Rect& series : l.series) buttons.emplace_back("series", series);
      ASSERT_EQ(l.tabs.size(), static_cast<std::size_t>(groups)) << where;
      for (const Rect& tab : l.tabs) buttons.emplace_back("group tab", tab);
      for (const Rect& level : l.page) buttons.emplace_back("level", level);
      expectTappable(where, window.canvas, buttons);
      expectTappable(where + ", record panel", window.canvas,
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
        EXPECT_TRUE(onCanvas(l.strip, window.canvas)) << where;
        for (const auto& [name, rect] : buttons) EXPECT_TRUE(apart(l.strip, rect, 0.0f)) << where;
      }
    }
  }
}

TEST(MenuLayout, TheWelcomeStripShowsWhereThereIsRoomForIt) {
  EXPECT_GT(menuLayout({540, 960}, 3).strip.h, 0.0f) << "one row of tabs leaves room";
  EXPECT_EQ(menuLayout({540, 960}, 6).strip.h, 0.0f) << "two rows of tabs fill it";
  EXPECT_GT(menuLayout({540, 1170}, 6).strip.h, 0.0f) << "a taller phone has room for all";
  EXPECT_GT(menuLayout({1280, 720}, 6).strip.h, 0.0f) << "and so has a landscape window";
}

}  // namespace
}  // namespace game
