#include "engine/engine.h"

#include <algorithm>
#include <new>
#include <utility>

#include "store/services.h"
#include "engine/slots.h"
#include "engine/ui.h"
#include "engine/ui_layers.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace platform {

namespace {

// A free slot's storage is marked unusable for AddressSanitizer, so that a use of a removed object
// is still reported although its memory is kept for the next object.
template <class Slot>
void poison([[maybe_unused]] Slot& slot) {
#if defined(__SANITIZE_ADDRESS__)
  ASAN_POISON_MEMORY_REGION(slot.storage, sizeof(slot.storage));
#endif
}

template <class Slot>
void unpoison([[maybe_unused]] Slot& slot) {
#if defined(__SANITIZE_ADDRESS__)
  ASAN_UNPOISON_MEMORY_REGION(slot.storage, sizeof(slot.storage));
#endif
}

// Routines resume once game time has reached their wait's end. Game time sums 32-bit frame
// times in double precision; the slack keeps 30 frames of 1/60 s from falling a rounding error
// short of a 0.5 s wait and needing a 31st frame.
constexpr double kWaitSlack = 1e-5;

}  // namespace

Engine::Engine(Services& services, SettingsStore& settings, CloudStorage& cloud)
    : services_(services), settings_(settings), cloud_(cloud) {}

Engine::~Engine() {
  // Ending routines and contacts first keeps destruction free of callbacks into the game.
  for (auto& routine : routines_) {
    if (routine->handle) routine->handle.destroy();
  }
  routines_.clear();
  physics_.clear();
  behaviours_.clear();
  pendingCreate_.clear();
  unstarted_.clear();
  for (auto& slot : slots_) {
    if (slot.object != nullptr) slot.object->~GameObject();
    slot.object = nullptr;
  }
}

// --- Scene objects ---

GameObject& Engine::createObject(std::string name, GameObject* parent) {
  return create(std::move(name), nullptr, parent);
}

GameObject& Engine::create(std::string name, const std::string* tag, GameObject* parent) {
  const std::uint32_t index = takeSlot(slots_, freeSlots_);
  Slot& slot = slots_[index];
  unpoison(slot);
  slot.object =
      new (slot.storage) GameObject(*this, std::move(name), index, slot.generation, nextSerial_++);
  GameObject& object = *slot.object;
  if (parent != nullptr) {
    object.parent_ = parent;
    parent->children_.push_back(&object);
  }
  object.orderIndex_ = order_.size();
  order_.push_back(&object);
  treeChanged();
  if (tag != nullptr) object.tag_ = *tag;
  names_.add(object, object.name_, &GameObject::nameIndex_);
  tags_.add(object, object.tag_, &GameObject::tagIndex_);
  return object;
}

GameObject& Engine::instantiate(const Prefab& prefab, GameObject* parent) {
  CreationScope scope(*this);
  std::vector<std::pair<const Prefab*, GameObject*>> built;
  // Builds the copy depth-first; flags and placement are set before components are attached so
  // that a component sees its object as the template describes it.
  auto build = [&](auto& self, const Prefab& node, GameObject* under) -> GameObject& {
    GameObject& object = create(node.name, &node.tag, under);
    object.activeSelf_ = node.active;
    treeChanged();
    object.setPiece(node.piece);
    object.setLocalPosition(node.localPosition);
    object.setLocalRotation(node.localRotation);
    for (const auto& add : node.components) add(object);
    built.emplace_back(&node, &object);
    for (const Prefab& child : node.children) self(self, child, &object);
    return object;
  };
  GameObject& root = build(build, prefab, parent);
  for (auto& [node, object] : built) {
    if (node->link) node->link(*object);
  }
  return root;
}

void Engine::removeObject(GameObject& object) {
  if (object.removalRequested_) return;
  object.removalRequested_ = true;
  removals_.push_back(object.ref());
}

void Engine::keepAcrossLoads(GameObject& object) {
  GameObject* root = &object;
  while (root->parent_ != nullptr) root = root->parent_;
  root->persistent_ = true;
}

