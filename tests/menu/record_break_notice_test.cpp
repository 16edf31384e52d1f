/*
 * Checks the notice that tells a player their series record has been beaten, and the reset of the
 * series when the menu starts. The player's own results come from the settings, while the shared
 * records are written into the running versus object after the start and before the menu compares
 * the two at 1.5 seconds. The tests therefore stop the clock on either side of that moment. A hit
 * sets Break and the message, writes to the log and sends the banner sliding into view.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "menu/main_manager.h"
#include "menu/notice_animation.h"
#include "support/versus_play.h"
#include "versus/versus.h"

namespace game {
namespace {

using testing_support::json;
using testing_support::LogWatch;
using testing_support::Playthrough;

// One comparison of the player's results with the shared records. The settings go in before the
// start, and sharedRecords runs after it, once the versus object is there to be changed.
struct NoticeCase {
  const char* what;
  const char* settings;                        // the player's own results
  std::function<void(versus&)> sharedRecords;  // the records as the controller holds them
  const char* message;                         // "" for none
  std::vector<std::string> logged;             // lines logged on a hit, in order
};

TEST(RecordBreakNotice, TellsOfTheFirstRowOnWhichASharedRecordBeatsThePlayer) {
  const NoticeCase cases[] = {
      {"a record with fewer steps and less time",
       "EverPlayed=1 Best3Steps1=100 Best3Time1=60.0",
       [](versus& v) {
         // The settings number rows from 1 and the arrays from 0, so Best3Steps1 is compared with
         // steps3[0].
         v.steps3[0] = 90;
         v.time3[0] = 55.5f;
       },
       "Someone has successfully break your Best of 3 Record",
       {"100", "60"}},
      {"the same steps and time is no hit",
       "EverPlayed=1 Best3Steps1=100 Best3Time1=60.0",
       [](versus& v) {
         // Equal values must not count, so the comparison has to be strict.
         v.steps3[0] = 100;
         v.time3[0] = 60.0f;
       },
       "",
       {}},
      {"a record with more steps is no hit",
       "EverPlayed=1 Best3Steps1=100 Best3Time1=60.0",
       [](versus& v) {
         // Less time does not make up for a single step more.
         v.steps3[0] = 101;
         v.time3[0] = 50.0f;
       },
       "",
       {}},
      {"five comes before nine",
       "EverPlayed=1 Best5Steps2=100 Best5Time2=60.0 Best9Steps5=100 Best9Time5=60.0",
       [](versus& v) {
         // Both series hold a hit, at row 2 of five and row 5 of nine, but only the first found is
         // told. The logged values are those of row 1 of five, which has no settings here and so
         // reads 0 and 0.
         v.steps5[1] = 90;
         v.time5[1] = 55.5f;
         v.steps9[4] = 90;
         v.time9[4] = 55.5f;
       },
       "Someone has successfully break your Best of 5 Record",
       {"0", "0"}},
      {"a hit on the fourth row of seven logs the first row's keys",
       "EverPlayed=1 Best7Steps1=11 Best7Time1=22.5 Best7Steps4=100 Best7Time4=60.0",
       [](versus& v) {
         // Rows 1 to 3 must be passed over: the player has 11 steps against 50 in row 1, and 0
         // against 50 in rows 2 and 3, which are not set. Row 4 is the first hit, with 90 against
         // 100 steps and 55.5 against 60 seconds.
         v.steps7.fill(50);  // row 1: the player needed fewer steps
         v.time7.fill(20.0f);
         v.steps7[3] = 90;
         v.time7[3] = 55.5f;
       },
       "Someone has successfully break your Best of 7 Record",
       {"11", "22.5"}},
      {"nothing without a records file ever saved",
       "EverPlayed=0 Best3Steps1=100 Best3Time1=60.0",
       [](versus& v) {
         // The same numbers as in the first case, so EverPlayed=0 alone is what holds the notice
         // back.
         v.steps3[0] = 90;
         v.time3[0] = 55.5f;
       },
       "",
       {}},
  };
  for (const NoticeCase& c : cases) {
    Playthrough play;
    LogWatch log(play);
    play.run(std::string("settings ") + c.settings + "\nstart\nframes 1");
    c.sharedRecords(*versus::_versus);
    log.lines();  // what the start logged
    // The two waits add up to 1.55 seconds and enclose the check at 1.5, so a notice that comes
    // early fails as surely as one that comes late.
    play.run("wait 1.4");
    EXPECT_FALSE(log.dump()["menu"]["Break"]) << c.what << ": not before 1.5 seconds";
    play.run("wait 0.15");
    const json state = log.dump();
    const bool hit = *c.message != '\0';
    EXPECT_EQ(state["menu"]["recordBreakText"], c.message) << c.what;
    EXPECT_EQ(state["menu"]["Break"], hit) << c.what;
    if (hit) {
      const std::vector<std::string>& lines = log.lines();
      // Looks for the expected lines as one unbroken run in this order; other lines may come
      // before or after it.
      EXPECT_TRUE(std::search(lines.begin(), lines.end(), c.logged.begin(), c.logged.end()) !=
                  lines.end())
          << c.what;
    }
  }
}

TEST(RecordBreakNotice, TheBannerSlidesIntoViewOnceBreakIsSet) {
  Playthrough play;
  play.run("settings EverPlayed=1 Best3Steps1=100 Best3Time1=60.0\nstart\nframes 1");
  versus::_versus->steps3[0] = 90;
  versus::_versus->time3[0] = 55.5f;
  platform::GameObject* banner = play.engine().find("RecordBreak");
  ASSERT_NE(banner, nullptr);
  // Reads the position anew on each call, so the same lambda serves before, during and after the
  // slide.
  const auto top = [&] { return banner->getComponent<platform::UiRect>()->y; };
  const auto textTop = [&] {
    return play.engine().find("RecordBreakText")->getComponent<platform::UiRect>()->y;
  };
  const float textBelowBanner = textTop() - top();
  // y grows downwards, so a bottom edge below zero puts the whole banner above the canvas.
  EXPECT_LT(top() + banner->getComponent<platform::UiRect>()->h, 0.0f) << "out of sight";
  // Just after the check at 1.5 seconds the slide is under way; one second later it must have
  // ended exactly at its resting place.
  play.run("wait 1.6");
  const float sliding = top();
  play.run("wait 1");
  EXPECT_GT(top(), sliding) << "it moves down";
  EXPECT_EQ(top(), 10.0f) << "and rests at its place under the top edge";
  EXPECT_EQ(textTop() - top(), textBelowBanner) << "the message moves with it";
}

TEST(RecordBreakNotice, TheMenuStartUpResetsTheSeriesAtOnce) {
  Playthrough play;
  play.run("start\nframes 1");
  // The reference is taken before the scene is loaded again and read after it, so the series
  // object has to outlive the menu that is replaced.
  versus& series = *versus::_versus;
  // Values that differ from the reset state, so a field left untouched by the new start would
  // show.
  series.steps = 12;
  series.win = true;
  series.levelLoad = 3;
  series.lineNO = 60;
  play.run("scene MainMenu\nframes 2");  // the load, then the new menu's start
  EXPECT_EQ(series.steps, 0);
  EXPECT_FALSE(series.win);
  EXPECT_EQ(series.levelLoad, 0);
  EXPECT_EQ(series.lineNO, 0);
  EXPECT_NE(series.recordScreen.get(), nullptr) << "the menu's panels were looked up";
  EXPECT_NE(series.recordSteps.get(), nullptr);
  EXPECT_NE(series.recordTime.get(), nullptr);
  EXPECT_NE(series.loadScreen.get(), nullptr);
}

}  // namespace
}  // namespace game
