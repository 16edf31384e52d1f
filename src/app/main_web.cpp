// The game in a web browser: the same game, frame loop and window code as the desktop, with the
// browser's animation frames as the main loop. The player's data folder lives in the browser's
// own storage (IndexedDB) and is written back there shortly after it changes; the sound starts
// with the player's first tap or key, since browsers allow none before.
//
// The page's side (src/front/web/page.js) mounts the stored folder and reads it back, then calls
// turnstile_begin(); it also hands the dump hook and the save hook to test scripts.
//
// The folder reaches the browser's storage only a moment after a change, and a page reloaded or
// closed in that moment would lose it. So every write to the settings store (a setting, a level
// finished, a best) is also copied at once, as it is made, into the page's localStorage, which the
// browser keeps synchronously; when the game starts, the page hands the copied writes back and
// the store applies them again by its own rules (a plain setting as it was last set, a best only
// where it is better), so nothing of either copy is lost.
#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "app/game_app.h"
#include "app/script_driver.h"
#include "engine/canvas.h"
#include "front/desktop/sound_effects.h"
#include "front/desktop/window.h"
#include "engine/engine.h"
#include "engine/object.h"
#include "engine/ui.h"
#include "game/scene_names.h"
#include "scenes/ui_build.h"
#include "store/services.h"
#include "store/settings.h"

namespace {

// Where the browser's stored folder is mounted.
constexpr const char* kDataFolder = "/turnstile";
constexpr double kLongestFrameSeconds = 0.05;  // a stall is played as one slow frame, not a leap
constexpr int kQuietFramesBeforeRest = 2;      // frames without a change before the game rests
constexpr double kRestingFrameSeconds = 0.25;  // how often a resting game still runs a frame
// How often the data folder is checked for changes to hand to the browser's storage.
constexpr double kSaveCheckMilliseconds = 500.0;

struct WebGame {
  std::unique_ptr<app::GameApp> game;
  std::unique_ptr<platform::DesktopWindow> window;
  double lastFrameSeconds = 0.0;
  double lastSaveCheckMilliseconds = 0.0;
  int quietFrames = 0;  // frames in a row that changed nothing on screen
  // The data folder as last handed to the browser's storage (names, sizes and change times).
  std::string savedFolder;
  bool firstFrameShown = false;
  bool inLevel = false;  // as the page was last told: its Back then belongs to the game
  platform::desktop::HeardCues felt;  // the reports of play already felt, as the sounds hear them
};

WebGame* web = nullptr;  // made once the stored folder has been read back

// The settings store's writes that the page kept in localStorage, handed back before the game
// starts (turnstile_mirrored_setting).
std::vector<platform::SettingsStore::Write> mirroredWrites;

// Applies the writes the page kept to the store read back from the browser's storage, then has
// the page keep every write from now on, at the moment it is made.
void reconcileSettings(platform::SettingsStore& settings) {
  settings.apply(mirroredWrites);
  mirroredWrites.clear();
  settings.setWriteObserver([](const platform::SettingsStore::Write& write) {
    const int* integer = std::get_if<int>(&write.value);
    const float* real = std::get_if<float>(&write.value);
    const std::string* text = std::get_if<std::string>(&write.value);
    const int kind = integer != nullptr ? 0 : real != nullptr ? 1 : 2;
    const double number = integer != nullptr ? *integer : real != nullptr ? *real : 0.0;
    EM_ASM({ Module.turnstileMirrorSetting(UTF8ToString($0), $1, $2, UTF8ToString($3), $4, $5); },
           write.key.c_str(), kind, number, text != nullptr ? text->c_str() : "",
           write.lowering ? 1 : 0, write.least);
  });
}

// What the data folder holds, in a form that changes whenever one of its files does.
std::string folderSignature() {
  namespace fs = std::filesystem;
  std::string signature;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(kDataFolder, error)) {
    std::error_code status;
    if (!entry.is_regular_file(status)) continue;
    const auto size = entry.file_size(status);
    const auto changed =
        static_cast<long long>(entry.last_write_time(status).time_since_epoch().count());
    signature += entry.path().filename().string() + ' ' + std::to_string(size) + ' ' +
                 std::to_string(changed) + '\n';
  }
  return signature;
}

// Where the phone vibrates, pushes, bumps (refused steps) and wins are felt, as the feedback log
// reports them: a short tap for a push, a firmer one for a bump, a pattern for a win. Of several
// in one frame the strongest is felt. The "Vibration" setting turns it off.
void vibrateForPlay() {
  const std::vector<platform::Cue> cues = web->felt.take(web->game->engine().feedback());
  if (!web->game->services().canVibrate() ||
      web->game->settings().getInt(game::ui::kVibrationKey) == 1) {
    return;
  }
  int strongest = 0;  // 1 a push, 2 a bump, 3 a win
  for (platform::Cue cue : cues) {
    switch (cue) {
      case platform::Cue::Push:
        strongest = std::max(strongest, 1);
        break;
      case platform::Cue::Blocked:
        strongest = std::max(strongest, 2);
        break;
      case platform::Cue::LevelWon:
      case platform::Cue::SeriesWon:
        strongest = 3;
        break;
      default:
        break;
    }
  }
  if (strongest == 1) EM_ASM({ Module.turnstileVibrate([15]); });
  if (strongest == 2) EM_ASM({ Module.turnstileVibrate([35]); });
  if (strongest == 3) EM_ASM({ Module.turnstileVibrate([60, 60, 60, 60, 140]); });
}