const std::vector<GameObject*>& Engine::canvasDrawOrder() const {
  if (canvasOrderVersion_ == treeVersion_) return canvasOrder_;
  canvasOrder_.clear();
  // Depth-first from the roots in creation order, through everything switched on, as drawn.
  const auto append = [this](auto& self, GameObject& object) -> void {
    if (!object.activeSelf_) return;
    if (object.onCanvas_) canvasOrder_.push_back(&object);
    for (GameObject* child : object.children_) {
      if (child != nullptr) self(self, *child);
    }
  };
  for (GameObject* object : order_) {
    if (object != nullptr && object->parent_ == nullptr) append(append, *object);
  }
  canvasOrderVersion_ = treeVersion_;
  return canvasOrder_;
}

GameObject* Engine::find(std::string_view nameOrPath) const {
  if (nameOrPath.empty()) return nullptr;
  if (nameOrPath.front() != '/') {
    const std::vector<GameObject*>* named = names_.find(nameOrPath);
    if (named == nullptr) return nullptr;
    for (GameObject* object : *named) {
      if (object && object->activeInHierarchy()) return object;
    }
    return nullptr;
  }
  // A path: the first segment names a root, each further one a child of the one before.
  std::vector<std::string_view> segments;
  std::size_t begin = 1;
  while (begin <= nameOrPath.size()) {
    std::size_t end = nameOrPath.find('/', begin);
    if (end == std::string_view::npos) end = nameOrPath.size();
    if (end > begin) segments.push_back(nameOrPath.substr(begin, end - begin));
    begin = end + 1;
  }
  if (segments.empty()) return nullptr;
  GameObject* current = nullptr;
  if (const std::vector<GameObject*>* named = names_.find(segments[0])) {
    for (GameObject* object : *named) {
      if (object && object->parent_ == nullptr && object->activeSelf()) {
        current = object;
        break;
      }
    }
  }
  for (std::size_t i = 1; current != nullptr && i < segments.size(); ++i) {
    GameObject* next = nullptr;
    for (GameObject* child : current->children_) {
      if (child->name() == segments[i] && child->activeSelf()) {
        next = child;
        break;
      }
    }
    current = next;
  }
  return current;
}

GameObject* Engine::findWithTag(std::string_view tag) const {
  const std::vector<GameObject*>* tagged = tags_.find(tag);
  if (tagged == nullptr) return nullptr;
  for (GameObject* object : *tagged) {
    if (object && object->activeInHierarchy()) return object;
  }
  return nullptr;
}

Engine::CreationScope::CreationScope(Engine& engine) : engine_(engine) {
  ++engine_.creationDepth_;
}

Engine::CreationScope::~CreationScope() {
  if (--engine_.creationDepth_ == 0) engine_.runCreationSteps();
}

void Engine::runCreationSteps() {
  // A creation step may create more objects; their steps run in the same pass, in order.
  ++creationDepth_;
  for (std::size_t i = 0; i < pendingCreate_.size(); ++i) {
    Behaviour* behaviour = pendingCreate_[i];
    if (behaviour == nullptr || behaviour->created_) continue;
    behaviour->created_ = true;
    behaviour->onCreate();
  }
  pendingCreate_.clear();
  --creationDepth_;
}

// --- Scenes ---

void Engine::registerScene(std::string name, SceneBuilder build) {
  scenes_[std::move(name)] = std::move(build);
}

void Engine::loadScene(std::string name) {
  pendingScene_ = std::move(name);
}

void Engine::loadSceneNow(const std::string& name) {
  auto scene = scenes_.find(name);
  if (scene == scenes_.end()) {
    services_.warn("Scene \"" + name + "\" does not exist");
    return;
  }
  unloadScene();
  sceneName_ = name;
  CreationScope scope(*this);
  scene->second(*this);
}

void Engine::unloadScene() {
  std::vector<GameObject*> roots;
  for (GameObject* object : order_) {
    if (object && object->parent_ == nullptr && !object->persistent_) roots.push_back(object);
  }
  // Everything of the scene goes at once: the broad phase and the lookups by name and tag are
  // rebuilt from what stays instead of having each object taken out of them.
  physics_.beginBulkRemoval();
  bulkUnload_ = true;
  for (GameObject* root : roots) destroyObject(*root, false);
  bulkUnload_ = false;
  physics_.endBulkRemoval();
  removals_.clear();
  compactLists();
  names_.clear();
  tags_.clear();
  for (GameObject* object : order_) {
    names_.add(*object, object->name_, &GameObject::nameIndex_);
    tags_.add(*object, object->tag_, &GameObject::tagIndex_);
  }
}

