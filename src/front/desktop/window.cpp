// The desktop window over SDL2.
//
// Design note. Everything the player does reaches the game between frames, from pumpEvents(), in
// the order SDL reports it. Pointers go through the engine's PointerRouter, which judges them
// against what was drawn last, with the same draw order that the renderer uses, so the element
// that looks topmost is the one that reacts; a button pressed by one pointer is released by that
// pointer only, so two thumbs can hold their own buttons at once. The canvas follows the
// window's shape and scale (canvasSizeForScreen): a resize lays the scene out again between
// frames.
#include "front/desktop/window.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "front/desktop/canvas_geometry.h"
#include "front/desktop/music.h"
#include "front/desktop/scene_queries.h"
#include "front/desktop/scene_renderer.h"
#include "engine/input.h"
#include "store/services.h"
#include "engine/ui.h"

namespace platform {

namespace {

constexpr int kMousePointer = 0;
constexpr int kFingerPointer = 1;

std::optional<Key> gameKeyFor(SDL_Keycode key) {
  switch (key) {
    case SDLK_UP:
      return Key::Up;
    case SDLK_DOWN:
      return Key::Down;
    case SDLK_LEFT:
      return Key::Left;
    case SDLK_RIGHT:
      return Key::Right;
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:  // a phone's back key means what Escape means
      return Key::Escape;
    default:
      return std::nullopt;
  }
}

}  // namespace

DesktopWindow::DesktopWindow(Engine& engine, DesktopWindowOptions options)
    : engine_(engine), options_(options), pointers_(engine) {
  // A failure half way leaves no destructor to run, so whatever was made is undone here.
  const auto fail = [this](const std::string& what) {
    const std::string reason = what + ": " + SDL_GetError();
    shutDown();
    throw std::runtime_error(reason);
  };
  if (options_.hidden) {
    // A hidden window is only read back: its picture stays in memory, so neither the window
    // nor the renderer needs a graphics driver (which alone would take most of the memory).
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) fail("SDL video cannot start");
  videoStarted_ = true;
  // Text is rendered at window resolution, but the canvas scale may still resample a little;
  // linear filtering keeps that smooth.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");

  desktop::WindowSize size{options_.windowWidth, options_.windowHeight};
  if (!options_.hidden) {
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
      // A little margin leaves room for the title bar and the window's frame.
      size = desktop::fitWindowToArea(size.width, size.height, usable.w * 95 / 100,
                                      usable.h * 92 / 100);
    }
  }
  const Uint32 windowFlags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                             (options_.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
  window_ = SDL_CreateWindow("Turnstile", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             size.width, size.height, windowFlags);
  if (window_ == nullptr) fail("The window cannot be opened");
  if (!options_.hidden) SDL_SetWindowMinimumSize(window_, 180, 320);

  // A hidden window is only read back, so waiting for the display's refresh would gain nothing.
  const Uint32 preferred = options_.hidden ? Uint32{SDL_RENDERER_SOFTWARE}
                                           : SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC;
  renderer_ = SDL_CreateRenderer(window_, -1, preferred);
  if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (renderer_ == nullptr) fail("No renderer for the window");
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer_, &info) == 0) {
    vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
  }
  const CanvasSize canvas = canvasSizeForWindow(size.width, size.height);
  if (SDL_RenderSetLogicalSize(renderer_, static_cast<int>(canvas.width),
                               static_cast<int>(canvas.height)) != 0) {
    fail("The canvas cannot be scaled to the window");
  }
  fitCanvas();
  // A desktop has a keyboard at hand until a finger touches the screen.
  engine_.input().setKeyboardInUse(true);
  // SDL starts with text input on; it stays off until a text field is focused, so that no
  // on-screen keyboard or input method pops up for arrow keys.
  SDL_StopTextInput();

  // Work posted to the engine from another thread wakes a window that waits for events.
  wakeEvent_ = SDL_RegisterEvents(1);
  if (wakeEvent_ != static_cast<Uint32>(-1)) {
    const Uint32 type = wakeEvent_;
    engine_.setWakeUp([type] {
      SDL_Event wake{};
      wake.type = type;
      SDL_PushEvent(&wake);
    });
  }

  imageStarted_ = (IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) != 0;
  scene_ = std::make_unique<desktop::SceneRenderer>(renderer_, engine_.services());
  if (options_.music) {
    music_ = std::make_unique<desktop::MusicPlayer>(engine_.services());
    sounds_ = std::make_unique<desktop::SoundPlayer>(engine_.services());
  }
}

DesktopWindow::~DesktopWindow() {
  shutDown();
}

