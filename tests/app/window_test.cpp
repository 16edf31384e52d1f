// The desktop window's command line, run in its screenshot mode under SDL's offscreen driver:
// what it writes to the terminal, and where it keeps the player's data.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/services.h"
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

}  // namespace
}  // namespace app

#endif
