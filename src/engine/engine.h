// The engine: the scene graph, the frame loop and the services that behaviours reach through it.
//
// Frame order (Engine::runFrame is the one place that carries it out):
//   0. Between frames: user-interface events and key presses and releases from the front end, and
//      work posted from other threads, are applied. A key that goes down presses the button that
//      carries it as a shortcut (keyboardTarget in ui_layers.h); going up, the key releases and
//      clicks that same button.
//   1. Starts: every behaviour that has not started and whose object is active gets start(), in
//      creation order; this repeats until none is left, so a figure placed and activated by the
//      level's start-up starts in the same phase from where it was placed.
//   2. Physics step: trigger contacts with their enter, exit and stay notifications.
//   3. Frame ticks of all active behaviours, in creation order.
//   4. Timed routines whose wait has ended resume, in the order they were started.
//   5. Held buttons that a tap could no longer reach (hidden, switched off, or under a panel
//      that blocks input: reachableByTap in ui_layers.h) are let go through their release, in
//      the order they were pressed, so that nothing a hidden control holds acts on.
//   6. Late ticks of all active behaviours, in creation order.
//   7. End of frame: objects marked for removal are removed, then a requested scene load replaces
//      the scene (the replaced scene's behaviours get no further ticks).
// A behaviour's creation step runs when its object is created; for a scene or a template it runs
// once the whole tree exists, before any behaviour of it starts.
//
// Catching up: a behaviour that rebuilds a board by playing its moves again (a level brought
// back as it was left) asks for frames back to back. While it does, runFrame plays further frames
// of kCatchUpFrameSeconds in the same call, up to kCatchUpFramesPerCall, and the feedback log
// takes no reports, so a front end neither draws nor sounds the replay: it sees the board as it
// stands once the catching up ends.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/behaviour.h"
#include "engine/canvas.h"
#include "engine/feedback.h"
#include "engine/input.h"
#include "engine/object.h"
#include "engine/physics.h"
#include "engine/prefab.h"

namespace platform {

class Services;
class SettingsStore;
class CloudStorage;
class Button;

class Engine {
 public:
  using SceneBuilder = std::function<void(Engine&)>;

  Engine(Services& services, SettingsStore& settings, CloudStorage& cloud);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // --- Scene objects ---
  GameObject& createObject(std::string name, GameObject* parent = nullptr);
  GameObject& instantiate(const Prefab& prefab, GameObject* parent = nullptr);
  // Removes the object with everything under it at the end of the frame.
  void removeObject(GameObject& object);
  // Keeps a root object (and its children) alive across scene loads.
  void keepAcrossLoads(GameObject& object);

  // An active object by exact name, or by a "/"-path from a root object ("/Canvas/Home").
  GameObject* find(std::string_view nameOrPath) const;
  // One active object carrying the tag (the first created), or nullptr.
  GameObject* findWithTag(std::string_view tag) const;
  // The behaviour of class T on an active object (the first created), or nullptr.
  template <class T>
  T* findObjectOfType() const {
    for (Behaviour* behaviour : behaviours_) {
      if (!behaviour) continue;
      if (auto* typed = dynamic_cast<T*>(behaviour);
          typed && behaviour->gameObject().activeInHierarchy()) {
        return typed;
      }
    }
    return nullptr;
  }
  // Every behaviour of class T, active or not, in creation order.
  template <class T>
  std::vector<T*> findAllOfType() const {
    std::vector<T*> result;
    for (Behaviour* behaviour : behaviours_) {
      if (auto* typed = dynamic_cast<T*>(behaviour)) result.push_back(typed);
    }
    return result;
  }
  // All objects in creation order (active or not).
  const std::vector<GameObject*>& objects() const { return order_; }
  // The objects of the user interface that are active in the hierarchy, in drawing order (the
  // order of uiDrawOrder in ui_layers.h, without the board's objects): what a tap or a key can
  // land on. Kept until an object is created, removed, switched on or off, or gains an interface
  // part, so that asking every frame costs nothing however large the board.
  const std::vector<GameObject*>& canvasDrawOrder() const;