void DesktopWindow::shutDown() {
  if (videoStarted_) engine_.setWakeUp(nullptr);
  // The sounds play on the music's device, so they go first.
  sounds_.reset();
  music_.reset();
  // Textures belong to the renderer, so they go before it.
  scene_.reset();
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  renderer_ = nullptr;
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  window_ = nullptr;
  if (imageStarted_) IMG_Quit();
  imageStarted_ = false;
  if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  videoStarted_ = false;
}

bool DesktopWindow::pumpEvents(double waitSeconds) {
  SDL_Event event;
  const int waitMs = waitSeconds > 0.0 ? static_cast<int>(std::ceil(waitSeconds * 1000.0)) : 0;
  if (waitMs > 0 ? SDL_WaitEventTimeout(&event, waitMs) != 0 : SDL_PollEvent(&event) != 0) {
    handleEvent(event);
    while (SDL_PollEvent(&event) != 0) handleEvent(event);
  }
  // A handler may have hidden the focused field; typing into it must stop with it.
  focusedTextField();
  return !closed_ && !engine_.services().quitRequested();
}

void DesktopWindow::handleEvent(const SDL_Event& event) {
  noteInput(event);
  switch (event.type) {
    case SDL_QUIT:
      closed_ = true;
      engine_.putAway();
      break;
    // A phone's system may end a game sent to the background without a word more.
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_TERMINATING:
      engine_.putAway();
      break;
    case SDL_WINDOWEVENT:
      handleWindowEvent(event.window);
      break;
    case SDL_KEYDOWN:
      handleKeyDown(event.key);
      break;
    case SDL_KEYUP:
      if (const std::optional<Key> gameKey = gameKeyFor(event.key.keysym.sym)) {
        engine_.input().queueKeyUp(*gameKey);
      }
      break;
    case SDL_TEXTINPUT:
      typeText(event.text.text);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      handleMouseButton(event.button);
      break;
    case SDL_MOUSEMOTION:
      handleMouseMotion(event.motion);
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
      handleFinger(event.tfinger);
      break;
    default:
      break;
  }
}

void DesktopWindow::noteInput(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTINPUT:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
      inputArrived_ = true;
      break;
    case SDL_MOUSEMOTION:
      if ((event.motion.state & SDL_BUTTON_LMASK) != 0) inputArrived_ = true;
      break;
    default:
      break;
  }
}

void DesktopWindow::handleWindowEvent(const SDL_WindowEvent& window) {
  if (window.event == SDL_WINDOWEVENT_CLOSE) {
    closed_ = true;
    engine_.putAway();
  }
  if (window.event == SDL_WINDOWEVENT_SIZE_CHANGED) fitCanvas();
  // Whatever the system did to the window, what it shows is drawn again.
  if (window.event == SDL_WINDOWEVENT_EXPOSED || window.event == SDL_WINDOWEVENT_SHOWN ||
      window.event == SDL_WINDOWEVENT_RESTORED || window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
    repaint_ = true;
  }
  // The button-up of a pointer held while the window loses focus may never arrive.
  if (window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
    pointers_.releaseAll();
    engine_.input().queueReleaseAll();  // and so may a held key's
  }
}

void DesktopWindow::handleKeyDown(const SDL_KeyboardEvent& keyEvent) {
  const SDL_Keycode key = keyEvent.keysym.sym;
  if (focusedTextField() != nullptr) {
    // Held Backspace repeats, as in any text box.
    if (key == SDLK_BACKSPACE) {
      eraseTypedCharacter();
      return;
    }
    if (key == SDLK_RETURN || key == SDLK_KP_ENTER) {
      endTextFocus();
      return;
    }
  }
  engine_.input().setKeyboardInUse(true);
  // A held key is one press until it comes up; its repeats are not new presses.
  if (keyEvent.repeat != 0) return;
  if (const std::optional<Key> gameKey = gameKeyFor(key)) engine_.input().queueKeyDown(*gameKey);
}

void DesktopWindow::handleMouseButton(const SDL_MouseButtonEvent& button) {
  // Touches arrive as finger events too; SDL's mouse copies of them would press twice.
  if (button.which == SDL_TOUCH_MOUSEID || button.button != SDL_BUTTON_LEFT) return;
  // With a logical size set, SDL reports the mouse in canvas pixels already.
  const auto x = static_cast<float>(button.x), y = static_cast<float>(button.y);
  if (button.type == SDL_MOUSEBUTTONDOWN) {
    pointerDown({kMousePointer, 0}, x, y);
  } else {
    pointers_.up({kMousePointer, 0}, x, y);
  }
}

