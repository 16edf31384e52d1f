// The S3 client against the faults a bucket can have: a scripted server on 127.0.0.1 answers
// with errors, answers cut short, answers that never come and bodies without end. The signing
// itself is checked against a real S3 server (s3_storage_bucket_test.cpp).
#include "cloud/s3_storage.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/cloud_waits.h"
#include "support/fault_http_server.h"
#include "support/local_servers.h"
#include "support/playthrough.h"

namespace platform {
namespace {

using testing_support::Awaited;
using testing_support::closedPort;
using testing_support::downloadAndWait;
using testing_support::FaultHttpServer;
using testing_support::filesIn;
using testing_support::putAndWait;
using testing_support::readWholeFile;
using testing_support::TempFolder;
using testing_support::unionOfLines;
using testing_support::UntrustedTlsServer;
using testing_support::writeWholeFile;
using Clock = std::chrono::steady_clock;

constexpr const char* kAccessKey = "TESTACCESSKEY";
constexpr const char* kSecret = "secret-that-must-never-be-seen-0123456789";
constexpr const char* kOldRecords = "old records\n";

CloudCredentials testCredentials() {
  CloudCredentials credentials;
  credentials.region = "us-east-1";
  credentials.accessKey = kAccessKey;
  credentials.secretKey = kSecret;
  return credentials;
}

S3Timeouts shortTimeouts() {
  S3Timeouts timeouts;
  timeouts.connectMilliseconds = 2000;
  timeouts.transferMilliseconds = 1500;
  timeouts.retryWaits = {std::chrono::milliseconds(1), std::chrono::milliseconds(4)};
  return timeouts;
}

TEST(S3Client, ASuccessfulDownloadReplacesTheLocalFileAndSignsTheRequest) {
  TempFolder folder;
  const std::string records = folder.file("versus.txt");
  writeWholeFile(records, kOldRecords);
  FaultHttpServer server({FaultHttpServer::status(200, "new records", {"ETag: \"abc\""})});
  S3CloudStorage client(testCredentials(), shortTimeouts());

  const TransferResult result = downloadAndWait(client, server.url("/b/versus.txt"), records);

  EXPECT_TRUE(result.succeeded()) << result.description;
  EXPECT_EQ(readWholeFile(records), "new records");
  EXPECT_EQ(filesIn(folder.path()), std::vector<std::string>{"versus.txt"});
  const auto requests = server.received();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].path, "/b/versus.txt");
  // The hash of the empty payload, and a version 4 signature that names it and the key.
  EXPECT_EQ(requests[0].header("x-amz-content-sha256"),
            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  const std::string authorization = requests[0].header("Authorization");
  EXPECT_EQ(authorization.rfind("AWS4-HMAC-SHA256 Credential=TESTACCESSKEY/", 0), 0u)
      << authorization;
  EXPECT_NE(authorization.find("/us-east-1/s3/aws4_request"), std::string::npos);
  EXPECT_NE(authorization.find("x-amz-content-sha256"), std::string::npos);
  EXPECT_EQ(requests[0].head.find(kSecret), std::string::npos);
}

TEST(S3Client, AFailedDownloadLeavesTheLocalFileAsItWasWhateverWentWrong) {
  struct Case {
    const char* name;
    std::vector<FaultHttpServer::Answer> script;
    int status;               // the status the result reports
    const char* description;  // part of the description
  };
  const std::string bigBody(CloudStorage::kMaxObjectBytes + 1, 'z');
  const Case cases[] = {
      {"server error",
       {FaultHttpServer::s3Error(500, "InternalError")},
       500,
       "HTTP 500 (InternalError)"},
      {"refused signature",
       {FaultHttpServer::s3Error(403, "SignatureDoesNotMatch")},
       403,
       "HTTP 403 (SignatureDoesNotMatch)"},
      {"missing object", {FaultHttpServer::s3Error(404, "NoSuchKey")}, 404, "HTTP 404"},
      {"body cut short", {FaultHttpServer::cutShort(100, 10)}, 200, "failed"},
      {"announced too large", {FaultHttpServer::status(200, bigBody)}, 200, "larger than 65536"},
      {"chunked without end", {FaultHttpServer::endless()}, 200, "larger than 65536"},
      {"no answer", {FaultHttpServer::hangs()}, 0, "timed out"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const std::string records = folder.file("versus.txt");
    writeWholeFile(records, kOldRecords);
    FaultHttpServer server(c.script);
    S3CloudStorage client(testCredentials(), shortTimeouts());

    const TransferResult result = downloadAndWait(client, server.url("/b/versus.txt"), records);

    EXPECT_TRUE(result.failed);
    EXPECT_FALSE(result.cancelled);
    EXPECT_EQ(result.httpStatus, c.status);
    EXPECT_NE(result.description.find(c.description), std::string::npos) << result.description;
    EXPECT_EQ(result.description.find(kSecret), std::string::npos);
    EXPECT_EQ(readWholeFile(records), kOldRecords);
    EXPECT_EQ(filesIn(folder.path()), std::vector<std::string>{"versus.txt"})
        << "no temporary file is left behind";
  }
}

TEST(S3Client, ADownloadFromAServerThatIsDownFailsAndCreatesNoFile) {
  TempFolder folder;
  const std::string records = folder.file("versus.txt");
  S3CloudStorage client(testCredentials(), shortTimeouts());
  const std::string url = "http://127.0.0.1:" + std::to_string(closedPort()) + "/b/versus.txt";

  const TransferResult result = downloadAndWait(client, url, records);

  EXPECT_TRUE(result.failed);
  EXPECT_EQ(result.httpStatus, 0);
  EXPECT_NE(result.description.find("download of " + url + " failed"), std::string::npos)
      << result.description;
  EXPECT_TRUE(filesIn(folder.path()).empty());
}

TEST(S3Client, FailedUploadsSayWhatWentWrongWithoutTheSecret) {
  struct Case {
    const char* name;
    FaultHttpServer::Answer answer;
    int status;
    const char* description;
  };
  const Case cases[] = {
      {"server error", FaultHttpServer::s3Error(500, "InternalError"), 500,
       "HTTP 500 (InternalError)"},
      {"refused signature", FaultHttpServer::s3Error(403, "SignatureDoesNotMatch"), 403,
       "HTTP 403 (SignatureDoesNotMatch)"},
      {"no answer", FaultHttpServer::hangs(), 0, "timed out"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const std::string records = folder.file("versus.txt");
    writeWholeFile(records, kOldRecords);
    FaultHttpServer server({c.answer});
    S3CloudStorage client(testCredentials(), shortTimeouts());
    Awaited<TransferResult> done;

    client.upload("file://" + records, server.url("/b/versus.txt"), done.completion());
    const auto result = done.wait();

    ASSERT_TRUE(result);
    EXPECT_TRUE(result->failed);
    EXPECT_EQ(result->httpStatus, c.status);
    EXPECT_NE(result->description.find(c.description), std::string::npos) << result->description;
    EXPECT_EQ(result->description.find(kSecret), std::string::npos);
    EXPECT_EQ(readWholeFile(records), kOldRecords);
    const auto requests = server.received();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "PUT");
    EXPECT_EQ(requests[0].body, kOldRecords);
    // The signed hash is the payload's, so the bucket can check what arrived.
    EXPECT_EQ(requests[0].header("x-amz-content-sha256"),
              "2b8f18c1a86749f3d821bfc03d75facbe8671208d2729a38bca66d4d8aec64eb");
  }
}

TEST(S3Client, UploadsOfMissingOrOversizedLocalFilesFailBeforeAnyRequest) {
  TempFolder folder;
  writeWholeFile(folder.file("big.txt"), std::string(CloudStorage::kMaxObjectBytes + 1, 'b'));
  FaultHttpServer server({FaultHttpServer::status(200)});
  S3CloudStorage client(testCredentials(), shortTimeouts());
  const std::string cases[] = {"file://" + folder.file("missing.txt"),
                               "file://" + folder.file("big.txt"), folder.file("big.txt")};
  for (const std::string& local : cases) {
    SCOPED_TRACE(local);
    Awaited<TransferResult> done;
    client.upload(local, server.url("/b/versus.txt"), done.completion());
    const auto result = done.wait();
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->failed);
  }
  const TransferResult tooBig = putAndWait(client, server.url("/b/versus.txt"),
                                           std::string(CloudStorage::kMaxObjectBytes + 1, 'b'));
  EXPECT_TRUE(tooBig.failed);
  EXPECT_NE(tooBig.description.find("larger than"), std::string::npos);
  EXPECT_TRUE(server.received().empty());
}

TEST(S3Client, ConditionalPutsSendTheirHeaders) {
  FaultHttpServer server({FaultHttpServer::status(200)});
  S3CloudStorage client(testCredentials(), shortTimeouts());
  EXPECT_TRUE(putAndWait(client, server.url("/b/o"), "1", PutCondition::ifAbsent()).succeeded());
  EXPECT_TRUE(
      putAndWait(client, server.url("/b/o"), "2", PutCondition::ifMatch("abc")).succeeded());
  EXPECT_TRUE(putAndWait(client, server.url("/b/o"), "3").succeeded());
  const auto requests = server.received();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].header("If-None-Match"), "*");
  EXPECT_EQ(requests[0].header("If-Match"), "");
  // Sent without quotes: the gateways measured compare the bare tag.
  EXPECT_EQ(requests[1].header("If-Match"), "abc");
  EXPECT_EQ(requests[1].header("If-None-Match"), "");
  EXPECT_EQ(requests[2].header("If-Match"), "");
  EXPECT_EQ(requests[2].header("If-None-Match"), "");
}