  // Runs creation steps only when the scope closes, so that a builder can configure the
  // behaviours it adds first. Scene builds and instantiate() open one themselves.
  class CreationScope {
   public:
    explicit CreationScope(Engine& engine);
    ~CreationScope();
    CreationScope(const CreationScope&) = delete;
    CreationScope& operator=(const CreationScope&) = delete;

   private:
    Engine& engine_;
  };

  // --- Scenes ---
  void registerScene(std::string name, SceneBuilder build);
  bool hasScene(const std::string& name) const { return scenes_.count(name) != 0; }
  // Loads the scene at the end of the frame.
  void loadScene(std::string name);
  // Replaces the scene at once; for booting the game before its first frame.
  void loadSceneNow(const std::string& name);
  const std::string& sceneName() const { return sceneName_; }

  // --- Frame loop ---
  void runFrame(float deltaTime);
  // Frames back to back, unseen and unheard, until `catchingUp` is set false again (see above).
  static constexpr float kCatchUpFrameSeconds = 1.0f / 60.0f;
  static constexpr int kCatchUpFramesPerCall = 100000;
  void setCatchingUp(bool catchingUp);
  bool catchingUp() const { return catchingUp_; }
  // The game is put away (sent to the background, its window or page closed, its process asked
  // to end): every started behaviour gets onPutAway() at once, to keep what must survive.
  void putAway();
  float deltaTime() const { return deltaTime_; }
  double time() const { return time_; }
  std::uint64_t frameCount() const { return frameCount_; }
  // Runs `work` on the main thread between frames; safe to call from any thread.
  void postToMainThread(std::function<void()> work);
  // Called (on the posting thread) whenever work is posted, so that a front end that sleeps
  // between frames can wake up; empty for none.
  void setWakeUp(std::function<void()> wakeUp);
  // Whether the next frame has work that waits for no input: a routine running or waiting, a
  // behaviour about to start, a scene load, removals, posted work, or a key holding a button. A
  // front end may stop running frames while there is none and nothing on screen changes.
  bool hasPendingWork() const;

  // --- Services ---
  Input& input() { return input_; }
  const Input& input() const { return input_; }
  Physics& physics() { return physics_; }
  Services& services() { return services_; }
  SettingsStore& settings() { return settings_; }
  CloudStorage& cloud() { return cloud_; }
  // What happened in play lately, for the front end's sounds and effects (feedback.h).
  Feedback& feedback() { return feedback_; }
  const Feedback& feedback() const { return feedback_; }

  // --- Canvas ---
  // The size of the canvas the user interface is laid out on (canvas.h).
  const CanvasSize& canvas() const { return canvas_; }
  // A front end's new canvas size: every CanvasLayout of the scene lays the scene out again.
  // Run it between frames.
  void setCanvas(CanvasSize size);

  // --- Used by GameObject, Behaviour and the colliders ---
  GameObject* resolve(std::uint32_t index, std::uint32_t generation) const;
  void onComponentAttached(Component& component);
  void onDeactivated(GameObject& object);
  // A button went down (Button::press): it is let go once no tap could reach it (frame order 5).
  void noteHeldButton(Button& button);
  bool startRoutine(Behaviour& owner, Routine routine);
  void stopRoutinesOf(const Behaviour& owner);
  std::size_t runningRoutineCount() const;

 private:
  friend class GameObject;
  // The objects of each name, or of each tag, in creation order, so that a lookup reads only the
  // objects it could answer. A removed object leaves a hole until the end of the frame.
  class ObjectIndex {
   public:
    using Position = std::size_t GameObject::*;
    void add(GameObject& object, const std::string& key, Position position);
    void remove(GameObject& object, const std::string& key, Position position);
    // The objects under `key` in creation order (with holes), or nullptr.
    const std::vector<GameObject*>* find(std::string_view key) const;
    void compact(Position position);
    void clear() {
      lists_.clear();
      holes_.clear();
      recent_ = {};
    }

