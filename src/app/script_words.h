// Strict readers of the words of a driver script's commands: whole and decimal numbers written
// plainly in decimal and within the bounds of their meaning. Anything else (a fraction where a
// count is meant, hex, an exponent, a value out of range) is an error, never a quiet guess.
#pragma once

#include <string>
#include <string_view>

namespace app {

// `word` as a whole number from `least` to `most`: decimal digits, a leading minus allowed when
// `least` is negative. Throws std::runtime_error saying what `what` must be otherwise.
long long wholeNumber(std::string_view word, long long least, long long most,
                      const std::string& what);

// `word` as a decimal number from `least` to `most`: digits with at most one point, a leading
// minus allowed when `least` is negative. Throws std::runtime_error as wholeNumber does.
double decimalNumber(std::string_view word, double least, double most, const std::string& what);

}  // namespace app
