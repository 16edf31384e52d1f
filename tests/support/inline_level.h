// A level drawn inline in a test, read by the game's own reader; a level that does not read
// fails the test and gives an empty level.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "scenes/level_file.h"

namespace testing_support {

inline game::LevelDefinition inlineLevel(const std::string& text, int number = 0) {
  game::LevelParseResult result = game::parseLevel(text, "fixture", number);
  if (auto* error = std::get_if<game::LevelError>(&result)) {
    ADD_FAILURE() << error->text();
    return {};
  }
  return std::get<game::LevelDefinition>(result);
}

}  // namespace testing_support
