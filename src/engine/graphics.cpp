// Animation parameters: named integers (booleans as 0 and 1) and when each last changed.
#include "engine/graphics.h"

#include "engine/engine.h"

namespace platform {

Animator::Parameter& Animator::find(const std::string& name) {
  for (Parameter& parameter : parameters_) {
    if (parameter.name == name) return parameter;
  }
  Parameter& added = parameters_.emplace_back();
  added.name = name;
  return added;
}

const Animator::Parameter* Animator::lookUp(const std::string& name) const {
  for (const Parameter& parameter : parameters_) {
    if (parameter.name == name) return &parameter;
  }
  return nullptr;
}

void Animator::setInteger(const std::string& name, int value) {
  Parameter& parameter = find(name);
  // Setting the value a parameter already has (an unknown one reads as 0) is no change: the
  // renderer must not restart a transition for it.
  if (parameter.value == value) return;
  parameter.value = value;
  ++changes_;
  // An Animator is made by GameObject::addComponent, which attaches it to its object before any
  // parameter can be set, so the engine's clock is always reachable here.
  parameter.changedAt = engine().time();
}

int Animator::getInteger(const std::string& name) const {
  const Parameter* parameter = lookUp(name);
  return parameter != nullptr ? parameter->value : 0;
}

void Animator::setBool(const std::string& name, bool value) {
  setInteger(name, value ? 1 : 0);
}

bool Animator::getBool(const std::string& name) const {
  return getInteger(name) != 0;
}

double Animator::changedAt(const std::string& name) const {
  const Parameter* parameter = lookUp(name);
  return parameter != nullptr ? parameter->changedAt : -1.0;
}

}  // namespace platform