// --- Canvas ---

void Engine::setCanvas(CanvasSize size) {
  if (size == canvas_) return;
  canvas_ = size;
  // A layout may create or remove nothing, but the list is copied all the same.
  const std::vector<GameObject*> objects = order_;
  for (GameObject* object : objects) {
    if (object == nullptr) continue;
    for (const auto& component : object->components()) {
      if (const auto* layout = dynamic_cast<const CanvasLayout*>(component.get())) {
        if (layout->apply) layout->apply(canvas_);
      }
    }
  }
}

// --- Frame loop ---

void Engine::runFrame(float deltaTime) {
  playFrame(deltaTime);
  for (int i = 0; catchingUp_ && i < kCatchUpFramesPerCall; ++i) playFrame(kCatchUpFrameSeconds);
}

void Engine::setCatchingUp(bool catchingUp) {
  catchingUp_ = catchingUp;
  feedback_.setMuted(catchingUp);
}

void Engine::putAway() {
  for (std::size_t i = 0; i < behaviours_.size(); ++i) {
    Behaviour* behaviour = behaviours_[i];
    if (behaviour && behaviour->started_ && behaviour->enabled_) behaviour->onPutAway();
  }
}

void Engine::playFrame(float deltaTime) {
  deltaTime_ = deltaTime;
  time_ += static_cast<double>(deltaTime);
  ++frameCount_;
  feedback_.setTime(time_);
  input_.beginFrame();
  routeKeysToButtons();
  runPosted();

  runStarts();
  physics_.step();

  for (std::size_t i = 0; i < behaviours_.size(); ++i) {
    Behaviour* behaviour = behaviours_[i];
    if (behaviour && behaviour->started_ && !behaviour->noFrameTick_ && behaviour->enabled_ &&
        behaviour->gameObject().activeInHierarchy()) {
      behaviour->frameTick();
    }
  }

  const std::size_t routineCount = routines_.size();
  for (std::size_t i = 0; i < routineCount; ++i) {
    RunningRoutine& routine = *routines_[i];
    if (routine.dead || frameCount_ < routine.notBeforeFrame ||
        time_ + kWaitSlack < routine.resumeAt) {
      continue;
    }
    resume(routine);
  }
  std::erase_if(routines_, [](const auto& routine) { return !routine->handle; });

  letGoOfUnreachableButtons();

  for (std::size_t i = 0; i < behaviours_.size(); ++i) {
    Behaviour* behaviour = behaviours_[i];
    if (behaviour && behaviour->started_ && !behaviour->noLateTick_ && behaviour->enabled_ &&
        behaviour->gameObject().activeInHierarchy()) {
      behaviour->lateTick();
    }
  }

  endOfFrame();
  input_.endFrame();
}

void Engine::routeKeysToButtons() {
  // Releases first: a key let go and pressed again in one gap releases its old button before it
  // presses the one now on top.
  for (Key key : kAllKeys) {
    if (!input_.keyUp(key)) continue;
    ObjectRef pressed = keyButtons_[static_cast<int>(key)];
    keyButtons_[static_cast<int>(key)] = ObjectRef();
    GameObject* object = pressed.get();
    Button* button = object ? object->getComponent<Button>() : nullptr;
    // A button let go while its key was down (it was hidden or covered) is not clicked either.
    if (!button || !button->held()) continue;
    button->release();
    button->click();
  }
  for (Key key : kAllKeys) {
    if (!input_.keyDown(key)) continue;
    Button* button = keyboardTarget(*this, key);
    if (!button) continue;
    keyButtons_[static_cast<int>(key)] = button->gameObject().ref();
    button->press();
  }
}

void Engine::noteHeldButton(Button& button) {
  const ObjectRef pressed = button.gameObject().ref();
  if (std::find(heldButtons_.begin(), heldButtons_.end(), pressed) == heldButtons_.end()) {
    heldButtons_.push_back(pressed);
  }
}

