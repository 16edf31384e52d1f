// Where the controls and panels of the two scenes go on a canvas of a given size.
//
// Design note. The places are plain arithmetic over the canvas size, so that a test can check
// them for any window as a table: nothing a finger taps is less than kTouchHeight high, nor less
// than kTouchPoints of the screen (kArrowPoints for the arrows) however small a logical pixel is
// there; no two neighbours are closer than kTouchGap, no text is smaller than kSmallestText, Home
// and Restart are far apart, and everything lies on the canvas. In portrait the controls keep
// their size and sit at the bottom, under the thumbs, and the board takes all the height that is
// left, so a taller phone shows a larger board; in landscape the controls stand in a column
// beside it. A level's hint has a band of its own above the board, so it never hides a cell and
// the board stays where it is when the hint goes.
#pragma once

#include <array>
#include <vector>

#include "engine/canvas.h"

namespace game {

using platform::CanvasSize;

// A rectangle on the canvas, in logical pixels, y downwards.
struct Rect {
  float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;
  float right() const { return x + w; }
  float bottom() const { return y + h; }
  bool operator==(const Rect&) const = default;
};

// The least height of anything a finger taps: about 48 dp on a phone held in portrait.
inline constexpr float kTouchHeight = 72.0f;
// The least room between two controls that a finger taps.
inline constexpr float kTouchGap = 16.0f;
// The least size of any text.
inline constexpr float kSmallestText = 20.0f;
// The room kept free along the canvas's edges.
inline constexpr float kEdgeMargin = 16.0f;
// The least size on the screen, each way, of anything a finger taps, in the screen's points (CSS
// pixels): about 7 mm.
inline constexpr float kTouchPoints = 44.0f;
// The least size on the screen, each way, of an arrow of the pad, which a thumb works blind.
inline constexpr float kArrowPoints = 56.0f;

// The least sizes, in logical pixels of `canvas`, of what a finger taps: a button and an arrow.
struct TouchSizes {
  float button = kTouchHeight;
  float arrow = kTouchHeight;
};
TouchSizes touchSizes(const CanvasSize& canvas);

// What a level shows besides what every level has, each of which needs room of its own.
struct GameplayExtras {
  bool hint = false;    // a hint, in a band above the board until the first step
  bool series = false;  // a versus series: the bar says which level of the series this is
  bool vibration = false;  // the pause panel has a vibration switch beside the sound switch
};

// The "Gameplay" scene: the board, the bar above it, one figure's arrows with the change, undo
// and restart buttons, and the contents of the panels that cover the whole canvas.
struct GameplayLayout {
  CanvasSize canvas;
  Rect canvasRect;  // the whole canvas: the panels that cover it
  Rect board;       // the level's camera viewport, where a swipe steps the steered figure
  Rect home, pause;
  Rect stepCaption, stepValue, timeCaption, timeValue;
  Rect seriesCaption, seriesValue;  // which level of a versus series this is
  Rect title;
  Rect hint, hintText;                      // the level's hint, in its band above the board
  Rect finish, finishTitle, finishFigures;  // the level just finished, over the top of the board
  Rect controls;                            // one figure's control set, around its arrows
  Rect up, down, right, left;               // the arrows
  Rect change, undo, restart;
  // The questions of Undo and of Restart, over their two answers.
  Rect undoQuestion, undoConfirm, undoCancel;
  Rect restartQuestion, restartConfirm, restartCancel;
  Rect pausedTitle, resume, pauseRestart, pauseMusic, pauseMusicOff, pauseSound, pauseSoundOff,
      pauseHome, pauseHint;
  Rect pauseVibration, pauseVibrationOff;  // where the phone can vibrate
  Rect winTitle, winStar, next, replay, winHome;
  std::array<Rect, 4> winCaptions, winValues;  // steps, time, par and best of the level won
  Rect versusTitle, versusHome;
  Rect noInternet, noInternetText;
};

GameplayLayout gameplayLayout(CanvasSize canvas, GameplayExtras extras = {});

// The "MainMenu" scene: title, the tabs of the groups of ten levels and one group's page of
// level buttons, the welcome strip, the versus switch and series, the typed level number, the
// music and sound switches, and the record and loading panels.
struct MenuLayout {
  CanvasSize canvas;
  Rect canvasRect;  // the whole canvas
  Rect title, subtitle, download;
  std::vector<Rect> tabs;     // one per group of ten levels, in order
  Rect pageArea, theme;       // a group's page and the line that says what it brings
  std::array<Rect, 10> page;  // the level buttons of a page, in order
  Rect strip;                 // the little board where the menu's figure pushes a box
  Rect versusCaption, versusHint, versusSwitch;
  Rect seriesRow, seriesHint, bestOf;
  std::array<Rect, 4> series;  // best of 3, 5, 7, 9
  Rect typedCaption, typedField, typedPlay;
  Rect music, musicOff, sound, soundOff, keyHint;
  Rect vibration, vibrationOff;  // where the phone can vibrate; the key hint has no room then
  Rect card, recordCaption, seriesName, recordStepCaption, recordStepValue, recordTimeCaption,
      recordTimeValue, playSeries, closeRecord;
  Rect loadingText;
  Rect notice, noticeText;
};

// The menu for `groups` groups of ten levels (1 to 12), with a vibration switch beside the sound
// switch when `vibration`.
MenuLayout menuLayout(CanvasSize canvas, int groups, bool vibration = false);

}  // namespace game