// Hands the data folder to the browser's storage when it changed since the last time.
bool saveIfChanged() {
  if (web == nullptr) return false;
  std::string now = folderSignature();
  if (now == web->savedFolder) return false;
  web->savedFolder = std::move(now);
  EM_ASM({ Module.turnstileSave(); });
  return true;
}

// One animation frame of the browser. As on the desktop, a game with nothing to do rests: once a
// few frames have changed nothing on screen, it runs a frame only when the player does something
// or a resting period has passed, and a frame draws only when the picture changed; a calm picture
// runs frames half as often.
void playFrame() {
  const double now = emscripten_get_now() / 1000.0;
  platform::Engine& engine = web->game->engine();
  platform::DesktopWindow& window = *web->window;
  if (now * 1000.0 - web->lastSaveCheckMilliseconds >= kSaveCheckMilliseconds) {
    web->lastSaveCheckMilliseconds = now * 1000.0;
    saveIfChanged();
  }
  // What arrived since the last animation frame is already in SDL's queue.
  SDL_PumpEvents();
  const bool eventsWaiting = SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_TRUE;
  const bool resting = web->quietFrames >= kQuietFramesBeforeRest &&
                       !window.pictureFollowsClock() && !window.holdingButtons() &&
                       !engine.hasPendingWork();
  if (resting && !eventsWaiting) {
    double wait = kRestingFrameSeconds;
    const double blink = window.secondsUntilCaretBlinks();
    if (blink >= 0.0) wait = std::min(wait, blink);
    if (now - web->lastFrameSeconds < wait) return;
  }
  // A calm picture (a level's clock, the shimmer of water and the exit) takes every other
  // animation frame; a little slack keeps a frame that comes a moment early from waiting a whole
  // frame more.
  constexpr double kAnimationFrameSlack = 0.004;
  if (!resting && !eventsWaiting && window.pictureIsCalm() &&
      now - web->lastFrameSeconds < platform::kCalmFrameSeconds - kAnimationFrameSlack) {
    return;
  }
  // A page has nowhere to quit to: asking to leave (Escape in the main menu) keeps the tab open.
  window.pumpEvents();
  const double elapsed = std::clamp(now - web->lastFrameSeconds, 0.0, kLongestFrameSeconds);
  web->lastFrameSeconds = now;
  engine.runFrame(static_cast<float>(elapsed));
  vibrateForPlay();
  const platform::Redraw redraw = window.renderIfChanged(now);
  web->quietFrames = redraw == platform::Redraw::Unchanged ? web->quietFrames + 1 : 0;
  if (!web->firstFrameShown) {
    web->firstFrameShown = true;
    EM_ASM({ Module.turnstileFirstFrame(); });
  }
  // In a level the phone's Back opens the pause panel and steps back from it; in the menu it is
  // the browser's own and leaves the page.
  const bool inLevel = engine.sceneName() == game::kGameplayScene;
  if (inLevel != web->inLevel) {
    web->inLevel = inLevel;
    EM_ASM({ Module.turnstileBackInGame($0); }, inLevel ? 1 : 0);
  }
}

// The JSON box ({"x", "y", "width", "height"}) in the canvas element's own pixels of an object's
// on-screen rectangle.
std::string boxJson(const platform::UiRect& rect) {
  const auto [left, top] = web->window->windowPointOf(rect.x, rect.y);
  const auto [right, bottom] = web->window->windowPointOf(rect.x + rect.w, rect.y + rect.h);
  return "{\"x\":" + std::to_string(left) + ",\"y\":" + std::to_string(top) +
         ",\"width\":" + std::to_string(right - left) +
         ",\"height\":" + std::to_string(bottom - top) + "}";
}

void showFailure(const std::string& what) {
  std::cerr << "turnstile: " << what << "\n";
  EM_ASM({ Module.turnstileFailed(UTF8ToString($0)); }, what.c_str());
}

}  // namespace

