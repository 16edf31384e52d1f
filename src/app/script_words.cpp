#include "app/script_words.h"

#include <charconv>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace app {

namespace {

// The word as a message quotes it: at most a few characters, every byte outside printable ASCII
// escaped, so that an error line stays one short readable line.
std::string quoted(std::string_view word) {
  constexpr std::size_t kLongest = 24;
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out = "'";
  for (std::size_t i = 0; i < word.size() && i < kLongest; ++i) {
    const auto byte = static_cast<unsigned char>(word[i]);
    if (byte >= 0x20 && byte < 0x7f) {
      out += static_cast<char>(byte);
    } else {
      out += std::string("\\x") + kDigits[byte >> 4] + kDigits[byte & 0xf];
    }
  }
  if (word.size() > kLongest) out += "...";
  return out + "'";
}

std::string shown(double value) {
  std::ostringstream out;
  out.precision(10);
  out << value;
  return out.str();
}

[[noreturn]] void refuse(std::string_view word, const std::string& what, const std::string& kind,
                         const std::string& least, const std::string& most) {
  throw std::runtime_error(what + " must be " + kind + " from " + least + " to " + most + ", not " +
                           quoted(word));
}

// Whether every character is a digit, but for one leading minus where allowed and, for
// decimals, one point with a digit beside it.
bool plainlyWritten(std::string_view word, bool minusAllowed, bool pointAllowed) {
  if (minusAllowed && !word.empty() && word.front() == '-') word.remove_prefix(1);
  bool digit = false, point = false;
  for (const char c : word) {
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (c == '.' && pointAllowed && !point) {
      point = true;
    } else {
      return false;
    }
  }
  return digit;
}

}  // namespace

long long wholeNumber(std::string_view word, long long least, long long most,
                      const std::string& what) {
  const auto fail = [&] {
    refuse(word, what, "a whole number", std::to_string(least), std::to_string(most));
  };
  if (!plainlyWritten(word, least < 0, false)) fail();
  long long value = 0;
  const auto parsed = std::from_chars(word.data(), word.data() + word.size(), value);
  if (parsed.ec != std::errc() || parsed.ptr != word.data() + word.size()) fail();
  if (value < least || value > most) fail();
  return value;
}

double decimalNumber(std::string_view word, double least, double most, const std::string& what) {
  const auto fail = [&] { refuse(word, what, "a number", shown(least), shown(most)); };
  if (!plainlyWritten(word, least < 0, true)) fail();
  // Only digits, one point and a leading minus are left, which strtod reads alike in the "C"
  // locale the game runs in (the browser build's library has no from_chars for doubles).
  const std::string copy(word);
  char* end = nullptr;
  const double value = std::strtod(copy.c_str(), &end);
  if (end != copy.c_str() + copy.size()) fail();
  if (!(value >= least && value <= most)) fail();
  return value;
}

CommandWords::CommandWords(std::string line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  words_.str(line);
  words_ >> command_;
}

std::string CommandWords::word(const char* what) {
  std::string next;
  if (!(words_ >> next)) throw std::runtime_error(command_ + " needs " + what);
  return next;
}

std::optional<std::string> CommandWords::optionalWord() {
  if (std::string next; words_ >> next) return next;
  return std::nullopt;
}

long long CommandWords::whole(const char* what, long long least, long long most) {
  return wholeNumber(word(what), least, most, command_ + ": " + what);
}

double CommandWords::decimal(const char* what, double least, double most) {
  return decimalNumber(word(what), least, most, command_ + ": " + what);
}

std::string CommandWords::rest() {
  std::string remainder;
  std::getline(words_, remainder);
  const std::size_t first = remainder.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : remainder.substr(first);
}

void CommandWords::noMoreWords() {
  if (const auto extra = optionalWord()) {
    throw std::runtime_error(command_ + " takes no more words, got '" + *extra + "'");
  }
}

}  // namespace app
