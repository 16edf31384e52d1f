#include "scenes/screen_layout.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {

// The arrows: a cross of four buttons, at least kArrowWidth x kArrowHeight, kTouchGap apart.
constexpr float kArrowWidth = 96.0f;
constexpr float kArrowHeight = 80.0f;
// The bar above the board in portrait; narrower when it also counts the levels of a series.
constexpr float kBarButtonWidth = 120.0f;
constexpr float kSeriesBarButtonWidth = 100.0f;
// The column of controls beside the board in landscape, and the least width of the change, undo
// and restart buttons beside the arrows there.
constexpr float kSideColumnWidth = 460.0f;
constexpr float kSideButtonWidth = 124.0f;
// The widest a panel's column of buttons grows.
constexpr float kPanelColumnWidth = 420.0f;
// The band of a level's hint: two lines of the smallest text.
constexpr float kHintBandHeight = 56.0f;
// The banner of a level just finished: a heading and a line of figures.
constexpr float kFinishHeight = 84.0f;
// The counters: a caption over a value.
constexpr float kCaptionHeight = 26.0f;
constexpr float kValueHeight = 48.0f;

// The arrows of one figure and the buttons in the column beside them.
struct PadSizes {
  float arrowWidth, arrowHeight;
  float width() const { return 3.0f * arrowWidth + 2.0f * kTouchGap; }
  float height() const { return 3.0f * arrowHeight + 2.0f * kTouchGap; }
};

PadSizes padSizes(const TouchSizes& touch) {
  return {std::max(kArrowWidth, touch.arrow), std::max(kArrowHeight, touch.arrow)};
}

// Places one figure's arrows with the change, undo and restart buttons in a column to their
// right, from (x, y); the column is `columnWidth` wide.
void placeControls(GameplayLayout& at, const PadSizes& pad, float x, float y, float columnWidth) {
  const float w = pad.arrowWidth, h = pad.arrowHeight;
  at.controls = {x, y, pad.width(), pad.height()};
  const float step = h + kTouchGap;
  at.up = {x + w + kTouchGap, y, w, h};
  at.left = {x, y + step, w, h};
  at.right = {x + 2.0f * (w + kTouchGap), y + step, w, h};
  at.down = {x + w + kTouchGap, y + 2.0f * step, w, h};
  const float columnX = x + pad.width() + kTouchGap;
  at.change = {columnX, y, columnWidth, h};
  at.undo = {columnX, y + step, columnWidth, h};
  at.restart = {columnX, y + 2.0f * step, columnWidth, h};
}

// The counters in a row of `width` from (x, y): the steps and the time, and before them, in a
// series, which level of the series this is. The time may reach four digits before its point:
// it gets the largest share.
void placeCounters(GameplayLayout& at, float x, float y, float width, bool series) {
  const int columns = series ? 3 : 2;
  const float room = width - static_cast<float>(columns - 1) * kTouchGap;
  const float seriesWidth = series ? std::floor(0.3f * room) : 0.0f;
  const float stepWidth = std::floor((series ? 0.29f : 0.42f) * room);
  const float timeWidth = room - seriesWidth - stepWidth;
  if (series) {
    at.seriesCaption = {x, y, seriesWidth, kCaptionHeight};
    at.seriesValue = {x, y + kCaptionHeight, seriesWidth, kValueHeight};
    x += seriesWidth + kTouchGap;
  }
  at.stepCaption = {x, y, stepWidth, kCaptionHeight};
  at.stepValue = {x, y + kCaptionHeight, stepWidth, kValueHeight};
  x += stepWidth + kTouchGap;
  at.timeCaption = {x, y, timeWidth, kCaptionHeight};
  at.timeValue = {x, y + kCaptionHeight, timeWidth, kValueHeight};
}

