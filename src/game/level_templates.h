// What the level controller needs of the set of levels: the template of a level by number, and
// why there is none. The level library of the scenes provides it.
#pragma once

#include <optional>
#include <string>

#include "engine/prefab.h"

namespace game {

class LevelTemplates {
 public:
  virtual ~LevelTemplates() = default;
  // The template of level `number`, or nullptr when there is none or its file is broken.
  virtual const platform::Prefab* level(int number) const = 0;
  // Why level(number) is null, as a log line.
  virtual std::string problem(int number) const = 0;
  // The fewest steps that finish level `number`, when its data says.
  virtual std::optional<int> par(int /*number*/) const { return std::nullopt; }
};

}  // namespace game
