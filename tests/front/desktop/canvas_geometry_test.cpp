// The desktop front end's canvas arithmetic: the board fitted into its viewport, the window sized
// for the display, touches placed on the canvas and Backspace on UTF-8 text.
#include "front/desktop/canvas_geometry.h"

#include <gtest/gtest.h>

namespace platform::desktop {
namespace {

// The scale is the smaller of the two ratios, 540 / 10 = 54 and 700 / 5 = 140, so that the whole
// board fits.
TEST(WorldView, WideBoardFillsTheViewportWidthAndIsCentredUpAndDown) {
  // 10 x 5 world units into 540 x 700 canvas pixels: the width limits the scale to 54.
  const WorldView view = fitWorldToViewport({0, 0}, {10, 5}, 0, 100, 540, 700);
  EXPECT_FLOAT_EQ(view.scale, 54.0f);
  const CanvasPoint topLeft = view.toCanvas({0, 5});
  const CanvasPoint bottomRight = view.toCanvas({10, 0});
  EXPECT_FLOAT_EQ(topLeft.x, 0.0f);
  EXPECT_FLOAT_EQ(bottomRight.x, 540.0f);
  // 270 pixels of board in 700: 215 free above and below.
  EXPECT_FLOAT_EQ(topLeft.y, 100.0f + 215.0f);
  EXPECT_FLOAT_EQ(bottomRight.y, 100.0f + 215.0f + 270.0f);
}

// The world starts at -0.5, so world x = 0 lies half a unit, 50 pixels, right of the viewport's
// left side. World y = 0 lies 3.5 units below the top, hence 350 pixels down.
TEST(WorldView, WorldYGrowsUpWhileCanvasYGrowsDown) {
  const WorldView view = fitWorldToViewport({-0.5f, -0.5f}, {3.5f, 3.5f}, 20, 40, 400, 400);
  EXPECT_FLOAT_EQ(view.scale, 100.0f);
  const CanvasPoint low = view.toCanvas({0, 0});
  const CanvasPoint high = view.toCanvas({0, 1});
  EXPECT_FLOAT_EQ(high.y - low.y, -100.0f);
  EXPECT_FLOAT_EQ(low.x, 20.0f + 50.0f);
  EXPECT_FLOAT_EQ(low.y, 40.0f + 350.0f);
  // A direction is scaled and flipped but not shifted, so the viewport's corner must not show up
  // in it.
  const CanvasPoint up = view.directionToCanvas({0, 1});
  EXPECT_FLOAT_EQ(up.x, 0.0f);
  EXPECT_FLOAT_EQ(up.y, -100.0f);
}

// The ratios are 270 and 70, so height decides. The board is then 140 pixels wide, leaving 200
// free on each side.
TEST(WorldView, TallBoardFillsTheViewportHeightAndIsCentredAcross) {
  const WorldView view = fitWorldToViewport({0, 0}, {2, 10}, 0, 0, 540, 700);
  EXPECT_FLOAT_EQ(view.scale, 70.0f);
  EXPECT_FLOAT_EQ(view.toCanvas({0, 10}).x, (540.0f - 140.0f) / 2.0f);
  EXPECT_FLOAT_EQ(view.toCanvas({0, 10}).y, 0.0f);
}

// A side of zero length takes no part in choosing the scale: the line uses 400 / 4. With both
// sides zero the scale falls back to 1 and the point lands in the middle of the viewport.
TEST(WorldView, FlatWorldRectangleDoesNotDivideByZero) {
  const WorldView line = fitWorldToViewport({0, 0}, {4, 0}, 0, 0, 400, 300);
  EXPECT_FLOAT_EQ(line.scale, 100.0f);
  const WorldView point = fitWorldToViewport({1, 1}, {1, 1}, 0, 0, 400, 300);
  EXPECT_FLOAT_EQ(point.scale, 1.0f);
  EXPECT_FLOAT_EQ(point.toCanvas({1, 1}).x, 200.0f);
  EXPECT_FLOAT_EQ(point.toCanvas({1, 1}).y, 150.0f);
}

// Width gives 100 and height 120, so the board is 500 pixels tall in 600: 50 free above it, below
// the viewport's own 20.
TEST(WorldView, CameraGivesItsOwnRectangles) {
  Camera camera;
  camera.worldMin = {0, 0};
  camera.worldMax = {5, 5};
  camera.viewportX = 10;
  camera.viewportY = 20;
  camera.viewportW = 500;
  camera.viewportH = 600;
  const WorldView view = viewOf(camera);
  EXPECT_FLOAT_EQ(view.scale, 100.0f);
  EXPECT_FLOAT_EQ(view.toCanvas({0, 5}).y, 20.0f + 50.0f);
}

TEST(TouchMapping, FractionOfTheCanvasBecomesCanvasPixelsOfThatCanvas) {
  // The canvas is as tall as the phone, or landscape on a monitor.
  for (const CanvasSize canvas :
       {CanvasSize{540, 960}, CanvasSize{540, 1170}, CanvasSize{1280, 720}}) {
    const auto point = canvasPointFromTouch(0.25f, 0.5f, canvas);
    ASSERT_TRUE(point.has_value());
    EXPECT_FLOAT_EQ(point->x, canvas.width * 0.25f);
    EXPECT_FLOAT_EQ(point->y, canvas.height * 0.5f);
  }
}

// Exactly 0 and exactly 1 are refused on either axis, because a touch in the bars arrives with
// those values. Anything strictly between them counts as on the canvas.
TEST(TouchMapping, TouchClampedOntoTheEdgeFromTheLetterboxBarsHitsNothing) {
  const CanvasSize canvas;
  EXPECT_FALSE(canvasPointFromTouch(0.0f, 0.5f, canvas).has_value());
  EXPECT_FALSE(canvasPointFromTouch(1.0f, 0.5f, canvas).has_value());
  EXPECT_FALSE(canvasPointFromTouch(0.5f, 0.0f, canvas).has_value());
  EXPECT_FALSE(canvasPointFromTouch(0.5f, 1.0f, canvas).has_value());
  EXPECT_TRUE(canvasPointFromTouch(0.001f, 0.999f, canvas).has_value());
}

TEST(WindowFit, WindowThatFitsKeepsItsSize) {
  const WindowSize size = fitWindowToArea(540, 960, 1920, 1080);
  EXPECT_EQ(size.width, 540);
  EXPECT_EQ(size.height, 960);
}

// Height is the tighter limit: 720 / 960 = 0.75, and 540 * 0.75 = 405.
TEST(WindowFit, WindowTallerThanTheDisplayShrinksWithItsAspectKept) {
  const WindowSize size = fitWindowToArea(540, 960, 1366, 720);
  EXPECT_EQ(size.height, 720);
  EXPECT_EQ(size.width, 405);
}

// An area of zero means the size is not known; scaling to it would leave no window.
TEST(WindowFit, UnknownDisplayKeepsTheRequestedSize) {
  const WindowSize size = fitWindowToArea(540, 960, 0, 0);
  EXPECT_EQ(size.width, 540);
  EXPECT_EQ(size.height, 960);
}

// In UTF-8 the bytes after a character's first are marked as continuations, so erasing has to go
// back to the first byte. Removing just one byte would leave broken text.
TEST(Backspace, RemovesAWholeMultiByteCharacter) {
  std::string text = "Zoë";  // the ë is two bytes
  eraseLastCharacter(text);
  EXPECT_EQ(text, "Zo");
  std::string emoji = "a\xF0\x9F\x99\x82";  // a four-byte character
  eraseLastCharacter(emoji);
  EXPECT_EQ(emoji, "a");
}

TEST(Backspace, RemovesOneAsciiCharacterAndLeavesEmptyTextEmpty) {
  std::string text = "ab";
  eraseLastCharacter(text);
  EXPECT_EQ(text, "a");
  eraseLastCharacter(text);
  EXPECT_EQ(text, "");
  // Backspace on empty text must do nothing, since there is no last byte to look at.
  eraseLastCharacter(text);
  EXPECT_EQ(text, "");
}

}  // namespace
}  // namespace platform::desktop
