// The stand-in for the standard library's float conversions (see number_text.h).
#include "store/number_text.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace platform::portable {

namespace {

std::to_chars_result written(char* first, char* last, const char* text, int length) {
  if (length < 0 || length > last - first) return {last, std::errc::value_too_large};
  std::memcpy(first, text, static_cast<std::size_t>(length));
  return {first + length, std::errc()};
}

// printf's "%.*f"; a float's longest fixed form (3.4e38 with 45 digits after the point) fits.
int printFixed(char (&buffer)[512], float value, int precision) {
  return std::snprintf(buffer, sizeof buffer, "%.*f", precision, static_cast<double>(value));
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Case-blind match of `word` at `from`.
bool startsWith(const char* from, const char* last, const char* word) {
  for (; *word != '\0'; ++word, ++from) {
    if (from == last || (*from | 0x20) != *word) return false;
  }
  return true;
}

}  // namespace

std::to_chars_result toChars(char* first, char* last, float value, std::chars_format format,
                             int precision) {
  if (format != std::chars_format::fixed) return {last, std::errc::invalid_argument};
  char buffer[512];
  return written(first, last, buffer, printFixed(buffer, value, precision < 0 ? 6 : precision));
}

std::to_chars_result toChars(char* first, char* last, float value, std::chars_format format) {
  if (format != std::chars_format::fixed) return {last, std::errc::invalid_argument};
  char buffer[512];
  if (!std::isfinite(value)) {
    const char* name =
        std::isnan(value) ? (std::signbit(value) ? "-nan" : "nan") : (value < 0 ? "-inf" : "inf");
    return written(first, last, name, static_cast<int>(std::strlen(name)));
  }
  // A float needs at most 149 digits after the point to be exact, and far fewer to read back.
  for (int precision = 0; precision <= 150; ++precision) {
    const int length = printFixed(buffer, value, precision);
    if (std::strtof(buffer, nullptr) == value) return written(first, last, buffer, length);
  }
  return written(first, last, buffer, printFixed(buffer, value, 150));
}

std::from_chars_result fromChars(const char* first, const char* last, float& value,
                                 std::chars_format format) {
  const std::from_chars_result invalid{first, std::errc::invalid_argument};
  const char* at = first;
  if (at != last && *at == '-') ++at;
  // The longest run of the number's form from here; strtof reads exactly that run.
  const char* end = at;
  if (startsWith(at, last, "inf")) {
    end = at + (startsWith(at, last, "infinity") ? 8 : 3);
  } else if (startsWith(at, last, "nan")) {
    end = at + 3;
    // "nan(chars)" takes its parenthesis only when it is closed.
    if (end != last && *end == '(') {
      const char* close = end + 1;
      while (close != last &&
             (isDigit(*close) || ((*close | 0x20) >= 'a' && (*close | 0x20) <= 'z') ||
              *close == '_')) {
        ++close;
      }
      if (close != last && *close == ')') end = close + 1;
    }
  } else {
    int digits = 0;
    while (end != last && isDigit(*end)) ++end, ++digits;
    if (end != last && *end == '.') {
      ++end;
      while (end != last && isDigit(*end)) ++end, ++digits;
    }
    if (digits == 0) return invalid;
    if (format != std::chars_format::fixed && end != last && (*end == 'e' || *end == 'E')) {
      const char* exponent = end + 1;
      if (exponent != last && (*exponent == '+' || *exponent == '-')) ++exponent;
      if (exponent != last && isDigit(*exponent)) {
        while (exponent != last && isDigit(*exponent)) ++exponent;
        end = exponent;
      }
    }
  }
  const std::string run(first, end);
  errno = 0;
  const float read = std::strtof(run.c_str(), nullptr);
  if (errno == ERANGE) return {end, std::errc::result_out_of_range};
  value = read;
  return {end, std::errc()};
}

}  // namespace platform::portable
