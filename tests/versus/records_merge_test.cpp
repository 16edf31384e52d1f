// Merging the local records file with the bucket's copy before an upload, row by row by the rule
// of the record check.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "versus/records_file.h"

namespace game {
namespace {

// With the largest int as its steps and a very long time, an empty row loses to an ordinary result
// by the normal rule, without a special case.
constexpr const char* kNoRecord = "0\n0\n2147483647\n99999.00";

// A records file whose entries hold no record (as a new bucket has them), except those given,
// each as its four lines; joined by `separator`.
std::string records(const std::vector<std::pair<int, std::string>>& entries = {},
                    const std::string& separator = "\n") {
  std::string text;
  for (int e = 0; e < 20; ++e) {
    std::string entry = kNoRecord;
    // The search does not stop at a match, so of two pairs with the same number the later one
    // would win.
    for (const auto& [number, lines] : entries) {
      if (number == e) entry = lines;
    }
    if (e) text += separator;
    // Line feeds inside an entry are replaced too; otherwise only the breaks between entries would
    // use the separator.
    for (char c : entry) {
      if (c == '\n') {
        text += separator;
      } else {
        text += c;
      }
    }
  }
  return text;
}

TEST(RecordRule, AResultBeatsARecordWithNoMoreStepsAndStrictlyLessTime) {
  EXPECT_TRUE(beatsRecord(120, 95.25f, 130, 100.0f));
  EXPECT_TRUE(beatsRecord(130, 99.99f, 130, 100.0f));
  EXPECT_FALSE(beatsRecord(130, 100.0f, 130, 100.0f));
  EXPECT_FALSE(beatsRecord(120, 100.5f, 130, 100.0f));
  EXPECT_FALSE(beatsRecord(131, 50.0f, 130, 100.0f));
  EXPECT_FALSE(beatsRecord(0, 0.0f, 0, 0.0f)) << "all-zero records can never be beaten";
}

// To be taken, the bucket's entry needs its flag set and readable numbers as well as a better
// result: 40 steps in 50.00 would beat 45 in 60.00, but with flag 0 the local entry stays.
TEST(RecordsMerge, EachRowTakesTheBucketsRecordOnlyWhereItBeatsTheLocalOne) {
  struct Case {
    const char* name;
    const char* bucket;  // entry 7 in the bucket
    const char* local;   // entry 7 here
    bool taken;
  };
  const Case cases[] = {
      {"fewer steps, less time", "7\n1\n40\n50.00", "7\n1\n45\n60.00", true},
      {"same steps, less time", "7\n1\n45\n59.99", "7\n1\n45\n60.00", true},
      {"a record over none", "7\n1\n45\n60.00", kNoRecord, true},
      {"the same record", "7\n1\n45\n60.00", "7\n1\n45\n60.00", false},
      {"fewer steps, more time", "7\n1\n40\n61.00", "7\n1\n45\n60.00", false},
      {"the local record is better", "7\n1\n50\n70.00", "7\n1\n45\n60.00", false},
      {"no record flag", "7\n0\n40\n50.00", "7\n1\n45\n60.00", false},
      {"a damaged time", "7\n1\n40\n5o.00", "7\n1\n45\n60.00", false},
      {"a damaged step count", "7\n1\nforty\n50.00", "7\n1\n45\n60.00", false},
      {"a well-formed record, however unlikely", "7\n1\n0\n00.00", "7\n1\n45\n60.00", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Entry 2 has a record only here and entry 12 only in the bucket; both must survive whatever
    // happens to entry 7, since rows are decided separately.
    const std::string local = records({{2, "2\n1\n9\n08.00"}, {7, c.local}});
    const std::string bucket = records({{7, c.bucket}, {12, "12\n1\n70\n80.00"}});
    const std::string expected =
        records({{2, "2\n1\n9\n08.00"},
                 {7, c.taken ? std::string(c.bucket) : std::string(c.local)},
                 {12, "12\n1\n70\n80.00"}});
    EXPECT_EQ(mergeRecords(bucket, local), expected);
  }
}

TEST(RecordsMerge, ABucketFileThatIsShortDamagedOrNotRecordsAtAllLeavesTheLocalOne) {
  const std::string local = records({{0, "0\n1\n20\n30.00"}, {19, "19\n1\n99\n99.00"}});
  const std::string better = "0\n1\n10\n10.00";
  struct Case {
    const char* name;
    std::string bucket;
    std::string expected;
  };
  // 50 lines: entries 0 to 11 whole, entry 12 with two of its lines.
  std::string fifty = records({{0, better}, {12, "12\n1\n1\n01.00"}});
  // Adding 3 keeps the line feed, the flag and the line feed after it, so entry 12 has no steps or
  // time to compare and the local row stays.
  fifty.resize(fifty.find("\n1\n1\n01.00") + 3);
  // A whole entry of a short file still counts: 10 steps in 10.00 replace 20 in 30.00. In the last
  // case the result has plain line feeds, so the bucket's carriage returns are not carried over.
  const Case cases[] = {
      {"empty", "", local},
      {"not a records file", "<html>Service Unavailable</html>", local},
      {"fifty lines", fifty, records({{0, better}, {19, "19\n1\n99\n99.00"}})},
      {"carriage returns", records({{19, "19\n1\n98\n98.00"}}, "\r\n"),
       records({{0, "0\n1\n20\n30.00"}, {19, "19\n1\n98\n98.00"}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(mergeRecords(c.bucket, local), c.expected);
  }
}

TEST(RecordsMerge, MergingAgainWithTheSameBucketChangesNothing) {
  // An upload that is overtaken merges again with the newer version; a merge already done must
  // stay as it is, and either side's order of arrival gives the same file.
  const std::string mine = records({{3, "3\n1\n10\n10.00"}, {8, "8\n1\n50\n50.00"}});
  const std::string theirs = records({{8, "8\n1\n40\n40.00"}, {15, "15\n1\n5\n05.00"}});
  const std::string once = mergeRecords(theirs, mine);
  EXPECT_EQ(once,
            records({{3, "3\n1\n10\n10.00"}, {8, "8\n1\n40\n40.00"}, {15, "15\n1\n5\n05.00"}}));
  EXPECT_EQ(mergeRecords(theirs, once), once);
  // The order does not matter here because one record of entry 8 beats the other. Where neither
  // does, as with 40 steps in 61.00 against 45 in 60.00, the local one, the second argument,
  // stays.
  EXPECT_EQ(mergeRecords(mine, mergeRecords(theirs, mine)), mergeRecords(mine, theirs));
}

// Unlike mergeRecords, which uses the whole entries of a short file, a download is accepted
// entirely or not at all: exactly eighty lines, with readable numbers.
TEST(RecordsDownloadMerge, OnlyAWholeRecordsFileCounts) {
  std::string fortyLines = records();
  // An empty entry takes 24 characters with its separator, so the first line feed from offset 400
  // on is at 407, the end of entry 16. That leaves 68 intact lines, and only their number is
  // wrong.
  fortyLines.resize(fortyLines.find("\n", 40 * 10));
  struct Case {
    const char* name;
    std::string text;
    bool whole;
  };
  const Case cases[] = {
      {"eighty lines", records({{4, "4\n1\n30\n40.00"}}), true},
      {"carriage returns before the line feeds", records({}, "\r\n"), true},
      {"a line feed after the last line", records() + "\n", false},
      {"seventy-nine lines", records().substr(0, records().rfind('\n')), false},
      {"a line more", records() + "\n0", false},
      {"cut short", fortyLines, false},
      {"a page of HTML", "<html><body>Service Unavailable</body></html>\n", false},
      {"empty", "", false},
      {"a damaged time", records({{4, "4\n1\n30\n40,00"}}), false},
      {"a damaged step count", records({{4, "4\n1\nthirty\n40.00"}}), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(isWholeRecordsFile(c.text), c.whole);
    const auto downloaded = mergeDownloadedRecords(c.text, records({{0, "0\n1\n20\n30.00"}}));
    // The merge must refuse the same texts as the check, by returning an empty optional.
    EXPECT_EQ(downloaded.has_value(), c.whole);
  }
}

// The bucket's text is the base here, so where neither record beats the other the bucket's stays:
// 45 steps in 60.00 do not replace 50 in 50.00. In mergeRecords the local one would stay.
TEST(RecordsDownloadMerge, ALocalRecordThatBeatsTheBucketsStaysAndIsToBeUploaded) {
  struct Case {
    const char* name;
    const char* bucket;  // entry 7 in the bucket
    const char* local;   // entry 7 here
    bool localKept;
  };
  const Case cases[] = {
      {"a local record over none", kNoRecord, "7\n1\n45\n60.00", true},
      {"fewer steps, less time here", "7\n1\n50\n70.00", "7\n1\n45\n60.00", true},
      {"the same record", "7\n1\n45\n60.00", "7\n1\n45\n60.00", false},
      {"a better record in the bucket", "7\n1\n40\n50.00", "7\n1\n45\n60.00", false},
      {"fewer steps but more time here", "7\n1\n50\n50.00", "7\n1\n45\n60.00", false},
      {"no record flag here", kNoRecord, "7\n0\n45\n60.00", false},
      {"a damaged local time", kNoRecord, "7\n1\n45\n6o.00", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The bucket has a record on entry 12 that this device never saw.
    const std::string bucket = records({{7, c.bucket}, {12, "12\n1\n70\n80.00"}});
    const auto downloaded = mergeDownloadedRecords(bucket, records({{7, c.local}}));
    ASSERT_TRUE(downloaded);
    EXPECT_EQ(downloaded->localRecordsKept, c.localKept);
    // With no local record kept, the text must equal the bucket's character for character.
    EXPECT_EQ(downloaded->text,
              c.localKept ? records({{7, c.local}, {12, "12\n1\n70\n80.00"}}) : bucket);
  }
}

TEST(RecordsDownloadMerge, WithoutALocalFileOrWithADamagedOneTheBucketsTextIsTaken) {
  const std::string bucket = records({{12, "12\n1\n70\n80.00"}}, "\r\n");
  // No file, an empty one, a single line and one of 81 lines: none is a whole records file, so no
  // local record is kept.
  for (const std::optional<std::string>& local :
       {std::optional<std::string>(), std::optional<std::string>(""),
        std::optional<std::string>("<html>"), std::optional<std::string>(records() + "\n")}) {
    SCOPED_TRACE(local ? "\"" + *local + "\"" : "no file");
    const auto downloaded = mergeDownloadedRecords(bucket, local);
    ASSERT_TRUE(downloaded);
    EXPECT_EQ(downloaded->text, bucket) << "as the bucket has it, carriage returns and all";
    EXPECT_FALSE(downloaded->localRecordsKept);
  }
}

}  // namespace
}  // namespace game
