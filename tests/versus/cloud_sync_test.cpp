/*
 * Drives the versus controller's record transfers against a bucket held in memory, with time
 * advanced frame by frame. Creating a controller fetches the bucket's records and merges them into
 * the local file; SaveFile starts a two-second wait, after which the bucket is read again, merged
 * with the local records and written back on a condition. The scripted bucket notes the calls and
 * completes them at once or on a thread. In the threaded case a test has to call joinAll before it
 * looks at results.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "cloud/cloud_storage.h"
#include "engine/engine.h"
#include "store/services.h"
#include "store/settings.h"
#include "engine/ui.h"
#include "support/playthrough.h"
#include "versus/versus.h"

namespace game {
namespace {

// A bucket whose transfers end as the test says, at once or on a thread of their own.
class ScriptedCloud final : public platform::CloudStorage {
 public:
  // Both switches have to be set before a controller is created, since its creation already starts
  // a transfer.
  bool succeed = true;
  bool onOtherThread = false;
  // What the bucket holds; nothing: no object yet.
  std::optional<std::string> bucketText;
  struct Transfer {
    std::string from, to;
  };
  std::vector<Transfer> uploads;
  std::vector<std::string> reads;  // the objects read, by downloads and merged uploads
  struct Put {
    std::string to, body;
    platform::PutCondition condition;
  };
  std::vector<Put> puts;

  ~ScriptedCloud() override { joinAll(); }
  // Waits for completions still running; clearing the list lets it be called again. A std::thread
  // destroyed while joinable ends the program, hence the call in the destructor.
  void joinAll() {
    for (std::thread& thread : threads_) thread.join();
    threads_.clear();
  }
  void download(const std::string& objectUrl, const std::string& /*localPath*/,
                platform::TransferCompletion done) override {
    ADD_FAILURE() << "the records are merged into the local file, never downloaded over it: "
                  << objectUrl;
    finish(std::move(done));
  }
  void upload(const std::string& localFileUrl, const std::string& objectUrl,
              platform::TransferCompletion done) override {
    uploads.push_back({localFileUrl, objectUrl});
    finish(std::move(done));
  }
  void fetch(const std::string& objectUrl, platform::FetchCompletion done) override {
    reads.push_back(objectUrl);
    platform::FetchResult result;
    // There are three outcomes: a refusal is failed with a description, a bucket without the
    // object is failed and missing, and a held text is neither. The missing flag lets the caller
    // tell a bucket it may fill from one it could not read.
    result.failed = !succeed || !bucketText;
    result.missing = succeed && !bucketText;
    if (!succeed) result.description = "the bucket said no";
    if (succeed && bucketText) {
      result.body = *bucketText;
      // The version follows the number of puts, so a read before the first put gives v0 and one
      // after it v1.
      result.etag = "v" + std::to_string(puts.size());
    }
    if (onOtherThread) {
      threads_.emplace_back([done = std::move(done), result] { done(result); });
    } else {
      done(result);
    }
  }
  void put(const std::string& objectUrl, std::string body, platform::PutCondition condition,
           platform::TransferCompletion done) override {
    // Noted before the outcome is applied, so refused puts count too. The condition is kept for
    // the tests to inspect and does not affect the result.
    puts.push_back({objectUrl, body, condition});
    if (succeed) bucketText = body;
    finish(std::move(done));
  }

 private:
  void finish(platform::TransferCompletion done) {
    platform::TransferResult result;
    result.failed = !succeed;
    if (!succeed) result.description = "the bucket said no";
    if (onOtherThread) {
      threads_.emplace_back([done = std::move(done), result] { done(result); });
    } else {
      done(result);
    }
  }
  std::vector<std::thread> threads_;
};

// A records file whose entries are all still as a new bucket has them (no record, one that any
// series beats), except those given, each as its four lines.
std::string recordsAfterSeed(const std::vector<std::pair<int, std::string>>& entries) {
  // Builds 20 entries of four lines, joined without a final newline, so files can be compared as
  // exact text.
  std::string text;
  for (int e = 0; e < 20; ++e) {
    std::string entry = "0\n0\n2147483647\n99999.00";
    for (const auto& [number, lines] : entries) {
      if (number == e) entry = lines;
    }
    text += (e ? "\n" : "") + entry;
  }
  return text;
}