TEST(S3Client, FetchReadsTheBodyAndTheTagWithoutQuotes) {
  FaultHttpServer server({FaultHttpServer::status(200, "text", {"ETag: \"d41d8\""}),
                          FaultHttpServer::s3Error(404, "NoSuchKey")});
  S3CloudStorage client(testCredentials(), shortTimeouts());
  Awaited<FetchResult> first, second;
  client.fetch(server.url("/b/o"), first.completion());
  client.fetch(server.url("/b/o"), second.completion());
  const auto found = first.wait();
  const auto missing = second.wait();
  ASSERT_TRUE(found && missing);
  EXPECT_TRUE(found->succeeded());
  EXPECT_EQ(found->body, "text");
  EXPECT_EQ(found->etag, "d41d8");
  EXPECT_TRUE(missing->failed);
  EXPECT_TRUE(missing->missing);
  EXPECT_EQ(missing->etag, "");
}

TEST(S3Client, PlainHttpBeyondThisMachineAndUrlsWithPasswordsAreRefused) {
  TempFolder folder;
  const std::string records = folder.file("versus.txt");
  writeWholeFile(records, kOldRecords);
  S3CloudStorage client(testCredentials(), shortTimeouts());
  const char* urls[] = {"http://example.com/b/versus.txt",
                        "https://user:password@example.com/b/versus.txt",
                        "ftp://127.0.0.1/b/versus.txt"};
  for (const char* url : urls) {
    SCOPED_TRACE(url);
    const auto started = Clock::now();
    const TransferResult result = downloadAndWait(client, url, records);
    EXPECT_TRUE(result.failed);
    EXPECT_NE(result.description.find("refused"), std::string::npos) << result.description;
    EXPECT_EQ(result.description.find("password:"), std::string::npos);
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(1)) << "refused before connecting";
    EXPECT_EQ(readWholeFile(records), kOldRecords);
  }
}

