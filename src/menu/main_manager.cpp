#include "menu/main_manager.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "game/game_manager.h"
#include "game/grid.h"
#include "game/level_templates.h"
#include "game/saved_game.h"
#include "game/scene_names.h"
#include "engine/engine.h"
#include "store/services.h"
#include "store/settings.h"
#include "versus/records_file.h"
#include "versus/versus.h"

namespace game {

void MainManager::start() {
  platform::SettingsStore& settings = engine().settings();
  if (settings.getInt(kMusicKey) != 0) {
    musicOffBool = false;
    if (musicOff) musicOff->setActive(true);
  } else {
    musicOffBool = true;
    if (musicOff) musicOff->setActive(false);
  }
  startRoutine(notificationcheck());
  vsMode = false;
  settings.setInt(kVsModeKey, 0);
  offerKeptGame();
}

void MainManager::offerKeptGame() {
  if (resumeCard) resumeCard->setActive(false);
  platform::SettingsStore& settings = engine().settings();
  const std::optional<SavedGame> saved = readSavedGame(settings);
  if (!saved) return;
  // A level file that changed, or went, might take the moves elsewhere: the game is dropped.
  if (levels == nullptr || levels->level(saved->level) == nullptr ||
      levels->fingerprint(saved->level) != saved->fingerprint) {
    engine().services().log("The kept game of level " + std::to_string(saved->level + 1) +
                            " is dropped: its level file changed");
    forgetSavedGame(settings);
    return;
  }
  if (resumeButton) resumeButton->label = "Continue level " + std::to_string(saved->level + 1);
  if (resumeTitle) resumeTitle->text = levels->title(saved->level);
  if (resumeSteps) resumeSteps->text = std::to_string(saved->steps);
  if (resumeTime) resumeTime->text = formatTime(saved->seconds);
  if (resumeCard) resumeCard->setActive(true);
}

void MainManager::Continue() {
  const std::optional<SavedGame> saved = readSavedGame(engine().settings());
  if (!saved) return;
  platform::GameObject& kept = engine().createObject("ContinueLevel");
  kept.addComponent<ContinueLevel>().saved = *saved;
  engine().keepAcrossLoads(kept);
  vsMode = false;
  LoadGame(saved->level);
}

void MainManager::frameTick() {
  if (engine().input().keyDown(platform::Key::Escape)) engine().services().quit();
}

void MainManager::LoadGame(int level) {
  if (!vsMode) engine().settings().setInt(kVsModeKey, 0);
  engine().settings().setInt(kLevelKey, level);
  startRoutine(disable());
}

void MainManager::NoLoad(const std::string& text) {
  // A new entry takes back what the line under the field said of the last one.
  showLevelHint(false);
  typedIsLevel_ = false;
  // A whole decimal number: an optional minus sign and at least one digit, nothing else.
  const bool negative = !text.empty() && text.front() == '-';
  const std::string_view digits = std::string_view(text).substr(negative ? 1 : 0);
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) {
    return;
  }
  // Players count levels from 1. The number, less one, is held within the range of a level
  // number: one beyond either end names no level, like any other unknown number, instead of
  // overflowing. The count stops growing at a trillion, far beyond either end.
  constexpr long long kLowest = std::numeric_limits<int>::min();
  constexpr long long kHighest = std::numeric_limits<int>::max();
  constexpr long long kFarBeyond = 1'000'000'000'000LL;
  long long magnitude = 0;
  for (char digit : digits) magnitude = std::min(magnitude * 10 + (digit - '0'), kFarBeyond);
  const long long level = (negative ? -magnitude : magnitude) - 1;
  no = static_cast<int>(std::clamp(level, kLowest, kHighest));
  // Only a number that names a level the game has can be played; one clamped to the ends of
  // the range names none.
  typedIsLevel_ = level >= kLowest && level <= kHighest &&
                  std::binary_search(levelNumbers.begin(), levelNumbers.end(), no);
}

void MainManager::LoadLevel() {
  // An entry that names no level of the game starts nothing and says what to type instead.
  if (!typedIsLevel_) {
    showLevelHint(true);
    return;
  }
  engine().settings().setInt(kLevelKey, no);
  startRoutine(disable());
}

