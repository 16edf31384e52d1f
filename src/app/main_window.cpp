// The desktop game: the game in a window, or (with --screenshot) one frame or the end of a script
// drawn to a PNG in a hidden window.
#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>

#include "app/game_app.h"
#include "app/script_driver.h"
#include "game/scene_names.h"
#include "front/desktop/frame_time.h"
#include "front/desktop/window.h"
#include "engine/engine.h"
#include "store/services.h"
#include "scenes/level_library.h"

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr int kQuietFramesBeforeRest = 2;      // frames without a change before the game rests
constexpr double kRestingFrameSeconds = 0.25;  // how often a resting game still runs a frame

// What the command line asked for.
struct CommandLine {
  std::string screenshotPath;
  std::string scriptPath;
  bool verbose = false;
  bool help = false;
  // The window's size in pixels, when asked for (--size WIDTHxHEIGHT).
  int width = 0;
  int height = 0;
  // The level to open instead of the main menu (--level N, numbered from 0 as the files are).
  std::optional<int> level;
  std::string error;
};

CommandLine parseCommandLine(int argc, char** argv) {
  CommandLine line;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    const bool hasValue = i + 1 < argc;
    if (argument == "--help" || argument == "-h") {
      line.help = true;
    } else if (argument == "--screenshot" && hasValue) {
      line.screenshotPath = argv[++i];
    } else if (argument == "--script" && hasValue) {
      line.scriptPath = argv[++i];
    } else if (argument == "--size" && hasValue) {
      const std::string size = argv[++i];
      const std::size_t cross = size.find('x');
      std::size_t usedWidth = 0, usedHeight = 0;
      try {
        if (cross != std::string::npos) {
          line.width = std::stoi(size.substr(0, cross), &usedWidth);
          line.height = std::stoi(size.substr(cross + 1), &usedHeight);
        }
      } catch (const std::exception&) {
        usedWidth = 0;
      }
      if (cross == std::string::npos || usedWidth != cross || usedWidth == 0 ||
          usedHeight != size.size() - cross - 1 || line.width < 100 || line.height < 100 ||
          line.width > 8192 || line.height > 8192) {
        line.error = "--size wants WIDTHxHEIGHT in pixels, from 100 to 8192 each: " + size;
        return line;
      }
    } else if (argument == "--level" && hasValue) {
      const std::string number = argv[++i];
      std::size_t used = 0;
      int level = -1;
      try {
        level = std::stoi(number, &used);
      } catch (const std::exception&) {
        used = 0;
      }
      if (used == 0 || used != number.size() || level < 0) {
        line.error = "--level wants a level number from 0: " + number;
        return line;
      }
      line.level = level;
    } else if (argument == "--verbose") {
      line.verbose = true;
    } else {
      line.error = "unknown or incomplete option: " + argument;
      return line;
    }
  }
  if (!line.scriptPath.empty() && line.screenshotPath.empty()) {
    line.error = "--script needs --screenshot";
  }
  if (line.level && !line.screenshotPath.empty()) {
    line.error = "--level opens a window; a screenshot's script says which level to play";
  }
  return line;
}

void printUsage(std::ostream& out, const char* program) {
  out << "Usage: " << program
      << " [--verbose] [--size WxH] [--level N | --screenshot FILE.png [--script FILE]]\n"
      << "  (no options)          play the game in a window\n"
      << "  --level N             open level N (numbered from 0, as the level files are)\n"
      << "                        instead of the main menu\n"
      << "  --size WxH            the window's size in pixels (540x960 unless told; the canvas\n"
      << "                        takes the window's shape, 9:16 to 9:21 or landscape)\n"
      << "  --screenshot FILE     draw the main menu's first frame to FILE (a PNG) and exit\n"
      << "  --script FILE         with --screenshot: play the script first (its dumps go to\n"
      << "                        standard output), then draw the frame it ends on\n"
      << "  --verbose             write the development log to the terminal too (warnings\n"
      << "                        are written always)\n"
      << "  --help                show this text\n";
}

// The folder the player's settings and records live in: SDL's per-user folder for the game,
// one level deep ("Turnstile"), unless $TURNSTILE_DATA_DIR names another. Earlier versions kept
// them a level deeper ("Turnstile/Turnstile", SDL's organisation and game folders); what lies
// there is moved up.
std::string dataFolder(platform::Services& services) {
  if (const char* chosen = std::getenv("TURNSTILE_DATA_DIR"); chosen != nullptr && *chosen) {
    return platform::resolveDataFolder(chosen);
  }
  std::string fallback = ".";
  if (char* preferred = SDL_GetPrefPath("", "Turnstile")) {
    fallback = preferred;
    SDL_free(preferred);
  }
  // SDL's path ends in a separator; the game's folders never do.
  while (fallback.size() > 1 && (fallback.back() == '/' || fallback.back() == '\\')) {
    fallback.pop_back();
  }
  const std::string folder = platform::resolveDataFolder(fallback);
  if (folder == fallback) platform::moveOldDataFolder(folder + "/Turnstile", folder, services);
  return folder;
}

