// The game and its tools against a real S3 bucket: seeding a new bucket, and the download of
// the records at the start of the main menu.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "app/bucket_seed.h"
#include "platform/object.h"
#include "platform/s3_storage.h"
#include "platform/ui.h"
#include "support/cloud_waits.h"
#include "support/playthrough.h"
#include "support/real_bucket.h"
#include "versus/versus.h"

namespace app {
namespace {

using testing_support::fetchAndWait;
using testing_support::filesIn;
using testing_support::Playthrough;
using testing_support::putAndWait;
using testing_support::readWholeFile;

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

// The versus controller's download message, if it is on screen.
bool downloadMessageShown() {
  game::versus* controller = game::versus::_versus;
  if (controller == nullptr) return false;
  platform::GameObject* message = controller->downloadText.get();
  if (message == nullptr || !message->activeInHierarchy()) return false;
  const auto* text = message->getComponent<platform::Text>();
  return text != nullptr && text->text == "Download Complete";
}

// Plays frames until `done` holds, for at most `seconds` of wall-clock time (the transfers run
// in real time, beside the game's fixed frame time).
template <class Condition>
bool playUntil(Playthrough& player, Condition done, double seconds = 20.0) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    player.frames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

TEST_F(GameOnARealBucket, TheMenuStartDownloadsTheRecordsAndSaysSo) {
  std::string message;
  platform::S3CloudStorage client(credentials());
  ASSERT_EQ(seedBucket(client, bucketUrl(), message), SeedOutcome::Seeded) << message;
  Playthrough player(config());
  player.run("start");

  EXPECT_TRUE(playUntil(player, [&] { return downloadMessageShown(); }));
  EXPECT_EQ(readWholeFile(player.dataFolder().file("versus.txt")), seedRecordsText());
  EXPECT_EQ(filesIn(player.dataFolder().path()), std::vector<std::string>{"versus.txt"});
  // Shown for two seconds, then gone.
  player.run("wait 2.1");
  EXPECT_FALSE(downloadMessageShown());
  const std::vector<std::string> log = player.game().services().takeLogLines();
  EXPECT_NE(std::find(log.begin(), log.end(), "File downloaded."), log.end());
  for (const std::string& line : log) EXPECT_EQ(line.find(secret()), std::string::npos) << line;
}

TEST_F(GameOnARealBucket, ARefusedDownloadShowsNothingAndLeavesNoFile) {
  std::string message;
  platform::S3CloudStorage client(credentials());
  ASSERT_EQ(seedBucket(client, bucketUrl(), message), SeedOutcome::Seeded) << message;
  platform::CloudConfig wrong = config();
  wrong.credentials.secretKey = "wrong-" + secret();
  Playthrough player(wrong);
  player.run("start");

  // However long the game waits, the refusal shows nothing.
  for (int second = 0; second < 3; ++second) {
    player.run("wait 1");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(downloadMessageShown());
  }
  EXPECT_TRUE(filesIn(player.dataFolder().path()).empty());
  const std::vector<std::string> log = player.game().services().takeLogLines();
  EXPECT_EQ(std::find(log.begin(), log.end(), "File downloaded."), log.end());
  for (const std::string& line : log) {
    EXPECT_EQ(line.find(secret()), std::string::npos) << line;
    EXPECT_EQ(line.find(wrong.credentials.secretKey), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace app
