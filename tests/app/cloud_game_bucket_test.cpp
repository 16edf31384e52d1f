// The game and its tools against a real S3 bucket: seeding a new bucket, and the download of
// the records at the start of the main menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "app/bucket_seed.h"
#include "engine/object.h"
#include "cloud/s3_storage.h"
#include "engine/ui.h"
#include "support/bucket_play.h"
#include "support/cloud_waits.h"
#include "support/playthrough.h"
#include "support/real_bucket.h"
#include "versus/versus.h"

namespace app {
namespace {

using testing_support::downloadMessageShown;
using testing_support::fetchAndWait;
using testing_support::filesIn;
using testing_support::Playthrough;
using testing_support::playUntil;
using testing_support::putAndWait;
using testing_support::readWholeFile;
using testing_support::writeWholeFile;

using GameOnARealBucket = testing_support::RealBucket;

// Runs a command and answers what it printed (both streams) and its exit status.
std::pair<std::string, int> runCommand(const std::string& command) {
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return {"", -1};
  std::string output;
  char buffer[512];
  while (std::fgets(buffer, sizeof(buffer), pipe) != nullptr) output += buffer;
  const int status = pclose(pipe);
  return {output, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

TEST_F(GameOnARealBucket, TheSeedingToolWritesAnEmptyBucketOnceAndNeverOverwrites) {
  const std::string command = std::string(TURNSTILE_SEED_BINARY) + " --bucket " + bucketUrl();
  const auto [firstOutput, firstStatus] = runCommand(command);
  EXPECT_EQ(firstStatus, 0) << firstOutput;
  EXPECT_NE(firstOutput.find("seeded"), std::string::npos) << firstOutput;
  platform::S3CloudStorage client(credentials());
  EXPECT_EQ(fetchAndWait(client, object("versus.txt")).body, seedRecordsText());

  ASSERT_TRUE(putAndWait(client, object("versus.txt"), "records of real players").succeeded());
  const auto [secondOutput, secondStatus] = runCommand(command);
  EXPECT_EQ(secondStatus, 0) << secondOutput;
  EXPECT_NE(secondOutput.find("already exists"), std::string::npos) << secondOutput;
  EXPECT_EQ(fetchAndWait(client, object("versus.txt")).body, "records of real players");
  EXPECT_EQ(firstOutput.find(secret()), std::string::npos);
  EXPECT_EQ(secondOutput.find(secret()), std::string::npos);
}

TEST_F(GameOnARealBucket, TheMenuStartDownloadsTheRecordsAndSaysSo) {
  std::string message;
  platform::S3CloudStorage client(credentials());
  ASSERT_EQ(seedBucket(client, bucketUrl(), message), SeedOutcome::Seeded) << message;
  Playthrough player(config());
  player.run("start");

  EXPECT_TRUE(playUntil(player, [&] { return downloadMessageShown(player); }));
  EXPECT_EQ(readWholeFile(player.dataFolder().file("versus.txt")), seedRecordsText());
  EXPECT_EQ(filesIn(player.dataFolder().path()), std::vector<std::string>{"versus.txt"});
  // Shown for two seconds, then gone.
  player.run("wait 2.1");
  EXPECT_FALSE(downloadMessageShown(player));
  const std::vector<std::string> log = player.game().services().takeLogLines();
  EXPECT_NE(std::find(log.begin(), log.end(), "File downloaded."), log.end());
  for (const std::string& line : log) EXPECT_EQ(line.find(secret()), std::string::npos) << line;
}

TEST_F(GameOnARealBucket, ARefusedDownloadShowsNothingLeavesNoFileAndSaysWhyInTheLog) {
  std::string message;
  platform::S3CloudStorage client(credentials());
  ASSERT_EQ(seedBucket(client, bucketUrl(), message), SeedOutcome::Seeded) << message;
  // An object larger than a records file can be, written with curl's own client.
  testing_support::TempFolder scratch;
  writeWholeFile(scratch.file("big.txt"),
                 std::string(platform::CloudStorage::kMaxObjectBytes + 1, 'b'));
  ASSERT_TRUE(putWithCurl("big/versus.txt", scratch.file("big.txt")));
  platform::CloudConfig wrong = config();
  wrong.credentials.secretKey = "wrong-" + secret();
  platform::CloudConfig big = config();
  big.bucketUrl = bucketUrl() + "/big";
  struct Case {
    const char* name;
    platform::CloudConfig cloud;
    const char* reason;  // in the one line of the development log
  };
  const Case cases[] = {{"a wrong secret", wrong, "HTTP 403"},
                        {"an object over the bound", big, "larger than 65536 bytes"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Playthrough player(c.cloud);
    player.run("start");
    // However long the game waits, the refusal shows nothing.
    for (int second = 0; second < 3; ++second) {
      player.run("wait 1");
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      EXPECT_FALSE(downloadMessageShown(player));
    }
    // The refusal's line in the development log comes when the bucket has answered, which on a
    // busy machine may be later than that: the log is gathered until it is there, and over a
    // moment more, in which a second line would come too.
    std::vector<std::string> log;
    const auto gather = [&] {
      const std::vector<std::string> lines = player.game().services().takeLogLines();
      log.insert(log.end(), lines.begin(), lines.end());
      return std::any_of(log.begin(), log.end(), [](const std::string& line) {
        return line.find("download of") != std::string::npos;
      });
    };
    EXPECT_TRUE(playUntil(player, gather, 30.0)) << "the refusal was never logged";
    player.run("wait 1");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    gather();
    EXPECT_FALSE(downloadMessageShown(player));
    EXPECT_TRUE(filesIn(player.dataFolder().path()).empty());
    EXPECT_EQ(std::find(log.begin(), log.end(), "File downloaded."), log.end());
    std::vector<std::string> said;
    for (const std::string& line : log) {
      EXPECT_EQ(line.find(secret()), std::string::npos) << line;
      EXPECT_EQ(line.find(c.cloud.credentials.secretKey), std::string::npos) << line;
      if (line.find("download of") != std::string::npos) said.push_back(line);
    }
    ASSERT_EQ(said.size(), 1u) << ::testing::PrintToString(log);
    EXPECT_NE(said[0].find(c.reason), std::string::npos) << said[0];
  }
}

}  // namespace
}  // namespace app