extern "C" {

// Starts the game once the page has read the stored data folder back.
EMSCRIPTEN_KEEPALIVE void turnstile_begin() {
  if (web != nullptr) return;
  try {
    auto made = std::make_unique<WebGame>();
    app::GameOptions options;
    options.dataFolder = kDataFolder;
    options.verbose = EM_ASM_INT({ return Module.turnstileVerbose() ? 1 : 0; }) != 0;
    made->game = std::make_unique<app::GameApp>(options);
    reconcileSettings(made->game->settings());
    made->game->services().setCanQuit(false);  // so the menu offers no "Esc quits"
    made->game->services().setCanVibrate(EM_ASM_INT({ return Module.turnstileCanVibrate(); }) != 0);
    platform::DesktopWindowOptions windowOptions;
    windowOptions.music = false;  // opened on the first tap, by turnstile_start_audio()
    made->window = std::make_unique<platform::DesktopWindow>(made->game->engine(), windowOptions);
    made->game->start();
    made->savedFolder = folderSignature();
    made->lastFrameSeconds = emscripten_get_now() / 1000.0;
    made->lastSaveCheckMilliseconds = emscripten_get_now();
    web = made.release();
  } catch (const std::exception& failure) {
    showFailure(failure.what());
    return;
  }
  // No frame rate of its own: the browser calls once per animation frame.
  emscripten_set_main_loop(playFrame, 0, false);
}

// One write to the settings store that the page kept: its key, the kind of its value (0 an
// integer, 1 a float, 2 a text), the value (`number`, or `text` for a text), and whether it lowers
// a best and to what least. The page hands them all back before it calls turnstile_begin(). An
// integer that no int holds is dropped.
EMSCRIPTEN_KEEPALIVE void turnstile_mirrored_setting(const char* key, int kind, double number,
                                                     const char* text, int lowering, int least) {
  if (key == nullptr) return;
  platform::SettingsStore::Write write{key, 0, lowering != 0, least};
  if (kind == 2) {
    if (text == nullptr) return;
    write.value = std::string(text);
  } else if (!std::isfinite(number)) {
    return;
  } else if (kind == 1) {
    write.value = static_cast<float>(number);
  } else if (number == std::floor(number) && number >= -2147483648.0 && number <= 2147483647.0) {
    write.value = static_cast<int>(number);
  } else {
    return;
  }
  mirroredWrites.push_back(std::move(write));
}

// Opens the audio device; the page calls it from the player's first tap or key.
EMSCRIPTEN_KEEPALIVE void turnstile_start_audio() {
  if (web != nullptr) web->window->startAudio();
}

// The game's state as the headless driver's `dump` prints it (valid until the next call).
EMSCRIPTEN_KEEPALIVE const char* turnstile_dump() {
  static std::string dumped;
  dumped = web != nullptr ? app::ScriptDriver(*web->game).dump() : std::string("null");
  return dumped.c_str();
}

// Where the shown button `id` (as the headless driver names it) is, in the canvas element's own
// pixels, as JSON ({"x", "y", "width", "height"}), or null when no such button is shown (valid
// until the next call). Test scripts tap it there, as a player would.
EMSCRIPTEN_KEEPALIVE const char* turnstile_button_box(const char* id) {
  static std::string box;
  box = "null";
  if (web == nullptr || id == nullptr) return box.c_str();
  for (const platform::GameObject* object : web->game->engine().objects()) {
    if (object == nullptr || !object->activeInHierarchy()) continue;
    const auto* button = object->getComponent<platform::Button>();
    const auto* rect = object->getComponent<platform::UiRect>();
    if (button == nullptr || rect == nullptr || button->id != id) continue;
    box = boxJson(*rect);
    break;
  }
  return box.c_str();
}

// The same for the shown object named `name` (or "/"-path), such as "Board", the area a swipe
// walks on.
EMSCRIPTEN_KEEPALIVE const char* turnstile_object_box(const char* name) {
  static std::string box;
  box = "null";
  if (web == nullptr || name == nullptr) return box.c_str();
  const platform::GameObject* object = web->game->engine().find(name);
  const auto* rect = object != nullptr ? object->getComponent<platform::UiRect>() : nullptr;
  if (rect != nullptr) box = boxJson(*rect);
  return box.c_str();
}

// The size of the canvas the game lays itself out on, in logical pixels, and how many CSS pixels
// one of them spans, as JSON ({"width", "height", "pointsPerPixel"}): it follows the shape and
// the size of the browser's window.
EMSCRIPTEN_KEEPALIVE const char* turnstile_canvas_size() {
  static std::string size;
  size = "null";
  if (web == nullptr) return size.c_str();
  const platform::CanvasSize& canvas = web->game->engine().canvas();
  size = "{\"width\":" + std::to_string(canvas.width) +
         ",\"height\":" + std::to_string(canvas.height) +
         ",\"pointsPerPixel\":" + std::to_string(canvas.pointsPerPixel) + "}";
  return size.c_str();
}

// The phone's Back gesture in a level: what Escape does there (the pause panel opens, or closes
// again), in the next frame.
EMSCRIPTEN_KEEPALIVE void turnstile_back() {
  if (web == nullptr) return;
  web->game->engine().input().queueKeyTap(platform::Key::Escape);
  web->quietFrames = 0;  // a resting game takes it at once
}

// Hands the data folder to the browser's storage now when it changed; answers whether it did.
// The page calls it when it is put away, so the game keeps what must survive first.
EMSCRIPTEN_KEEPALIVE int turnstile_save_now() {
  if (web != nullptr) web->game->engine().putAway();
  return saveIfChanged() ? 1 : 0;
}

}  // extern "C"

int main() {
  SDL_SetMainReady();
  // The game starts in turnstile_begin(), once the browser has handed back the stored folder.
  EM_ASM({ Module.turnstileMountData(UTF8ToString($0)); }, kDataFolder);
  return 0;
}