void Engine::letGoOfUnreachableButtons() {
  const auto heldButton = [](const ObjectRef& ref) -> Button* {
    GameObject* object = ref.get();
    Button* button = object ? object->getComponent<Button>() : nullptr;
    return button && button->held() ? button : nullptr;
  };
  std::erase_if(heldButtons_, [&](const ObjectRef& ref) { return heldButton(ref) == nullptr; });
  if (heldButtons_.empty()) return;
  const std::vector<GameObject*>& order = canvasDrawOrder();
  std::vector<Button*> unreachable;
  for (const ObjectRef& ref : heldButtons_) {
    Button* button = heldButton(ref);
    if (!reachableByTap(order, *button)) unreachable.push_back(button);
  }
  // Release handlers may hide, show or press buttons; each is released as it stood just now.
  for (Button* button : unreachable) button->release();
  std::erase_if(heldButtons_, [&](const ObjectRef& ref) { return heldButton(ref) == nullptr; });
}

void Engine::runStarts() {
  // A start may activate further objects (the level start places and activates its figures);
  // they start in this same phase. Only behaviours that have not started are looked at.
  bool startedAny = true;
  while (startedAny) {
    startedAny = false;
    for (std::size_t i = 0; i < unstarted_.size(); ++i) {
      Behaviour* behaviour = unstarted_[i];
      if (behaviour && !behaviour->started_ && behaviour->created_ && behaviour->enabled_ &&
          behaviour->gameObject().activeInHierarchy()) {
        behaviour->started_ = true;
        unstarted_[i] = nullptr;
        behaviour->start();
        startedAny = true;
      }
    }
  }
  if (std::find(unstarted_.begin(), unstarted_.end(), nullptr) != unstarted_.end()) {
    std::erase(unstarted_, nullptr);
    for (std::size_t i = 0; i < unstarted_.size(); ++i) unstarted_[i]->waitIndex_ = i;
  }
}

void Engine::endOfFrame() {
  std::vector<ObjectRef> removals = std::move(removals_);
  removals_.clear();
  for (const ObjectRef& removal : removals) {
    // An object removed together with its parent is already gone.
    if (GameObject* object = removal.get()) destroyObject(*object, true);
  }
  compactLists();

  if (!pendingScene_.empty()) {
    std::string scene = std::move(pendingScene_);
    pendingScene_.clear();
    loadSceneNow(scene);
  }
}

// Removing costs in proportion to what is removed: every list entry of an object or behaviour is
// found through the index it keeps, and only the top object is taken out of its parent's children.
void Engine::destroyObject(GameObject& object, bool notifyContacts) {
  treeChanged();
  // Contacts end first, while the whole tree still stands, children before their parents.
  if (notifyContacts) endContactsUnder(object);
  if (object.parent_ != nullptr) {
    std::erase(object.parent_->children_, &object);
    object.parent_ = nullptr;
  }
  destroySubtree(object);
}

void Engine::endContactsUnder(GameObject& object) {
  for (GameObject* child : std::vector<GameObject*>(object.children_)) endContactsUnder(*child);
  for (const auto& component : object.components_) {
    if (component->role_ == Component::Role::Collider) {
      physics_.endContactsOf(static_cast<BoxCollider2D&>(*component));
    }
  }
}

void Engine::destroySubtree(GameObject& top) {
  // Parents go before their children (nothing runs while a tree is destroyed), each object once
  // its children are noted, so the tree is walked without recursion.
  std::vector<GameObject*>& doomed = doomed_;
  doomed.clear();
  doomed.push_back(&top);
  for (std::size_t i = 0; i < doomed.size(); ++i) {
    GameObject& object = *doomed[i];
    doomed.insert(doomed.end(), object.children_.begin(), object.children_.end());
    for (const auto& component : object.components_) {
      if (component->role_ == Component::Role::Behaviour) {
        auto* behaviour = static_cast<Behaviour*>(component.get());
        if (behaviour->liveRoutines_ > 0) stopRoutinesOf(*behaviour);
        behaviours_[behaviour->listIndex_] = nullptr;
        if (!behaviour->started_) unstarted_[behaviour->waitIndex_] = nullptr;
        if (!pendingCreate_.empty()) {
          std::replace(pendingCreate_.begin(), pendingCreate_.end(), behaviour,
                       static_cast<Behaviour*>(nullptr));
        }
      } else if (component->role_ == Component::Role::Collider) {
        physics_.remove(static_cast<BoxCollider2D&>(*component));
      }
    }
    order_[object.orderIndex_] = nullptr;
    if (!bulkUnload_) {
      names_.remove(object, object.name_, &GameObject::nameIndex_);
      tags_.remove(object, object.tag_, &GameObject::tagIndex_);
    }
    Slot& slot = slots_[object.index_];
    ++slot.generation;
    freeSlots_.push_back(object.index_);
    slot.object = nullptr;
    object.~GameObject();
    poison(slot);
  }
  doomed.clear();
  listsDirty_ = true;
}

