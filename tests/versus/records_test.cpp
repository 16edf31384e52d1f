/*
 * Drives the real menu against records files placed in a temporary data folder, then checks the
 * versus controller's record arrays, the log and the bytes left on disk. The load tests put a file
 * in place, open the menu, fill the arrays with a sentinel and let the delayed read run, so that
 * untouched fields stand out. The check and save tests begin after that read and either set the
 * totals of a finished series by hand or play one through. A file is four lines for each of twenty
 * entries, and the entries run through the tables for 3, 5, 7 and 9 levels, five rows each.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/bucket_seed.h"
#include "game/grid.h"
#include "support/cloud_waits.h"
#include "support/private_mounts.h"
#include "support/processes_at_once.h"
#include "support/versus_play.h"
#include "versus/versus.h"

namespace game {
namespace {

using testing_support::json;
using testing_support::kOneStepLevel;
using testing_support::LogWatch;
using testing_support::playSeries;
using testing_support::Playthrough;
using testing_support::readFile;
using testing_support::recordsFile;
using testing_support::recordsPath;
using testing_support::seedForRow;
using testing_support::TempFolder;
using testing_support::writeFile;

// Entry e of a file of 80 lines holds 1000 + e, e % 2, 100 + e and e + 0.25 seconds.
std::string countingFile(int lines, const std::string& separator = "\n") {
  std::string text;
  for (int i = 0; i < lines; ++i) {
    const int e = i / 4;
    const std::string values[4] = {std::to_string(1000 + e), std::to_string(e % 2),
                                   std::to_string(100 + e), std::to_string(e) + ".25"};
    text += (i ? separator : "") + values[i % 4];
  }
  return text;
}

// Sets every record field of the shared controller to `value`, to see which ones a read changes.
void fillRecords(versus& series, int value) {
  // The tables hold pointers to the controller's own arrays, so filling through a const reference
  // still changes the controller.
  for (const SeriesRecords& records : series.recordTables()) {
    records.combination->fill(value);
    records.best->fill(value);
    records.steps->fill(value);
    records.time->fill(static_cast<float>(value));
  }
}

// The menu opens, the test prepares the controller, and two seconds later the file is read.
struct MenuRead {
  Playthrough play;
  // Has to stay below play: members are built in declaration order, and this one is initialised
  // from play.
  LogWatch log{play};
  // One frame is enough for the controller to exist but far too short for the delayed read, so a
  // test can still fill the arrays before the file reaches them. Files must be written before the
  // read falls due.
  versus& open() {
    play.run("start\nframes 1");
    return *versus::_versus;
  }
  json readFileNow() {
    // Slightly more than the two-second delay, so the read has happened by the time the state is
    // dumped.
    play.run("wait 2.05");
    return log.dump();
  }
};

// The sentinel -5 occurs nowhere in the counting file, so a field that still holds it was not
// read. Both line endings must give the same numbers, which means a carriage return may not spoil
// a value.
TEST(RecordsLoad, AWholeFileIsReadTwoSecondsAfterTheMenuOpensWithOrWithoutCarriageReturns) {
  for (const std::string separator : {"\n", "\r\n"}) {
    MenuRead menu;
    writeFile(recordsPath(menu.play), countingFile(80, separator));
    versus& series = menu.open();
    fillRecords(series, -5);
    menu.play.run("wait 1.9");
    EXPECT_EQ(series.steps3[0], -5) << "not read before two seconds";
    const json state = menu.readFileNow();
    EXPECT_EQ(state["versus"]["textArray"], 80);
    EXPECT_EQ(state["versus"]["lineNO"], 60);
    for (int e = 0; e < 20; ++e) {
      // Entry e sits in table e / 5 at row e % 5. Entry 8, for example, is table 1, the series of
      // five, at row 3.
      const SeriesRecords records = series.recordTables()[static_cast<std::size_t>(e / 5)];
      const auto row = static_cast<std::size_t>(e % 5);
      EXPECT_EQ((*records.combination)[row], 1000 + e);
      EXPECT_EQ((*records.best)[row], e % 2);
      EXPECT_EQ((*records.steps)[row], 100 + e);
      // Exact comparison works here because a small whole number plus a quarter has an exact float
      // value.
      EXPECT_EQ((*records.time)[row], static_cast<float>(e) + 0.25f);
    }
    EXPECT_TRUE(menu.log.saw("File Exists"));
    EXPECT_TRUE(menu.log.saw("File Loaded..."));
    EXPECT_EQ(state["versus"]["time9"][4], 19.25);
  }
}

TEST(RecordsLoad, AFileOfFiftyLinesFillsTwelveEntriesAndTwoFieldsOfTheThirteenth) {
  MenuRead menu;
  writeFile(recordsPath(menu.play), countingFile(50));
  versus& series = menu.open();
  fillRecords(series, -5);
  menu.readFileNow();
  EXPECT_EQ(series.steps5[4], 109) << "entry 9";
  EXPECT_EQ(series.time7[1], 11.25f) << "entry 11";
  EXPECT_EQ(series.combination7[2], 1012) << "line 48";
  EXPECT_EQ(series.best7[2], 0) << "line 49";
  EXPECT_EQ(series.steps7[2], -5);
  EXPECT_EQ(series.time7[2], -5.0f);
  EXPECT_EQ(series.combination9[4], -5);
  EXPECT_TRUE(
      menu.log.saw("versus.txt ends after 50 lines; the records after it keep their values"));
}

// Pins a difference from the empty file below: with no file the first combination becomes 0 and
// textArray is 1, while with an empty file even that first value stays.
TEST(RecordsLoad, WithoutAFileOnlyTheFirstCombinationValueChanges) {
  MenuRead menu;
  versus& series = menu.open();
  fillRecords(series, 7);
  const json state = menu.readFileNow();
  EXPECT_EQ(series.combination3[0], 0);
  EXPECT_EQ(series.best3[0], 7);
  EXPECT_EQ(series.combination3[1], 7);
  EXPECT_EQ(series.time9[4], 7.0f);
  EXPECT_EQ(state["versus"]["textArray"], 1);
  EXPECT_TRUE(menu.log.saw("No File"));
  EXPECT_FALSE(std::filesystem::exists(recordsPath(menu.play))) << "a read creates no file";
}

TEST(RecordsLoad, AnEmptyFileChangesNothing) {
  MenuRead menu;
  writeFile(recordsPath(menu.play), "");
  versus& series = menu.open();
  fillRecords(series, 7);
  menu.readFileNow();
  EXPECT_EQ(series.combination3[0], 7);
  EXPECT_TRUE(menu.log.saw("File versus.txt does not exist..."));
}

TEST(RecordsLoad, AFileTooLargeToBeARecordsFileChangesNothingAndSaysWhy) {
  MenuRead menu;
  // The first 80 lines are valid on purpose. Had the start of the file been used, combination3[0]
  // would be 1000 instead of the sentinel 7.
  writeFile(recordsPath(menu.play), countingFile(80) + std::string(2 * 1024 * 1024, '\n'));
  versus& series = menu.open();
  fillRecords(series, 7);
  menu.readFileNow();
  EXPECT_EQ(series.combination3[0], 7);
  EXPECT_TRUE(menu.log.saw("The records file " + recordsPath(menu.play) +
                           " cannot be read (it is larger than 1 MiB); the records stay as they "
                           "were"));
}

TEST(RecordsLoad, DamagedLinesReadAsZeroAreLoggedAndTheFileIsLeftAsItWas) {
  MenuRead menu;
  std::vector<std::string> lines = splitRecordLines(countingFile(80));
  // Index 2 is the steps of entry 0, index 7 the time of entry 1 and index 40 the combination of
  // entry 10. The log counts lines from 1, so it names them 3, 8 and 41. The last value is a
  // number, but too large for a 32-bit int.
  lines[2] = "a hundred";
  lines[7] = "7,25";
  lines[40] = "99999999999";
  std::string damaged;
  for (std::size_t i = 0; i < lines.size(); ++i) damaged += (i ? "\n" : "") + lines[i];
  // This becomes an 81st line, past the last entry, and must not disturb the values before it.
  damaged += "\n\x01\xff trailing garbage";
  writeFile(recordsPath(menu.play), damaged);
  versus& series = menu.open();
  fillRecords(series, 7);
  menu.readFileNow();
  EXPECT_EQ(series.steps3[0], 0);
  EXPECT_EQ(series.time3[1], 0.0f);
  EXPECT_EQ(series.combination7[0], 0) << "entry 10";
  EXPECT_EQ(series.best3[0], 0) << "the lines around them still read";
  EXPECT_EQ(series.steps3[1], 101);
  EXPECT_EQ(series.time9[4], 19.25f);
  EXPECT_TRUE(menu.log.saw("versus.txt line 3 is not a number; it reads as 0"));
  EXPECT_TRUE(menu.log.saw("versus.txt line 8 is not a number; it reads as 0"));
  EXPECT_TRUE(menu.log.saw("versus.txt line 41 is not a number; it reads as 0"));
  EXPECT_EQ(readFile(recordsPath(menu.play)), damaged) << "reading never rewrites the file";
}

// The trip to level 3 and back takes only a few frames, so the menu opens again before its first
// read is due. A line position carried over from one read to the next would shift the values,
// which the first and last entries would show.
TEST(RecordsLoad, AMenuOpenedTwiceWithinTwoSecondsStillReadsFromTheTop) {
  MenuRead menu;
  // loadText returns something that tests true when the text is refused, so ASSERT_FALSE means the
  // level was accepted.
  ASSERT_FALSE(menu.play.game().levels().loadText(3, kOneStepLevel));
  writeFile(recordsPath(menu.play), countingFile(80));
  versus& series = menu.open();
  menu.play.run("level 3\nframes 3\nclick home\nframes 2");
  ASSERT_EQ(menu.play.engine().sceneName(), "MainMenu");
  menu.play.run("wait 2.5");
  EXPECT_EQ(series.combination3[0], 1000) << "the second read starts at line 1 as well";
  EXPECT_EQ(series.time3[0], 0.25f);
  EXPECT_EQ(series.steps9[4], 119);
}

// A versus controller with a records file in place, ready for a record check.
struct RecordCheckSetup {
  Playthrough play;
  LogWatch log{play};
  versus* series = nullptr;
  std::string before;
  // The file has to be on disk before the wait ends, since that is when the menu reads it.
  // Afterwards series points at the controller with those records loaded.
  explicit RecordCheckSetup(const std::string& file) {
    before = file;
    writeFile(recordsPath(play), file);
    play.run("start\nframes 1\nwait 2.05");  // the menu reads the file
    series = versus::_versus;
  }
  // Stands in for playing a series: it sets the totals a finished one leaves and runs the check
  // directly. The row counts from 0, whereas the settings keys count from 1, so row 3 of five
  // levels is stored under Best5Steps4.
  void finish(int turns, int row, int steps, float timer) {
    series->turns = turns;
    series->combinations = row;
    series->steps = steps;
    series->timer = timer;
    series->RecordCheck();
  }
};

TEST(RecordCheck, FewerStepsAndLessTimeSetTheRecordSaveTheFileAndUploadIt) {
  // Row 3 of the series of five is entry 8.
  RecordCheckSetup check(recordsFile({{8, "8\n1\n130\n100.00"}}));
  ASSERT_EQ(check.series->steps5[3], 130);
  check.finish(5, 3, 120, 95.25f);
  EXPECT_EQ(check.series->best5[3], 1);
  EXPECT_EQ(check.series->steps5[3], 120);
  EXPECT_EQ(check.series->time5[3], 95.25f);
  EXPECT_TRUE(check.series->win);
  EXPECT_EQ(readFile(recordsPath(check.play)), recordsFile({{8, "8\n1\n120\n95.25"}}));
  const json state = check.log.dump();
  EXPECT_EQ(state["settings"]["Best5Steps4"], 120);
  EXPECT_EQ(state["settings"]["Best5Time4"], 95.25);
  EXPECT_EQ(state["settings"]["EverPlayed"], 1);
  const std::vector<std::string> expected = {"95.25", "Recording", "Recorded", "Saving File"};
  const std::vector<std::string>& lines = check.log.lines();
  // The four lines must follow one another directly in this order: the rounded time is logged
  // first and the save comes last.
  EXPECT_TRUE(std::search(lines.begin(), lines.end(), expected.begin(), expected.end()) !=
              lines.end());
  EXPECT_FALSE(check.log.saw("Uploading"));
  check.play.run("wait 2.05");
  EXPECT_TRUE(check.log.saw("Uploading")) << "two seconds after the save";
  EXPECT_TRUE(check.log.saw("no cloud bucket is configured")) << "the offline client's failure";
}

// A record falls only when steps and time are both strictly lower, so a tie in either keeps it.
// The last case has fewer steps, but 99.996 rounds to 100.00 before the comparison and so ties.
// The player's own result is stored in the settings every time, while EverPlayed stays absent.
TEST(RecordCheck, ResultsThatDoNotBeatTheRecordChangeNothingButThePlayersOwnResult) {
  struct Case {
    const char* what;
    int steps;
    float timer;
  };
  const Case cases[] = {{"the same steps and time", 130, 100.0f},
                        {"fewer steps but more time", 120, 100.5f},
                        {"less time but more steps", 131, 90.0f},
                        {"a time that rounds to the record's", 125, 99.996f}};
  for (const Case& c : cases) {
    const std::string file = recordsFile({{8, "8\n1\n130\n100.00"}});
    RecordCheckSetup check(file);
    check.finish(5, 3, c.steps, c.timer);
    EXPECT_FALSE(check.series->win) << c.what;
    EXPECT_EQ(check.series->steps5[3], 130) << c.what;
    EXPECT_EQ(readFile(recordsPath(check.play)), file) << c.what;
    const json state = check.log.dump();
    EXPECT_EQ(state["settings"]["Best5Steps4"], c.steps) << c.what;
    EXPECT_FLOAT_EQ(state["settings"]["Best5Time4"].get<float>(), roundToHundredths(c.timer))
        << c.what;
    EXPECT_FALSE(state["settings"].contains("EverPlayed")) << c.what;
  }
}

// Nothing can be strictly below zero steps and zero seconds, so an all-zero row stands even
// against a result of zero.
TEST(RecordCheck, RecordsThatAreAllZeroCanNeverBeBeaten) {
  RecordCheckSetup check(recordsFile());
  check.finish(3, 0, 0, 0.0f);
  EXPECT_FALSE(check.series->win);
  EXPECT_EQ(check.series->best3[0], 0);
}

TEST(RecordCheck, AnUnknownSeriesLengthOnlyRoundsTheTime) {
  RecordCheckSetup check(recordsFile());
  // There is no table for four levels. The nearest float to 1.005 lies just below it, so the time
  // is expected to round down to 1.00.
  check.finish(4, 0, 10, 1.005f);
  EXPECT_EQ(check.series->timer, 1.0f);
  const json state = check.log.dump();
  for (const auto& [key, value] : state["settings"].items()) {
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(key.rfind("Best", 0), std::string::npos) << key;
  }
}

TEST(RecordsSave, AllZeroRecordsAreSavedAsFourLinesTwentyTimes) {
  // The content does not matter, but a file must exist: without one a save writes nothing, as the
  // next test shows.
  RecordCheckSetup check("anything");
  fillRecords(*check.series, 0);
  check.series->SaveFile();
  std::string expected;
  for (int e = 0; e < 20; ++e) expected += std::string(e ? "\n" : "") + "0\n0\n0\n00.00";
  EXPECT_EQ(readFile(recordsPath(check.play)), expected);
}

TEST(RecordsSave, WithoutAFileNothingIsWrittenOrUploaded) {
  Playthrough play;
  LogWatch log(play);
  play.run("start\nframes 1");
  versus::_versus->SaveFile();
  // Longer than the two seconds between a save and its upload, so an upload that had been
  // scheduled would show in the log.
  play.run("wait 2.5");
  EXPECT_FALSE(std::filesystem::exists(recordsPath(play)));
  const json state = log.dump();
  EXPECT_FALSE(state["settings"].contains("EverPlayed"));
  EXPECT_TRUE(log.saw("No File"));
  EXPECT_FALSE(log.saw("Uploading"));
}

TEST(RecordsSave, TheFileIsReplacedWholeWithNoTemporaryLeftBehind) {
  RecordCheckSetup check(recordsFile({{8, "8\n1\n130\n100.00"}}));
  check.finish(5, 3, 120, 95.25f);
  std::vector<std::string> names;
  for (const auto& entry :
       std::filesystem::directory_iterator(check.play.game().services().persistentDataPath())) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"versus.txt"});
}

TEST(RecordsSave, TwoCopiesOfTheGameOnOneDataFolderEachSettingARecordKeepBoth) {
  // Two copies of the game on one data folder, as two windows: both read the records two
  // seconds after their menus open, then each sets the record of another row. The one that
  // saves last must not write the other's record away with what it read before it.
  const auto data = std::make_shared<TempFolder>();
  writeFile(data->file("versus.txt"), app::seedRecordsText());
  const int rows[2] = {1, 3};
  const auto setARecord = [&](int row) {
    // The row is captured by value because this inner function runs after setARecord has returned
    // and its parameter is gone. The shared folder is captured by reference and outlives both
    // runs.
    return [&, row](const std::function<void()>& together) -> std::string {
      Playthrough play(data, {});
      LogWatch log(play);
      for (int level : {row, row + 10, row + 20}) {
        if (play.game().levels().loadText(level, kOneStepLevel)) return "no level";
      }
      play.run("start\nframes 1\nwait 2.05");
      // Neither copy may go on before both have read the file; otherwise the second could read the
      // first one's record, and the test would no longer cover a save based on old data.
      together();  // both have read the records
      play.run("click vs.on");
      seedForRow(play, row);
      play.run("click best3");
      testing_support::ChildChecks check;
      check.expect(playSeries(play, log).size() == 3u, "the series was not played");
      check.expect(log.saw("Saving File"), "no record was saved");
      return check.failures();
    };
  };
  const std::vector<std::string> answers =
      testing_support::runAtOnce({setARecord(rows[0]), setARecord(rows[1])});
  const std::vector<std::string> lines = splitRecordLines(readFile(data->file("versus.txt")));
  ASSERT_EQ(lines.size(), 80u);
  for (int w = 0; w < 2; ++w) {
    SCOPED_TRACE("the copy that played row " + std::to_string(rows[w]));
    EXPECT_EQ(answers[static_cast<std::size_t>(w)], "");
    const auto entry = static_cast<std::size_t>(4 * rows[w]);
    EXPECT_EQ(lines[entry + 1], "1");
    EXPECT_EQ(lines[entry + 2], "3");
  }
}

TEST(RecordsSave, TheFirstMenuRemovesWhatAKilledSaveOrDownloadLeftBehind) {
  Playthrough play;
  const TempFolder& data = play.dataFolder();
  writeFile(data.file("versus.txt"), recordsFile());
  // Both names extend versus.txt with a suffix. They must be gone after a single frame, well
  // before the delayed read, and the records file itself must remain.
  for (const char* stale : {"versus.txt.tmp.4242.0", "versus.txt.download-Ab12Cd"}) {
    writeFile(data.file(stale), "half a file");
  }
  play.run("start\nframes 1");
  EXPECT_EQ(testing_support::filesIn(data.path()), std::vector<std::string>{"versus.txt"});
}

TEST(RecordCheck, ASeriesThatBeatsItsRowsRecordShowsTheWinMessageAndSavesIt) {
  // Row 2 of the series of three is entry 2: a record of 10 steps in 1000 seconds.
  Playthrough play;
  for (int level : {2, 12, 22}) ASSERT_FALSE(play.game().levels().loadText(level, kOneStepLevel));
  LogWatch log(play);
  writeFile(recordsPath(play), recordsFile({{2, "2\n1\n10\n1000.00"}}));
  play.run("start\nframes 1\nwait 2.05\nclick vs.on");
  // The seed is set right before the click because the click draws the row; any draw in between
  // could lead to another row, whose levels have no text loaded here.
  seedForRow(play, 2);
  play.run("click best3");
  const json panel = log.dump();
  EXPECT_TRUE(panel["panels"]["History"]);
  EXPECT_EQ(panel["versus"]["recordSteps"], "10");
  EXPECT_EQ(panel["versus"]["recordTime"], "1000");
  play.run("click vs.play");
  EXPECT_EQ(playSeries(play, log).size(), 3u);
  const json end = log.dump();
  EXPECT_TRUE(play.level()->winText->activeSelf());
  EXPECT_FALSE(play.level()->loseText->activeSelf());
  const float timer = end["versus"]["timer"].get<float>();
  // Only entry 2 may differ from the starting file: three steps and the series time, written with
  // the same formatting as a save.
  EXPECT_EQ(readFile(recordsPath(play)), recordsFile({{2, "2\n1\n3\n" + formatTime(timer)}}));
  EXPECT_EQ(end["settings"]["Best3Steps3"], 3);
  EXPECT_EQ(end["settings"]["EverPlayed"], 1);
}

}  // namespace
}  // namespace game
