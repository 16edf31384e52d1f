// turnstile-sim: plays the game headless from a script (a file, or standard input) and prints
// a JSON line of state for every `dump`.
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>

#include "app/game_app.h"
#include "app/script_driver.h"

int main(int argc, char** argv) {
  const char* scriptPath = nullptr;
  bool verbose = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::cout << "usage: turnstile-sim [--verbose] [SCRIPT]\n"
                   "Plays the game without a window from SCRIPT (or standard input).\n"
                   "Settings are kept in memory unless TURNSTILE_DATA_DIR names a folder.\n";
      return 0;
    }
    if (std::strcmp(argv[i], "--verbose") == 0) {
      verbose = true;
    } else {
      scriptPath = argv[i];
    }
  }
  app::GameOptions options;
  const char* dataDir = std::getenv("TURNSTILE_DATA_DIR");
  options.persistentSettings = dataDir != nullptr && *dataDir != '\0';
  options.dataFolder = options.persistentSettings ? dataDir : "/tmp";
  options.echoLog = verbose;
  app::GameApp game(options);
  app::ScriptDriver driver(game);

  if (scriptPath == nullptr || std::strcmp(scriptPath, "-") == 0) {
    return driver.run(std::cin, std::cout, std::cerr) ? 0 : 1;
  }
  std::ifstream script(scriptPath);
  if (!script) {
    std::cerr << "turnstile-sim: cannot open " << scriptPath << "\n";
    return 1;
  }
  return driver.run(script, std::cout, std::cerr) ? 0 : 1;
}
