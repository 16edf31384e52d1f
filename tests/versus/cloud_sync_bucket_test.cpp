// The records shared through a real S3 bucket, played headless: a new record goes up two seconds
// after it is saved, two devices that set records at the same moment both keep them, and a first
// start whose download is slow reads the records at the next menu start.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/bucket_seed.h"
#include "game/grid.h"
#include "cloud/s3_storage.h"
#include "support/bucket_play.h"
#include "support/cloud_waits.h"
#include "support/device_run.h"
#include "support/local_servers.h"
#include "support/real_bucket.h"
#include "support/slow_link.h"
#include "support/versus_play.h"
#include "versus/records_file.h"
#include "versus/versus.h"

namespace game {
namespace {

using testing_support::DeviceRun;
using testing_support::downloadMessageShown;
using testing_support::fetchAndWait;
using testing_support::json;
using testing_support::kOneStepLevel;
using testing_support::LogWatch;
using testing_support::playSeries;
using testing_support::Playthrough;
using testing_support::playUntil;
using testing_support::readFile;
using testing_support::recordsPath;
using testing_support::seededRecordsWith;
using testing_support::seedForRow;

// The file system's number for the file at `path`: a file replaced by a rename gets a new one.
ino_t fileNumber(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

class RecordsOnARealBucket : public testing_support::RealBucket {
 protected:
  void SetUp() override {
    RealBucket::SetUp();
    if (HasFatalFailure()) return;
    platform::S3CloudStorage client(credentials());
    std::string message;
    ASSERT_EQ(app::seedBucket(client, bucketUrl(), message), app::SeedOutcome::Seeded) << message;
  }

  std::string bucketText() {
    platform::S3CloudStorage client(credentials());
    const platform::FetchResult read = fetchAndWait(client, object("versus.txt"));
    EXPECT_TRUE(read.succeeded()) << read.description;
    return read.body;
  }
};

// A player on the bucket whose first menu has downloaded and read the records; the levels of
// row `row` of the series of three are one step each.
struct Device {
  Device(const platform::CloudConfig& cloud, int row) : play(cloud), log(play), row(row) {
    for (int level : {row, row + 10, row + 20}) {
      EXPECT_FALSE(play.game().levels().loadText(level, kOneStepLevel));
    }
  }
  void openMenu() {
    play.run("start");
    EXPECT_TRUE(playUntil(play, [this] { return downloadMessageShown(play); }));
    play.run("wait 2.05");
    EXPECT_TRUE(log.saw("File Exists"));
    EXPECT_EQ(versus::_versus->steps3[static_cast<std::size_t>(row)], 2147483647);
  }
  // Plays the row's series of three to its end; answers the series' time.
  float playTheSeries() {
    play.run("click vs.on");
    seedForRow(play, row);
    play.run("click best3");
    EXPECT_EQ(playSeries(play, log).size(), 3u);
    EXPECT_TRUE(log.saw("Saving File"));
    return log.dump()["versus"]["timer"].get<float>();
  }
  Playthrough play;
  LogWatch log;
  int row;
};

// Plays the series of three on row 2 (one step a level) on a device that holds the records of
// an earlier download, until two seconds after the record it sets; answers the series' time.
float setARecordOnRowTwo(Playthrough& play, LogWatch& log) {
  for (int level : {2, 12, 22}) EXPECT_FALSE(play.game().levels().loadText(level, kOneStepLevel));
  testing_support::writeFile(recordsPath(play), app::seedRecordsText());
  play.run("start\nframes 1\nwait 2.05\nclick vs.on");
  seedForRow(play, 2);
  play.run("click best3");
  EXPECT_EQ(playSeries(play, log).size(), 3u);
  const float timer = log.dump()["versus"]["timer"].get<float>();
  play.run("wait 2.05");
  return timer;
}

TEST_F(RecordsOnARealBucket, ANewRecordIsUploadedTwoSecondsAfterItIsSavedAndTheBucketHoldsIt) {
  Device device(config(), 1);
  device.openMenu();
  const float timer = device.playTheSeries();
  device.play.run("wait 1.9");
  EXPECT_FALSE(device.log.saw("Uploading")) << "not before two seconds";
  device.play.run("wait 0.15");
  EXPECT_TRUE(device.log.saw("Uploading"));
  EXPECT_TRUE(playUntil(device.play, [&] { return device.log.saw("Finished uploading..."); }));

  const std::string expected = seededRecordsWith({{1, "0\n1\n3\n" + formatTime(timer)}});
  EXPECT_EQ(readFile(recordsPath(device.play)), expected);
  EXPECT_EQ(bucketText(), expected);
  for (const std::string& line : device.log.lines()) {
    EXPECT_EQ(line.find(secret()), std::string::npos) << line;
  }
}

TEST_F(RecordsOnARealBucket, HomeTappedRightAfterARecordKeepsItHereAndInTheBucket) {
  // The menu that Home opens downloads the bucket's records while the record still waits for
  // its upload: the download must not take it away, nor the upload send the bucket's old
  // records back.
  Device device(config(), 4);
  device.openMenu();
  const float timer = device.playTheSeries();
  device.play.run("wait 0.5\nclick vswin.home\nrealtime 6");
  EXPECT_EQ(device.play.engine().sceneName(), "MainMenu");
  const std::string expected = seededRecordsWith({{4, "0\n1\n3\n" + formatTime(timer)}});
  EXPECT_EQ(readFile(recordsPath(device.play)), expected);
  EXPECT_EQ(bucketText(), expected);
  EXPECT_EQ(versus::_versus->steps3[4], 3) << "and the menu read it back";
  EXPECT_TRUE(device.log.saw("Finished uploading..."));
}

TEST_F(RecordsOnARealBucket, ARecordSetWhileTheBucketIsDownReachesItAtTheNextStart) {
  const auto data = std::make_shared<testing_support::TempFolder>();
  float timer = 0.0f;
  {
    // The bucket cannot be reached: the download fails, the records are the ones of an earlier
    // download, and the upload after the record fails.
    platform::CloudConfig down = config();
    down.bucketUrl = "http://127.0.0.1:" + std::to_string(testing_support::closedPort()) + "/b";
    Playthrough play(data, down);
    LogWatch log(play);
    timer = setARecordOnRowTwo(play, log);
    EXPECT_TRUE(playUntil(play, [&] {
      const std::vector<std::string>& lines = log.lines();
      return std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.rfind("upload to", 0) == 0 && line.find("failed") != std::string::npos;
      });
    }));
  }
  // The next start of the game, with the bucket up again.
  Playthrough play(data, config());
  LogWatch log(play);
  const std::string expected = seededRecordsWith({{2, "0\n1\n3\n" + formatTime(timer)}});
  play.run("start");
  EXPECT_TRUE(playUntil(
      play, [&] { return log.saw("Finished uploading..."); }, 20.0));
  play.run("wait 2.05");
  EXPECT_EQ(readFile(recordsPath(play)), expected);
  EXPECT_EQ(bucketText(), expected);
  EXPECT_EQ(versus::_versus->steps3[2], 3);
}

TEST_F(RecordsOnARealBucket, AFailedUploadIsLoggedWithoutTheSecretAndTheLocalRecordStays) {
  struct Case {
    const char* name;
    platform::CloudConfig cloud;
    const char* logged;  // part of the failure's description
  };
  platform::CloudConfig wrongSecret = config();
  wrongSecret.credentials.secretKey = "wrong-" + secret();
  platform::CloudConfig serverDown = config();
  {
    // A port that nothing listens on: the link's, once it is gone.
    testing_support::SlowLink gone(testing_support::SlowLink::portOf(bucketUrl()),
                                   std::chrono::milliseconds(0));
    serverDown.bucketUrl = gone.through(bucketUrl());
  }
  const Case cases[] = {{"wrong secret", wrongSecret, "HTTP 403"},
                        {"server down", serverDown, "failed: "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Playthrough play(c.cloud);
    LogWatch log(play);
    // This start's download fails.
    const float timer = setARecordOnRowTwo(play, log);
    ASSERT_TRUE(log.saw("Uploading"));
    std::string failure;
    EXPECT_TRUE(playUntil(play, [&] {
      for (const std::string& line : log.lines()) {
        if (line.find("upload") != std::string::npos && line.find(c.logged) != std::string::npos) {
          failure = line;
        }
      }
      return !failure.empty();
    }));
    EXPECT_FALSE(log.saw("Finished uploading..."));
    EXPECT_FALSE(log.saw("File downloaded."));
    for (const std::string& line : log.lines()) {
      EXPECT_EQ(line.find(secret()), std::string::npos) << line;
      EXPECT_EQ(line.find(c.cloud.credentials.secretKey), std::string::npos) << line;
    }
    EXPECT_EQ(readFile(recordsPath(play)),
              seededRecordsWith({{2, "0\n1\n3\n" + formatTime(timer)}}));
    EXPECT_EQ(bucketText(), app::seedRecordsText());
  }
}

TEST_F(RecordsOnARealBucket, TwoDevicesSettingRecordsOnDifferentRowsAtOnceBothKeepThem) {
  // Two devices download the same records, each sets the record of another row of the series
  // of three, and both upload at the same moment, two seconds after their saves.
  testing_support::TempFolder shared;
  const std::string level = shared.file("one-step.txt");
  testing_support::writeFile(level, kOneStepLevel);
  const std::string conf = "bucket_url = " + bucketUrl() + "\nregion = " + credentials().region +
                           "\naccess_key = " + credentials().accessKey +
                           "\nsecret_key = " + secret() + "\n";
  testing_support::TempFolder firstFolder, secondFolder;
  DeviceRun devices[2];
  const int rows[2] = {1, 3};
  for (int d = 0; d < 2; ++d) {
    const testing_support::TempFolder& folder = d == 0 ? firstFolder : secondFolder;
    const std::string confPath = folder.file("cloud.conf");
    testing_support::writeFile(confPath, conf);
    chmod(confPath.c_str(), 0600);
    // The download and the read two seconds after the menu opened, then the series at once.
    const std::string script = testing_support::seriesOfThreeScript(level, rows[d], 2.5, 4);
    devices[d].folder = folder.path();
    devices[d].script = shared.file("device" + std::to_string(d) + ".txt");
    testing_support::writeFile(devices[d].script, script);
  }
  std::thread firstRun([&] { devices[0].run(); });
  std::thread secondRun([&] { devices[1].run(); });
  firstRun.join();
  secondRun.join();

  std::string both = app::seedRecordsText();
  std::vector<std::pair<int, std::string>> records;
  for (int d = 0; d < 2; ++d) {
    SCOPED_TRACE("device " + std::to_string(d));
    const DeviceRun& device = devices[d];
    EXPECT_EQ(device.status, 0);
    EXPECT_TRUE(device.logged("File downloaded."));
    EXPECT_TRUE(device.logged("Saving File"));
    EXPECT_TRUE(device.logged("Uploading"));
    EXPECT_TRUE(device.logged("Finished uploading...")) << ::testing::PrintToString(device.log);
    for (const std::string& line : device.log) {
      EXPECT_EQ(line.find(secret()), std::string::npos) << line;
    }
    ASSERT_FALSE(device.last.is_null());
    const float timer = device.last["versus"]["timer"].get<float>();
    records.push_back({rows[d], "0\n1\n3\n" + formatTime(timer)});
  }
  EXPECT_EQ(bucketText(), seededRecordsWith(records));
}

TEST_F(RecordsOnARealBucket, AFirstStartWhoseDownloadIsSlowReadsTheRecordsAtTheNextMenuStart) {
  // The bucket answers three seconds late: the read two seconds after the menu opens finds no
  // file yet.
  testing_support::SlowLink link(testing_support::SlowLink::portOf(bucketUrl()),
                                 std::chrono::milliseconds(3000));
  platform::CloudConfig slow = config();
  slow.bucketUrl = link.through(bucketUrl());
  Playthrough play(slow);
  LogWatch log(play);
  play.run("start\nwait 2.1");
  EXPECT_TRUE(log.saw("No File"));
  EXPECT_FALSE(downloadMessageShown(play));
  EXPECT_NE(versus::_versus->steps3[0], 2147483647) << "nothing read";

  EXPECT_TRUE(playUntil(play, [&] { return downloadMessageShown(play); }));
  EXPECT_TRUE(log.saw("File downloaded."));
  EXPECT_EQ(readFile(recordsPath(play)), app::seedRecordsText());
  EXPECT_NE(versus::_versus->steps3[0], 2147483647) << "read only at the next menu start";

  // The next menu start reads them; its own download (slow again) shows no message.
  const ino_t firstFile = fileNumber(recordsPath(play));
  play.run("wait 2.1\nscene MainMenu\nframes 1\nwait 2.1");
  EXPECT_TRUE(log.saw("File Exists"));
  EXPECT_EQ(versus::_versus->steps3[0], 2147483647);
  EXPECT_EQ(versus::_versus->time9[4], 99999.0f);
  const auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE(playUntil(
      play, [&] { return downloadMessageShown(play); }, 4.0));
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::seconds(4));
  EXPECT_NE(fileNumber(recordsPath(play)), firstFile) << "the second download did replace it";
  const std::vector<std::string> lines = log.lines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Downloading"), 2);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "File downloaded."), 1)
      << "the second menu's download completes for a removed controller";
}

}  // namespace
}  // namespace game
