#include "versus/versus.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "game/scene_names.h"
#include "engine/engine.h"
#include "store/services.h"
#include "store/settings.h"

namespace game {

versus::~versus() {
  if (_versus == this) _versus = nullptr;
}

void versus::onCreate() {
  lineNO = 0;
  buildCombinationTables();
  // The first controller is the shared one; the one of every later menu removes itself (at the
  // end of the frame) but still finishes its creation.
  if (_versus == nullptr) {
    _versus = this;
    // The first menu of a run: what a killed save or download of an earlier run left beside the
    // records file goes before anything writes it again.
    engine().services().removeStaleTemporaries(recordsPath());
  } else {
    engine().removeObject(gameObject());
  }
  engine().keepAcrossLoads(gameObject());
  storage = &engine().cloud();
  downloadFromCloud();
}

void versus::buildCombinationTables() {
  bestOfThree = {{{0, 10, 20}, {1, 11, 21}, {2, 12, 22}, {3, 13, 23}, {4, 14, 24}}};
  bestOfFive = {{{23, 13, 3, 15, 6},
                 {16, 26, 6, 19, 10},
                 {11, 1, 21, 19, 28},
                 {4, 14, 24, 0, 20},
                 {25, 6, 15, 14, 24}}};
  bestOfSeven = {{{11, 21, 1, 28, 7, 17, 20},
                  {12, 2, 22, 10, 29, 19, 6},
                  {7, 28, 17, 14, 24, 4, 26},
                  {3, 23, 13, 25, 6, 15, 0},
                  {16, 26, 6, 19, 28, 8, 24}}};
  bestOfNine = {{{20, 0, 10, 19, 29, 8, 6, 15, 25},
                 {2, 22, 12, 8, 19, 28, 3, 23, 13},
                 {14, 24, 4, 16, 26, 6, 7, 28, 17},
                 {1, 21, 11, 22, 2, 12, 7, 17, 28},
                 {16, 10, 17, 23, 21, 29, 4, 7, 2}}};
}

std::string versus::recordsPath() const {
  return engine().services().persistentDataPath() + "/versus.txt";
}

RecordTables versus::recordTables() {
  return {{{&combination3, &best3, &steps3, &time3},
           {&combination5, &best5, &steps5, &time5},
           {&combination7, &best7, &steps7, &time7},
           {&combination9, &best9, &steps9, &time9}}};
}

namespace {

// Which of the four record tables (and settings prefixes) a series length uses; -1 for none.
int seriesIndex(int length) {
  switch (length) {
    case 3:
      return 0;
    case 5:
      return 1;
    case 7:
      return 2;
    case 9:
      return 3;
    default:
      return -1;
  }
}

bool validRow(int row) {
  return row >= 0 && row < kRecordRows;
}

void showText(const ObjectRef& holder, std::string value) {
  platform::GameObject* object = holder.get();
  if (auto* text = object ? object->getComponent<platform::Text>() : nullptr) {
    text->text = std::move(value);
  }
}

}  // namespace

void versus::BestOfThree(int row) {
  chooseSeries(3, row);
}

void versus::BestOfFive(int row) {
  chooseSeries(5, row);
}

void versus::BestOfSeven(int row) {
  chooseSeries(7, row);
}

void versus::BestOfNine(int row) {
  chooseSeries(9, row);
}

void versus::chooseSeries(int length, int row) {
  turns = length;
  combinations = row;
  RandomLevels(length, row);
  if (!validRow(row)) return;
  const SeriesRecords records = recordTables()[static_cast<std::size_t>(seriesIndex(length))];
  const auto entry = static_cast<std::size_t>(row);
  if ((*records.best)[entry] == 0) {
    LoadVersusMode();  // no record on this row yet: nothing to show first
    return;
  }
  if (platform::GameObject* panel = recordScreen.get()) panel->setActive(true);
  showText(recordSteps, std::to_string((*records.steps)[entry]));
  showText(recordTime, plainTime((*records.time)[entry]));
}

void versus::RandomLevels(int max, int row) {
  levelsNo.assign(static_cast<std::size_t>(std::max(max, 0)), 0);
  std::vector<int> candidates;
  if (validRow(row)) {
    const auto r = static_cast<std::size_t>(row);
    switch (max) {
      case 3:
        candidates.assign(bestOfThree[r].begin(), bestOfThree[r].end());
        break;
      case 5:
        candidates.assign(bestOfFive[r].begin(), bestOfFive[r].end());
        break;
      case 7:
        candidates.assign(bestOfSeven[r].begin(), bestOfSeven[r].end());
        break;
      case 9:
        candidates.assign(bestOfNine[r].begin(), bestOfNine[r].end());
        break;
      default:
        break;
    }
  }
  if (candidates.empty()) {
    // No such table row: a series of level 0 played over and over would be no series at all.
    engine().services().warn("No combination table row " + std::to_string(row) + " for " +
                             std::to_string(max) + " levels");
    levelsNo.clear();
    return;
  }
  // Each draw takes one of the candidates left, so the row comes out in a uniformly random order
  // with every level exactly once.
  for (int& level : levelsNo) {
    const int drawn = engine().services().randomRange(0, static_cast<int>(candidates.size()));
    level = candidates[static_cast<std::size_t>(drawn)];
    candidates.erase(candidates.begin() + drawn);
  }
}

void versus::LoadFile() {
  platform::Services& services = engine().services();
  const std::string path = recordsPath();
  const bool exists = services.fileExists(path);
  std::string text;
  if (exists) {
    services.log("File Exists");
    std::string whyNot;
    std::optional<std::string> content = services.readText(path, &whyNot);
    if (!content) {
      services.warn("The records file " + path + " cannot be read (" + whyNot +
                    "); the records stay as they were");
      return;
    }
    text = std::move(*content);
  } else {
    services.log("No File");
    text = "NULL";
  }
  if (text.empty()) {
    services.log("File " + filename + ".txt does not exist...");
    return;
  }
  services.log("File Loaded...");
  textArray = splitRecordLines(text);
  const RecordsRead read = readRecordLines(textArray, recordTables(), lineNO);
  if (!exists) return;  // "NULL" stands for no file; there is nothing to report about it
  for (int line : read.unreadableLines) {
    services.warn("versus.txt line " + std::to_string(line + 1) +
                  " is not a number; it reads as 0");
  }
  if (read.fieldsRead < kRecordLines) {
    services.warn("versus.txt ends after " + std::to_string(textArray.size()) +
                  " lines; the records after it keep their values");
  }
}

void versus::SaveFile() {
  platform::Services& services = engine().services();
  services.log("Recording");
  const std::string text = writeRecords(recordTables());
  services.log("Recorded");
  const std::string path = recordsPath();
  // Another window of the game may have saved its own records, or a download merged the
  // bucket's in, since this one read the file: the file on disk is merged with the records here
  // row by row, under the lock that every writer of the file takes, and replaced whole (through
  // a file beside it that is renamed over it), so a crash or a full disk leaves the old records
  // or the new ones, never a torn file. The merge is all that runs under the lock; the
  // settings store is written once the lock is let go.
  std::string whyNot;
  bool fileOnDisk = false;
  const platform::Services::TextUpdate saved = services.updateText(
      path,
      [&](const std::optional<std::string>& onDisk) -> std::optional<std::string> {
        if (!onDisk) return std::nullopt;
        fileOnDisk = true;
        return mergeRecords(*onDisk, text);
      },
      &whyNot);
  if (fileOnDisk) engine().settings().setInt(kEverPlayedKey, 1);
  if (saved == platform::Services::TextUpdate::Left) {
    services.log("No File");
    return;
  }
  if (saved == platform::Services::TextUpdate::Failed) {
    services.warn("The records file " + path + " cannot be written (" + whyNot +
                  "); the new record is kept in memory only");
    return;
  }
  services.log("Saving File");
  startRoutine(uploadToCloud());
}

void versus::RecordCheck() {
  timer = roundToHundredths(timer);
  engine().services().log(plainTime(timer));
  const int series = seriesIndex(turns);
  if (series < 0 || !validRow(combinations)) return;
  const SeriesRecords records = recordTables()[static_cast<std::size_t>(series)];
  const auto row = static_cast<std::size_t>(combinations);
  if (beatsRecord(steps, timer, (*records.steps)[row], (*records.time)[row])) {
    (*records.best)[row] = 1;
    (*records.steps)[row] = steps;
    (*records.time)[row] = timer;
    win = true;
    SaveFile();
  }
  const std::string suffix = std::to_string(combinations + 1);
  engine().settings().setInt(kResultStepsPrefixes[series] + suffix, steps);
  engine().settings().setFloat(kResultTimePrefixes[series] + suffix, timer);
}

platform::Routine versus::uploadToCloud() {
  co_await platform::waitSeconds(2.0f);
  UploadToCloud();
}

void versus::UploadToCloud() {
  platform::Services* services = &engine().services();
  services->log("Uploading");
  if (storage == nullptr) return;
  const platform::StorageReference object =
      storage->referenceFromUrl(storage->bucketUrl()).child("versus.txt");
  // Other players may have uploaded records since this device's last download: the upload
  // merges with what the bucket holds now, row by row, and writes only over that very version.
  // The completion may come on another thread; it only writes to the log, which is safe there.
  object.putFileMerged(
      "file://" + recordsPath(), mergeRecords, [services](const platform::TransferResult& result) {
        if (result.succeeded()) {
          services->log("Finished uploading...");
        } else {
          services->log(result.description.empty() ? "Upload failed" : result.description);
        }
      });
}

void versus::downloadFromCloud() {
  platform::Services& services = engine().services();
  services.log("Downloading");
  const platform::StorageReference reference =
      storage->referenceFromUrl(storage->bucketUrl() + "/versus.txt");
  services.log(services.persistentDataPath());
  // The bucket's records are merged into the local file row by row, never written over it: a
  // record set here that has not reached the bucket yet (its upload still waiting, or failed)
  // stays, and goes up at once. A body that is not a whole records file changes nothing.
  // The completion runs on the client's thread, and after this controller may be gone (a
  // duplicate removes itself at once): the file and the log are safe there; the rest goes
  // through the main thread and checks the handle first.
  platform::Engine* loop = &engine();
  platform::Services* files = &services;
  const ObjectRef self = gameObject().ref();
  const std::string path = recordsPath();
  const std::string url = reference.url();
  reference.read([loop, files, self, path, url](const platform::FetchResult& fetched) {
    if (!fetched.succeeded()) {
      // Silent for the player; the development log says why, for whoever runs the game.
      files->log(fetched.description.empty() ? "Download failed" : fetched.description);
      return;
    }
    bool localRecordsKept = false;
    std::string whyNot;
    const platform::Services::TextUpdate merged = files->updateText(
        path,
        [&](const std::optional<std::string>& local) -> std::optional<std::string> {
          std::optional<DownloadedRecords> downloaded = mergeDownloadedRecords(fetched.body, local);
          if (!downloaded) {
            whyNot = "what the bucket sent is not a whole records file";
            return std::nullopt;
          }
          localRecordsKept = downloaded->localRecordsKept;
          return std::move(downloaded->text);
        },
        &whyNot);
    if (merged != platform::Services::TextUpdate::Written) {
      files->log("The download of " + url + " is not used: " + whyNot);
      return;
    }
    loop->postToMainThread([loop, self, localRecordsKept] {
      platform::GameObject* object = self.get();
      auto* controller = object ? object->getComponent<versus>() : nullptr;
      if (controller && !object->isRemovalRequested()) {
        controller->download = true;
        loop->services().log("File downloaded.");
      }
      // Records of this device that the bucket lacks go up from the shared controller, which
      // outlives every later menu's.
      if (localRecordsKept && _versus != nullptr) _versus->UploadToCloud();
    });
  });
}

void versus::frameTick() {
  if (download.exchange(false)) startRoutine(DownloadText());
}

platform::Routine versus::DownloadText() {
  if (platform::GameObject* message = downloadText.get()) {
    if (auto* text = message->getComponent<platform::Text>()) text->text = "Download Complete";
    message->setActive(true);
  }
  co_await platform::waitSeconds(2.0f);
  if (platform::GameObject* message = downloadText.get()) message->setActive(false);
}

void versus::LoadVersusMode() {
  if (levelLoad < 0 || levelLoad >= static_cast<int>(levelsNo.size())) {
    // No series drawn, or it is over: there is no level to start.
    engine().services().log("No level left in the series");
    return;
  }
  engine().settings().setInt(kLevelKey, levelsNo[static_cast<std::size_t>(levelLoad)]);
  startRoutine(disable());
}

platform::Routine versus::disable() {
  if (platform::GameObject* panel = loadScreen.get()) panel->setActive(true);
  co_await platform::waitSeconds(0.2f);
  engine().loadScene(kGameplayScene);
}

void versus::OnStartUp() {
  platform::Engine& loop = engine();
  loop.services().log("OnStartup()");
  lineNO = 0;
  win = false;
  steps = 0;
  timer = 0.0f;
  recordScreen = loop.find("/Canvas/Home/History");
  loadScreen = loop.find("/Canvas/Home/LoadingScreen");
  recordSteps = loop.find("/Canvas/Home/History/GameMenu/Steps/StepText");
  recordTime = loop.find("/Canvas/Home/History/GameMenu/Timer/TimerText");
  levelLoad = 0;
  startRoutine(LoadAfterDownload());
}

platform::Routine versus::LoadAfterDownload() {
  co_await platform::waitSeconds(2.0f);
  // The reader's cursor starts at the top: a menu opened twice within two seconds has two of
  // these waiting, and the second must not read on from where the first stopped.
  lineNO = 0;
  LoadFile();
}

}  // namespace game
