/*
 * Checks the text form of the versus records: parsing single numbers, splitting text into lines,
 * filling the record arrays from them, writing them back and formatting times. A whole file is
 * eighty lines, four for each of twenty entries (combination, flag, steps, time), and entry e
 * lands in series e / 5, row e % 5. The reading tests cut their text with splitRecordLines and
 * pass it to readRecordLines, which fills a Records through pointers. The line cursor belongs to
 * the caller and is moved by the read, so it has to be set before each one.
 */
#include "versus/records_file.h"

#include <gtest/gtest.h>

#include <locale>
#include <string>
#include <vector>

namespace game {
namespace {

// The sixteen record arrays of a versus controller, for reading and writing without one.
struct Records {
  std::array<int, 5> combination[4]{}, best[4]{}, steps[4]{};
  std::array<float, 5> time[4]{};
  RecordTables tables() {
    // The tables point into this object, so a read changes these arrays directly; the Records must
    // outlive them and stay where it is.
    return {{{&combination[0], &best[0], &steps[0], &time[0]},
             {&combination[1], &best[1], &steps[1], &time[1]},
             {&combination[2], &best[2], &steps[2], &time[2]},
             {&combination[3], &best[3], &steps[3], &time[3]}}};
  }
  // Presets the fields to a value the text does not hold, so that a field the reader skipped can
  // be told from one it set to zero.
  void fill(int value) {
    for (int s = 0; s < 4; ++s) {
      combination[s].fill(value);
      best[s].fill(value);
      steps[s].fill(value);
      time[s].fill(static_cast<float>(value));
    }
  }
};

// A file of `count` lines (at most 80) in which entry e holds 1000 + e, e % 2, 100 + e and
// e + 0.25 seconds; lines joined by `separator`, none after the last.
std::string recordsText(int count, const std::string& separator = "\n") {
  std::vector<std::string> lines;
  for (int e = 0; e < 20; ++e) {
    lines.push_back(std::to_string(1000 + e));
    lines.push_back(std::to_string(e % 2));
    lines.push_back(std::to_string(100 + e));
    lines.push_back(std::to_string(e) + ".25");
  }
  // Cuts from the end; a count above 80 would append empty lines instead of entries.
  lines.resize(static_cast<std::size_t>(count));
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? separator : "") + lines[i];
  return text;
}

// White space around the number is dropped, and one sign and leading zeros are accepted. The rest
// must be digits throughout: "12a" gives nothing, not the 12 in front.
TEST(RecordsFile, IntegersAreWholeDecimalNumbersAndAnythingElseIsNothing) {
  struct Case {
    const char* line;
    std::optional<int> value;
  };
  // One past either limit of int gives nothing instead of wrapping. The lowest int is written as a
  // subtraction because 2147483648 does not fit an int.
  const Case cases[] = {{"12", 12},
                        {" 12 ", 12},
                        {"12\r", 12},
                        {"\t-7\r", -7},
                        {"+12", 12},
                        {"007", 7},
                        {"2147483647", 2147483647},
                        {"-2147483648", -2147483647 - 1},
                        {"2147483648", std::nullopt},
                        {"-2147483649", std::nullopt},
                        {"99999999999999999999999", std::nullopt},
                        {"", std::nullopt},
                        {"  \r", std::nullopt},
                        {"-", std::nullopt},
                        {"+-1", std::nullopt},
                        {"--1", std::nullopt},
                        {"1 2", std::nullopt},
                        {"12a", std::nullopt},
                        {"0x10", std::nullopt},
                        {"1.5", std::nullopt},
                        {"1e3", std::nullopt},
                        {"NULL", std::nullopt}};
  for (const Case& c : cases)
    EXPECT_EQ(parseRecordInteger(c.line), c.value) << '"' << c.line << '"';
}

TEST(RecordsFile, TimesAreDecimalNumbersWithAPoint) {
  struct Case {
    const char* line;
    std::optional<float> value;
  };
  // The expected values are exact in binary, so plain equality is enough. The last line is 2 to
  // the power 128, just past the largest float, and gives nothing rather than infinity.
  const Case cases[] = {{"95.25", 95.25f},
                        {"07.50", 7.5f},
                        {"123.50\r", 123.5f},
                        {" 7 ", 7.0f},
                        {".5", 0.5f},
                        {"5.", 5.0f},
                        {"-1.5", -1.5f},
                        {"+2.25", 2.25f},
                        {"00.00", 0.0f},
                        {"1,5", std::nullopt},
                        {"1e3", std::nullopt},
                        {"inf", std::nullopt},
                        {"nan", std::nullopt},
                        {"1.2.3", std::nullopt},
                        {".", std::nullopt},
                        {"", std::nullopt},
                        {"0x1p3", std::nullopt},
                        {"12 .5", std::nullopt},
                        {"340282366920938463463374607431768211456", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(parseRecordTime(c.line), c.value) << '"' << c.line << '"';
}

// The carriage return stays on its line; the number parsers drop it later. A final line feed
// yields one more, empty line.
TEST(RecordsFile, LinesAreSplitAtEveryLineFeedKeepingEmptyOnes) {
  EXPECT_EQ(splitRecordLines("a\nb"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(splitRecordLines("a\n\nb\n"), (std::vector<std::string>{"a", "", "b", ""}));
  EXPECT_EQ(splitRecordLines("a\r\nb"), (std::vector<std::string>{"a\r", "b"}));
  EXPECT_EQ(splitRecordLines("NULL"), (std::vector<std::string>{"NULL"}));
}

TEST(RecordsFile, AWholeFileFillsAllTwentyEntriesWithOrWithoutCarriageReturns) {
  for (const std::string separator : {"\n", "\r\n"}) {
    Records records;
    records.fill(-5);
    int lineNO = 0;
    const RecordsRead read =
        readRecordLines(splitRecordLines(recordsText(80, separator)), records.tables(), lineNO);
    EXPECT_EQ(read.fieldsRead, 80);
    EXPECT_TRUE(read.unreadableLines.empty());
    // An entry moves the cursor by three, not four, because entry e starts at line e + lineNO and
    // its own number supplies the fourth step. Entry 1 starts at 1 + 3 = 4; twenty entries end at
    // 60.
    EXPECT_EQ(lineNO, 60);
    for (int e = 0; e < 20; ++e) {
      const int series = e / 5, row = e % 5;
      EXPECT_EQ(records.combination[series][row], 1000 + e);
      EXPECT_EQ(records.best[series][row], e % 2);
      EXPECT_EQ(records.steps[series][row], 100 + e);
      EXPECT_EQ(records.time[series][row], static_cast<float>(e) + 0.25f);
    }
  }
}

TEST(RecordsFile, AShortFileStopsAtItsEndAndLeavesTheRestAsItWas) {
  Records records;
  records.fill(-5);
  int lineNO = 0;
  const RecordsRead read =
      readRecordLines(splitRecordLines(recordsText(50)), records.tables(), lineNO);
  EXPECT_EQ(read.fieldsRead, 50);
  // Entries 0 to 11 whole; entry 12 (row 2 of the series of seven) its first two fields.
  for (int e = 0; e < 12; ++e) {
    EXPECT_EQ(records.steps[e / 5][e % 5], 100 + e) << e;
    EXPECT_EQ(records.time[e / 5][e % 5], static_cast<float>(e) + 0.25f) << e;
  }
  EXPECT_EQ(records.combination[2][2], 1012);
  EXPECT_EQ(records.best[2][2], 0);
  EXPECT_EQ(records.steps[2][2], -5);
  EXPECT_EQ(records.time[2][2], -5.0f);
  for (int e = 13; e < 20; ++e) EXPECT_EQ(records.combination[e / 5][e % 5], -5) << e;
}

TEST(RecordsFile, TheCursorReadsOnFromWhereItStands) {
  // Entry e reads line e + lineNO: a cursor left at 60 reads entry 0 from lines 60 to 63.
  Records records;
  // A full read leaves the cursor at 60 as well, so a caller that wants the file from its top must
  // first set it back to 0.
  int lineNO = 60;
  const RecordsRead read =
      readRecordLines(splitRecordLines(recordsText(80)), records.tables(), lineNO);
  EXPECT_EQ(records.combination[0][0], 1015);
  EXPECT_EQ(records.time[0][0], 15.25f);
  EXPECT_EQ(read.fieldsRead, 20) << "entry 5 finds no line 80";
}

TEST(RecordsFile, UnreadableLinesReadAsZeroAndAreReported) {
  std::vector<std::string> lines = splitRecordLines(recordsText(80));
  lines[0] = "twelve";
  lines[3] = "1,5";
  lines[6] = "";
  Records records;
  records.fill(-5);
  int lineNO = 0;
  const RecordsRead read = readRecordLines(lines, records.tables(), lineNO);
  EXPECT_EQ(records.combination[0][0], 0);
  EXPECT_EQ(records.time[0][0], 0.0f);
  EXPECT_EQ(records.steps[0][1], 0);
  EXPECT_EQ(records.best[0][1], 1) << "the other fields still read";
  EXPECT_EQ(read.unreadableLines, (std::vector<int>{0, 3, 6}));
}

TEST(RecordsFile, NullTextChangesOnlyTheFirstCombinationValue) {
  Records records;
  records.fill(9);
  int lineNO = 0;
  const RecordsRead read = readRecordLines(splitRecordLines("NULL"), records.tables(), lineNO);
  // The unreadable word counts as a field read and stores 0 over the preset 9; reading stops at
  // the missing second line.
  EXPECT_EQ(read.fieldsRead, 1);
  EXPECT_EQ(records.combination[0][0], 0);
  EXPECT_EQ(records.best[0][0], 9);
  EXPECT_EQ(records.combination[0][1], 9);
  EXPECT_EQ(lineNO, 1) << "moved on after the combination value, not after the missing flag";
}

TEST(RecordsFile, AllZeroRecordsWriteFourLinesTwentyTimes) {
  Records records;
  std::string expected;
  for (int e = 0; e < 20; ++e) expected += std::string(e ? "\n" : "") + "0\n0\n0\n00.00";
  EXPECT_EQ(writeRecords(records.tables()), expected);
}

TEST(RecordsFile, WritingThenReadingGivesTheSameRecords) {
  Records written;
  int lineNO = 0;
  readRecordLines(splitRecordLines(recordsText(80)), written.tables(), lineNO);
  written.time[1][2] = 7.5f;
  written.time[3][4] = 123.5f;
  written.steps[2][0] = -3;
  const std::string text = writeRecords(written.tables());
  EXPECT_EQ(splitRecordLines(text).size(), 80u);
  EXPECT_NE(text.back(), '\n');
  EXPECT_NE(text.find("\n07.50\n"), std::string::npos);
  // Row 4 of series 3 is entry 19, so its time is the last line of the text.
  EXPECT_EQ(text.substr(text.size() - 7), "\n123.50");
  Records read;
  lineNO = 0;
  readRecordLines(splitRecordLines(text), read.tables(), lineNO);
  EXPECT_EQ(writeRecords(read.tables()), text);
  EXPECT_EQ(read.time[1][2], 7.5f);
  EXPECT_EQ(read.steps[2][0], -3);
}

// A locale that writes decimal commas, as many players' phones do.
struct CommaDecimals : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
};

TEST(RecordsFile, NumbersKeepTheirPointWhateverTheLocale) {
  // The new locale owns the facet and deletes it. A stream takes the global locale when it is
  // made, so formatting through one without setting another would write 95,25.
  const std::locale previous = std::locale::global(std::locale(std::locale(), new CommaDecimals));
  Records records;
  records.time[0][0] = 95.25f;
  const std::string text = writeRecords(records.tables());
  const std::optional<float> read = parseRecordTime("95.25");
  const std::string plain = plainTime(61.5f);
  // Restored before the checks, so that their messages and the tests that follow run under the
  // former locale.
  std::locale::global(previous);
  EXPECT_EQ(text.substr(0, 12), "0\n0\n0\n95.25\n");
  EXPECT_EQ(read, 95.25f);
  EXPECT_EQ(plain, "61.5");
}

TEST(RecordsFile, TimesRoundToHundredthsWithHalvesToEven) {
  struct Case {
    float seconds, rounded;
  };
  // 95.125 and 0.375 are exact in binary, so they are true halves; 2.675f lies just below.
  const Case cases[] = {{95.25f, 95.25f},  {95.125f, 95.12f}, {95.375f, 95.38f},
                        {0.125f, 0.12f},   {0.375f, 0.38f},   {2.675f, 2.67f},
                        {61.4999f, 61.5f}, {0.0f, 0.0f},      {1234.5678f, 1234.57f}};
  // The result must be the same float as the literal, not just close to it. 95.125 goes down to
  // 95.12 and 95.375 up to 95.38, since 2 and 8 are the even digits.
  for (const Case& c : cases) EXPECT_EQ(roundToHundredths(c.seconds), c.rounded) << c.seconds;
}

TEST(RecordsFile, PlainTimesHaveNoFixedNumberOfDecimals) {
  EXPECT_EQ(plainTime(95.25f), "95.25");
  EXPECT_EQ(plainTime(100.0f), "100");
  EXPECT_EQ(plainTime(7.5f), "7.5");
  EXPECT_EQ(plainTime(-0.0f), "0");
  // No float is exactly 1e20; the nearest one is this whole number, written out to its last digit.
  EXPECT_EQ(plainTime(1e20f), "100000002004087734272") << "never in exponent form";
}

}  // namespace
}  // namespace game
