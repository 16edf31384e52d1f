// Fuzzes the headless driver's script reader: any script must run to its end or stop with a
// script error, never crash, and every state it dumps must be one line of valid JSON.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "app/game_app.h"
#include "app/script_driver.h"

namespace {

// A scratch folder of this process for the data a run writes (the records file), emptied before
// every input so that no input sees what another left. libFuzzer ends without running exit
// handlers, so the folder stays: it goes inside build-fuzz/ when run from the checkout, as
// tools/fuzz.sh does, where build files may be thrown away.
const std::string& scratchFolder() {
  static const std::string folder = [] {
    const std::filesystem::path base = std::filesystem::is_directory("build-fuzz")
                                           ? std::filesystem::path("build-fuzz") / "scratch"
                                           : std::filesystem::temp_directory_path();
    std::filesystem::create_directories(base);
    std::string pattern = (base / "turnstile-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    return pattern;
  }();
  return folder;
}

// A level folder with a few of the shipped levels: the first group (walking, boxes, water, two
// figures), a three- and a four-figure level and some with turnstiles. Reading all sixty for
// every input would take most of the fuzzer's time.
const std::string& levelsFolder() {
  static const std::string folder = [] {
    const std::string levels = scratchFolder() + "/levels";
    std::filesystem::create_directories(levels);
    for (const int number : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 18, 27, 40, 41, 45, 52}) {
      const std::string name =
          (number < 10 ? "level-0" : "level-") + std::to_string(number) + ".txt";
      std::error_code missing;  // a level that is not shipped is simply left out
      std::filesystem::copy_file(std::filesystem::path(TURNSTILE_LEVELS_DIR) / name,
                                 std::filesystem::path(levels) / name, missing);
    }
    return levels;
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  // `realtime` waits for the wall clock between its frames, which only slows the fuzzer down;
  // its words are read as those of `wait`, which is fuzzed.
  if (text.find("realtime") != std::string::npos) return 0;
  const std::string folder = scratchFolder() + "/run";
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  app::GameOptions options;
  options.dataFolder = folder;
  options.persistentSettings = false;
  options.echoLog = false;
  options.levelsFolder = levelsFolder();
  app::GameApp game(options);
  app::ScriptDriver driver(game);
  // Long enough for a level to be won, short enough for thousands of inputs a second.
  driver.setFrameLimit(600);
  std::istringstream script(text);
  std::ostringstream out, errors;
  driver.run(script, out, errors);
  std::istringstream dumps(out.str());
  for (std::string line; std::getline(dumps, line);) {
    (void)nlohmann::json::parse(line);  // throws, and so fails the run, on anything but JSON
  }
  return 0;
}