// The hint's band at the top of the room for the board, when the level has a hint, and the board
// under it; the banner of a level just finished lies over the board's top.
void placeBoard(GameplayLayout& at, Rect room, bool hint) {
  if (hint) {
    at.hint = {room.x, room.y, room.w, kHintBandHeight};
    at.hintText = {at.hint.x + 10, at.hint.y + 2, at.hint.w - 20, at.hint.h - 4};
    room.y += kHintBandHeight + 6;
    room.h -= kHintBandHeight + 6;
  }
  at.board = room;
  at.finish = {room.x + 4, room.y + 6, room.w - 8, kFinishHeight};
  at.finishTitle = {at.finish.x + 10, at.finish.y + 6, at.finish.w - 20, 40};
  at.finishFigures = {at.finish.x + 10, at.finish.y + 46, at.finish.w - 20, 32};
}

// The contents of the panels, in a column centred on the canvas.
void placePanels(GameplayLayout& at, const TouchSizes& touch, bool vibration) {
  const CanvasSize& canvas = at.canvas;
  const float t = touch.button;
  const float width = std::min(kPanelColumnWidth, canvas.width - 4.0f * kEdgeMargin);
  const float x = 0.5f * (canvas.width - width);
  const float half = 0.5f * (width - kTouchGap);
  const float large = std::max(88.0f, t);  // the button a panel leads to

  // Pause: the title, Resume, Restart, the two switches, and Home well apart from Restart.
  const float pauseHeight = 70 + 16 + large + 16 + t + 16 + t + 28 + 40 + t + 8 + 28;
  float y = std::max(kEdgeMargin, 0.5f * (canvas.height - pauseHeight));
  at.pausedTitle = {x, y, width, 70};
  y += 70 + kTouchGap;
  at.resume = {x, y, width, large};
  y += large + kTouchGap;
  at.pauseRestart = {x, y, width, t};
  y += t + kTouchGap;
  // The switches share their row: two, or three with the vibration switch.
  const float third = std::floor((width - 2.0f * kTouchGap) / 3.0f);
  const float switchWidth = vibration ? third : half;
  at.pauseMusic = {x, y, switchWidth, t};
  at.pauseSound = {x + switchWidth + kTouchGap, y, switchWidth, t};
  at.pauseMusicOff = {x, y + t, switchWidth, 28};
  at.pauseSoundOff = {at.pauseSound.x, y + t, switchWidth, 28};
  if (vibration) {
    at.pauseVibration = {at.pauseSound.right() + kTouchGap, y, switchWidth, t};
    at.pauseVibrationOff = {at.pauseVibration.x, y + t, switchWidth, 28};
  }
  y += t + 28 + 40;
  at.pauseHome = {x, y, width, t};
  y += t + 8;
  at.pauseHint = {x, y, width, 28};

  // The questions of Undo and Restart, each over its two answers, in the same place.
  const float answer = std::max(80.0f, t);
  y = 0.5f * (canvas.height - (60 + 24 + answer));
  at.undoQuestion = {x - kEdgeMargin, y, width + 2.0f * kEdgeMargin, 60};
  at.undoConfirm = {x, y + 84, half, answer};
  at.undoCancel = {x + half + kTouchGap, y + 84, half, answer};
  at.restartQuestion = at.undoQuestion;
  at.restartConfirm = at.undoConfirm;
  at.restartCancel = at.undoCancel;

  // The win screen: the title, the star of a level finished in par, the level's four figures,
  // Next with Replay beside it, and Home; the series end panel.
  constexpr float kStarHeight = 40, kResultsHeight = 26 + 56;
  const float winHeight = 70 + kStarHeight + 14 + kResultsHeight + 24 + large + kTouchGap + t;
  y = std::max(kEdgeMargin, 0.5f * (canvas.height - winHeight));
  at.winTitle = {x - kEdgeMargin, y, width + 2.0f * kEdgeMargin, 70};
  at.winStar = {x, y + 70, width, kStarHeight};
  const float resultsY = y + 70 + kStarHeight + 14;
  const float resultWidth = (width + 2.0f * kEdgeMargin) / 4.0f;
  for (std::size_t i = 0; i < 4; ++i) {
    const float left = x - kEdgeMargin + static_cast<float>(i) * resultWidth;
    at.winCaptions[i] = {left, resultsY, resultWidth, 26};
    at.winValues[i] = {left, resultsY + 26, resultWidth, 56};
  }
  const float nextWidth = std::floor(0.62f * (width - kTouchGap));
  at.next = {x, resultsY + kResultsHeight + 24, nextWidth, large};
  at.replay = {at.next.right() + kTouchGap, at.next.y, width - nextWidth - kTouchGap, large};
  at.winHome = {x, at.next.bottom() + kTouchGap, width, t};
  at.versusTitle = at.winTitle;
  at.versusHome = {x, at.next.y, width, large};

  at.noInternet = {x - kEdgeMargin, std::max(kEdgeMargin, at.winTitle.y - 140), width + 32, 110};
  at.noInternetText = {at.noInternet.x + 10, at.noInternet.y + 20, at.noInternet.w - 20, 70};
}

}  // namespace

