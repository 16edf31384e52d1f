// Helpers for playing versus series headless: fixture levels of one step, the row the menu's
// next random draw picks, the records file of the game's data folder and the log gathered over
// several dumps.
#pragma once

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/bucket_seed.h"
#include "support/playthrough.h"
#include "versus/records_file.h"
#include "versus/versus.h"

namespace testing_support {

// One figure beside the exit: a single step right completes the level.
inline constexpr const char* kOneStepLevel = "####\n#1E#\n####\n";

// The seed that makes the next draw of a row (0 to 4) give `row`, as the game draws it.
inline unsigned seedGivingRow(int row) {
  platform::Services services;
  for (unsigned seed = 1;; ++seed) {
    services.seed(seed);
    if (services.randomRange(0, 5) == row) return seed;
  }
}

// Seeds the random numbers so that the next draw of a row (0 to 4) gives `row`.
inline void seedForRow(Playthrough& play, int row) {
  play.game().services().seed(seedGivingRow(row));
}

// A script for the headless game run as a process of its own (DeviceRun): it opens the menu,
// lets `wait` seconds of real time pass (the download, and the read of the records two seconds
// after the menu opened), plays the series of three on `row` with the level file `level` as
// each of its levels, dumps, lets `after` seconds of real time pass and dumps again.
inline std::string seriesOfThreeScript(const std::string& level, int row, double wait,
                                       double after) {
  std::string script;
  for (int offset : {0, 10, 20}) {
    script += "levelfile " + level + " " + std::to_string(row + offset) + "\n";
  }
  script += "start\nrealtime " + std::to_string(wait) + "\ndump\nclick vs.on\nseed " +
            std::to_string(seedGivingRow(row)) + "\nclick best3\n";
  for (int levelOfSeries = 0; levelOfSeries < 3; ++levelOfSeries) {
    script += "frames 14\nkey right\nframes 4\n";
  }
  return script + "dump\nrealtime " + std::to_string(after) + "\ndump\n";
}

inline std::string recordsPath(Playthrough& play) {
  return play.game().services().persistentDataPath() + "/versus.txt";
}

inline void writeFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The text of a records file whose entries are all "0, 0, 0, 00.00" except those given, each as
// its four lines (entry e is series e / 5, row e % 5).
inline std::string recordsFile(const std::vector<std::pair<int, std::string>>& entries = {}) {
  std::string text;
  for (int e = 0; e < 20; ++e) {
    std::string entry = "0\n0\n0\n00.00";
    for (const auto& [number, lines] : entries) {
      if (number == e) entry = lines;
    }
    text += (e ? "\n" : "") + entry;
  }
  return text;
}

// The records a new bucket is seeded with (app::seedRecordsText), with the given entries
// replaced, each as its four lines.
inline std::string seededRecordsWith(const std::vector<std::pair<int, std::string>>& entries) {
  std::vector<std::string> lines = game::splitRecordLines(app::seedRecordsText());
  for (const auto& [entry, text] : entries) {
    const std::vector<std::string> replaced = game::splitRecordLines(text);
    for (std::size_t i = 0; i < 4; ++i) lines[static_cast<std::size_t>(4 * entry) + i] = replaced[i];
  }
  std::string joined;
  for (std::size_t i = 0; i < lines.size(); ++i) joined += (i ? "\n" : "") + lines[i];
  return joined;
}

// Log lines gathered from every dump taken through it.
class LogWatch {
 public:
  explicit LogWatch(Playthrough& play) : play_(play) {}
  json dump() {
    json state = play_.dump();
    for (const auto& line : state["log"]) lines_.push_back(line.get<std::string>());
    return state;
  }
  bool saw(const std::string& line) {
    dump();
    return std::find(lines_.begin(), lines_.end(), line) != lines_.end();
  }
  const std::vector<std::string>& lines() {
    dump();
    return lines_;
  }

 private:
  Playthrough& play_;
  std::vector<std::string> lines_;
};

// Plays the series from the moment its first level is asked for: each level waits for its load,
// takes its one step and is complete. Stops at the series end panel, or when the game went back
// to the menu instead of into a level. Answers the levels played, in order.
inline std::vector<int> playSeries(Playthrough& play, LogWatch& log, int most = 9) {
  std::vector<int> played;
  for (int i = 0; i < most; ++i) {
    play.frames(14);  // the 0.2 s wait, the load and the level's start
    if (play.engine().sceneName() != "Gameplay" || !play.level()->levelRunning()) break;
    played.push_back(play.level()->no);
    EXPECT_FALSE(log.dump()["buttons"]["undo"]["shown"]) << "no undo during a series";
    play.run("key right\nframes 4");
    if (log.dump()["panels"]["VersusWinScreen"]) break;
  }
  return played;
}

}  // namespace testing_support