   private:
    std::vector<GameObject*>& listOf(const std::string& key);
    struct Recent {
      const std::string* key = nullptr;
      std::vector<GameObject*>* list = nullptr;
    };
    struct KeyHash {
      using is_transparent = void;
      std::size_t operator()(std::string_view key) const {
        return std::hash<std::string_view>{}(key);
      }
    };
    std::unordered_map<std::string, std::vector<GameObject*>, KeyHash, std::equal_to<>> lists_;
    std::vector<std::vector<GameObject*>*> holes_;  // lists that have holes
    std::array<Recent, 4> recent_{};
    std::size_t nextRecent_ = 0;
  };

  // An object lives in its slot's own storage, so creating and removing objects allocates
  // nothing for the objects themselves once the slots exist; slots never move.
  struct Slot {
    alignas(GameObject) unsigned char storage[sizeof(GameObject)];
    GameObject* object = nullptr;
    std::uint32_t generation = 1;
  };
  struct RunningRoutine {
    Behaviour* owner;
    Routine::Handle handle;
    double resumeAt;
    std::uint64_t notBeforeFrame;
    bool running = false;
    bool dead = false;
  };

  void runStarts();
  void runCreationSteps();
  void endOfFrame();
  GameObject& create(std::string name, const std::string* tag, GameObject* parent);
  void destroyObject(GameObject& object, bool notifyContacts);
  void endContactsUnder(GameObject& object);
  void destroySubtree(GameObject& object);
  void unloadScene();
  void compactLists();
  void killRoutine(RunningRoutine& routine);
  void resume(RunningRoutine& routine);
  void runPosted();
  void routeKeysToButtons();
  // One frame in the frame order above.
  void playFrame(float deltaTime);
  void letGoOfUnreachableButtons();
  // Something that canvasDrawOrder() depends on changed.
  void treeChanged() { ++treeVersion_; }

  Services& services_;
  SettingsStore& settings_;
  CloudStorage& cloud_;
  Physics physics_;
  Input input_;
  Feedback feedback_;
  CanvasSize canvas_;
  std::array<ObjectRef, kKeyCount> keyButtons_;  // the button each held key pressed
  std::vector<ObjectRef> heldButtons_;           // buttons pressed, in order; some let go since

  std::deque<Slot> slots_;
  std::vector<std::uint32_t> freeSlots_;
  ObjectIndex names_;
  ObjectIndex tags_;
  std::vector<GameObject*> order_;         // creation order; null entries are compacted away
  std::vector<Behaviour*> behaviours_;     // creation order
  std::vector<Behaviour*> pendingCreate_;  // waiting for their creation step
  std::vector<Behaviour*> unstarted_;      // not started yet, in creation order
  int creationDepth_ = 0;
  std::vector<std::unique_ptr<RunningRoutine>> routines_;
  std::vector<ObjectRef> removals_;
  std::vector<GameObject*> doomed_;  // scratch list of a tree being destroyed
  std::uint64_t nextSerial_ = 1;
  std::uint64_t treeVersion_ = 0;                     // see treeChanged()
  mutable std::uint64_t canvasOrderVersion_ = ~0ull;  // the version canvasOrder_ was made at
  mutable std::vector<GameObject*> canvasOrder_;
  bool listsDirty_ = false;
  bool bulkUnload_ = false;  // a whole scene is going: lookups are rebuilt afterwards

  std::map<std::string, SceneBuilder> scenes_;
  std::string sceneName_;
  std::string pendingScene_;

  float deltaTime_ = 0.0f;
  double time_ = 0.0;
  std::uint64_t frameCount_ = 0;
  bool catchingUp_ = false;

  mutable std::mutex postedMutex_;
  std::vector<std::function<void()>> posted_;
  std::function<void()> wakeUp_;
};

}  // namespace platform
