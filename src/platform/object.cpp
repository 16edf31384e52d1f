/*
 * Keeps a tree of game objects whose placement is stored relative to the parent, so world position
 * and rotation are worked out by recursion up the parents on every call. Setters that change
 * placement, activity or piece status tell the physics layer, and skip the call when the value
 * stays the same. Deactivation and newly attached components are also reported to the engine.
 */
#include "platform/object.h"

#include "platform/engine.h"

namespace platform {

Engine& Component::engine() const {
  return owner_->engine();
}

ObjectRef::ObjectRef(const GameObject* object) {
  if (object == nullptr) return;
  engine_ = object->engine_;
  index_ = object->index_;
  generation_ = object->generation_;
}

// Looks the object up again on each call by index and generation; a reference made from null has
// no engine and gives null.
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
  if (active) {
    activeSelf_ = true;
    engine_->physics().objectChanged(*this);
    return;
  }
  // Everything that was active under this object stops at once.
  std::vector<GameObject*> stopping;
  // Collected before the flag is cleared, because collectActiveSubtree returns at once on an
  // inactive object. If an ancestor is already inactive, nothing here was running and the list
  // stays empty.
  if (activeInHierarchy()) collectActiveSubtree(stopping);
  activeSelf_ = false;
  engine_->physics().objectChanged(*this);
  for (GameObject* object : stopping) engine_->onDeactivated(*object);
}

Vec3 GameObject::position() const {
  if (parent_ == nullptr) return localPosition_;
  // With the parent at (5, 0) turned 180 degrees, local (1, 0) lands at world (4, 0).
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
  // Undoes position(): the parent's place is subtracted first, then its rotation is turned back.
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

// The nearest piece going upwards wins, starting with the object itself; without one, the object
// stands for itself.
const GameObject& GameObject::pieceRoot() const {
  for (const GameObject* object = this; object != nullptr; object = object->parent_) {
    if (object->piece_) return *object;
  }
  return *this;
}

void GameObject::attach(std::unique_ptr<Component> component) {
  // The owner is set before the engine hears of the component, since Component::engine() goes
  // through it.
  component->owner_ = this;
  Component& attached = *component;
  components_.push_back(std::move(component));
  engine_->onComponentAttached(attached);
}

}  // namespace platform
