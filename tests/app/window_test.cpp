// The desktop window's command line, run in its screenshot mode under SDL's offscreen driver:
// what it writes to the terminal, and where it keeps the player's data.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

#include "store/services.h"
#include "support/playthrough.h"

#ifdef TURNSTILE_WINDOW_BINARY

namespace app {
namespace {

namespace fs = std::filesystem;
using testing_support::TempFolder;

// Runs the window for one screenshot with `environment` before it; answers what it wrote to
// stderr.
std::string runWindow(const TempFolder& folder, const std::string& environment,
                      const std::string& options = "") {
  const std::string errors = folder.file("stderr.txt");
  // SDL's video drivers keep some memory to the very end, which a sanitizer build's leak check
  // would report as the window's own.
  const std::string command =
      "env -u TURNSTILE_DATA_DIR SDL_VIDEODRIVER=offscreen SDL_RENDER_DRIVER=software "
      "SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 " +
      environment + " " + TURNSTILE_WINDOW_BINARY + " " + options + " --screenshot " +
      folder.file("shot.png") + " 2> " + errors;
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  platform::Services services;
  return services.readText(errors).value_or("");
}

TEST(Window, WritesTheDevelopmentLogToTheTerminalOnlyWhenVerbose) {
  TempFolder folder;
  const std::string data = "TURNSTILE_DATA_DIR=" + folder.path();
  const std::string quiet = runWindow(folder, data);
  for (const std::string& line :
       {std::string("OnStartup()"), std::string("Downloading"), folder.path()}) {
    EXPECT_EQ(quiet.find(line), std::string::npos) << line << " in:\n" << quiet;
  }
  const std::string verbose = runWindow(folder, data, "--verbose");
  EXPECT_NE(verbose.find("OnStartup()"), std::string::npos) << verbose;
}

TEST(Window, KeepsItsDataOneFolderDeepAndMovesItUpFromTheOldPlace) {
  TempFolder folder;
  const fs::path home = fs::path(folder.path()) / "share";
  const fs::path old = home / "Turnstile" / "Turnstile";
  fs::create_directories(old);
  platform::Services services;
  ASSERT_TRUE(services.writeText((old / "versus.txt").string(), "records of an earlier version"));
  runWindow(folder, "XDG_DATA_HOME=" + home.string());
  const fs::path now = home / "Turnstile";
  EXPECT_EQ(services.readText((now / "versus.txt").string()), "records of an earlier version");
  EXPECT_TRUE(fs::exists(now / "settings.db"));
  EXPECT_FALSE(fs::exists(old)) << "the old folder is gone once empty";
}

// The width and height in a PNG file's header, or zeros.
std::pair<int, int> pngSize(const std::string& path) {
  platform::Services services;
  const std::string bytes = services.readText(path).value_or("");
  if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0) return {0, 0};
  const auto word = [&](std::size_t at) {
    int value = 0;
    for (std::size_t i = 0; i < 4; ++i)
      value = value * 256 + static_cast<unsigned char>(bytes[at + i]);
    return value;
  };
  return {word(16), word(20)};
}

TEST(Window, TakesTheSizeItIsAskedForAndRefusesANonsenseSize) {
  TempFolder folder;
  const std::string data = "TURNSTILE_DATA_DIR=" + folder.path();
  for (const auto& [size, expected] :
       {std::pair<std::string, std::pair<int, int>>{"540x1170", {540, 1170}},
        {"1280x720", {1280, 720}}}) {
    runWindow(folder, data, "--size " + size);
    EXPECT_EQ(pngSize(folder.file("shot.png")), expected) << size;
  }
  for (const char* nonsense : {"540", "x960", "540x", "12x34", "540x960x2", "-540x960"}) {
    const std::string command = std::string("env SDL_VIDEODRIVER=offscreen ") +
                                TURNSTILE_WINDOW_BINARY + " --size " + nonsense + " --screenshot " +
                                folder.file("bad.png") + " 2> /dev/null";
    EXPECT_NE(std::system(command.c_str()), 0) << nonsense;
  }
}

}  // namespace
}  // namespace app

#endif
