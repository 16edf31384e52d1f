// turnstile-sim: plays the game headless from a script (a file, or standard input) and prints
// a JSON line of state for every `dump`.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "app/game_app.h"
#include "app/script_driver.h"

int main(int argc, char** argv) {
  const char* scriptPath = nullptr;
  bool verbose = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::cout << "usage: turnstile-sim [--verbose] [SCRIPT]\n"
                   "Plays the game without a window from SCRIPT (or standard input).\n"
                   "Settings are kept in memory unless TURNSTILE_DATA_DIR names a folder.\n"
                   "--verbose writes the development log to stderr beside the warnings.\n";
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
  // Without a data folder of its own, a run gets a scratch folder that goes with it.
  std::string scratch;
  if (options.persistentSettings) {
    options.dataFolder = dataDir;
  } else {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "turnstile-sim-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
      std::cerr << "turnstile-sim: cannot make a scratch folder\n";
      return 1;
    }
    scratch = options.dataFolder = pattern;
  }
  options.verbose = verbose;  // warnings are written either way
  int status = 0;
  {
    app::GameApp game(options);
    app::ScriptDriver driver(game);
    if (scriptPath == nullptr || std::strcmp(scriptPath, "-") == 0) {
      status = driver.run(std::cin, std::cout, std::cerr) ? 0 : 1;
    } else if (std::ifstream script(scriptPath); script) {
      status = driver.run(script, std::cout, std::cerr) ? 0 : 1;
    } else {
      std::cerr << "turnstile-sim: cannot open " << scriptPath << "\n";
      status = 1;
    }
  }
  if (!scratch.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
  }
  return status;
}