TEST(S3Client, ShutdownCancelsTheRunningAndTheWaitingTransfers) {
  TempFolder folder;
  const std::string records = folder.file("versus.txt");
  writeWholeFile(records, kOldRecords);
  FaultHttpServer server({FaultHttpServer::hangs()});
  S3Timeouts slow;
  slow.transferMilliseconds = 60000;
  S3CloudStorage client(testCredentials(), slow);
  Awaited<TransferResult> running, waiting, afterwards;
  client.download(server.url("/b/versus.txt"), records, running.completion());
  client.download(server.url("/b/versus.txt"), records, waiting.completion());
  // Let the first one reach the server.
  for (int i = 0; i < 200 && server.received().empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const auto started = Clock::now();
  client.shutdown();
  EXPECT_LT(Clock::now() - started, std::chrono::seconds(5));
  for (Awaited<TransferResult>* done : {&running, &waiting}) {
    const auto result = done->wait(std::chrono::milliseconds(0));
    ASSERT_TRUE(result) << "completed before shutdown returned";
    EXPECT_TRUE(result->cancelled);
    EXPECT_FALSE(result->succeeded());
  }
  client.download(server.url("/b/versus.txt"), records, afterwards.completion());
  const auto late = afterwards.wait(std::chrono::milliseconds(0));
  ASSERT_TRUE(late);
  EXPECT_TRUE(late->cancelled);
  EXPECT_EQ(readWholeFile(records), kOldRecords);
  EXPECT_EQ(filesIn(folder.path()), std::vector<std::string>{"versus.txt"});
}

TEST(S3ClientMergedUpload, AnUploadOvertakenByAnotherMergesAgainWithTheNewerVersion) {
  TempFolder folder;
  writeWholeFile(folder.file("versus.txt"), "mine\n");
  FaultHttpServer server({FaultHttpServer::status(200, "first\n", {"ETag: \"v1\""}),
                          FaultHttpServer::s3Error(412, "PreconditionFailed"),
                          FaultHttpServer::status(200, "first\nsecond\n", {"ETag: \"v2\""}),
                          FaultHttpServer::s3Error(500, "InternalError"),
                          FaultHttpServer::status(200, "first\nsecond\n", {"ETag: \"v2\""}),
                          FaultHttpServer::status(200)});
  S3CloudStorage client(testCredentials(), shortTimeouts());
  std::vector<std::string> mergedWith;  // only the client's thread writes it, before done
  Awaited<TransferResult> done;

  client.uploadMerged(
      "file://" + folder.file("versus.txt"), server.url("/b/versus.txt"),
      [&mergedWith](const std::string& bucket, const std::string& local) {
        mergedWith.push_back(bucket);
        return unionOfLines(bucket, local);
      },
      done.completion());
  const auto result = done.wait();

  ASSERT_TRUE(result);
  EXPECT_TRUE(result->succeeded()) << result->description;
  EXPECT_EQ(mergedWith,
            (std::vector<std::string>{"first\n", "first\nsecond\n", "first\nsecond\n"}));
  const auto requests = server.received();
  ASSERT_EQ(requests.size(), 6u);
  EXPECT_EQ(requests[1].header("If-Match"), "v1");
  EXPECT_EQ(requests[3].header("If-Match"), "v2");
  EXPECT_EQ(requests[5].header("If-Match"), "v2");
  EXPECT_EQ(requests[5].body, "first\nsecond\nmine\n");
}

TEST(S3ClientMergedUpload, TheFirstUploadToAnEmptyBucketOnlyWritesIfThereIsStillNone) {
  TempFolder folder;
  writeWholeFile(folder.file("versus.txt"), "mine\n");
  FaultHttpServer server(
      {FaultHttpServer::s3Error(404, "NoSuchKey"), FaultHttpServer::status(200)});
  S3CloudStorage client(testCredentials(), shortTimeouts());
  bool merged = false;
  Awaited<TransferResult> done;
  client.uploadMerged(
      "file://" + folder.file("versus.txt"), server.url("/b/versus.txt"),
      [&merged](const std::string&, const std::string& local) {
        merged = true;
        return local;
      },
      done.completion());
  const auto result = done.wait();
  ASSERT_TRUE(result);
  EXPECT_TRUE(result->succeeded()) << result->description;
  EXPECT_FALSE(merged) << "nothing to merge with";
  const auto requests = server.received();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].header("If-None-Match"), "*");
  EXPECT_EQ(requests[1].body, "mine\n");
}

