// Fuzzes the reader of the "requires" lines that the level check takes from a levels folder's
// README.md: any text must read into requirements within their known features, or problems,
// never a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "solver/level_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> problems;
  const std::vector<solver::FeatureRequirement> read = solver::readRequirements(text, problems);
  for (const solver::FeatureRequirement& requirement : read) {
    if (requirement.first > requirement.last || requirement.features.empty()) std::abort();
  }
  return 0;
}