void Engine::compactLists() {
  names_.compact(&GameObject::nameIndex_);
  tags_.compact(&GameObject::tagIndex_);
  if (!listsDirty_) return;
  std::erase(order_, nullptr);
  std::erase(behaviours_, nullptr);
  for (std::size_t i = 0; i < order_.size(); ++i) order_[i]->orderIndex_ = i;
  for (std::size_t i = 0; i < behaviours_.size(); ++i) behaviours_[i]->listIndex_ = i;
  listsDirty_ = false;
}

// --- Lookups by name and by tag ---

std::vector<GameObject*>& Engine::ObjectIndex::listOf(const std::string& key) {
  // A board is built of runs of the same few kinds of cell: the lists used last are tried first.
  for (const Recent& recent : recent_) {
    if (recent.list != nullptr && *recent.key == key) return *recent.list;
  }
  auto found = lists_.find(key);
  if (found == lists_.end()) found = lists_.emplace(key, std::vector<GameObject*>{}).first;
  recent_[nextRecent_] = {&found->first, &found->second};
  nextRecent_ = (nextRecent_ + 1) % recent_.size();
  return found->second;
}

void Engine::ObjectIndex::add(GameObject& object, const std::string& key, Position position) {
  std::vector<GameObject*>& list = listOf(key);
  // New objects come last; an older object renamed or retagged goes to its place by creation.
  // Lists never end in a hole, so the last entry is the newest object.
  if (list.empty() || list.back()->serial() < object.serial()) {
    object.*position = list.size();
    list.push_back(&object);
    return;
  }
  std::erase(list, nullptr);
  const auto at =
      std::lower_bound(list.begin(), list.end(), &object,
                       [](GameObject* a, GameObject* b) { return a->serial() < b->serial(); });
  list.insert(at, &object);
  for (std::size_t i = 0; i < list.size(); ++i) list[i]->*position = i;
}

void Engine::ObjectIndex::remove(GameObject& object, const std::string& key, Position position) {
  std::vector<GameObject*>& list = listOf(key);
  const std::size_t at = object.*position;
  if (at >= list.size() || list[at] != &object) return;
  list[at] = nullptr;
  if (at + 1 == list.size()) {
    while (!list.empty() && list.back() == nullptr) list.pop_back();
    return;
  }
  if (holes_.empty() || holes_.back() != &list) holes_.push_back(&list);
}

const std::vector<GameObject*>* Engine::ObjectIndex::find(std::string_view key) const {
  const auto found = lists_.find(key);
  return found == lists_.end() ? nullptr : &found->second;
}

void Engine::ObjectIndex::compact(Position position) {
  if (holes_.empty()) return;
  std::sort(holes_.begin(), holes_.end());
  holes_.erase(std::unique(holes_.begin(), holes_.end()), holes_.end());
  for (std::vector<GameObject*>* list : holes_) {
    std::erase(*list, nullptr);
    for (std::size_t i = 0; i < list->size(); ++i) (*list)[i]->*position = i;
  }
  holes_.clear();
}

void Engine::postToMainThread(std::function<void()> work) {
  std::lock_guard lock(postedMutex_);
  posted_.push_back(std::move(work));
  if (wakeUp_) wakeUp_();
}

void Engine::setWakeUp(std::function<void()> wakeUp) {
  std::lock_guard lock(postedMutex_);
  wakeUp_ = std::move(wakeUp);
}

