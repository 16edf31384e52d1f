// Strict readers of the words of a driver script's commands: whole and decimal numbers written
// plainly in decimal and within the bounds of their meaning. Anything else (a fraction where a
// count is meant, hex, an exponent, a value out of range) is an error, never a quiet guess.
#pragma once

#include <optional>
#include <sstream>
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

// One line of a script: the command's name, then its words, read in order as the command needs
// them. Every error names the command, so a script's author sees which line wants what.
class CommandWords {
 public:
  // Reads the command's name from `line`; a Windows line end's '\r' is no part of it.
  explicit CommandWords(std::string line);

  // The command's name: empty for a blank line.
  const std::string& command() const { return command_; }
  // The next word, which the command needs (`what` names it in the error).
  std::string word(const char* what);
  // The next word when there is one: a command's optional last word, or the next of a list.
  std::optional<std::string> optionalWord();
  // The next word as a whole number from `least` to `most`.
  long long whole(const char* what, long long least, long long most);
  // The next word as a decimal number from `least` to `most`.
  double decimal(const char* what, double least, double most);
  // The rest of the line without its leading spaces: a scene's name or a typed text may hold
  // spaces of its own.
  std::string rest();
  // Every command takes a fixed number of words; one more is a mistake in the script.
  void noMoreWords();

 private:
  std::istringstream words_;
  std::string command_;
};

}  // namespace app
