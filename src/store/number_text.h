// Floating-point numbers to and from text, the same on every device: std::to_chars and
// std::from_chars where the standard library has them for floats, and a stand-in of the same
// behaviour where it has not (the browser build's library has them for whole numbers only).
//
// The stand-in goes through the C library's printf and strtof, which read and write '.' as the
// point in the "C" locale the game always runs in. It keeps from_chars' rules for what it takes:
// no leading blanks or '+', no hexadecimal, an exponent only in the general format, "inf" and
// "nan" in either.
#pragma once

#include <charconv>
#include <system_error>
#include <version>

namespace platform {

// The stand-in, always built so that tests can hold it against the standard library.
namespace portable {
// As std::to_chars with a precision: exactly `precision` digits after the point (fixed format
// only, the one the game writes).
std::to_chars_result toChars(char* first, char* last, float value, std::chars_format format,
                             int precision);
// As std::to_chars without a precision: the fewest digits after the point that read back as the
// same float (fixed format only). Beyond 2^24 every float is whole and is written in full.
std::to_chars_result toChars(char* first, char* last, float value, std::chars_format format);
// As std::from_chars for a float, in the fixed or the general format.
std::from_chars_result fromChars(const char* first, const char* last, float& value,
                                 std::chars_format format = std::chars_format::general);
}  // namespace portable

#if defined(__cpp_lib_to_chars)
inline std::to_chars_result toChars(char* first, char* last, float value, std::chars_format format,
                                    int precision) {
  return std::to_chars(first, last, value, format, precision);
}
inline std::to_chars_result toChars(char* first, char* last, float value,
                                    std::chars_format format) {
  return std::to_chars(first, last, value, format);
}
inline std::from_chars_result fromChars(const char* first, const char* last, float& value,
                                        std::chars_format format = std::chars_format::general) {
  return std::from_chars(first, last, value, format);
}
#else
using portable::fromChars;
using portable::toChars;
#endif

}  // namespace platform
