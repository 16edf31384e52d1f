#include "scenes/screen_layout.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {

// The arrows: a cross of four buttons, each kArrowWidth x kArrowHeight, kTouchGap apart.
constexpr float kArrowWidth = 96.0f;
constexpr float kArrowHeight = 80.0f;
constexpr float kPadWidth = 3.0f * kArrowWidth + 2.0f * kTouchGap;
constexpr float kPadHeight = 3.0f * kArrowHeight + 2.0f * kTouchGap;
// The bar above the board in portrait.
constexpr float kBarButtonWidth = 120.0f;
// The column of controls beside the board in landscape.
constexpr float kSideColumnWidth = 460.0f;
// The widest a panel's column of buttons grows.
constexpr float kPanelColumnWidth = 420.0f;

// Places one figure's arrows with the change, undo and restart buttons in a column to their
// right, from (x, y); the column is `columnWidth` wide.
void placeControls(GameplayLayout& at, float x, float y, float columnWidth) {
  at.controls = {x, y, kPadWidth, kPadHeight};
  const float step = kArrowHeight + kTouchGap;
  at.up = {x + kArrowWidth + kTouchGap, y, kArrowWidth, kArrowHeight};
  at.left = {x, y + step, kArrowWidth, kArrowHeight};
  at.right = {x + 2.0f * (kArrowWidth + kTouchGap), y + step, kArrowWidth, kArrowHeight};
  at.down = {x + kArrowWidth + kTouchGap, y + 2.0f * step, kArrowWidth, kArrowHeight};
  const float columnX = x + kPadWidth + kTouchGap;
  at.change = {columnX, y, columnWidth, kArrowHeight};
  at.undo = {columnX, y + step, columnWidth, kArrowHeight};
  at.restart = {columnX, y + 2.0f * step, columnWidth, kArrowHeight};
}

// The contents of the panels, in a column centred on the canvas.
void placePanels(GameplayLayout& at) {
  const CanvasSize& canvas = at.canvas;
  const float width = std::min(kPanelColumnWidth, canvas.width - 4.0f * kEdgeMargin);
  const float x = 0.5f * (canvas.width - width);
  const float half = 0.5f * (width - kTouchGap);

  // Pause: the title, Resume, Restart, the two switches, and Home well apart from Restart.
  constexpr float kPauseHeight = 70 + 16 + 88 + 16 + 72 + 16 + 72 + 28 + 40 + 72 + 8 + 28;
  float y = std::max(kEdgeMargin, 0.5f * (canvas.height - kPauseHeight));
  at.pausedTitle = {x, y, width, 70};
  y += 70 + kTouchGap;
  at.resume = {x, y, width, 88};
  y += 88 + kTouchGap;
  at.pauseRestart = {x, y, width, kTouchHeight};
  y += kTouchHeight + kTouchGap;
  at.pauseMusic = {x, y, half, kTouchHeight};
  at.pauseSound = {x + half + kTouchGap, y, half, kTouchHeight};
  at.pauseMusicOff = {x, y + kTouchHeight, half, 28};
  at.pauseSoundOff = {x + half + kTouchGap, y + kTouchHeight, half, 28};
  y += kTouchHeight + 28 + 40;
  at.pauseHome = {x, y, width, kTouchHeight};
  y += kTouchHeight + 8;
  at.pauseHint = {x, y, width, 28};

  // The undo question: the question over its two answers.
  y = 0.5f * (canvas.height - (60 + 24 + 80));
  at.undoQuestion = {x - kEdgeMargin, y, width + 2.0f * kEdgeMargin, 60};
  at.undoConfirm = {x, y + 84, half, 80};
  at.undoCancel = {x + half + kTouchGap, y + 84, half, 80};

  // The win screen: the title, the level's four figures, Next and Home; the series end panel.
  constexpr float kResultsHeight = 26 + 56;
  y = 0.5f * (canvas.height - (70 + 14 + kResultsHeight + 24 + 88 + kTouchGap + kTouchHeight));
  at.winTitle = {x - kEdgeMargin, y, width + 2.0f * kEdgeMargin, 70};
  const float resultWidth = (width + 2.0f * kEdgeMargin) / 4.0f;
  for (std::size_t i = 0; i < 4; ++i) {
    const float left = x - kEdgeMargin + static_cast<float>(i) * resultWidth;
    at.winCaptions[i] = {left, y + 84, resultWidth, 26};
    at.winValues[i] = {left, y + 110, resultWidth, 56};
  }
  at.next = {x, y + 84 + kResultsHeight + 24, width, 88};
  at.winHome = {x, at.next.bottom() + kTouchGap, width, kTouchHeight};
  at.versusTitle = at.winTitle;
  at.versusHome = at.next;

  at.noInternet = {x - kEdgeMargin, std::max(kEdgeMargin, at.winTitle.y - 140), width + 32, 110};
  at.noInternetText = {at.noInternet.x + 10, at.noInternet.y + 20, at.noInternet.w - 20, 70};
}

}  // namespace