std::string MainManager::levelHintText() const {
  if (levelNumbers.empty()) return "There is no level to play";
  return "Type a level from 1 to " +
         std::to_string(static_cast<long long>(levelNumbers.back()) + 1);
}

void MainManager::showLevelHint(bool shown) {
  if (levelHint) {
    levelHint->text = levelHintText();
    levelHint->gameObject().setActive(shown);
  }
  if (levelCaption) levelCaption->setActive(!shown);
}

void MainManager::VsMode() {
  vsMode = true;
  engine().settings().setInt(kVsModeKey, 1);
}

void MainManager::NoVsMode() {
  vsMode = false;
  engine().settings().setInt(kVsModeKey, 0);
}

int MainManager::randomRow() {
  return engine().services().randomRange(0, kRecordRows);
}

void MainManager::best3() {
  if (versus::_versus) versus::_versus->BestOfThree(randomRow());
}

void MainManager::best5() {
  if (versus::_versus) versus::_versus->BestOfFive(randomRow());
}

void MainManager::best7() {
  if (versus::_versus) versus::_versus->BestOfSeven(randomRow());
}

void MainManager::best9() {
  if (versus::_versus) versus::_versus->BestOfNine(randomRow());
}

void MainManager::LoadVsMode() {
  if (versus::_versus) versus::_versus->LoadVersusMode();
}

void MainManager::MusicControl() {
  platform::SettingsStore& settings = engine().settings();
  if (musicOffBool) {
    settings.setInt(kMusicKey, 1);
    musicOffBool = false;
    if (musicOff) musicOff->setActive(true);
  } else {
    settings.setInt(kMusicKey, 0);
    musicOffBool = true;
    if (musicOff) musicOff->setActive(false);
  }
}

platform::Routine MainManager::disable() {
  co_await platform::waitSeconds(0.2f);
  engine().loadScene(kGameplayScene);
}

namespace {

// One series length as the notice reads it: the record arrays of the shared controller and the
// message.
struct NoticeSeries {
  const std::array<int, kRecordRows>& steps;
  const std::array<float, kRecordRows>& time;
  const char* message;
};

}  // namespace

platform::Routine MainManager::notificationcheck() {
  // A new menu starts a new series from nothing and reads the records file two seconds later.
  if (versus::_versus) versus::_versus->OnStartUp();
  co_await platform::waitSeconds(1.5f);
  platform::SettingsStore& settings = engine().settings();
  versus* shared = versus::_versus;
  if (settings.getInt(kEverPlayedKey) != 1 || shared == nullptr) co_return;
  const NoticeSeries series[kRecordSeries] = {
      {shared->steps3, shared->time3, "Someone has successfully break your Best of 3 Record"},
      {shared->steps5, shared->time5, "Someone has successfully break your Best of 5 Record"},
      {shared->steps7, shared->time7, "Someone has successfully break your Best of 7 Record"},
      {shared->steps9, shared->time9, "Someone has successfully break your Best of 9 Record"}};
  for (int index = 0; index < kRecordSeries; ++index) {
    const NoticeSeries& length = series[index];
    const std::string stepsPrefix = kResultStepsPrefixes[index];
    const std::string timePrefix = kResultTimePrefixes[index];
    for (int k = 1; k <= kRecordRows; ++k) {
      const auto row = static_cast<std::size_t>(k - 1);
      const std::string suffix = std::to_string(k);
      // The player is behind when the record took no more steps and less time; the time is
      // looked at only when the steps say so.
      if (settings.getInt(stepsPrefix + suffix) < length.steps[row]) continue;
      if (!(settings.getFloat(timePrefix + suffix) > length.time[row])) continue;
      platform::Services& services = engine().services();
      services.log(std::to_string(settings.getInt(stepsPrefix + "1")));
      services.log(plainTime(settings.getFloat(timePrefix + "1")));
      if (recordBreakText) recordBreakText->text = length.message;
      if (notification) notification->setBool("Break", true);
      co_return;
    }
  }
}

}  // namespace game