// An engine with the scripted bucket and a data folder of its own.
struct CloudWorld {
  CloudWorld() : settings("", services), engine(services, settings, cloud) {
    services.setEchoToStderr(false);
    services.setPersistentDataPath(folder.path());
    cloud.setBucketUrl("https://bucket.example/records");
  }
  // Joined before any member goes: engine is declared after cloud and so destroyed first, and a
  // completion still running on a thread could otherwise reach it.
  ~CloudWorld() { cloud.joinAll(); }
  // A versus controller with the download message of a menu; its creation starts a download.
  versus& createController(platform::GameObject** message = nullptr) {
    platform::GameObject& text = engine.createObject("DownloadText");
    text.addComponent<platform::UiRect>(0.0f, 0.0f, 100.0f, 20.0f);
    text.addComponent<platform::Text>();
    text.setActive(false);
    if (message) *message = &text;
    // The download starts inside addComponent, before downloadText is set on the next line. That
    // works because the message is shown in a later frame, even when the transfer completes at
    // once.
    auto& controller = engine.createObject("Versus").addComponent<versus>();
    controller.downloadText = text.ref();
    return controller;
  }
  void frames(int count) {
    for (int i = 0; i < count; ++i) engine.runFrame(1.0f / 60.0f);
  }
  // takeLogLines hands each line out once, so the lines are gathered in log and the counts cover
  // the world's whole life.
  int logged(const std::string& line) {
    for (std::string& taken : services.takeLogLines()) log.push_back(std::move(taken));
    return static_cast<int>(std::count(log.begin(), log.end(), line));
  }
  // Lines that hold `part`.
  int loggedContaining(const std::string& part) {
    logged("");
    return static_cast<int>(std::count_if(log.begin(), log.end(), [&](const std::string& line) {
      return line.find(part) != std::string::npos;
    }));
  }
  testing_support::TempFolder folder;
  platform::Services services;
  platform::SettingsStore settings;
  ScriptedCloud cloud;
  platform::Engine engine;
  std::vector<std::string> log;
};

TEST(CloudSync, ACompletedDownloadShowsItsMessageForTwoSeconds) {
  for (bool onOtherThread : {false, true}) {
    CloudWorld world;
    world.cloud.onOtherThread = onOtherThread;
    world.cloud.bucketText = recordsAfterSeed({{6, "6\n1\n30\n40.00"}});
    platform::GameObject* message = nullptr;
    world.createController(&message);
    // No frame has run yet, so the checks below show that the completion itself writes the file,
    // while the message waits for a frame.
    world.cloud.joinAll();
    ASSERT_EQ(world.cloud.reads.size(), 1u);
    EXPECT_EQ(world.cloud.reads[0], "https://bucket.example/records/versus.txt");
    EXPECT_EQ(world.services.readText(world.folder.path() + "/versus.txt"), world.cloud.bucketText);
    EXPECT_EQ(world.logged("Downloading"), 1);
    EXPECT_EQ(world.logged(world.folder.path()), 1);
    world.frames(2);
    EXPECT_TRUE(message->activeSelf()) << onOtherThread;
    EXPECT_EQ(message->getComponent<platform::Text>()->text, "Download Complete");
    EXPECT_EQ(world.logged("File downloaded."), 1);
    // 2 + 110 frames are about 1.87 seconds, still inside the two; 12 more make 2.07.
    world.frames(110);
    EXPECT_TRUE(message->activeSelf());
    world.frames(12);
    EXPECT_FALSE(message->activeSelf()) << "gone after two seconds";
  }
}

TEST(CloudSync, AFailedDownloadLeavesNoTrace) {
  CloudWorld world;
  world.cloud.succeed = false;
  platform::GameObject* message = nullptr;
  versus& controller = world.createController(&message);
  world.frames(5);
  EXPECT_FALSE(message->activeSelf());
  EXPECT_FALSE(controller.download);
  EXPECT_EQ(world.logged("File downloaded."), 0);
}

TEST(CloudSync, TheDownloadOfARemovedDuplicateIsDropped) {
  CloudWorld world;
  world.cloud.onOtherThread = true;
  world.cloud.bucketText = recordsAfterSeed({});
  platform::GameObject* first = nullptr;
  platform::GameObject* second = nullptr;
  versus& shared = world.createController(&first);
  world.cloud.joinAll();
  world.frames(3);
  EXPECT_EQ(world.logged("File downloaded."), 1);
  world.createController(&second);  // the next menu's controller removes itself
  world.cloud.joinAll();
  // Only six frames have run in total, far below two seconds, so the first message must still be
  // showing unless the duplicate's completion touched it.
  world.frames(3);
  EXPECT_EQ(versus::_versus, &shared);
  EXPECT_EQ(world.engine.findAllOfType<versus>().size(), 1u);
  EXPECT_EQ(world.cloud.reads.size(), 2u) << "the duplicate still downloads";
  EXPECT_EQ(world.logged("File downloaded."), 1) << "but its completion touches nothing";
  EXPECT_TRUE(first->activeSelf()) << "the shared controller's message is still the first one";
  EXPECT_FALSE(second->activeSelf());
}