// A merged upload of the local text "mine" to the scripted server, with the merge that keeps
// every line of both; answers how it ended.
std::optional<TransferResult> uploadMergedTo(const FaultHttpServer& server) {
  TempFolder folder;
  writeWholeFile(folder.file("versus.txt"), "mine\n");
  S3CloudStorage client(testCredentials(), shortTimeouts());
  Awaited<TransferResult> done;
  client.uploadMerged("file://" + folder.file("versus.txt"), server.url("/b/versus.txt"),
                      unionOfLines, done.completion());
  const auto result = done.wait();
  EXPECT_EQ(done.calls(), 1);
  return result;
}

TEST(S3ClientMergedUpload, GivesUpAfterABoundedNumberOfAttemptsAndOnOtherFailuresAtOnce) {
  struct Case {
    const char* name;
    std::vector<FaultHttpServer::Answer> script;
    std::size_t requests;
    int status;
    const char* description;
  };
  // Every read finds a version that is gone again by the write: refused as stale (412) or
  // failed as the loser of a race (500), by turns.
  std::vector<FaultHttpServer::Answer> overtaken;
  for (int attempt = 0; attempt < CloudStorage::kMergeAttempts + 2; ++attempt) {
    overtaken.push_back(FaultHttpServer::status(200, "a\n", {"ETag: \"v\""}));
    overtaken.push_back(attempt % 2 == 0 ? FaultHttpServer::s3Error(412, "PreconditionFailed")
                                         : FaultHttpServer::s3Error(500, "InternalError"));
  }
  const int lastRefusal = (CloudStorage::kMergeAttempts - 1) % 2 == 0 ? 412 : 500;
  const std::string gaveUp =
      "gave up after " + std::to_string(CloudStorage::kMergeAttempts) + " attempts";
  const Case cases[] = {
      {"always overtaken", overtaken, 2 * CloudStorage::kMergeAttempts, lastRefusal,
       gaveUp.c_str()},
      {"read refused",
       {FaultHttpServer::s3Error(403, "AccessDenied")},
       1,
       403,
       "HTTP 403 (AccessDenied)"},
      {"write refused",
       {FaultHttpServer::status(200, "a\n", {"ETag: \"v\""}),
        FaultHttpServer::s3Error(403, "AccessDenied")},
       2,
       403,
       "HTTP 403"},
      {"no tag", {FaultHttpServer::status(200, "a\n")}, 1, 0, "no version tag"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FaultHttpServer server(c.script);
    const auto result = uploadMergedTo(server);
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->failed);
    EXPECT_EQ(result->httpStatus, c.status);
    EXPECT_NE(result->description.find(c.description), std::string::npos) << result->description;
    EXPECT_EQ(result->description.find(kSecret), std::string::npos);
    EXPECT_EQ(server.received().size(), c.requests);
  }
}

