// Many players, one object: every device that sets a record uploads the whole records file to
// the one shared object, merged with what it holds and written only over that version. Devices
// that set records at the same moment race for that object; each loser reads, merges and writes
// again. This plays 2, 8 and 32 devices at once against the real S3 server and says how many
// attempts their uploads needed (the figures in the README come from here; TURNSTILE_DEVICES=64,128
// plays other counts).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/bucket_seed.h"
#include "cloud/s3_storage.h"
#include "support/cloud_waits.h"
#include "support/playthrough.h"
#include "support/real_bucket.h"
#include "support/versus_play.h"
#include "versus/records_file.h"

namespace game {
namespace {

using testing_support::Awaited;
using testing_support::fetchAndWait;
using testing_support::putAndWait;
using testing_support::TempFolder;
using testing_support::writeWholeFile;

using ManyPlayersOnOneObject = testing_support::RealBucket;

// The seeded records with entry `entry` holding a record of `steps` steps and as many seconds.
std::string seededWithRecord(int entry, int steps) {
  const std::string count = std::to_string(steps);
  return testing_support::seededRecordsWith(
      {{entry, std::to_string(entry) + "\n1\n" + count + "\n" + count + ".00"}});
}

// How many devices play at once, round after round: 2, 8 and 32, or the comma-separated counts
// of TURNSTILE_DEVICES for a run by hand.
std::vector<int> deviceCounts() {
  const char* given = std::getenv("TURNSTILE_DEVICES");
  if (given == nullptr || *given == '\0') return {2, 8, 32};
  std::vector<int> counts;
  std::istringstream list(given);
  for (std::string count; std::getline(list, count, ',');) {
    counts.push_back(std::max(1, std::atoi(count.c_str())));
  }
  return counts;
}

TEST_F(ManyPlayersOnOneObject, EveryRecordIsKeptWhenDevicesUploadAtTheSameMoment) {
  for (const int devices : deviceCounts()) {
    SCOPED_TRACE(std::to_string(devices) + " devices");
    const std::string url = object("versus-" + std::to_string(devices) + ".txt");
    platform::S3CloudStorage seeder(credentials());
    ASSERT_TRUE(putAndWait(seeder, url, app::seedRecordsText()).succeeded());

    // Device d sets a record on row d of the twenty; past twenty a second device takes a row
    // again with a better record, which must win there whatever the order of arrival.
    std::vector<std::unique_ptr<platform::S3CloudStorage>> clients;
    std::vector<std::unique_ptr<TempFolder>> folders;
    std::vector<Awaited<platform::TransferResult>> uploads(static_cast<std::size_t>(devices));
    std::vector<int> bestSteps(kRecordEntries, 0);
    for (int d = 0; d < devices; ++d) {
      const int entry = d % kRecordEntries;
      const int steps = 500 - d;
      clients.push_back(std::make_unique<platform::S3CloudStorage>(credentials()));
      folders.push_back(std::make_unique<TempFolder>());
      writeWholeFile(folders.back()->file("versus.txt"), seededWithRecord(entry, steps));
      bestSteps[static_cast<std::size_t>(entry)] = steps;
    }
    const auto started = std::chrono::steady_clock::now();
    for (int d = 0; d < devices; ++d) {
      const auto i = static_cast<std::size_t>(d);
      clients[i]->uploadMerged("file://" + folders[i]->file("versus.txt"), url, mergeRecords,
                               uploads[i].completion());
    }
    std::vector<int> attempts;
    int failed = 0;
    for (auto& upload : uploads) {
      const auto result = upload.wait(std::chrono::seconds(120));
      ASSERT_TRUE(result) << "an upload never completed";
      EXPECT_TRUE(result->succeeded()) << result->description;
      failed += result->succeeded() ? 0 : 1;
      attempts.push_back(result->attempts);
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    std::string expected = app::seedRecordsText();
    for (int entry = 0; entry < kRecordEntries; ++entry) {
      const int steps = bestSteps[static_cast<std::size_t>(entry)];
      if (steps == 0) continue;
      // Entry by entry over the seed: the merge of two files that differ in that entry only.
      expected = mergeRecords(seededWithRecord(entry, steps), expected);
    }
    const platform::FetchResult bucket = fetchAndWait(seeder, url);
    ASSERT_TRUE(bucket.succeeded()) << bucket.description;
    std::vector<std::string> kept = splitRecordLines(bucket.body);
    std::vector<std::string> wanted = splitRecordLines(expected);
    int rowsWanted = 0, rowsKept = 0;
    for (int entry = 0; entry < kRecordEntries; ++entry) {
      const auto best = static_cast<std::size_t>(4 * entry + 2);
      if (bestSteps[static_cast<std::size_t>(entry)] == 0) continue;
      ++rowsWanted;
      rowsKept += best < kept.size() && kept[best] == wanted[best] ? 1 : 0;
    }
    EXPECT_EQ(bucket.body, expected);

    std::sort(attempts.begin(), attempts.end());
    std::printf(
        "[ figures  ] %2d devices: %d of %d rows kept, %d uploads failed; attempts per upload "
        "min %d, median %d, max %d; %.2f s in all\n",
        devices, rowsKept, rowsWanted, failed, attempts.front(), attempts[attempts.size() / 2],
        attempts.back(), seconds);
  }
}

}  // namespace
}  // namespace game