TEST(CloudSync, ANewRecordIsUploadedTwoSecondsAfterItWasSaved) {
  for (bool succeed : {true, false}) {
    CloudWorld world;
    world.cloud.succeed = succeed;
    versus& controller = world.createController();
    world.frames(1);
    const std::string path = world.folder.path() + "/versus.txt";
    ASSERT_TRUE(world.services.writeText(path, "an old file"));
    controller.SaveFile();
    EXPECT_EQ(world.logged("Saving File"), 1);
    // 115 frames are about 1.92 seconds and the 10 after them bring 2.08, so the upload starts
    // between the two checks.
    world.frames(115);
    EXPECT_TRUE(world.cloud.puts.empty()) << "not before two seconds";
    world.frames(10);
    world.cloud.joinAll();
    // The bucket holds no records yet: the file goes up as it is, only if there is still none.
    ASSERT_EQ(world.cloud.puts.size(), succeed ? 1u : 0u);
    if (succeed) {
      EXPECT_EQ(world.cloud.puts[0].body, world.services.readText(path).value_or(""));
      EXPECT_EQ(world.cloud.puts[0].to, "https://bucket.example/records/versus.txt");
      EXPECT_EQ(world.cloud.puts[0].condition.kind, platform::PutCondition::Kind::IfAbsent);
    }
    EXPECT_EQ(world.logged("Uploading"), 1);
    EXPECT_EQ(world.logged("Finished uploading..."), succeed ? 1 : 0);
    // When the read before the upload is refused, nothing can be merged and so nothing is put; the
    // log carries the bucket's own description.
    EXPECT_EQ(world.loggedContaining("could not be read first (the bucket said no)"),
              succeed ? 0 : 1);
  }
}

TEST(CloudSync, AnUploadKeepsTheRecordsOthersUploadedSinceTheLastDownload) {
  CloudWorld world;
  versus& controller = world.createController();
  world.frames(1);
  // The last download brought the records of a new bucket. Since then another player set the
  // record of row 4 of the series of three (entry 4); this device now sets the one of row 0.
  const std::string path = world.folder.path() + "/versus.txt";
  ASSERT_TRUE(world.services.writeText(path, recordsAfterSeed({})));
  // Gives the controller the same unset values as the file just written. steps and time point at
  // its own tables, so fill writes into them.
  for (const SeriesRecords& records : controller.recordTables()) {
    records.steps->fill(2147483647);
    records.time->fill(99999.0f);
  }
  world.cloud.bucketText = recordsAfterSeed({{4, "4\n1\n30\n40.00"}});
  // These values become the lines of entry 0: 1, then 12, then the time 9.5 written as 09.50.
  controller.best3[0] = 1;
  controller.steps3[0] = 12;
  controller.time3[0] = 9.5f;
  controller.SaveFile();
  world.frames(125);
  world.cloud.joinAll();
  ASSERT_EQ(world.cloud.puts.size(), 1u);
  // Entry 4 is set only in the bucket and entry 0 only on this device; the put has to carry both,
  // or the other player's record would be lost.
  EXPECT_EQ(world.cloud.puts[0].body,
            recordsAfterSeed({{0, "0\n1\n12\n09.50"}, {4, "4\n1\n30\n40.00"}}));
  EXPECT_EQ(world.cloud.puts[0].condition.kind, platform::PutCondition::Kind::IfMatch);
  // The merged text was read before the first put, so the condition names v0, tying the put to the
  // version it was built from.
  EXPECT_EQ(world.cloud.puts[0].condition.etag, "v0");
  EXPECT_EQ(world.logged("Finished uploading..."), 1);
  EXPECT_EQ(world.services.readText(path).value_or(""), recordsAfterSeed({{0, "0\n1\n12\n09.50"}}))
      << "the local file is left to the next download";
}

}  // namespace
}  // namespace game
