/*
 * Pins down how the words of a script become numbers. wholeNumber and decimalNumber take a word,
 * its bounds and the name to use in a message, and either return the value or throw a
 * runtime_error. Two tables try words at and around the bounds, and the last test compares whole
 * messages, fetched through errorOf.
 */
#include "app/script_words.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace app {
namespace {

// Takes a plain function pointer, so only lambdas without captures fit. Any exception other than a
// runtime_error passes through and fails the test.
std::string errorOf(void (*read)()) {
  try {
    read();
  } catch (const std::runtime_error& error) {
    return error.what();
  }
  return "";
}

TEST(ScriptWords, WholeNumbersAreDigitsWithinTheirBounds) {
  struct Case {
    const char* word;
    long long least, most;
    // The marker works because no range in the table reaches down to it; the lowest bound is -5.
    long long value;  // -999 where the word is refused
  };
  // Both bounds are inclusive: with 0 to 10, the word 10 is taken and 11 refused. Leading zeros do
  // not mean octal, so 007 is 7. A plus sign or a leading space is refused although strtoll would
  // take it, and a number too long for any integer type is refused, not wrapped.
  const Case cases[] = {
      {"0", 0, 10, 0},
      {"10", 0, 10, 10},
      {"007", 0, 10, 7},
      {"-3", -5, 5, -3},
      {"11", 0, 10, -999},
      {"-1", 0, 10, -999},
      {"2.7", 0, 10, -999},
      {"0x10", 0, 100, -999},
      {"1e3", 0, 10000, -999},
      {"+3", 0, 10, -999},
      {" 3", 0, 10, -999},
      {"3abc", 0, 10, -999},
      {"", 0, 10, -999},
      {"-", -5, 5, -999},
      {"99999999999999999999999", 0, 10, -999},
      {"2147483647", 0, 2147483647, 2147483647},
      {"2147483648", 0, 2147483647, -999},
  };
  for (const Case& c : cases) {
    if (c.value == -999) {
      EXPECT_THROW(wholeNumber(c.word, c.least, c.most, "frames"), std::runtime_error) << c.word;
    } else {
      EXPECT_EQ(wholeNumber(c.word, c.least, c.most, "frames"), c.value) << c.word;
    }
  }
}

TEST(ScriptWords, DecimalsArePlainDecimalNotationWithinTheirBounds) {
  struct Case {
    const char* word;
    bool read;
    double value;
  };
  // With bounds of 0.0001 and 2, words such as 0 and 2.0001 fail by their value. inf, nan and
  // 0x1p3 fail by their notation, though strtod would read them.
  const Case cases[] = {
      {"0.25", true, 0.25}, {"1", true, 1.0},     {".5", true, 0.5},     {"1.", true, 1.0},
      {"1e-50", false, 0},  {"1e39", false, 0},   {"inf", false, 0},     {"nan", false, 0},
      {"0x1p3", false, 0},  {"1.2.3", false, 0},  {".", false, 0},       {"-0.5", false, 0},
      {"0", false, 0},      {"2.0001", false, 0}, {"0.00001", false, 0}, {"0.0001", true, 0.0001},
  };
  for (const Case& c : cases) {
    if (c.read) {
      EXPECT_DOUBLE_EQ(decimalNumber(c.word, 0.0001, 2.0, "dt"), c.value) << c.word;
    } else {
      EXPECT_THROW(decimalNumber(c.word, 0.0001, 2.0, "dt"), std::runtime_error) << c.word;
    }
  }
}

TEST(ScriptWords, TheErrorSaysWhatIsWantedAndQuotesTheWordShortAndPrintable) {
  EXPECT_EQ(errorOf([] { wholeNumber("2.7", 0, 10000000, "frames"); }),
            "frames must be a whole number from 0 to 10000000, not '2.7'");
  EXPECT_EQ(errorOf([] { decimalNumber("1e39", 0.0001, 1, "dt"); }),
            "dt must be a number from 0.0001 to 1, not '1e39'");
  // The byte ff is shown as four characters, and 23 of the 29 digits follow before the dots, which
  // makes 30 characters between the quotes. The literal is split so that the digits do not join
  // the hex escape.
  EXPECT_EQ(errorOf([] {
              wholeNumber(
                  "\xff"
                  "12345678901234567890123456789",
                  0, 9, "seed");
            }),
            "seed must be a whole number from 0 to 9, not '\\xff12345678901234567890123...'");
}

}  // namespace
}  // namespace app