TouchSizes touchSizes(const CanvasSize& canvas) {
  // A logical pixel spans pointsPerPixel of the screen's points.
  const float pixelsPerPoint = canvas.pointsPerPixel > 0.0f ? 1.0f / canvas.pointsPerPixel : 1.0f;
  return {std::max(kTouchHeight, std::ceil(kTouchPoints * pixelsPerPoint)),
          std::max(kTouchHeight, std::ceil(kArrowPoints * pixelsPerPoint))};
}

GameplayLayout gameplayLayout(CanvasSize canvas, GameplayExtras extras) {
  GameplayLayout at;
  at.canvas = canvas;
  at.canvasRect = {0.0f, 0.0f, canvas.width, canvas.height};
  const TouchSizes touch = touchSizes(canvas);
  const PadSizes pad = padSizes(touch);
  const float t = touch.button;
  const float m = kEdgeMargin;
  if (canvas.landscape()) {
    // The board on the left, the bar, the counters, the title and the controls in a column on
    // the right.
    // The buttons beside the arrows grow with them, so that their labels keep their size.
    const float side =
        std::max(kSideColumnWidth, pad.width() + kTouchGap + std::max(kSideButtonWidth, 1.4f * t));
    const float x = canvas.width - m - side;
    const float half = 0.5f * (side - kTouchGap);
    at.home = {x, m, half, t};
    at.pause = {x + half + kTouchGap, m, half, t};
    const float counters = m + t + kTouchGap;
    placeCounters(at, x, counters, side, extras.series);
    at.title = {x, counters + kCaptionHeight + kValueHeight + kTouchGap, side, 32};
    placeControls(at, pad, x, canvas.height - m - pad.height(), side - pad.width() - kTouchGap);
    placeBoard(at, {m, m, x - 2.0f * m, canvas.height - 2.0f * m}, extras.hint);
  } else {
    // The bar on top: Home on the left, Pause on the right, the counters between them.
    const float barButton = std::max(t, extras.series ? kSeriesBarButtonWidth : kBarButtonWidth);
    at.home = {m, m, barButton, t};
    at.pause = {canvas.width - m - barButton, m, barButton, t};
    const float between = at.home.right() + kTouchGap;
    placeCounters(at, between, 14, at.pause.x - kTouchGap - between, extras.series);
    // The controls at the bottom, under the thumbs; the title just above them.
    const float padY = canvas.height - m - pad.height();
    placeControls(at, pad, m, padY, canvas.width - 2.0f * m - pad.width() - kTouchGap);
    at.title = {m, padY - kTouchGap - 32, canvas.width - 2.0f * m, 32};
    const float boardTop = m + t + kTouchGap;
    placeBoard(at, {m, boardTop, canvas.width - 2.0f * m, at.title.y - 8 - boardTop}, extras.hint);
  }
  placePanels(at, touch, extras.vibration);
  return at;
}