bool Engine::hasPendingWork() const {
  if (catchingUp_) return true;
  if (!pendingScene_.empty() || !removals_.empty() || runningRoutineCount() > 0) return true;
  // A key held on a button may make the game act every frame, as a held pointer does.
  for (const ObjectRef& held : keyButtons_) {
    const GameObject* object = held.get();
    const Button* button = object ? object->getComponent<Button>() : nullptr;
    if (button && button->held()) return true;
  }
  for (const Behaviour* behaviour : unstarted_) {
    if (behaviour && behaviour->created_ && behaviour->enabled_ &&
        behaviour->gameObject().activeInHierarchy()) {
      return true;
    }
  }
  std::lock_guard lock(postedMutex_);
  return !posted_.empty();
}

void Engine::runPosted() {
  std::vector<std::function<void()>> work;
  {
    std::lock_guard lock(postedMutex_);
    work.swap(posted_);
  }
  for (auto& item : work) item();
}

// --- Used by GameObject, Behaviour and the colliders ---

GameObject* Engine::resolve(std::uint32_t index, std::uint32_t generation) const {
  if (index >= slots_.size()) return nullptr;
  const Slot& slot = slots_[index];
  return slot.generation == generation ? slot.object : nullptr;
}

void Engine::onComponentAttached(Component& component) {
  switch (component.role_) {
    case Component::Role::Collider:
      physics_.add(static_cast<BoxCollider2D&>(component));
      break;
    case Component::Role::Behaviour: {
      auto* behaviour = static_cast<Behaviour*>(&component);
      behaviour->listIndex_ = behaviours_.size();
      behaviours_.push_back(behaviour);
      behaviour->waitIndex_ = unstarted_.size();
      unstarted_.push_back(behaviour);
      pendingCreate_.push_back(behaviour);
      if (creationDepth_ == 0) runCreationSteps();
      break;
    }
    case Component::Role::Interface:
      component.gameObject().onCanvas_ = true;
      treeChanged();
      break;
    case Component::Role::Other:
      break;
  }
}

void Engine::onDeactivated(GameObject& object) {
  for (const auto& component : object.components_) {
    if (component->role_ == Component::Role::Behaviour) {
      stopRoutinesOf(static_cast<Behaviour&>(*component));
    } else if (component->role_ == Component::Role::Collider) {
      physics_.endContactsOf(static_cast<BoxCollider2D&>(*component));
    }
  }
}

bool Engine::startRoutine(Behaviour& owner, Routine routine) {
  if (!owner.gameObject().activeInHierarchy()) return false;
  auto entry = std::make_unique<RunningRoutine>();
  entry->owner = &owner;
  entry->handle = routine.release();
  if (!entry->handle) return false;
  RunningRoutine& running = *entry;
  routines_.push_back(std::move(entry));
  ++owner.liveRoutines_;
  resume(running);
  return true;
}

void Engine::resume(RunningRoutine& routine) {
  routine.running = true;
  routine.handle.resume();
  routine.running = false;
  if (routine.handle.done() || routine.dead) {
    killRoutine(routine);
  } else {
    // A wait never ends in the frame in which it began.
    routine.resumeAt = time_ + routine.handle.promise().waitSeconds;
    routine.notBeforeFrame = frameCount_ + 1;
  }
}

void Engine::stopRoutinesOf(const Behaviour& owner) {
  if (owner.liveRoutines_ == 0) return;
  for (auto& routine : routines_) {
    if (routine->owner != &owner || !routine->handle) continue;
    routine->dead = true;
    // A routine that stops its own behaviour ends when it hands control back.
    if (!routine->running) killRoutine(*routine);
  }
}

void Engine::killRoutine(RunningRoutine& routine) {
  routine.dead = true;
  if (routine.handle) {
    routine.handle.destroy();
    routine.handle = {};
    --routine.owner->liveRoutines_;
  }
}

std::size_t Engine::runningRoutineCount() const {
  return static_cast<std::size_t>(std::count_if(
      routines_.begin(), routines_.end(), [](const auto& r) { return r->handle && !r->dead; }));
}

// --- Behaviour ---

bool Behaviour::startRoutine(Routine routine) {
  return engine().startRoutine(*this, std::move(routine));
}

void Behaviour::stopAllRoutines() {
  engine().stopRoutinesOf(*this);
}

}  // namespace platform
