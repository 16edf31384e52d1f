// The desktop front end: one SDL window showing the portrait canvas, feeding the player's keys,
// clicks and touches to the engine between frames, drawing the scene and playing the music.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "engine/engine.h"
#include "engine/object.h"
#include "engine/pointer_router.h"
#include "engine/ui.h"

struct SDL_Window;
struct SDL_Renderer;
union SDL_Event;
struct SDL_WindowEvent;
struct SDL_KeyboardEvent;
struct SDL_MouseButtonEvent;
struct SDL_MouseMotionEvent;
struct SDL_TouchFingerEvent;

namespace platform {

namespace desktop {
class MusicPlayer;
class SceneRenderer;
class SoundPlayer;
}  // namespace desktop

// How long a loop waits between frames while the picture is calm (DesktopWindow::pictureIsCalm),
// and how long a calm picture stays on screen before a changed one is drawn. A level's clock and
// the slow shimmer of water and the exit change too little in a frame of the display to be worth
// drawing every one, and each picture drawn costs the processor (a phone's battery) a pass over
// every pixel. The frames still come often enough for the clock to keep time (a frame never
// counts for more than 0.05 s, frame_time.h); input brings the next frame forward.
inline constexpr double kCalmFrameSeconds = 1.0 / 30.0;
inline constexpr double kCalmPictureSeconds = 1.0 / 10.0;

// What DesktopWindow::renderIfChanged did.
enum class Redraw {
  Unchanged,  // the picture on screen is the scene's
  Drawn,      // a new picture was drawn and shown
  HeldBack,   // the picture changed, but a calm picture was shown a moment ago
};

// How the desktop window opens.
struct DesktopWindowOptions {
  // Never shown (for screenshots under an offscreen video driver); kept at exactly its size.
  bool hidden = false;
  // The wished size in screen pixels; a shown window shrinks, aspect kept, to fit the display.
  int windowWidth = 540;
  int windowHeight = 960;
  // Whether to open the audio device for the game's music and sounds.
  bool music = true;
};

// A resizable window whose renderer scales the canvas to it, letterboxed in the canvas's colour;
// the canvas takes its size from the window's (canvasSizeForScreen) and the scene lays itself
// out again when it changes. Arrow keys and Escape go down and up in the engine's input; clicks,
// drags and touches press, slide, release and click the on-screen buttons, swipe on the board and
// focus text fields (PointerRouter). Construction throws std::runtime_error when SDL cannot give
// a window; the engine must outlive the window.
class DesktopWindow {
 public:
  // Opens the window (and the audio device, unless options.music is off) for `engine`.
  explicit DesktopWindow(Engine& engine, DesktopWindowOptions options = {});
  ~DesktopWindow();
  DesktopWindow(const DesktopWindow&) = delete;
  DesktopWindow& operator=(const DesktopWindow&) = delete;

  // Handles the events that arrived since the last call, first waiting up to `waitSeconds` for
  // one when none has (without using the processor meanwhile); run it between frames. Answers
  // false once the window is closed or the game has asked to quit.
  bool pumpEvents(double waitSeconds = 0.0);
  // Draws the scene as it stands, shows it, keeps the music in step with the scene and plays the
  // sounds of what happened since the last call.
  void render();
  // Renders only when the picture would differ from the one on screen: something shown changed,
  // the last picture had shapes that follow the clock, or the window needs painting again; while
  // the picture is calm, not sooner than kCalmPictureSeconds after the last one (`nowSeconds`:
  // the loop's clock). The music and sounds follow the scene either way. Run it every frame.
  Redraw renderIfChanged(double nowSeconds);
  // Whether the picture on screen changes with the clock alone (water, the exit, a panel fading
  // in).
  bool pictureFollowsClock() const;
  // Whether the picture is calm: for the last frames nothing on screen moved or changed but
  // words (a level's clock) and the slow shimmer of water, the exit and the steered figure's ring,
  // and the player holds nothing down and did nothing since the last frame. A loop then runs
  // frames every kCalmFrameSeconds instead of at the display's pace.
  bool pictureIsCalm() const;
  // Whether a pointer is holding a button down (the game may act on it every frame).
  bool holdingButtons() const { return pointers_.holdsAny(); }
  // Seconds until the caret of the focused text field blinks, or a negative number for none.
  double secondsUntilCaretBlinks();
  // The display's refresh period, for pacing frames.
  double frameSeconds() const;
  // Opens the audio device for the music and sounds when the window was opened without it (a
  // browser lets a page make sound only once the player has tapped or pressed a key); does
  // nothing when the device was opened already.
  void startAudio();
  // Draws the scene and writes the picture to a PNG file at the window's pixel size; answers
  // false (and logs why) when the picture cannot be read or written.
  bool saveScreenshot(const std::string& pngPath);

