// The set of level templates by number: read from the level files of a folder, each either a
// template ready to instantiate or the reason why it is not.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "game/level_templates.h"
#include "engine/prefab.h"
#include "scenes/level_file.h"

namespace platform {
class Services;
}

namespace game {

// The level number that a file's name gives: "level-NN.txt" with one to four digits; none for
// any other name.
std::optional<int> levelNumberOf(const std::string& name);

class LevelLibrary : public LevelTemplates {
 public:
  // Reads every "level-NN.txt" of `folder`, in the order of their names; broken files are
  // logged with file, line and column. Two files of one number ("level-1.txt", "level-01.txt")
  // are one error naming both, and that level is not offered.
  void loadFolder(const std::string& folder, platform::Services& services);
  // Reads one file as level `number`, replacing what was there. Answers the error, if any.
  std::optional<LevelError> loadFile(int number, const std::string& path,
                                     platform::Services& services);
  // Parses `text` as level `number` (for tests and fixtures); `name` stands for its file.
  std::optional<LevelError> loadText(int number, const std::string& text,
                                     const std::string& name = "<inline>");

  // The template of level `number`, or nullptr when there is none or its file is broken.
  const platform::Prefab* level(int number) const override;
  // Why level(number) is null, as a log line.
  std::string problem(int number) const override;
  // The par from the level's header.
  std::optional<int> par(int number) const override;
  std::uint32_t fingerprint(int number) const override;
  // The playable level numbers, in order.
  std::vector<int> numbers() const;
  // The title from the level's header ("" when none).
  std::string title(int number) const override;
  const LevelDefinition* definition(int number) const;

 private:
  struct Entry {
    std::optional<LevelDefinition> definition;
    std::optional<platform::Prefab> prefab;
    std::optional<LevelError> error;
    std::uint32_t fingerprint = 0;
  };
  std::map<int, Entry> levels_;
};

}  // namespace game