// The window options the command line asks for.
platform::DesktopWindowOptions windowOptions(const CommandLine& line) {
  platform::DesktopWindowOptions options;
  if (line.width > 0) {
    options.windowWidth = line.width;
    options.windowHeight = line.height;
  }
  return options;
}

// The window runs frames at the display's rate while anything happens, and draws one only when
// the picture changes. While only a level's clock and the shimmer of water and the exit change,
// the picture is calm and frames come half as often. Once nothing has changed for a few frames,
// nothing follows the clock, no button is held and the engine has nothing due, the game rests: it
// sleeps until the player does something or work is posted, waking now and then (and when the
// caret blinks) to run a frame.
int playInWindow(app::GameApp& game, const CommandLine& line) {
  if (line.level && game.levels().level(*line.level) == nullptr) {
    std::cerr << "Level " << *line.level << " cannot be opened: "
              << game.levels().problem(*line.level) << "\n";
    return 1;
  }
  platform::DesktopWindow window(game.engine(), windowOptions(line));
  game.start();
  platform::Engine& engine = game.engine();
  if (line.level) {
    // As the menu opens a level: the number in the settings, then the gameplay scene.
    game.settings().setInt(game::kLevelKey, *line.level);
    game.settings().setInt(game::kVsModeKey, 0);
    engine.loadScene(game::kGameplayScene);
  }
  const double ticksPerSecond = static_cast<double>(SDL_GetPerformanceFrequency());
  const auto now = [ticksPerSecond] {
    return static_cast<double>(SDL_GetPerformanceCounter()) / ticksPerSecond;
  };
  double lastFrame = now();
  int quietFrames = 0;
  for (;;) {
    const bool resting = quietFrames >= kQuietFramesBeforeRest && !window.pictureFollowsClock() &&
                         !window.holdingButtons() && !engine.hasPendingWork();
    if (resting) {
      double wait = kRestingFrameSeconds;
      const double blink = window.secondsUntilCaretBlinks();
      if (blink >= 0.0) wait = std::min(wait, blink);
      if (!window.pumpEvents(wait)) break;
    } else {
      // Events are handled as they come while waiting for the next frame. A calm picture waits
      // longer, until the player does something.
      bool open = true;
      for (;;) {
        const double period =
            window.pictureIsCalm() ? platform::kCalmFrameSeconds : window.frameSeconds();
        const double left = lastFrame + period - now();
        if (!open || left <= 0.0) break;
        open = window.pumpEvents(left);
      }
      if (!open || !window.pumpEvents()) break;
    }
    const double frameStart = now();
    // A stall, or a rest, is played as one slow frame, not a leap.
    const float elapsed = platform::desktop::frameTimeFor(frameStart - lastFrame);
    lastFrame = frameStart;
    engine.runFrame(elapsed);
    const platform::Redraw redraw = window.renderIfChanged(now());
    quietFrames = redraw == platform::Redraw::Unchanged ? quietFrames + 1 : 0;
  }
  return 0;
}

int drawScreenshot(app::GameApp& game, const CommandLine& line) {
  platform::DesktopWindowOptions options = windowOptions(line);
  options.hidden = true;
  options.music = false;
  platform::DesktopWindow window(game.engine(), options);
  if (!line.scriptPath.empty()) {
    std::ifstream script(line.scriptPath);
    if (!script) {
      std::cerr << "The script " << line.scriptPath << " cannot be read.\n";
      return 1;
    }
    app::ScriptDriver driver(game);
    if (!driver.run(script, std::cout, std::cerr)) return 1;
  } else {
    game.start();
    game.engine().runFrame(static_cast<float>(kFrameSeconds));
  }
  std::cout.flush();
  return window.saveScreenshot(line.screenshotPath) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  SDL_SetMainReady();
  const CommandLine line = parseCommandLine(argc, argv);
  if (line.help) {
    printUsage(std::cout, argv[0]);
    return 0;
  }
  if (!line.error.empty()) {
    std::cerr << argv[0] << ": " << line.error << "\n";
    printUsage(std::cerr, argv[0]);
    return 2;
  }
  try {
    app::GameOptions options;
    options.verbose = line.verbose;
    {
      // The move is told of before the game's own services exist: warnings only, like the game.
      platform::Services early;
      early.setEchoDevelopmentLog(line.verbose);
      options.dataFolder = dataFolder(early);
    }
    app::GameApp game(options);
    const int status =
        line.screenshotPath.empty() ? playInWindow(game, line) : drawScreenshot(game, line);
    SDL_Quit();
    return status;
  } catch (const std::exception& failure) {
    std::cerr << argv[0] << ": " << failure.what() << "\n";
    SDL_Quit();
    return 1;
  }
}