GameplayLayout gameplayLayout(CanvasSize canvas) {
  GameplayLayout at;
  at.canvas = canvas;
  at.canvasRect = {0.0f, 0.0f, canvas.width, canvas.height};
  const float m = kEdgeMargin;
  if (canvas.landscape()) {
    // The board on the left, the bar, the counters, the title and the controls in a column on
    // the right.
    const float x = canvas.width - m - kSideColumnWidth;
    const float half = 0.5f * (kSideColumnWidth - kTouchGap);
    at.home = {x, m, half, kTouchHeight};
    at.pause = {x + half + kTouchGap, m, half, kTouchHeight};
    const float counters = m + kTouchHeight + kTouchGap;
    at.stepCaption = {x, counters, half, 26};
    at.stepValue = {x, counters + 26, half, 48};
    at.timeCaption = {x + half + kTouchGap, counters, half, 26};
    at.timeValue = {x + half + kTouchGap, counters + 26, half, 48};
    at.title = {x, counters + 26 + 48 + kTouchGap, kSideColumnWidth, 32};
    placeControls(at, x, canvas.height - m - kPadHeight, kSideColumnWidth - kPadWidth - kTouchGap);
    at.board = {m, m, x - 2.0f * m, canvas.height - 2.0f * m};
  } else {
    // The bar on top: Home on the left, Pause on the right, the counters between them.
    at.home = {m, m, kBarButtonWidth, kTouchHeight};
    at.pause = {canvas.width - m - kBarButtonWidth, m, kBarButtonWidth, kTouchHeight};
    const float between = at.home.right() + kTouchGap;
    const float room = at.pause.x - kTouchGap - between;
    // The time may reach four digits before its point: it gets the larger share.
    const float stepWidth = std::floor(0.42f * (room - kTouchGap));
    const float timeWidth = room - kTouchGap - stepWidth;
    at.stepCaption = {between, 14, stepWidth, 26};
    at.stepValue = {between, 40, stepWidth, 48};
    at.timeCaption = {between + stepWidth + kTouchGap, 14, timeWidth, 26};
    at.timeValue = {between + stepWidth + kTouchGap, 40, timeWidth, 48};
    // The controls at the bottom, under the thumbs; the title just above them.
    const float padY = canvas.height - m - kPadHeight;
    placeControls(at, m, padY, canvas.width - 2.0f * m - kPadWidth - kTouchGap);
    at.title = {m, padY - kTouchGap - 32, canvas.width - 2.0f * m, 32};
    const float boardTop = m + kTouchHeight + kTouchGap;
    at.board = {m, boardTop, canvas.width - 2.0f * m, at.title.y - 8 - boardTop};
  }
  // The hint lies over the top of the board.
  at.hint = {at.board.x + 4, at.board.y + 6, at.board.w - 8, 56};
  at.hintText = {at.hint.x + 10, at.hint.y + 2, at.hint.w - 20, at.hint.h - 4};
  placePanels(at);
  return at;
}