void DesktopWindow::handleMouseMotion(const SDL_MouseMotionEvent& motion) {
  // A drag with the left button: a slide across the arrows, or a swipe on the board.
  if (motion.which == SDL_TOUCH_MOUSEID || (motion.state & SDL_BUTTON_LMASK) == 0) return;
  pointers_.move({kMousePointer, 0}, static_cast<float>(motion.x), static_cast<float>(motion.y));
}

void DesktopWindow::handleFinger(const SDL_TouchFingerEvent& finger) {
  // Mouse clicks copied as touches (when SDL is asked to) are handled as the mouse already.
  if (finger.touchId == SDL_MOUSE_TOUCHID) return;
  // A finger on the screen: a phone in the hand, not a keyboard.
  engine_.input().setKeyboardInUse(false);
  const PointerId pointer{kFingerPointer, static_cast<std::int64_t>(finger.fingerId)};
  const std::optional<desktop::CanvasPoint> point =
      desktop::canvasPointFromTouch(finger.x, finger.y, engine_.canvas());
  if (finger.type == SDL_FINGERDOWN) {
    if (point) pointerDown(pointer, point->x, point->y);
  } else if (finger.type == SDL_FINGERMOTION) {
    if (point) pointers_.move(pointer, point->x, point->y);
  } else {
    // A finger lifted off the canvas still lets go of its button, without a click.
    pointers_.up(pointer, point ? point->x : -1.0f, point ? point->y : -1.0f);
  }
}

void DesktopWindow::pointerDown(PointerId pointer, float canvasX, float canvasY) {
  const std::optional<PointerTarget> target = pointers_.down(pointer, canvasX, canvasY);
  // Pointing anywhere but at the focused field ends typing into it.
  if (!focusedField_.isNone() && (!target || target->object != focusedField_.get())) {
    endTextFocus();
  }
  if (target && target->kind == PointerTargetKind::TextField) focusTextField(*target->object);
}

void DesktopWindow::fitCanvas() {
  int width = 0, height = 0;
  SDL_GetWindowSize(window_, &width, &height);
  const CanvasSize canvas = canvasSizeForScreen(width, height);
  // What a finger holds was judged on the old places; it lets go rather than slide by mistake.
  if (canvas != engine_.canvas()) pointers_.releaseAll();
  engine_.setCanvas(canvas);
  SDL_RenderSetLogicalSize(renderer_, static_cast<int>(canvas.width),
                           static_cast<int>(canvas.height));
}

TextField* DesktopWindow::focusedTextField() {
  if (focusedField_.isNone()) return nullptr;
  GameObject* object = focusedField_.get();
  TextField* field = object != nullptr && object->activeInHierarchy()
                         ? object->getComponent<TextField>()
                         : nullptr;
  if (field == nullptr) endTextFocus();
  return field;
}

void DesktopWindow::focusTextField(GameObject& object) {
  if (!focusedField_.isNone() && focusedField_.get() == &object) return;
  endTextFocus();
  focusedField_ = object.ref();
  SDL_StartTextInput();
}

void DesktopWindow::endTextFocus() {
  if (focusedField_.isNone()) return;
  focusedField_ = ObjectRef();
  SDL_StopTextInput();
}

void DesktopWindow::typeText(const char* utf8) {
  TextField* field = focusedTextField();
  if (field == nullptr || utf8 == nullptr || *utf8 == '\0') return;
  field->setText(field->text + utf8);
}

void DesktopWindow::eraseTypedCharacter() {
  TextField* field = focusedTextField();
  if (field == nullptr || field->text.empty()) return;
  std::string shorter = field->text;
  desktop::eraseLastCharacter(shorter);
  field->setText(std::move(shorter));
}

void DesktopWindow::drawScene() {
  // The canvas is the window's unless a caller set another (a script's screenshot).
  int logicalWidth = 0, logicalHeight = 0;
  SDL_RenderGetLogicalSize(renderer_, &logicalWidth, &logicalHeight);
  const CanvasSize canvas = engine_.canvas();
  if (logicalWidth != static_cast<int>(canvas.width) ||
      logicalHeight != static_cast<int>(canvas.height)) {
    SDL_RenderSetLogicalSize(renderer_, static_cast<int>(canvas.width),
                             static_cast<int>(canvas.height));
  }
  const GameObject* focused = focusedTextField() != nullptr ? focusedField_.get() : nullptr;
  scene_->draw(engine_, focused);
}

void DesktopWindow::render() {
  drawScene();
  SDL_RenderPresent(renderer_);
  followSceneWithSound();
}

void DesktopWindow::followSceneWithSound() {
  if (music_) music_->setWanted(desktop::musicWanted(engine_));
  if (sounds_) sounds_->play(engine_.feedback(), desktop::soundsWanted(engine_));
}

