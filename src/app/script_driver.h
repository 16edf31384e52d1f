// The scripted driver: plays the game through real frames from a small command language, one
// command a line, and prints the game's state as one JSON line on `dump`.
//
//   settings KEY=VALUE ...   seed N   levelfile FILE [N]   start   level N   scene NAME
//   frames N   dt SECONDS   wait SECONDS   key|keydown|keyup up|down|left|right|escape
//   press NAME   release NAME   click NAME   text NAME VALUE   internet on|off   dump
//   touch down|move|up X Y [FINGER]   tap CELL_X CELL_Y   canvas WIDTH HEIGHT
//
// Blank lines and lines starting with '#' are skipped. Numbers are read strictly (see
// script_words.h) and within the bounds below; a word more than a command takes is an error.
#pragma once

#include <iosfwd>
#include <string>

#include "app/game_app.h"
#include "engine/pointer_router.h"

namespace app {

class CommandWords;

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

  // The commands, one each (execute finds them by name in its table). Each reads its own words
  // and carries itself out; only `dump` writes to `out`.
  // settings KEY=VALUE ...: stores each value, a decimal where it has a point.
  void setSettings(CommandWords& words, std::ostream& out);
  // seed N: the seed of the game's random numbers.
  void seedRandom(CommandWords& words, std::ostream& out);
  // levelfile FILE [N]: reads a level file in place of level N.
  void loadLevelFile(CommandWords& words, std::ostream& out);
  // start: starts the game where it has not started yet.
  void startGame(CommandWords& words, std::ostream& out);
  // level N: plays level N alone.
  void playLevel(CommandWords& words, std::ostream& out);
  // scene NAME: loads the scene of that name.
  void loadScene(CommandWords& words, std::ostream& out);
  // frames N: plays N frames.
  void playFrames(CommandWords& words, std::ostream& out);
  // dt SECONDS: the frame time of the frames that follow.
  void setFrameTime(CommandWords& words, std::ostream& out);
  // wait SECONDS: plays the frames of that much game time, as fast as they run.
  void wait(CommandWords& words, std::ostream& out);
  // realtime SECONDS: plays them paced by the clock.
  void waitInRealTime(CommandWords& words, std::ostream& out);
  // key NAME: a key pressed for one frame; keydown and keyup hold it and let it go.
  void tapKey(CommandWords& words, std::ostream& out);
  void holdKey(CommandWords& words, std::ostream& out);
  void letGoKey(CommandWords& words, std::ostream& out);
  // press NAME, release NAME, click NAME: a button held, let go, or tapped.
  void pressButton(CommandWords& words, std::ostream& out);
  void releaseButton(CommandWords& words, std::ostream& out);
  void clickButton(CommandWords& words, std::ostream& out);
  // touch down|move|up X Y [FINGER]: a finger on the canvas.
  void touch(CommandWords& words, std::ostream& out);
  // tap CELL_X CELL_Y: a finger's tap on the centre of a cell of the board (cells as in the
  // level files: bottom-left (0, 0), y up), where the board shows it now.
  void tapCell(CommandWords& words, std::ostream& out);
  // canvas WIDTH HEIGHT: the canvas's size in logical pixels.
  void resizeCanvas(CommandWords& words, std::ostream& out);
  // text NAME VALUE: types the rest of the line into the shown text field NAME.
  void typeText(CommandWords& words, std::ostream& out);
  // internet on|off: whether the cloud bucket can be reached.
  void switchInternet(CommandWords& words, std::ostream& out);
  // moves LETTERS: plays moves in the letters of a solution line, as a player would.
  void playMoves(CommandWords& words, std::ostream& out);
  // putaway: the game is put away, as when the phone locks or the window closes.
  void putAway(CommandWords& words, std::ostream& out);
  // dump: prints the state as one JSON line.
  void printDump(CommandWords& words, std::ostream& out);

  GameApp& game_;
  // Fingers on the canvas, as the window's touches and mouse reach it.
  platform::PointerRouter pointers_;
  float dt_ = 1.0f / 60.0f;
  long long frameLimit_ = -1;
  long long framesPlayed_ = 0;
};

}  // namespace app
