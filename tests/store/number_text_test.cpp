// Tests of the float conversions' stand-in (the browser build's), held against the standard
// library's own on this machine: the same text out, the same numbers and stops in.
#include "store/number_text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace platform {
namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A negative precision picks the overload that takes none, which writes the shortest digits that
// still read back as the same float. Zero or more asks for exactly that many places.
std::string standardFixed(float value, int precision) {
  // The largest finite float has 39 digits before the point in fixed form, so 512 characters leave
  // ample room for the two precisions used here.
  char digits[512];
  const auto written =
      precision < 0 ? std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed)
                    : std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed,
                                    precision);
  return std::string(digits, written.ptr);
}

std::string portableFixed(float value, int precision) {
  char digits[512];
  const auto written = precision < 0 ? portable::toChars(digits, digits + sizeof digits, value,
                                                         std::chars_format::fixed)
                                     : portable::toChars(digits, digits + sizeof digits, value,
                                                         std::chars_format::fixed, precision);
  // A failed write is reported with its value but does not stop the test, because the function
  // still has to return text for the caller to compare.
  EXPECT_EQ(written.ec, std::errc()) << value;
  return std::string(digits, written.ptr);
}

// Chosen for their edges: 0.125f is a true tie at two places, 0.005f and 0.015f are not exact in
// binary and so fall to one side, and 99.995f is stored slightly high and carries over the point
// to 100.00. Comparing text instead of numbers also lets NaN, which equals nothing, and the sign
// of -0.0f be checked.
const std::vector<float> kWrittenValues = {
    0.0f,       -0.0f,       7.5f,  123.456f,  0.005f,    0.015f,     0.125f,
    99.995f,    1e-3f,       1e7f,  -3.14159f, 0.1f,      1e-5f,      7.000001f,
    1234567.9f, 16777216.0f, -2.5f, 59.99f,    kInfinity, -kInfinity, kNaN};

TEST(NumberText, two_places_after_the_point_are_written_as_the_standard_library_writes_them) {
  for (float value : kWrittenValues) {
    EXPECT_EQ(portableFixed(value, 2), standardFixed(value, 2)) << value;
  }
}

TEST(NumberText, the_shortest_text_that_reads_back_is_the_standard_librarys) {
  for (float value : kWrittenValues) {
    EXPECT_EQ(portableFixed(value, -1), standardFixed(value, -1)) << value;
  }
  // Times as the game keeps them: hundredths and their neighbours, up to a long afternoon.
  std::mt19937 random(7);
  // The fixed seed draws the same values on every run with the same standard library, so a failure
  // can be repeated.
  std::uniform_real_distribution<float> seconds(0.0f, 20000.0f);
  for (int i = 0; i < 5000; ++i) {
    const float value = seconds(random);
    // Rounds to the float nearest a whole hundredth: 12.3456 becomes 1234.56, then 1235, then
    // 12.35. Its shortest text is short, while the raw draw above usually needs more digits.
    const float hundredths = std::round(value * 100.0f) / 100.0f;
    ASSERT_EQ(portableFixed(value, -1), standardFixed(value, -1)) << value;
    ASSERT_EQ(portableFixed(hundredths, -1), standardFixed(hundredths, -1)) << hundredths;
  }
}

TEST(NumberText, a_buffer_too_small_is_told_and_left_past_its_end) {
  char digits[3];
  // "123.50" needs six characters and the buffer has three. The error must come with a pointer to
  // the buffer's end, as std::to_chars reports it.
  const auto written =
      portable::toChars(digits, digits + sizeof digits, 123.5f, std::chars_format::fixed, 2);
  EXPECT_EQ(written.ec, std::errc::value_too_large);
  EXPECT_EQ(written.ptr, digits + sizeof digits);
}

struct ReadCase {
  // Only the input is listed; the expected error, stop and value come from std::from_chars when
  // the test runs.
  const char* text;
  // Decides whether an exponent may be read: "1e3" stops after the 1 as fixed but gives 1000 as
  // general.
  std::chars_format format;
};

TEST(NumberText, reading_takes_and_refuses_what_the_standard_library_does) {
  const std::chars_format fixed = std::chars_format::fixed;
  const std::chars_format general = std::chars_format::general;
  // An unfinished exponent such as "1e+" ends the number at the 1 and leaves the rest unread. A
  // leading plus or space is refused outright, and 1e39 is beyond the largest float, about 3.4e38,
  // so it must report a range error.
  const std::vector<ReadCase> cases = {
      {"1.5", fixed},
      {"-2.25", fixed},
      {"0", fixed},
      {".5", fixed},
      {"5.", fixed},
      {"07.50", fixed},
      {"123.50", general},
      {"1e3", fixed},
      {"1e3", general},
      {"1E-2", general},
      {"1e", general},
      {"1e+", general},
      {"1e+5x", general},
      {"+1", general},
      {" 1", general},
      {"inf", general},
      {"-inf", fixed},
      {"INFINITY", general},
      {"infx", general},
      {"nan", general},
      {"nan(12)", general},
      {"nan(", general},
      {"0x10", general},
      {"abc", general},
      {"", general},
      {"-", general},
      {"-.", general},
      {"1.2.3", fixed},
      {"1e39", general},
      {"-1e39", general},
      {"99999999999999999999999999999999999999999", fixed},
      {"2.5 cells", general},
  };
  for (const ReadCase& c : cases) {
    const char* first = c.text;
    const char* last = c.text + std::strlen(c.text);
    float expected = -1234.0f, actual = -1234.0f;
    const auto standard = std::from_chars(first, last, expected, c.format);
    const auto stand_in = portable::fromChars(first, last, actual, c.format);
    EXPECT_EQ(stand_in.ec, standard.ec) << '"' << c.text << '"';
    // Offsets show where reading stopped: 3 for "1.2.3", and 0 when nothing was taken.
    EXPECT_EQ(stand_in.ptr - first, standard.ptr - first) << '"' << c.text << '"';
    if (std::isnan(expected)) {
      EXPECT_TRUE(std::isnan(actual)) << '"' << c.text << '"';
    } else {
      EXPECT_EQ(actual, expected) << '"' << c.text << '"';
    }
  }
}

TEST(NumberText, what_is_written_reads_back_as_the_same_float) {
  std::mt19937 random(11);
  std::uniform_real_distribution<float> seconds(-1000.0f, 100000.0f);
  for (int i = 0; i < 2000; ++i) {
    const float value = seconds(random);
    const std::string text = portableFixed(value, -1);
    float read = 0.0f;
    const auto parsed =
        portable::fromChars(text.data(), text.data() + text.size(), read, std::chars_format::fixed);
    ASSERT_EQ(parsed.ec, std::errc()) << text;
    // Stopping early could still give a close number, so the whole text has to be consumed before
    // the values are compared exactly.
    ASSERT_EQ(parsed.ptr, text.data() + text.size()) << text;
    ASSERT_EQ(read, value) << text;
  }
}

}  // namespace
}  // namespace platform
