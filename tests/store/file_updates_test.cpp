// Updating one file from several processes at once under the lock of its updaters, and removing
// what killed writes left beside a file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "store/services.h"
#include "support/cloud_waits.h"
#include "support/playthrough.h"
#include "support/processes_at_once.h"

namespace platform {
namespace {

using testing_support::filesIn;
using testing_support::readWholeFile;
using testing_support::TempFolder;
using testing_support::writeWholeFile;

TEST(FileUpdates, ProcessesUpdatingOneFileAtOnceKeepEveryOnesChanges) {
  // Each process adds its own lines one update at a time: read the file, add a line, replace
  // the file. Without the lock two of them read the same text and the later replace drops the
  // other's line.
  TempFolder folder;
  const std::string path = folder.file("versus.txt");
  writeWholeFile(path, "");
  constexpr int kProcesses = 4, kLinesEach = 25;
  std::vector<testing_support::ChildBody> bodies;
  for (int p = 0; p < kProcesses; ++p) {
    bodies.push_back([&path, p](const std::function<void()>& together) -> std::string {
      Services services;
      together();
      for (int i = 0; i < kLinesEach; ++i) {
        const std::string line = "process " + std::to_string(p) + " line " + std::to_string(i);
        const Services::TextUpdate update =
            services.updateText(path, [&](const std::optional<std::string>& current) {
              return std::optional<std::string>(current.value_or("") + line + "\n");
            });
        if (update != Services::TextUpdate::Written) return line + " was not written";
      }
      return "";
    });
  }
  for (const std::string& answer : testing_support::runAtOnce(bodies)) EXPECT_EQ(answer, "");
  std::istringstream text(readWholeFile(path));
  std::set<std::string> lines;
  for (std::string line; std::getline(text, line);) lines.insert(line);
  EXPECT_EQ(lines.size(), static_cast<std::size_t>(kProcesses * kLinesEach));
  EXPECT_EQ(filesIn(folder.path()), std::vector<std::string>{"versus.txt"});
}

TEST(FileUpdates, TheChangeSeesWhatTheFileHoldsAndDecidesWhetherItIsWritten) {
  TempFolder folder;
  Services services;
  const std::string path = folder.file("versus.txt");
  std::optional<std::string> seen = "never called";
  const auto record = [&](std::optional<std::string> answer) {
    return [&seen, answer](const std::optional<std::string>& current) {
      seen = current;
      return answer;
    };
  };
  // No file: the change sees nothing; answering nothing writes nothing.
  EXPECT_EQ(services.updateText(path, record(std::nullopt)), Services::TextUpdate::Left);
  EXPECT_EQ(seen, std::nullopt);
  EXPECT_TRUE(filesIn(folder.path()).empty());
  EXPECT_EQ(services.updateText(path, record("first")), Services::TextUpdate::Written);
  EXPECT_EQ(readWholeFile(path), "first");
  EXPECT_EQ(services.updateText(path, record(std::nullopt)), Services::TextUpdate::Left);
  EXPECT_EQ(seen, "first");
  EXPECT_EQ(readWholeFile(path), "first");
  // A folder where the file should be is neither read nor replaced.
  const std::string folderInTheWay = folder.file("records");
  mkdir(folderInTheWay.c_str(), 0700);
  seen = "never called";
  std::string whyNot;
  EXPECT_EQ(services.updateText(folderInTheWay, record("text"), &whyNot),
            Services::TextUpdate::Failed);
  EXPECT_EQ(seen, "never called");
  EXPECT_NE(whyNot.find("not a regular file"), std::string::npos) << whyNot;
}

TEST(FileUpdates, WhatKilledWritesAndDownloadsLeftBesideAFileIsRemovedAndNothingElse) {
  TempFolder folder;
  const std::vector<std::string> stale = {"versus.txt.tmp.4242.0", "versus.txt.tmp.17.3",
                                          "versus.txt.download-Ab12Cd"};
  const std::vector<std::string> kept = {"cloud.conf",     "settings.db",      "versus.txt",
                                         "versus.txt.bak", "levels.txt.tmp.1", "versus.txt.tmp"};
  for (const std::string& name : stale) writeWholeFile(folder.file(name), "half a file");
  for (const std::string& name : kept) writeWholeFile(folder.file(name), "keep");
  Services services;
  services.removeStaleTemporaries(folder.file("versus.txt"));
  std::vector<std::string> expected = kept;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(filesIn(folder.path()), expected);
  EXPECT_EQ(readWholeFile(folder.file("versus.txt")), "keep");
}

}  // namespace
}  // namespace platform