namespace {

// The tallest a level button grows.
constexpr float kLevelButtonHeight = 84.0f;

// The tabs of the groups, three to a row, then the page of the group shown: its line and its
// ten buttons in two rows of five, as large as a thumb wants them; from `top`, in the column
// from `x`, `width` wide.
void placeLevelPages(MenuLayout& at, float x, float top, float width, int groups, float t) {
  constexpr int kTabsPerRow = 3;
  const float tabWidth = (width - (kTabsPerRow - 1) * kTouchGap) / kTabsPerRow;
  for (int g = 0; g < groups; ++g) {
    const int column = g % kTabsPerRow, row = g / kTabsPerRow;
    at.tabs.push_back({x + static_cast<float>(column) * (tabWidth + kTouchGap),
                       top + static_cast<float>(row) * (t + kTouchGap), tabWidth, t});
  }
  const int tabRows = (groups + kTabsPerRow - 1) / kTabsPerRow;
  const float tabsBottom = top + static_cast<float>(tabRows) * (t + kTouchGap) - kTouchGap;
  at.theme = {x, tabsBottom + 4, width, 28};
  const float buttonWidth = (width - 4.0f * kTouchGap) / 5.0f;
  const float buttonHeight = std::clamp(buttonWidth, t, std::max(t, kLevelButtonHeight));
  const float pageTop = at.theme.bottom() + 6;
  for (std::size_t i = 0; i < at.page.size(); ++i) {
    const float column = static_cast<float>(i % 5), row = static_cast<float>(i / 5);
    at.page[i] = {x + column * (buttonWidth + kTouchGap),
                  pageTop + row * (buttonHeight + kTouchGap), buttonWidth, buttonHeight};
  }
  at.pageArea = {x, at.theme.y, width, at.page[9].bottom() - at.theme.y};
}

// The versus switch with its series, the typed level number and the music and sound switches,
// in that order down the column from `x`, `width` wide, so that they end at `bottom`.
void placeVersusAndSettings(MenuLayout& at, float x, float width, float bottom, float t,
                            bool vibration) {
  constexpr float kIndicatorHeight = 28.0f, kCaptionHeight = 30.0f;
  const float audioY = bottom - kIndicatorHeight - t;
  // The switches say their state ("Sound off"), so they take what the key hint leaves them.
  constexpr float kKeyHintWidth = 110.0f;
  // With the vibration switch the three switches share the row (a phone has no key to name).
  const float switchWidth =
      vibration ? std::min(200.0f, std::floor((width - 2.0f * kTouchGap) / 3.0f))
                : std::min(200.0f, std::floor(0.5f * (width - kKeyHintWidth - 2.0f * kTouchGap)));
  at.music = {x, audioY, switchWidth, t};
  at.musicOff = {x, audioY + t, switchWidth, kIndicatorHeight};
  at.sound = {x + switchWidth + kTouchGap, audioY, switchWidth, t};
  at.soundOff = {at.sound.x, audioY + t, switchWidth, kIndicatorHeight};
  if (vibration) {
    at.vibration = {at.sound.right() + kTouchGap, audioY, switchWidth, t};
    at.vibrationOff = {at.vibration.x, audioY + t, switchWidth, kIndicatorHeight};
  } else {
    at.keyHint = {at.sound.right() + kTouchGap, audioY, x + width - at.sound.right() - kTouchGap,
                  t};
  }

  const float typedY = audioY - kTouchGap - t;
  at.typedCaption = {x, typedY - kCaptionHeight, 240, kCaptionHeight};
  at.typedField = {x, typedY, 220, t};
  at.typedPlay = {at.typedField.right() + kTouchGap, typedY, 120, t};

  const float seriesY = at.typedCaption.y - kTouchGap - t;
  at.seriesRow = {x, seriesY, width, t};
  at.seriesHint = at.seriesRow;
  at.bestOf = {x, seriesY, 110, t};
  const float seriesLeft = x + 118.0f;
  const float seriesWidth = (x + width - seriesLeft - 3.0f * kTouchGap) / 4.0f;
  for (int i = 0; i < 4; ++i) {
    at.series[static_cast<std::size_t>(i)] = {
        seriesLeft + static_cast<float>(i) * (seriesWidth + kTouchGap), seriesY, seriesWidth, t};
  }

  const float versusY = seriesY - kTouchGap - t;
  at.versusSwitch = {x + width - 130, versusY, 130, t};
  at.versusCaption = {x, versusY, at.versusSwitch.x - kTouchGap - x, 38};
  at.versusHint = {x, versusY + 40, at.versusSwitch.x - kTouchGap - x, 30};
}

// The height placeVersusAndSettings needs.
float versusAndSettingsHeight(float t) {
  return 4.0f * t + 28.0f + 30.0f + 3.0f * kTouchGap;
}

// The strip sits centred in the room from `top` to `bottom` of the column from `x`, `width`
// wide, when there is room enough for it.
void placeStrip(MenuLayout& at, float x, float width, float top, float bottom) {
  constexpr float kStripHeight = 80.0f;
  float stripHeight = std::clamp(bottom - top, 0.0f, kStripHeight + 20.0f);
  if (stripHeight < 0.6f * kStripHeight) stripHeight = 0.0f;  // a sliver would only look broken
  at.strip = {x + 24, top + 0.5f * (bottom - top - stripHeight), width - 48, stripHeight};
}

// The record panel's card and the loading text, centred on the canvas.
void placeRecordCard(MenuLayout& at, float t) {
  const CanvasSize& canvas = at.canvas;
  const float play = std::max(88.0f, t);
  const float height = 270 + play + kTouchGap + t + 24;
  const Rect card{0.5f * (canvas.width - 460), 0.5f * (canvas.height - height), 460, height};
  at.card = card;
  at.recordCaption = {card.x + 20, card.y + 24, 420, 56};
  at.seriesName = {card.x + 20, card.y + 80, 420, 32};
  at.recordStepCaption = {card.x + 20, card.y + 142, 200, 28};
  at.recordStepValue = {card.x + 20, card.y + 170, 200, 70};
  at.recordTimeCaption = {card.x + 240, card.y + 142, 200, 28};
  at.recordTimeValue = {card.x + 240, card.y + 170, 200, 70};
  at.playSeries = {card.x + 50, card.y + 270, 360, play};
  at.closeRecord = {card.x + 50, at.playSeries.bottom() + kTouchGap, 360, t};
  at.loadingText = {0.5f * (canvas.width - 460), 0.5f * canvas.height - 40, 460, 80};
}

}  // namespace