bool DesktopWindow::pictureFollowsClock() const {
  return scene_->followedClock();
}

bool DesktopWindow::pictureIsCalm() const {
  // Two frames alike in a row: a figure between two steps of a held walk is not at rest.
  constexpr int kStillFramesBeforeCalm = 2;
  if (stillFrames_ < kStillFramesBeforeCalm || inputArrived_ || scene_->movedWithClock() ||
      holdingButtons()) {
    return false;
  }
  for (Key key : {Key::Up, Key::Down, Key::Left, Key::Right, Key::Escape}) {
    if (engine_.input().keyHeld(key)) return false;
  }
  return true;
}

Redraw DesktopWindow::renderIfChanged(double nowSeconds) {
  const GameObject* focused = focusedTextField() != nullptr ? focusedField_.get() : nullptr;
  const bool caret = focused != nullptr && desktop::caretShownAt(SDL_GetTicks());
  const desktop::PictureDigests digests = desktop::pictureDigests(engine_, focused, caret);
  stillFrames_ = digests.withoutWords == lastStillSignature_ ? stillFrames_ + 1 : 0;
  lastStillSignature_ = digests.withoutWords;
  const bool calm = pictureIsCalm();
  inputArrived_ = false;
  // A picture that follows the clock is drawn anew every frame.
  if (!repaint_ && !scene_->followedClock() && digests.picture == shownSignature_) {
    return Redraw::Unchanged;
  }
  if (!repaint_ && calm && nowSeconds - lastPictureSeconds_ < kCalmPictureSeconds) {
    followSceneWithSound();
    return Redraw::HeldBack;
  }
  render();
  repaint_ = false;
  lastPictureSeconds_ = nowSeconds;
  // What was drawn from this scene; one that followed the clock is drawn again regardless.
  shownSignature_ = digests.picture;
  return Redraw::Drawn;
}

double DesktopWindow::secondsUntilCaretBlinks() {
  if (focusedTextField() == nullptr) return -1.0;
  return static_cast<double>(desktop::millisecondsUntilCaretBlinks(SDL_GetTicks())) / 1000.0;
}

double DesktopWindow::frameSeconds() const {
  SDL_DisplayMode mode;
  const int display = SDL_GetWindowDisplayIndex(window_);
  if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) {
    return 1.0 / mode.refresh_rate;
  }
  return 1.0 / 60.0;
}

void DesktopWindow::startAudio() {
  if (music_) return;
  music_ = std::make_unique<desktop::MusicPlayer>(engine_.services());
  sounds_ = std::make_unique<desktop::SoundPlayer>(engine_.services());
  // The music is set going as the next picture is shown, even one that looks as the last did.
  repaint_ = true;
}

std::pair<int, int> DesktopWindow::windowPointOf(float canvasX, float canvasY) const {
  int x = 0, y = 0;
  SDL_RenderLogicalToWindow(renderer_, canvasX, canvasY, &x, &y);
  return {x, y};
}

bool DesktopWindow::saveScreenshot(const std::string& pngPath) {
  const auto failed = [this, &pngPath](const std::string& why) {
    engine_.services().warn("The screenshot " + pngPath + " cannot be saved: " + why);
    return false;
  };
  drawScene();
  // The picture is the whole window: lifting the logical size for the read makes the viewport
  // cover every pixel, letterbox bars included.
  SDL_RenderSetLogicalSize(renderer_, 0, 0);
  int width = 0, height = 0;
  SDL_Surface* surface = nullptr;
  std::string problem;
  if (SDL_GetRendererOutputSize(renderer_, &width, &height) != 0 || width <= 0 || height <= 0) {
    problem = std::string("the window has no size (") + SDL_GetError() + ")";
  } else {
    surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 24, SDL_PIXELFORMAT_RGB24);
    if (surface == nullptr) {
      problem = std::string("no memory for the picture (") + SDL_GetError() + ")";
    } else if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGB24, surface->pixels,
                                    surface->pitch) != 0) {
      problem = std::string("the picture cannot be read back (") + SDL_GetError() + ")";
    }
  }
  SDL_RenderSetLogicalSize(renderer_, static_cast<int>(engine_.canvas().width),
                           static_cast<int>(engine_.canvas().height));
  SDL_RenderPresent(renderer_);
  if (problem.empty() && IMG_SavePNG(surface, pngPath.c_str()) != 0) {
    problem = std::string("the file cannot be written (") + IMG_GetError() + ")";
  }
  if (surface != nullptr) SDL_FreeSurface(surface);
  if (!problem.empty()) return failed(problem);
  return true;
}

}  // namespace platform
