// Fuzzes the level reader: any text must be read into a level or refused with a located error,
// and a level that reads must build into a template without fault.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <variant>

#include "scenes/level_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // The level number decides how many spawn markers a level needs; take it from the first byte
  // so that the multi-figure levels are read too.
  static constexpr int kNumbers[] = {0, 5, 18, 27};
  const int number = size > 0 ? kNumbers[data[0] % 4] : 0;
  game::LevelParseResult parsed = game::parseLevel(text, "fuzz", number);
  if (const auto* level = std::get_if<game::LevelDefinition>(&parsed)) {
    const platform::Prefab prefab = game::buildLevelPrefab(*level);
    (void)prefab;
  }
  return 0;
}