MenuLayout menuLayout(CanvasSize canvas, int groups, bool vibration) {
  MenuLayout at;
  at.canvas = canvas;
  at.canvasRect = {0.0f, 0.0f, canvas.width, canvas.height};
  const float t = touchSizes(canvas).button;
  const float m = kEdgeMargin;
  groups = std::clamp(groups, 1, 12);

  // The title over everything; the download message takes the subtitle's place for a moment.
  at.title = {m, 16, canvas.width - 2.0f * m, 66};
  at.subtitle = {m, 80, canvas.width - 2.0f * m, 28};
  at.download = at.subtitle;
  const float top = at.subtitle.bottom() + 8;

  if (canvas.landscape()) {
    // Two columns under the title: the levels on the left, and on the right, from the same
    // height down, the versus part and the settings; the strip fills what the taller leaves.
    const float columnWidth = 0.5f * (canvas.width - 2.0f * m - kTouchGap);
    const float rightX = m + columnWidth + kTouchGap;
    placeLevelPages(at, m, top, columnWidth, groups, t);
    placeVersusAndSettings(at, rightX, columnWidth, top + versusAndSettingsHeight(t), t,
                           vibration);
    const float leftRoom = canvas.height - m - at.page[9].bottom();
    const float rightRoom = canvas.height - m - at.musicOff.bottom();
    if (leftRoom >= rightRoom) {
      placeStrip(at, m, columnWidth, at.page[9].bottom() + kTouchGap, canvas.height - m);
    } else {
      placeStrip(at, rightX, columnWidth, at.musicOff.bottom() + kTouchGap, canvas.height - m);
    }
  } else {
    // One column: the levels at the top, the versus part and the settings at the bottom, under
    // the thumbs, and the strip between them.
    const float width = canvas.width - 2.0f * m;
    placeLevelPages(at, m, top, width, groups, t);
    placeVersusAndSettings(at, m, width, canvas.height - m, t, vibration);
    placeStrip(at, m, width, at.page[9].bottom() + kTouchGap, at.versusSwitch.y - kTouchGap);
  }
  placeRecordCard(at, t);

  at.notice = {m, 10, canvas.width - 2.0f * m, 94};
  at.noticeText = {at.notice.x + 20, at.notice.y + 4, at.notice.w - 40, 86};
  return at;
}

}  // namespace game
