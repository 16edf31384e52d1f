// Scene objects: the nodes of the scene graph, their components, and checkable handles to them.
//
// A scene object has a name, a tag, its own active flag, a position and a rotation about z relative
// to its parent, children in order, and components. Positions and rotations read and written
// through position() and rotation() are world values: a child moves and turns with its parent.
// Deactivating an object takes effect at once (no more ticks, its routines end, its trigger
// contacts end); removing one happens at the end of the frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/math.h"

namespace platform {

class Engine;
class GameObject;

// Base of everything attached to a scene object: behaviours, colliders, sprites, texts, buttons.
class Component {
 public:
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;
  virtual ~Component() = default;

  GameObject& gameObject() const { return *owner_; }
  Engine& engine() const;

  // Components come from pools of blocks of a few sizes, so that building and removing a board
  // of thousands of cells costs little in the general-purpose heap.
  static void* operator new(std::size_t size);
  static void operator delete(void* pointer, std::size_t size) noexcept;

 protected:
  // What the engine keeps a component as: the kinds it lists say so as they are made, so that
  // neither attaching nor walking a scene's components needs type tests.
  enum class Role : std::uint8_t { Other, Behaviour, Collider, Interface };
  explicit Component(Role role) : role_(role) {}

 private:
  friend class GameObject;
  friend class Engine;
  friend class Physics;
  GameObject* owner_ = nullptr;
  Role role_ = Role::Other;
};

// A reference to a scene object that may outlive it. get() answers nullptr once the object has
// been removed; references compare by identity.
class ObjectRef {
 public:
  ObjectRef() = default;
  ObjectRef(const GameObject* object);  // NOLINT: a plain object converts to its handle

  GameObject* get() const;
  explicit operator bool() const { return get() != nullptr; }
  GameObject* operator->() const { return get(); }
  bool operator==(const ObjectRef& other) const {
    return engine_ == other.engine_ && index_ == other.index_ && generation_ == other.generation_;
  }
  bool isNone() const { return engine_ == nullptr; }

 private:
  Engine* engine_ = nullptr;
  std::uint32_t index_ = 0;
  std::uint32_t generation_ = 0;
};

class GameObject {
 public:
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;
  ~GameObject();

  const std::string& name() const { return name_; }
  void setName(std::string name);
  const std::string& tag() const { return tag_; }
  void setTag(std::string tag);

  // The object's own flag, and whether it and all its ancestors are active.
  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const;
  void setActive(bool active);

  // World position and rotation (degrees about z, positive counter-clockwise).
  Vec3 position() const;
  void setPosition(Vec3 world);
  float rotation() const;
  void setRotation(float worldDegrees);
  Vec3 localPosition() const { return localPosition_; }
  void setLocalPosition(Vec3 local);
  float localRotation() const { return localRotation_; }
  void setLocalRotation(float degrees);

  GameObject* parent() const { return parent_; }
  std::size_t childCount() const { return children_.size(); }
  GameObject* child(std::size_t index) const {
    return index < children_.size() ? children_[index] : nullptr;
  }
  const std::vector<GameObject*>& children() const { return children_; }
  bool isSelfOrDescendantOf(const GameObject& ancestor) const;

  // A piece (a box with its water probes, a hurdle with its faces) is one object with everything
  // under it: its colliders never touch each other and a probe cast by the piece ignores them all.
  // Whether a part of the user interface (a place on the canvas, a panel, a text, a button or a
  // field) is attached; objects of the board are not.
  bool onCanvas() const { return onCanvas_; }

  bool isPiece() const { return piece_; }
  void setPiece(bool piece);
  const GameObject& pieceRoot() const;

  template <class T, class... Args>
  T& addComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T& result = *component;
    attach(std::move(component));
    return result;
  }

  // The first component of class T (or derived from it), or nullptr.
  template <class T>
  T* getComponent() const {
    for (const auto& component : components_) {
      if (auto* typed = dynamic_cast<T*>(component.get())) return typed;
    }
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  ObjectRef ref() const { return ObjectRef(this); }
  // Whether the object will be removed at the end of this frame.
  bool isRemovalRequested() const { return removalRequested_; }
  Engine& engine() const { return *engine_; }
  // Order of creation; behaviours run in this order within each phase of a frame.
  std::uint64_t serial() const { return serial_; }

 private:
  friend class Engine;
  friend class ObjectRef;
  GameObject(Engine& engine, std::string name, std::uint32_t index, std::uint32_t generation,
             std::uint64_t serial);
  void attach(std::unique_ptr<Component> component);
  void collectActiveSubtree(std::vector<GameObject*>& out);

  Engine* engine_;
  std::string name_;
  std::string tag_ = "Untagged";
  bool activeSelf_ = true;
  bool piece_ = false;
  bool removalRequested_ = false;
  bool persistent_ = false;
  bool onCanvas_ = false;
  Vec3 localPosition_;
  float localRotation_ = 0.0f;
  GameObject* parent_ = nullptr;
  std::vector<GameObject*> children_;
  std::vector<std::unique_ptr<Component>> components_;
  std::uint32_t index_;
  std::uint32_t generation_;
  std::uint64_t serial_;
  std::size_t orderIndex_ = 0;  // where it stands in the engine's list of objects
  std::size_t nameIndex_ = 0;   // where it stands among the objects of its name
  std::size_t tagIndex_ = 0;    // where it stands among the objects of its tag
};

}  // namespace platform
