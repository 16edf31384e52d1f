#include "versus/versus.h"

#include "game/scene_names.h"
#include "platform/engine.h"
#include "platform/services.h"
#include "platform/settings.h"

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

void versus::downloadFromCloud() {
  platform::Services& services = engine().services();
  services.log("Downloading");
  const platform::StorageReference reference =
      storage->referenceFromUrl(storage->bucketUrl() + "/versus.txt");
  services.log(services.persistentDataPath());
  // The completion may come on another thread, and after this controller is gone (a duplicate
  // removes itself at once): it goes through the main thread and checks the handle first.
  platform::Engine* loop = &engine();
  const ObjectRef self = gameObject().ref();
  reference.downloadToFile(recordsPath(), [loop, self](const platform::TransferResult& result) {
    if (!result.succeeded()) return;
    loop->postToMainThread([loop, self] {
      platform::GameObject* object = self.get();
      auto* controller = object ? object->getComponent<versus>() : nullptr;
      if (!controller || object->isRemovalRequested()) return;
      controller->download = true;
      loop->services().log("File downloaded.");
    });
  });
}

void versus::frameTick() {
  if (download) {
    download = false;
    startRoutine(DownloadText());
  }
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
}

}  // namespace game
