// The scripted driver: plays the game through real frames from a small command language, one
// command a line, and prints the game's state as one JSON line on `dump`.
//
//   settings KEY=VALUE ...   seed N   levelfile FILE [N]   start   level N   scene NAME
//   frames N   dt SECONDS   wait SECONDS   key|keydown|keyup up|down|left|right|escape
//   press NAME   release NAME   click NAME   text NAME VALUE   internet on|off   dump
//   touch down|move|up X Y [FINGER]   canvas WIDTH HEIGHT
//
// Blank lines and lines starting with '#' are skipped. Numbers are read strictly (see
// script_words.h) and within the bounds below; a word more than a command takes is an error.
#pragma once

#include <iosfwd>
#include <string>

#include "app/game_app.h"
#include "engine/pointer_router.h"

namespace app {

class ScriptDriver {
 public:
  // What a script may ask for: at most this many frames a command, and frame times that a real
  // frame can have, from a tenth of a millisecond to a whole second (a phone that stalled).
  static constexpr long long kMostFrames = 10'000'000;
  static constexpr double kShortestFrame = 0.0001;
  static constexpr double kLongestFrame = 1.0;

  explicit ScriptDriver(GameApp& game) : game_(game), pointers_(game.engine()) {}

  // Runs every command of `script`; dumps go to `out`. Answers false (after writing the error to
  // `errors`, naming the line) when a command cannot be understood or carried out.
  bool run(std::istream& script, std::ostream& out, std::ostream& errors);
  // Runs one command line; throws std::runtime_error with the reason when it fails.
  void execute(const std::string& line, std::ostream& out);

  // The state as the `dump` command prints it.
  std::string dump();
  // Plays one frame of the current frame time.
  void frame();

  float frameTime() const { return dt_; }
  // Stops a script that would play more than `frames` frames in all with a script error (the
  // fuzz target keeps every input short this way); unlimited by default.
  void setFrameLimit(long long frames) { frameLimit_ = frames; }

 private:
  void ensureStarted();
  GameApp& game_;
  // Fingers on the canvas, as the window's touches and mouse reach it.
  platform::PointerRouter pointers_;
  float dt_ = 1.0f / 60.0f;
  long long frameLimit_ = -1;
  long long framesPlayed_ = 0;
};

}  // namespace app
