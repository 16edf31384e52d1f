// What the level controller needs of the set of levels: the template of a level by number, and
// why there is none. The level library of the scenes provides it.
#pragma once

#include <cstdint>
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
  // The title from the level's header ("" when none).
  virtual std::string title(int /*number*/) const { return std::string(); }
  // A number that changes whenever level `number`'s file does (0 when unknown): a game kept on
  // the level is played again only on the file it was played on.
  virtual std::uint32_t fingerprint(int /*number*/) const { return 0; }
};

}  // namespace game
