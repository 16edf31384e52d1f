// The S3 client against a real S3 server (Ceph's RADOS Gateway on 127.0.0.1, started for the
// test run): the server checks the signatures, the payload hashes and the conditions.
#include "cloud/s3_storage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/cloud_waits.h"
#include "support/playthrough.h"
#include "support/real_bucket.h"
#include "support/slow_link.h"

namespace platform {
namespace {

using testing_support::Awaited;
using testing_support::downloadAndWait;
using testing_support::fetchAndWait;
using testing_support::filesIn;
using testing_support::putAndWait;
using testing_support::readWholeFile;
using testing_support::TempFolder;
using testing_support::unionOfLines;
using testing_support::uploadAndWait;
using testing_support::writeWholeFile;

using S3ClientOnARealBucket = testing_support::RealBucket;

TEST_F(S3ClientOnARealBucket, TheRightSecretIsAcceptedAndAWrongOneRefusedWith403) {
  S3CloudStorage client(credentials());
  ASSERT_TRUE(putAndWait(client, object("versus.txt"), "shared records").succeeded());
  const FetchResult read = fetchAndWait(client, object("versus.txt"));
  ASSERT_TRUE(read.succeeded()) << read.description;
  EXPECT_EQ(read.body, "shared records");

  CloudCredentials wrongSecret = credentials();
  wrongSecret.secretKey = "not-the-secret-" + credentials().secretKey.substr(0, 8);
  CloudCredentials wrongKey = credentials();
  wrongKey.accessKey = "NOSUCHACCESSKEY";
  CloudCredentials none;  // unsigned requests
  struct Case {
    const char* name;
    CloudCredentials credentials;
  };
  const Case cases[] = {
      {"wrong secret", wrongSecret}, {"unknown key", wrongKey}, {"no keys", none}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    S3CloudStorage refused(c.credentials);
    TempFolder folder;
    const std::string records = folder.file("versus.txt");
    writeWholeFile(records, "local records");

    const TransferResult download = downloadAndWait(refused, object("versus.txt"), records);
    const FetchResult fetched = fetchAndWait(refused, object("versus.txt"));
    const TransferResult put = putAndWait(refused, object("versus.txt"), "overwritten");
    const TransferResult upload = uploadAndWait(refused, "file://" + records, object("versus.txt"));

    for (const TransferResult* result :
         {&download, static_cast<const TransferResult*>(&fetched), &put, &upload}) {
      EXPECT_TRUE(result->failed);
      EXPECT_EQ(result->httpStatus, 403) << result->description;
      EXPECT_NE(result->description.find("HTTP 403"), std::string::npos) << result->description;
      EXPECT_EQ(result->description.find(credentials().secretKey), std::string::npos);
      EXPECT_EQ(result->description.find(wrongSecret.secretKey), std::string::npos);
    }
    EXPECT_FALSE(fetched.missing);
    EXPECT_EQ(readWholeFile(records), "local records");
    EXPECT_EQ(filesIn(folder.path()), std::vector<std::string>{"versus.txt"});
  }
  EXPECT_EQ(fetchAndWait(client, object("versus.txt")).body, "shared records");
}

TEST_F(S3ClientOnARealBucket, AnUploadedFileDownloadsByteForByte) {
  S3CloudStorage client(credentials());
  TempFolder sender, receiver;
  std::string text;
  for (int line = 0; line < 80; ++line) text += std::to_string(line * 7919) + "\r\n\t ";
  text += std::string("\0\xff end", 6);
  writeWholeFile(sender.file("versus.txt"), text);
  writeWholeFile(receiver.file("versus.txt"), "older records");

  const TransferResult up =
      uploadAndWait(client, "file://" + sender.file("versus.txt"), object("versus.txt"));
  ASSERT_TRUE(up.succeeded()) << up.description;
  const TransferResult down =
      downloadAndWait(client, object("versus.txt"), receiver.file("versus.txt"));
  ASSERT_TRUE(down.succeeded()) << down.description;
  EXPECT_EQ(readWholeFile(receiver.file("versus.txt")), text);

  // A new upload replaces the object, and the next download the file.
  writeWholeFile(sender.file("versus.txt"), "second");
  ASSERT_TRUE(uploadAndWait(client, "file://" + sender.file("versus.txt"), object("versus.txt"))
                  .succeeded());
  ASSERT_TRUE(
      downloadAndWait(client, object("versus.txt"), receiver.file("versus.txt")).succeeded());
  EXPECT_EQ(readWholeFile(receiver.file("versus.txt")), "second");
  EXPECT_EQ(filesIn(receiver.path()), std::vector<std::string>{"versus.txt"});
}

TEST_F(S3ClientOnARealBucket, ConditionalPutsWriteOnlyOverTheVersionTheyWereMadeFor) {
  S3CloudStorage client(credentials());
  const std::string url = object("versus.txt");

  const TransferResult first = putAndWait(client, url, "one", PutCondition::ifAbsent());
  EXPECT_TRUE(first.succeeded()) << first.description;
  const TransferResult again = putAndWait(client, url, "two", PutCondition::ifAbsent());
  EXPECT_TRUE(again.failed);
  EXPECT_EQ(again.httpStatus, 412) << again.description;

  const FetchResult one = fetchAndWait(client, url);
  ASSERT_TRUE(one.succeeded());
  EXPECT_EQ(one.body, "one");
  ASSERT_FALSE(one.etag.empty());
  EXPECT_EQ(one.etag.find('"'), std::string::npos);

  const TransferResult matched = putAndWait(client, url, "three", PutCondition::ifMatch(one.etag));
  EXPECT_TRUE(matched.succeeded()) << matched.description;
  const TransferResult stale = putAndWait(client, url, "four", PutCondition::ifMatch(one.etag));
  EXPECT_TRUE(stale.failed);
  EXPECT_EQ(stale.httpStatus, 412) << stale.description;

  const FetchResult three = fetchAndWait(client, url);
  EXPECT_EQ(three.body, "three");
  EXPECT_NE(three.etag, one.etag);
}

TEST_F(S3ClientOnARealBucket, AMissingObjectLeavesTheLocalFileAsItWas) {
  S3CloudStorage client(credentials());
  TempFolder folder;
  writeWholeFile(folder.file("versus.txt"), "local records");

  const TransferResult download =
      downloadAndWait(client, object("versus.txt"), folder.file("versus.txt"));
  EXPECT_TRUE(download.failed);
  EXPECT_EQ(download.httpStatus, 404);
  EXPECT_NE(download.description.find("NoSuchKey"), std::string::npos) << download.description;
  EXPECT_EQ(readWholeFile(folder.file("versus.txt")), "local records");
  EXPECT_EQ(filesIn(folder.path()), std::vector<std::string>{"versus.txt"});

  const FetchResult fetched = fetchAndWait(client, object("versus.txt"));
  EXPECT_TRUE(fetched.missing);
}

TEST_F(S3ClientOnARealBucket, AnObjectOverTheBoundIsNeitherDownloadedNorMergedOver) {
  TempFolder folder;
  const std::string big = folder.file("big.txt");
  writeWholeFile(big, std::string(CloudStorage::kMaxObjectBytes + 1, 'g'));
  ASSERT_TRUE(putWithCurl("versus.txt", big));
  S3CloudStorage client(credentials());
  TempFolder player;
  const std::string records = player.file("versus.txt");
  writeWholeFile(records, "local records");

  const TransferResult download = downloadAndWait(client, object("versus.txt"), records);
  EXPECT_TRUE(download.failed);
  EXPECT_NE(download.description.find("larger than 65536 bytes"), std::string::npos)
      << download.description;
  EXPECT_EQ(readWholeFile(records), "local records");
  EXPECT_EQ(filesIn(player.path()), std::vector<std::string>{"versus.txt"});

  Awaited<TransferResult> merged;
  client.uploadMerged(
      "file://" + records, object("versus.txt"),
      [](const std::string&, const std::string& local) { return local; }, merged.completion());
  const auto result = merged.wait();
  ASSERT_TRUE(result);
  EXPECT_TRUE(result->failed);
  // Nothing was written over it: it is still too large to download.
  EXPECT_NE(downloadAndWait(client, object("versus.txt"), records).description.find("larger than"),
            std::string::npos);
  EXPECT_EQ(readWholeFile(records), "local records");
}

TEST_F(S3ClientOnARealBucket, ASlowAnswerWithinTheTimeoutStillReplacesTheFileAndAfterItFails) {
  S3CloudStorage direct(credentials());
  ASSERT_TRUE(putAndWait(direct, object("versus.txt"), "shared records").succeeded());
  testing_support::SlowLink link(testing_support::SlowLink::portOf(bucketUrl()),
                                 std::chrono::milliseconds(1500));
  TempFolder folder;
  const std::string records = folder.file("versus.txt");

  S3Timeouts patient;
  patient.transferMilliseconds = 10000;
  S3CloudStorage client(credentials(), patient);
  const auto started = std::chrono::steady_clock::now();
  const TransferResult slow = downloadAndWait(client, link.through(object("versus.txt")), records);
  EXPECT_TRUE(slow.succeeded()) << slow.description;
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(1400));
  EXPECT_EQ(readWholeFile(records), "shared records");

