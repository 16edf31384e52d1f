// The versus controller: the one shared controller that survives every scene load, owns the
// combination tables, the record arrays and the series totals, and starts each level of a series.
#pragma once

#include <array>
#include <atomic>
#include <string>
#include <vector>

#include "engine/behaviour.h"
#include "cloud/cloud_storage.h"
#include "engine/ui.h"
#include "versus/records_file.h"

namespace game {

using platform::ObjectRef;

class versus : public platform::Behaviour {
 public:
  // Panels and texts of the main menu; references, since the menu is replaced by every level.
  ObjectRef recordScreen;
  ObjectRef loadScreen;
  ObjectRef recordSteps;
  ObjectRef recordTime;
  int turns = 0;         // length of the current series: 3, 5, 7 or 9
  int combinations = 0;  // row of the combination table being played
  int levelLoad = 0;     // levels finished in the current series
  int lineNO = 0;        // line cursor of the records file reader
  std::array<int, 5> combination3{}, best3{}, steps3{};
  std::array<float, 5> time3{};
  std::array<int, 5> combination5{}, best5{}, steps5{};
  std::array<float, 5> time5{};
  std::array<int, 5> combination7{}, best7{}, steps7{};
  std::array<float, 5> time7{};
  std::array<int, 5> combination9{}, best9{}, steps9{};
  std::array<float, 5> time9{};
  inline static std::vector<std::string> textArray;  // lines of the records file last read
  std::string filename = "versus";                   // the records file's name, for one log line
  std::string textAsset;
  int steps = 0;              // steps summed over the finished levels
  float timer = 0.0f;         // seconds summed over the finished levels
  bool win = false;           // the series just finished set a new record
  std::vector<int> levelsNo;  // the levels of the current series in play order
  std::array<std::array<int, 3>, 5> bestOfThree{};
  std::array<std::array<int, 5>, 5> bestOfFive{};
  std::array<std::array<int, 7>, 5> bestOfSeven{};
  std::array<std::array<int, 9>, 5> bestOfNine{};
  inline static versus* _versus = nullptr;  // the single shared instance
  ObjectRef downloadText;                   // message shown when a download has completed
  // A download has completed and its message is due; safe to set from any thread.
  std::atomic<bool> download = false;
  platform::CloudStorage* storage = nullptr;

  ~versus() override;

  void onCreate() override;
  void frameTick() override;

  // Series of three, five, seven or nine levels on row `combinations` (0 to 4) of its table:
  // draws the order of the levels, then starts the first one at once, or, when the row has a
  // record, shows the record panel, whose play button starts it.
  void BestOfThree(int combinations);
  void BestOfFive(int combinations);
  void BestOfSeven(int combinations);
  void BestOfNine(int combinations);
  // Fills levelsNo with the `max` levels of row `combinations` of the table for `max`, in a
  // random order drawn from the services' random numbers.
  void RandomLevels(int max, int combinations);

  // Starts the level at position levelLoad of levelsNo.
  void LoadVersusMode();

  // Reads the records file into the record arrays, from line lineNO on.
  void LoadFile();
  // Writes the record arrays into the records file, when there is one, merged row by row with
  // what the file holds by then (another window's records stay), and uploads it later.
  void SaveFile();
  // At the end of a series: a new record for its row when it took no more steps and less time
  // than the record; the player's result goes to the settings store either way.
  void RecordCheck();

  // Resets the series state and looks up the main menu's panels when the menu starts, and reads
  // the records file two seconds later.
  void OnStartUp();
  // Starts downloading the shared records file and merging it into the local one row by row:
  // a local record the bucket lacks stays, and is uploaded.
  void downloadFromCloud();
  // Starts uploading the local records file to the bucket.
  void UploadToCloud();

  // The records file in the persistent data folder.
  std::string recordsPath() const;
  // The sixteen record arrays, in file order.
  RecordTables recordTables();

 private:
  void buildCombinationTables();
  void chooseSeries(int length, int row);
  platform::Routine disable();
  platform::Routine DownloadText();
  platform::Routine uploadToCloud();
  platform::Routine LoadAfterDownload();
};

}  // namespace game
