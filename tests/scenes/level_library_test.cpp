// Tests of the level library: which entries of the level folder become levels, and how the ones
// that cannot are reported.
#include "scenes/level_library.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "store/services.h"
#include "support/playthrough.h"

namespace game {
namespace {

namespace fs = std::filesystem;
using testing_support::TempFolder;

// Binary mode writes the bytes exactly as given, which the byte order mark and the size limit
// cases rely on. The stream closes when the function returns, so the text is on disk before
// loadFolder reads it.
void writeFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

TEST(LevelLibrary, EntriesThatAreNotSaneLevelFilesCostOnlyTheirOwnLevelWithOneLineEach) {
  TempFolder folder;
  const std::string level = "#####\n#1.E#\n#####\n";
  writeFile(folder.file("level-00.txt"), level);
  // A UTF-8 byte order mark ahead of a sound map must not spoil it: level 6 is expected among the
  // loaded numbers.
  writeFile(folder.file("level-06.txt"), "\xef\xbb\xbf" + level);
  // Each of these once hung or swamped every start of the game.
  ASSERT_EQ(mkfifo(folder.file("level-01.txt").c_str(), 0600), 0);
  // Reading this device never reaches an end, so a loader that reads first and checks the size
  // afterwards would not return.
  fs::create_symlink("/dev/zero", folder.file("level-02.txt"));
  // The map is sound and 18 bytes long, so the file is exactly 18 bytes over the limit and only
  // its size can be the reason for refusal.
  writeFile(folder.file("level-03.txt"),
            level + std::string(platform::Services::kTextFileLimit, '\n'));
  fs::create_directory(folder.file("level-04.txt"));
  // The link leads to the FIFO of level 1, and the same reason is expected for both: what counts
  // is what the link points at.
  fs::create_symlink(folder.file("level-01.txt"), folder.file("level-07.txt"));
  // A name that is not a level's is passed over in silence; a log line for it would break the
  // count of five below.
  writeFile(folder.file("notes.txt"), "not a level");

  platform::Services services;
  services.setEchoToStderr(false);
  LevelLibrary library;
  library.loadFolder(folder.path(), services);
  EXPECT_EQ(library.numbers(), (std::vector<int>{0, 6}));

  struct Refused {
    int number;
    const char* reason;
  };
  const Refused refused[] = {
      {1, "it is a FIFO, not a regular file"}, {2, "it is a device, not a regular file"},
      {3, "it is larger than 1 MiB"},          {4, "it is a folder"},
      {7, "it is a FIFO, not a regular file"},
  };
  std::vector<std::string> lines = services.takeLogLines();
  // Five lines in all, and each of the five different messages found among them, together prove
  // exactly one line per refused entry. Their order is left open here.
  ASSERT_EQ(lines.size(), std::size(refused));
  for (const Refused& r : refused) {
    const std::string file = folder.file("level-0" + std::to_string(r.number) + ".txt");
    const std::string expected = file + ": cannot read the file: " + r.reason;
    EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << expected;
    EXPECT_NE(library.problem(r.number).find(expected), std::string::npos)
        << library.problem(r.number);
    EXPECT_EQ(library.level(r.number), nullptr);
  }
}

TEST(LevelLibrary, TwoFilesForOneNumberAreAnErrorNamingBothAndTheOrderIsTheNames) {
  TempFolder folder;
  const std::string level = "#####\n#1.E#\n#####\n";
  // Written out of order: the folder's own order must not decide anything.
  writeFile(folder.file("level-8.txt"), "#####\n#1?E#\n#####\n");
  writeFile(folder.file("level-001.txt"), level);
  // This map is broken too, yet no map error is expected for it: the clash over number 1 is the
  // one thing reported.
  writeFile(folder.file("level-1.txt"), "#####\n#1?E#\n#####\n");
  writeFile(folder.file("level-01.txt"), level);
  writeFile(folder.file("level-3.txt"), "#####\n#1?E#\n#####\n");
  writeFile(folder.file("level-07.txt"), level);
  // Both files for 7 hold the same sound map, and the level is still refused; neither is picked
  // over the other.
  writeFile(folder.file("level-7.txt"), level);
  writeFile(folder.file("level-02.txt"), level);

  platform::Services services;
  services.setEchoToStderr(false);
  LevelLibrary library;
  library.loadFolder(folder.path(), services);
  EXPECT_EQ(library.numbers(), (std::vector<int>{2}));
  // Line and column count from 1: in "#####\n#1?E#\n" the '?' is the third character of the second
  // line, hence 2:3.
  const std::string broken = ":2:3: unknown map character '?' (the legend is #.~E1234+-| and a-z)";
  // Lines come by level number, 1, 3, 7, 8, although plain text order would put level-07 before
  // level-3. Within one number the names are in text order: the first opens the line and the
  // others follow.
  const std::vector<std::string> expected = {
      folder.file("level-001.txt") + ": " + folder.file("level-01.txt") + " and " +
          folder.file("level-1.txt") +
          " name the same level; it is not offered until only one file does",
      folder.file("level-3.txt") + broken,
      folder.file("level-07.txt") + ": " + folder.file("level-7.txt") +
          " names the same level; it is not offered until only one file does",
      folder.file("level-8.txt") + broken,
  };
  EXPECT_EQ(services.takeLogLines(), expected);
  EXPECT_NE(library.problem(1).find(expected[0]), std::string::npos) << library.problem(1);
  EXPECT_NE(library.problem(7).find(expected[2]), std::string::npos) << library.problem(7);
}

TEST(LevelLibrary, AFolderThatCannotBeReadIsOneLogLine) {
  TempFolder folder;
  platform::Services services;
  services.setEchoToStderr(false);
  LevelLibrary library;
  // Nothing creates "missing" inside the temporary folder, so the path is sure not to exist.
  library.loadFolder(folder.file("missing"), services);
  EXPECT_TRUE(library.numbers().empty());
  const std::vector<std::string> lines = services.takeLogLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("Cannot read the level folder " + folder.file("missing")),
            std::string::npos)
      << lines[0];
}

}  // namespace
}  // namespace game
