// What the download at the start of the main menu does when the server answers with something
// other than the records, played headless against a scripted server on 127.0.0.1 (the answers
// a real bucket does not give on demand): the local records stay exactly as they were, nothing
// shows on screen, and one line of the development log says why.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/bucket_seed.h"
#include "support/bucket_play.h"
#include "support/device_run.h"
#include "support/fault_http_server.h"
#include "support/local_servers.h"
#include "support/versus_play.h"
#include "versus/versus.h"

namespace game {
namespace {

using testing_support::DeviceRun;
using testing_support::downloadMessageShown;
using testing_support::FaultHttpServer;
using testing_support::LogWatch;
using testing_support::Playthrough;
using testing_support::playUntil;
using testing_support::readFile;
using testing_support::recordsPath;
using testing_support::TempFolder;
using testing_support::UntrustedTlsServer;
using testing_support::writeFile;

constexpr const char* kSecret = "secret-that-must-never-be-seen-0123456789";

platform::CloudConfig scriptedBucket(const std::string& url) {
  platform::CloudConfig config;
  config.bucketUrl = url;
  config.credentials.accessKey = "TESTACCESSKEY";
  config.credentials.secretKey = kSecret;
  return config;
}

platform::S3Timeouts shortTimeouts() {
  platform::S3Timeouts timeouts;
  timeouts.connectMilliseconds = 2000;
  timeouts.transferMilliseconds = 1500;
  return timeouts;
}

// The records of a new bucket, with a record of this device on row 3 of the series of three.
std::string localRecords() {
  return testing_support::seededRecordsWith({{3, "3\n1\n42\n31.50"}});
}

// The lines of the log that hold `part`.
std::vector<std::string> linesWith(const std::vector<std::string>& log, const std::string& part) {
  std::vector<std::string> found;
  for (const std::string& line : log) {
    if (line.find(part) != std::string::npos) found.push_back(line);
  }
  return found;
}

// A player whose device holds localRecords() and whose bucket is at `bucketUrl`.
struct PlayerOfAScriptedBucket {
  explicit PlayerOfAScriptedBucket(const std::string& bucketUrl)
      : play(std::make_shared<TempFolder>(), scriptedBucket(bucketUrl), shortTimeouts()),
        log(play) {
    writeFile(recordsPath(play), localRecords());
  }
  // Plays until the download has ended one way or the other (its line is in the log), then past
  // the read of the records and the two seconds a message would show.
  void openMenu(const std::string& downloadLine) {
    play.run("start");
    EXPECT_TRUE(playUntil(
        play, [&] { return !linesWith(log.lines(), downloadLine).empty(); }, 15.0))
        << "no line with \"" << downloadLine << "\" in the log";
    play.run("wait 2.1");
  }
  void expectNothingChanged() {
    EXPECT_EQ(readFile(recordsPath(play)), localRecords());
    EXPECT_FALSE(downloadMessageShown(play));
    EXPECT_FALSE(log.saw("File downloaded."));
    EXPECT_TRUE(log.saw("File Exists"));
    EXPECT_EQ(versus::_versus->steps3[3], 42) << "the local records were read";
    for (const std::string& line : log.lines()) {
      EXPECT_EQ(line.find(kSecret), std::string::npos) << line;
    }
  }
  Playthrough play;
  LogWatch log;
};

TEST(RecordsDownload, AnAnswerThatIsNotAWholeRecordsFileChangesNothingAndShowsNoMessage) {
  const std::vector<std::string> seeded = splitRecordLines(app::seedRecordsText());
  std::string fortyLines;
  for (std::size_t i = 0; i < 40; ++i) fortyLines += seeded[i] + "\n";
  struct Case {
    const char* name;
    FaultHttpServer::Answer answer;
  };
  const Case cases[] = {
      {"a small page of HTML", FaultHttpServer::status(200,
                                                       "<html><body>Service Unavailable"
                                                       "</body></html>\n")},
      {"records cut short where the connection closed",
       FaultHttpServer::closeDelimited(fortyLines)},
      {"an empty answer", FaultHttpServer::status(200, "")},
      {"the records and a line more", FaultHttpServer::status(200, app::seedRecordsText() + "\n0")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FaultHttpServer server({c.answer});
    PlayerOfAScriptedBucket player(server.url("/b"));
    player.openMenu("is not a whole records file");
    player.expectNothingChanged();
    EXPECT_EQ(linesWith(player.log.lines(), "download of").size(), 1u);
  }
}

TEST(RecordsDownload, AFailedDownloadSaysWhyInOneLineOfTheDevelopmentLog) {
  struct Case {
    const char* name;
    FaultHttpServer::Answer answer;
    const char* reason;  // part of the one line
  };
  const Case cases[] = {
      {"server error", FaultHttpServer::s3Error(500, "InternalError"), "HTTP 500 (InternalError)"},
      {"redirect", FaultHttpServer::status(301, "", {"Location: http://127.0.0.1:1/elsewhere"}),
       "HTTP 301 (a redirect, which is not followed)"},
      {"no answer", FaultHttpServer::hangs(), "timed out"},
      {"cut short", FaultHttpServer::cutShort(4000, 100), "failed"},
  };
  const auto expectOneLineSaying = [](const std::string& bucketUrl, const std::string& reason) {
    PlayerOfAScriptedBucket player(bucketUrl);
    player.openMenu("download of");
    player.expectNothingChanged();
    const std::vector<std::string> lines = linesWith(player.log.lines(), "download of");
    ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
    EXPECT_NE(lines[0].find(reason), std::string::npos) << lines[0];
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FaultHttpServer server({c.answer});
    expectOneLineSaying(server.url("/b"), c.reason);
  }
  // A TLS failure: a server whose certificate nobody vouches for.
  SCOPED_TRACE("untrusted certificate");
  TempFolder keys;
  UntrustedTlsServer tls(keys);
  ASSERT_TRUE(tls.ready()) << "openssl s_server did not start";
  expectOneLineSaying(tls.url("/b"), "certificate");
}

TEST(RecordsDownload, TheReasonGoesToTheTerminalOnlyWithVerbose) {
  FaultHttpServer server({FaultHttpServer::s3Error(500, "InternalError")});
  for (const bool verbose : {false, true}) {
    SCOPED_TRACE(verbose ? "--verbose" : "without --verbose");
    TempFolder device;
    writeFile(device.file("cloud.conf"), "bucket_url = " + server.url("/b") + "\n");
    // The server answers at once; three seconds leave a busy machine room to hear it.
    writeFile(device.file("script.txt"), "start\nrealtime 3\ndump\n");
    DeviceRun run;
    run.folder = device.path();
    run.script = device.file("script.txt");
    run.options = verbose ? "--verbose" : "";
    run.run();
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(linesWith(run.log, "HTTP 500").size(), 1u) << "in the log of the dump either way";
    EXPECT_EQ(linesWith(run.errorOutput, "HTTP 500").size(), verbose ? 1u : 0u)
        << ::testing::PrintToString(run.errorOutput);
  }
}

}  // namespace
}  // namespace game