  // Where a canvas point shows in the window, in the window's own coordinates (those a mouse
  // reports): the canvas is scaled and letterboxed into the window as it is drawn.
  std::pair<int, int> windowPointOf(float canvasX, float canvasY) const;

  // Whether showing a frame waits for the display's refresh, so the caller need not pace frames.
  bool vsync() const { return vsync_; }
  // The SDL window, for a caller that wants to set its title or inject events.
  SDL_Window* sdlWindow() const { return window_; }

 private:
  using PointerId = PointerRouter::PointerId;

  // Closes whatever of SDL this window opened; safe to call twice.
  void shutDown();
  void handleEvent(const SDL_Event& event);
  // The parts of handleEvent: whether the player did anything, then each kind of event.
  void noteInput(const SDL_Event& event);
  void handleWindowEvent(const SDL_WindowEvent& window);
  void handleKeyDown(const SDL_KeyboardEvent& key);
  void handleMouseButton(const SDL_MouseButtonEvent& button);
  void handleMouseMotion(const SDL_MouseMotionEvent& motion);
  void handleFinger(const SDL_TouchFingerEvent& finger);
  // A pointer went down at a canvas point: presses the button there, or focuses the field there.
  void pointerDown(PointerId pointer, float canvasX, float canvasY);
  // Sizes the canvas for the window as it is now, and scales it to the window.
  void fitCanvas();
  // Typing into the focused text field: each change goes through TextField::setText.
  void typeText(const char* utf8);
  void eraseTypedCharacter();
  // Keyboard focus for a text field: SDL's text input runs only while a field has it.
  void focusTextField(GameObject& object);
  void endTextFocus();
  // The focused text field, or nullptr (ending the focus) when its object is gone or hidden.
  TextField* focusedTextField();
  // Draws the frame without showing it.
  void drawScene();
  // Keeps the music in step with the scene and plays the sounds of what happened since the last
  // call.
  void followSceneWithSound();

  Engine& engine_;
  DesktopWindowOptions options_;
  bool videoStarted_ = false;
  bool imageStarted_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  bool vsync_ = false;
  bool closed_ = false;
  std::unique_ptr<desktop::SceneRenderer> scene_;
  std::unique_ptr<desktop::MusicPlayer> music_;
  std::unique_ptr<desktop::SoundPlayer> sounds_;
  PointerRouter pointers_;
  ObjectRef focusedField_;  // the object of the text field being typed into, if any
  // What is on screen: the digest of the scene it was drawn from, and whether it is stale.
  std::uint64_t shownSignature_ = 0;
  bool repaint_ = true;
  // For calm pictures: the digest of the last frame without its words, how many frames in a row
  // it has stayed the same, and whether the player did something since the last frame.
  std::uint64_t lastStillSignature_ = 0;
  int stillFrames_ = 0;
  bool inputArrived_ = false;
  double lastPictureSeconds_ = 0.0;  // when the picture on screen was drawn (the loop's clock)
  std::uint32_t wakeEvent_ = 0;  // the event type that work posted to the engine sends
};

}  // namespace platform
