#include "engine/object.h"

#include <array>
#include <memory>
#include <new>
#include <vector>

#include "engine/engine.h"

namespace platform {

namespace {

#if defined(__SANITIZE_ADDRESS__)
// Under AddressSanitizer every component is its own allocation, so a use after removal is still
// caught.
constexpr bool kBypass = true;
#else
constexpr bool kBypass = false;
#endif

// Free lists of blocks in steps of 16 bytes up to 256, carved from chunks that are kept for the
// life of the program. Each thread has its own pool, so no lock is taken; a block given back on
// another thread than the one that took it simply joins that thread's lists, since no chunk is
// ever released.
class ComponentPool {
 public:
  void* take(std::size_t size) {
    if (size > kLargest) return ::operator new(size);
    const std::size_t kind = (size + kGrain - 1) / kGrain;
    if (Free* block = free_[kind]) {
      free_[kind] = block->next;
      return block;
    }
    const std::size_t bytes = kind * kGrain;
    if (left_ < bytes) {
      chunks_.push_back(std::make_unique<std::byte[]>(kChunk));
      next_ = chunks_.back().get();
      left_ = kChunk;
    }
    void* block = next_;
    next_ += bytes;
    left_ -= bytes;
    return block;
  }
  void give(void* pointer, std::size_t size) {
    if (pointer == nullptr) return;
    if (size > kLargest) {
      ::operator delete(pointer);
      return;
    }
    const std::size_t kind = (size + kGrain - 1) / kGrain;
    auto* block = static_cast<Free*>(pointer);
    block->next = free_[kind];
    free_[kind] = block;
  }

 private:
  struct Free {
    Free* next;
  };
  static constexpr std::size_t kGrain = 16;  // keeps every block aligned as new would
  static constexpr std::size_t kLargest = 256;
  static constexpr std::size_t kChunk = 64 * 1024;
  std::array<Free*, kLargest / kGrain + 1> free_{};
  std::vector<std::unique_ptr<std::byte[]>> chunks_;
  std::byte* next_ = nullptr;
  std::size_t left_ = 0;
};

ComponentPool& componentPool() {
  // Never destroyed: its blocks may be in use, or given back, after the thread or main ends.
  thread_local ComponentPool* pool = new ComponentPool;
  return *pool;
}

}  // namespace

void* Component::operator new(std::size_t size) {
  if (kBypass) return ::operator new(size);
  return componentPool().take(size);
}

void Component::operator delete(void* pointer, std::size_t size) noexcept {
  if (kBypass) {
    ::operator delete(pointer);
    return;
  }
  componentPool().give(pointer, size);
}

Engine& Component::engine() const {
  return owner_->engine();
}

ObjectRef::ObjectRef(const GameObject* object) {
  if (object == nullptr) return;
  engine_ = object->engine_;
  index_ = object->index_;
  generation_ = object->generation_;
}

GameObject* ObjectRef::get() const {
  return engine_ ? engine_->resolve(index_, generation_) : nullptr;
}

GameObject::GameObject(Engine& engine, std::string name, std::uint32_t index,
                       std::uint32_t generation, std::uint64_t serial)
    : engine_(&engine),
      name_(std::move(name)),
      index_(index),
      generation_(generation),
      serial_(serial) {}

GameObject::~GameObject() = default;

void GameObject::setName(std::string name) {
  if (name == name_) return;
  engine_->names_.remove(*this, name_, &GameObject::nameIndex_);
  name_ = std::move(name);
  engine_->names_.add(*this, name_, &GameObject::nameIndex_);
}

void GameObject::setTag(std::string tag) {
  if (tag == tag_) return;
  engine_->tags_.remove(*this, tag_, &GameObject::tagIndex_);
  tag_ = std::move(tag);
  engine_->tags_.add(*this, tag_, &GameObject::tagIndex_);
}

bool GameObject::activeInHierarchy() const {
  for (const GameObject* object = this; object != nullptr; object = object->parent_) {
    if (!object->activeSelf_) return false;
  }
  return true;
}

void GameObject::collectActiveSubtree(std::vector<GameObject*>& out) {
  if (!activeSelf_) return;
  out.push_back(this);
  for (GameObject* child : children_) child->collectActiveSubtree(out);
}

void GameObject::setActive(bool active) {
  if (activeSelf_ == active) return;
  engine_->treeChanged();
  if (active) {
    activeSelf_ = true;
    engine_->physics().objectChanged(*this);
    return;
  }
  // Everything that was active under this object stops at once.
  std::vector<GameObject*> stopping;
  if (activeInHierarchy()) collectActiveSubtree(stopping);
  activeSelf_ = false;
  engine_->physics().objectChanged(*this);
  for (GameObject* object : stopping) engine_->onDeactivated(*object);
}

Vec3 GameObject::position() const {
  if (parent_ == nullptr) return localPosition_;
  return parent_->position() + rotateZ(localPosition_, parent_->rotation());
}

// Every change of placement is reported to the collision layer, which places the colliders of
// this object and of everything under it again before it next looks.
void GameObject::setLocalPosition(Vec3 local) {
  const bool same = local == localPosition_;
  localPosition_ = local;
  if (!same) engine_->physics().objectChanged(*this);
}

void GameObject::setLocalRotation(float degrees) {
  const bool same = degrees == localRotation_;
  localRotation_ = degrees;
  if (!same) engine_->physics().objectChanged(*this);
}

void GameObject::setPosition(Vec3 world) {
  if (parent_ == nullptr) {
    setLocalPosition(world);
    return;
  }
  setLocalPosition(rotateZ(world - parent_->position(), -parent_->rotation()));
}

float GameObject::rotation() const {
  return parent_ == nullptr ? localRotation_ : parent_->rotation() + localRotation_;
}

void GameObject::setRotation(float worldDegrees) {
  setLocalRotation(parent_ == nullptr ? worldDegrees : worldDegrees - parent_->rotation());
}

void GameObject::setPiece(bool piece) {
  if (piece == piece_) return;
  piece_ = piece;
  engine_->physics().objectChanged(*this);
}

bool GameObject::isSelfOrDescendantOf(const GameObject& ancestor) const {
  for (const GameObject* object = this; object != nullptr; object = object->parent_) {
    if (object == &ancestor) return true;
  }
  return false;
}

const GameObject& GameObject::pieceRoot() const {
  for (const GameObject* object = this; object != nullptr; object = object->parent_) {
    if (object->piece_) return *object;
  }
  return *this;
}

void GameObject::attach(std::unique_ptr<Component> component) {
  component->owner_ = this;
  Component& attached = *component;
  components_.push_back(std::move(component));
  engine_->onComponentAttached(attached);
}

}  // namespace platform