TEST(S3ClientMergedUpload, AVersionTagIsSentBackOnlyWhenItIsShortPrintableAscii) {
  struct Case {
    const char* name;
    std::string etag;  // as the bucket sends it, in quotes
    bool sent;         // the write goes out with it
  };
  const Case cases[] = {
      {"an ordinary tag", "0123abcd-7", true},
      {"the longest allowed", std::string(kLongestVersionTag, 'e'), true},
      {"one byte too long", std::string(kLongestVersionTag + 1, 'e'), false},
      {"sixty thousand bytes", std::string(60000, 'e'), false},
      {"a bare carriage return", "v1\rX-Injected: yes", false},
      {"a control character", "v1\x01", false},
      {"a byte beyond ASCII", "v\xc3\xa9", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FaultHttpServer server({FaultHttpServer::status(200, "theirs\n", {"ETag: \"" + c.etag + "\""}),
                            FaultHttpServer::status(200)});
    const auto result = uploadMergedTo(server);
    ASSERT_TRUE(result);
    const auto requests = server.received();
    EXPECT_EQ(result->succeeded(), c.sent) << result->description;
    EXPECT_EQ(requests.size(), c.sent ? 2u : 1u) << "no write without a usable tag";
    if (c.sent && requests.size() == 2) {
      EXPECT_EQ(requests[1].header("If-Match"), c.etag);
    } else if (!c.sent) {
      EXPECT_NE(result->description.find("cannot be sent back"), std::string::npos)
          << result->description;
    }
  }
  // Nor does a write that is handed such a tag send it.
  FaultHttpServer server({FaultHttpServer::status(200)});
  S3CloudStorage client(testCredentials(), shortTimeouts());
  const TransferResult put =
      putAndWait(client, server.url("/b/versus.txt"), "mine", PutCondition::ifMatch("v1\r\nX: y"));
  EXPECT_TRUE(put.failed);
  EXPECT_TRUE(server.received().empty());
}

TEST(S3Client, AServerWhoseCertificateCannotBeVerifiedIsNotTalkedTo) {
  TempFolder folder;
  UntrustedTlsServer server(folder);
  ASSERT_TRUE(server.ready()) << "openssl s_server did not start";
  const std::string records = folder.file("versus.txt");
  writeWholeFile(records, kOldRecords);
  S3CloudStorage client(testCredentials(), shortTimeouts());

  const TransferResult result = downloadAndWait(client, server.url("/b/versus.txt"), records);

  EXPECT_TRUE(result.failed);
  EXPECT_EQ(result.httpStatus, 0) << "no request got through";
  EXPECT_NE(result.description.find("certificate"), std::string::npos) << result.description;
  EXPECT_EQ(readWholeFile(records), kOldRecords);
}

}  // namespace
}  // namespace platform