MenuLayout menuLayout(CanvasSize canvas, int groups) {
  MenuLayout at;
  at.canvas = canvas;
  at.canvasRect = {0.0f, 0.0f, canvas.width, canvas.height};
  const float m = kEdgeMargin;
  // Portrait: one column. Landscape: the title, the levels and the strip on the left; the
  // versus part, the typed number and the switches on the right.
  const bool wide = canvas.landscape();
  const float leftX = m;
  const float leftW = wide ? 0.5f * canvas.width - m - 0.5f * kTouchGap : canvas.width - 2.0f * m;
  const float rightX = wide ? 0.5f * canvas.width + 0.5f * kTouchGap : m;
  const float rightW = wide ? canvas.width - m - rightX : canvas.width - 2.0f * m;

  at.title = {leftX, 16, leftW, 66};
  at.subtitle = {leftX, 80, leftW, 28};
  at.download = {leftX, 108, leftW, 26};

  // The right-hand part, from the bottom up: the switches, the typed number, the series, the
  // versus switch.
  constexpr float kIndicatorHeight = 28.0f, kCaptionHeight = 30.0f;
  constexpr float kBlockHeight = kTouchHeight + kIndicatorHeight + kTouchGap + kTouchHeight +
                                 kCaptionHeight + kTouchGap + kTouchHeight + kTouchGap +
                                 kTouchHeight;
  float bottom = canvas.height - m;
  if (wide) bottom = std::min(bottom, 0.5f * (canvas.height + kBlockHeight));
  const float audioY = bottom - kIndicatorHeight - kTouchHeight;
  const float switchWidth = std::min(160.0f, std::floor((rightW - 2.0f * kTouchGap) / 3.0f));
  at.music = {rightX, audioY, switchWidth, kTouchHeight};
  at.musicOff = {rightX, audioY + kTouchHeight, switchWidth, kIndicatorHeight};
  at.sound = {rightX + switchWidth + kTouchGap, audioY, switchWidth, kTouchHeight};
  at.soundOff = {at.sound.x, audioY + kTouchHeight, switchWidth, kIndicatorHeight};
  at.keyHint = {at.sound.right() + kTouchGap, audioY,
                rightX + rightW - at.sound.right() - kTouchGap, kTouchHeight};

  const float typedY = audioY - kTouchGap - kTouchHeight;
  at.typedCaption = {rightX, typedY - kCaptionHeight, 240, kCaptionHeight};
  at.typedField = {rightX, typedY, 220, kTouchHeight};
  at.typedPlay = {at.typedField.right() + kTouchGap, typedY, 120, kTouchHeight};

  const float seriesY = at.typedCaption.y - kTouchGap - kTouchHeight;
  at.seriesRow = {rightX, seriesY, rightW, kTouchHeight};
  at.seriesHint = at.seriesRow;
  at.bestOf = {rightX, seriesY, 110, kTouchHeight};
  const float seriesLeft = rightX + 118.0f;
  const float seriesWidth = (rightX + rightW - seriesLeft - 3.0f * kTouchGap) / 4.0f;
  for (int i = 0; i < 4; ++i) {
    at.series[static_cast<std::size_t>(i)] = {
        seriesLeft + static_cast<float>(i) * (seriesWidth + kTouchGap), seriesY, seriesWidth,
        kTouchHeight};
  }

  const float versusY = seriesY - kTouchGap - kTouchHeight;
  at.versusSwitch = {rightX + rightW - 130, versusY, 130, kTouchHeight};
  at.versusCaption = {rightX, versusY, at.versusSwitch.x - kTouchGap - rightX, 38};
  at.versusHint = {rightX, versusY + 40, at.versusSwitch.x - kTouchGap - rightX, 30};

  // The tabs of the groups, three to a row, then the page of the group shown: its line and its
  // ten buttons in two rows of five, as large as a thumb wants them.
  groups = std::clamp(groups, 1, 12);
  constexpr int kTabsPerRow = 3;
  const float tabWidth = (leftW - (kTabsPerRow - 1) * kTouchGap) / kTabsPerRow;
  const float tabsTop = at.download.bottom() + 8;
  for (int g = 0; g < groups; ++g) {
    const int column = g % kTabsPerRow, row = g / kTabsPerRow;
    at.tabs.push_back({leftX + static_cast<float>(column) * (tabWidth + kTouchGap),
                       tabsTop + static_cast<float>(row) * (kTouchHeight + kTouchGap), tabWidth,
                       kTouchHeight});
  }
  const int tabRows = (groups + kTabsPerRow - 1) / kTabsPerRow;
  const float tabsBottom =
      tabsTop + static_cast<float>(tabRows) * (kTouchHeight + kTouchGap) - kTouchGap;
  at.theme = {leftX, tabsBottom + 4, leftW, 28};
  const float buttonWidth = (leftW - 4.0f * kTouchGap) / 5.0f;
  const float buttonHeight = std::clamp(buttonWidth, kTouchHeight, 84.0f);
  const float pageTop = at.theme.bottom() + 6;
  for (std::size_t i = 0; i < at.page.size(); ++i) {
    const float column = static_cast<float>(i % 5), row = static_cast<float>(i / 5);
    at.page[i] = {leftX + column * (buttonWidth + kTouchGap),
                  pageTop + row * (buttonHeight + kTouchGap), buttonWidth, buttonHeight};
  }
  at.pageArea = {leftX, at.theme.y, leftW, at.page[9].bottom() - at.theme.y};

  // The strip sits centred in the room between the page and whatever is below it, when there
  // is room enough for it.
  constexpr float kStripHeight = 80.0f;
  const float stripBottom = wide ? canvas.height - m : versusY - kTouchGap;
  const float stripTop = at.page[9].bottom() + kTouchGap;
  float stripHeight = std::clamp(stripBottom - stripTop, 0.0f, kStripHeight + 20.0f);
  if (stripHeight < 0.6f * kStripHeight) stripHeight = 0.0f;  // a sliver would only look broken
  at.strip = {leftX + 24, stripTop + 0.5f * (stripBottom - stripTop - stripHeight), leftW - 48,
              stripHeight};

  // The record panel's card and the loading text, centred on the canvas.
  const Rect card{0.5f * (canvas.width - 460), 0.5f * (canvas.height - 470), 460, 470};
  at.card = card;
  at.recordCaption = {card.x + 20, card.y + 24, 420, 56};
  at.seriesName = {card.x + 20, card.y + 80, 420, 32};
  at.recordStepCaption = {card.x + 20, card.y + 142, 200, 28};
  at.recordStepValue = {card.x + 20, card.y + 170, 200, 70};
  at.recordTimeCaption = {card.x + 240, card.y + 142, 200, 28};
  at.recordTimeValue = {card.x + 240, card.y + 170, 200, 70};
  at.playSeries = {card.x + 50, card.y + 270, 360, 88};
  at.closeRecord = {card.x + 50, card.y + 270 + 88 + kTouchGap, 360, kTouchHeight};
  at.loadingText = {0.5f * (canvas.width - 460), 0.5f * canvas.height - 40, 460, 80};

  at.notice = {m, 10, canvas.width - 2.0f * m, 94};
  at.noticeText = {at.notice.x + 20, at.notice.y + 4, at.notice.w - 40, 86};
  return at;
}

}  // namespace game
