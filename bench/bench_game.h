// The game as the benchmarks drive it: in-memory settings, no log echo, the same script driver as
// the tests and the headless program.
#pragma once

#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string>

#include "app/game_app.h"
#include "app/script_driver.h"
#include "cloud/cloud_config.h"
#include "scenes/level_library.h"

namespace bench_support {

struct Game {
  Game() : app(options()), driver(app) {}
  static app::GameOptions options() {
    app::GameOptions options;
    options.dataFolder = std::filesystem::temp_directory_path().string();
    options.persistentSettings = false;
    options.echoLog = false;
    options.cloud = platform::CloudConfig{};  // offline
    return options;
  }
  void run(const std::string& script) {
    std::istringstream lines(script);
    std::string line;
    std::ostringstream ignored;
    while (std::getline(lines, line)) driver.execute(line, ignored);
  }
  // Replaces level `number` with `text` and plays it: the load, then the level's start.
  void start(int number, const std::string& text) {
    if (app.levels().loadText(number, text)) throw std::runtime_error("bad bench level");
    run("level " + std::to_string(number) + "\nframes 2");
  }
  app::GameApp app;
  app::ScriptDriver driver;
};

}  // namespace bench_support
