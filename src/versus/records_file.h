// The records file "versus.txt": twenty records of four lines each (combination value, best flag,
// steps, time), series of three rows 0 to 4 first, then five, seven and nine.
//
// The file travels between devices through the cloud bucket, so it is read and written the same
// way everywhere: lines split at "\n" only, numbers with '.' as the decimal separator whatever
// the player's locale, times with at least two digits before the point and exactly two after it.
// Reading is strict and never fails: a line that is not a number reads as 0, and a file that ends
// early leaves the fields after its end as they were. Nothing here touches the engine, so the
// reader can be fed any text (fuzz/records_file_fuzz.cpp does).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game {

inline constexpr int kRecordRows = 5;
inline constexpr int kRecordSeries = 4;  // three, five, seven, nine
inline constexpr int kRecordEntries = kRecordRows * kRecordSeries;
inline constexpr int kRecordLines = 4 * kRecordEntries;

// The settings keys of the player's own results: a prefix of the series length followed by the
// row plus one ("Best5Steps4" is the steps of the last series of five on row 3), in file order.
inline constexpr const char* kResultStepsPrefixes[kRecordSeries] = {"Best3Steps", "Best5Steps",
                                                                    "Best7Steps", "Best9Steps"};
inline constexpr const char* kResultTimePrefixes[kRecordSeries] = {"Best3Time", "Best5Time",
                                                                   "Best7Time", "Best9Time"};
// Set to 1 once the records file has been written on this device.
inline constexpr const char* kEverPlayedKey = "EverPlayed";

// The record table of one series length, as the versus controller's four arrays for it.
struct SeriesRecords {
  std::array<int, kRecordRows>* combination;
  std::array<int, kRecordRows>* best;
  std::array<int, kRecordRows>* steps;
  std::array<float, kRecordRows>* time;
};
// The four tables in file order: three, five, seven, nine.
using RecordTables = std::array<SeriesRecords, kRecordSeries>;

// A whole decimal number with an optional sign and white space around it (a carriage return
// included); nothing when the line is anything else or does not fit in 32 bits.
std::optional<int> parseRecordInteger(std::string_view line);
// A decimal number ("95.25", "7", "-1.5", ".5") with the same white space rule; nothing for
// anything else (exponents, "inf", "nan", a comma) and for a value beyond the range of a float.
std::optional<float> parseRecordTime(std::string_view line);

// The pieces of `text` between line feeds, empty pieces kept ("a\n" gives "a" and "").
std::vector<std::string> splitRecordLines(std::string_view text);

// What reading the lines of a records file did.
struct RecordsRead {
  int fieldsRead = 0;                // fields given a value, 0 to 80
  std::vector<int> unreadableLines;  // lines (from 0) that were not a number and read as 0
};

// Reads `lines` into `tables` as the loader does: entry e takes line e + lineNO for each of its
// four fields, `lineNO` growing by one after each of the first three, so that with lineNO at 0
// entry e reads lines 4e to 4e + 3. Stops at the first field whose line does not exist; the
// fields read so far keep their new values, the others their old ones.
RecordsRead readRecordLines(const std::vector<std::string>& lines, const RecordTables& tables,
                            int& lineNO);

// The text of the file for `tables`: 80 lines joined by "\n", none after the last; times as the
// time displays write them (formatTime).
std::string writeRecords(const RecordTables& tables);

// The rule of the record check: a result beats a record when it took no more steps and strictly
// less time.
bool beatsRecord(int steps, float time, int recordSteps, float recordTime);

// The records to upload: the local text, with every entry taken from the bucket's text where that
// one holds a record (best flag 1, all four lines readable) that beats the local entry by the rule
// of the record check. Entries of the bucket's text that are missing or damaged never count. The
// result is a whole records file, whatever either text held.
std::string mergeRecords(const std::string& bucketText, const std::string& localText);

// Whether `text` is a whole records file: exactly 80 lines (so no line feed after the last) and
// every one a number by the reader's rules. A body cut short, an error page or anything else a
// server may send instead does not pass.
bool isWholeRecordsFile(std::string_view text);

// What a download of the bucket's records makes of the local records file.
struct DownloadedRecords {
  std::string text;               // what the local file is to hold
  bool localRecordsKept = false;  // some local record beat the bucket's and stays: upload it
};
// The bucket's text, except that every local entry that holds a record (best flag 1, all four
// lines readable) beating the bucket's entry by the rule of the record check stays as it is: a
// record set here that the bucket does not have yet is never lost. Without a local file
// (nothing), the bucket's text. Nothing when the bucket's text is not a whole records file: then
// the local file is left as it is.
std::optional<DownloadedRecords> mergeDownloadedRecords(
    const std::string& bucketText, const std::optional<std::string>& localText);

// A time in its shortest plain decimal form, without a fixed number of decimals ("95.25", "100").
std::string plainTime(float seconds);
// `seconds` rounded to two decimals in double precision, a value exactly halfway going to the
// even neighbour, back as a float.
float roundToHundredths(float seconds);

}  // namespace game