  ASSERT_TRUE(putAndWait(direct, object("versus.txt"), "newer records").succeeded());
  S3Timeouts impatient;
  impatient.transferMilliseconds = 500;
  S3CloudStorage hasty(credentials(), impatient);
  const TransferResult late = downloadAndWait(hasty, link.through(object("versus.txt")), records);
  EXPECT_TRUE(late.failed);
  EXPECT_NE(late.description.find("timed out"), std::string::npos) << late.description;
  EXPECT_EQ(readWholeFile(records), "shared records");
  EXPECT_EQ(filesIn(folder.path()), std::vector<std::string>{"versus.txt"});
}

TEST_F(S3ClientOnARealBucket, MergedUploadsFromTwoDevicesAtTheSameMomentKeepBoth) {
  // Two devices, each with its own client and file, upload together round after round; the
  // loser of each race is refused (412, or 500 from this gateway) and merges again.
  S3CloudStorage first(credentials()), second(credentials());
  TempFolder firstFolder, secondFolder;
  std::vector<std::string> expected;
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::string firstLine = "first " + std::to_string(round);
    const std::string secondLine = "second " + std::to_string(round);
    writeWholeFile(firstFolder.file("versus.txt"), firstLine + "\n");
    writeWholeFile(secondFolder.file("versus.txt"), secondLine + "\n");
    Awaited<TransferResult> firstDone, secondDone;
    first.uploadMerged("file://" + firstFolder.file("versus.txt"), object("versus.txt"),
                       unionOfLines, firstDone.completion());
    second.uploadMerged("file://" + secondFolder.file("versus.txt"), object("versus.txt"),
                        unionOfLines, secondDone.completion());
    const auto firstResult = firstDone.wait();
    const auto secondResult = secondDone.wait();
    ASSERT_TRUE(firstResult && secondResult);
    EXPECT_TRUE(firstResult->succeeded()) << firstResult->description;
    EXPECT_TRUE(secondResult->succeeded()) << secondResult->description;
    expected.push_back(firstLine);
    expected.push_back(secondLine);
    const FetchResult bucket = fetchAndWait(first, object("versus.txt"));
    for (const std::string& line : expected) {
      EXPECT_NE(bucket.body.find(line + "\n"), std::string::npos) << line << " in\n" << bucket.body;
    }
  }
}

}  // namespace
}  // namespace platform
