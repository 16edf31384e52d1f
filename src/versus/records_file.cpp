// Reading and writing the records file's text.
#include "versus/records_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <system_error>

#include "game/grid.h"
#include "store/number_text.h"

namespace game {

namespace {

// Compares against fixed characters, so the result does not depend on the locale as std::isspace
// would.
bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Returns a view into the same text, without copying. A line of nothing but whitespace comes back
// empty, which both parsers refuse, and the '\r' that a "\r\n" ending leaves on a split line is
// dropped here.
std::string_view trimmed(std::string_view line) {
  while (!line.empty() && isSpace(line.front())) line.remove_prefix(1);
  while (!line.empty() && isSpace(line.back())) line.remove_suffix(1);
  return line;
}

// Splits off a leading sign; from_chars takes a '-' but never a '+', and neither may repeat.
std::string_view withoutSign(std::string_view number, bool& negative) {
  // Set on every call, so the caller's flag is right for an unsigned number too. Only one sign is
  // taken off: "--5" leaves "-5", and the callers' character checks then refuse the second sign.
  negative = false;
  if (!number.empty() && (number.front() == '+' || number.front() == '-')) {
    negative = number.front() == '-';
    number.remove_prefix(1);
  }
  return number;
}

}  // namespace

// The whole trimmed line must be one number: " +7 " gives 7, while an empty line, a lone "-" and
// "1 2" give nothing.
std::optional<int> parseRecordInteger(std::string_view line) {
  bool negative = false;
  const std::string_view digits = withoutSign(trimmed(line), negative);
  if (digits.empty()) return std::nullopt;
  for (char c : digits) {
    if (!isDigit(c)) return std::nullopt;
  }
  // Read as a wider magnitude, so that -2147483648 fits and anything beyond 32 bits is refused.
  std::uint64_t magnitude = 0;
  const auto [end, error] =
      std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
  // A number too long even for 64 bits ends here with a range error, so the check below only sees
  // magnitudes that were really read.
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  constexpr std::uint64_t kLargest = 2147483647u;
  // The negative side reaches one further: 2147483648 passes with a minus and is refused without
  // one.
  if (magnitude > kLargest + (negative ? 1u : 0u)) return std::nullopt;
  const std::int64_t value =
      negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
  return static_cast<int>(value);
}

std::optional<float> parseRecordTime(std::string_view line) {
  bool negative = false;
  const std::string_view number = withoutSign(trimmed(line), negative);
  // Digits with at most one point and at least one digit; from_chars alone would also take
  // "inf", "nan" and exponents.
  int points = 0, digits = 0;
  for (char c : number) {
    if (c == '.') {
      ++points;
    } else if (isDigit(c)) {
      ++digits;
    } else {
      return std::nullopt;
    }
  }
  // Refuses an empty line, a lone "." and "1.2.3".
  if (digits == 0 || points > 1) return std::nullopt;
  float value = 0.0f;
  const auto [end, error] = platform::fromChars(number.data(), number.data() + number.size(), value,
                                                std::chars_format::fixed);
  if (error != std::errc() || end != number.data() + number.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return negative ? -value : value;
}

// Text with n line feeds gives n + 1 lines, so empty text is one empty line and a trailing line
// feed adds an empty line at the end.
std::vector<std::string> splitRecordLines(std::string_view text) {
  std::vector<std::string> lines;
  for (;;) {
    const std::size_t feed = text.find('\n');
    lines.emplace_back(text.substr(0, feed));
    if (feed == std::string_view::npos) break;
    text.remove_prefix(feed + 1);
  }
  return lines;
}

RecordsRead readRecordLines(const std::vector<std::string>& lines, const RecordTables& tables,
                            int& lineNO) {
  RecordsRead read;
  // The line of the next field, or nothing once it lies outside the file.
  const auto lineAt = [&](int entry) -> const std::string* {
    const long long index = static_cast<long long>(entry) + lineNO;
    if (index < 0 || index >= static_cast<long long>(lines.size())) return nullptr;
    return &lines[static_cast<std::size_t>(index)];
  };
  const auto integerField = [&](int entry, int& field) {
    const std::string* line = lineAt(entry);
    // A missing line ends the whole read and leaves this field and those after it as they were. An
    // unreadable line instead stores 0, is listed, and still counts as read.
    if (line == nullptr) return false;
    const std::optional<int> value = parseRecordInteger(*line);
    if (!value) read.unreadableLines.push_back(entry + lineNO);
    field = value.value_or(0);
    ++read.fieldsRead;
    return true;
  };
  for (int entry = 0; entry < kRecordEntries; ++entry) {
    const SeriesRecords& series = tables[static_cast<std::size_t>(entry / kRecordRows)];
    const auto row = static_cast<std::size_t>(entry % kRecordRows);
    if (!integerField(entry, (*series.combination)[row])) return read;
    ++lineNO;
    if (!integerField(entry, (*series.best)[row])) return read;
    ++lineNO;
    if (!integerField(entry, (*series.steps)[row])) return read;
    ++lineNO;
    // lineNO is not raised after the time, because the next entry number already moves on by one
    // line.
    const std::string* line = lineAt(entry);
    if (line == nullptr) return read;
    const std::optional<float> time = parseRecordTime(*line);
    if (!time) read.unreadableLines.push_back(entry + lineNO);
    (*series.time)[row] = time.value_or(0.0f);
    ++read.fieldsRead;
  }
  return read;
}

std::string writeRecords(const RecordTables& tables) {
  std::string text;
  for (int entry = 0; entry < kRecordEntries; ++entry) {
    const SeriesRecords& series = tables[static_cast<std::size_t>(entry / kRecordRows)];
    const auto row = static_cast<std::size_t>(entry % kRecordRows);
    // The line feed goes between entries and not after the last, so splitting the text again gives
    // exactly four lines per entry.
    if (entry > 0) text += '\n';
    text += std::to_string((*series.combination)[row]);
    text += '\n';
    text += std::to_string((*series.best)[row]);
    text += '\n';
    text += std::to_string((*series.steps)[row]);
    text += '\n';
    text += formatTime((*series.time)[row]);
  }
  return text;
}

// Equal steps are enough but the time must be strictly shorter. Against a record of 10 steps in
// 9.8, 10 steps in 9.5 wins, while 9 steps in 10.0 does not; an exact tie leaves the record
// standing.
bool beatsRecord(int steps, float time, int recordSteps, float recordTime) {
  return recordSteps >= steps && time < recordTime;
}

namespace {

// One entry read on its own from its four lines (4e to 4e + 3).
struct RecordEntry {
  int combination = 0, best = 0, steps = 0;
  float time = 0.0f;
  bool complete = false;  // all four lines there and numbers
};

// Always returns kRecordEntries entries, however short the text. Lines are found by fixed
// position, so an unreadable one spoils only its own entry, and surplus lines are ignored.
std::vector<RecordEntry> readEntries(std::string_view text) {
  const std::vector<std::string> lines = splitRecordLines(text);
  std::vector<RecordEntry> entries(kRecordEntries);
  for (int e = 0; e < kRecordEntries; ++e) {
    RecordEntry& entry = entries[static_cast<std::size_t>(e)];
    const auto line = [&](int field) -> const std::string* {
      const auto index = static_cast<std::size_t>(4 * e + field);
      return index < lines.size() ? &lines[index] : nullptr;
    };
    const auto integer = [&](int field, int& value) {
      const std::string* text = line(field);
      const std::optional<int> parsed = text ? parseRecordInteger(*text) : std::nullopt;
      value = parsed.value_or(0);
      return parsed.has_value();
    };
    const std::string* timeLine = line(3);
    const std::optional<float> time = timeLine ? parseRecordTime(*timeLine) : std::nullopt;
    entry.time = time.value_or(0.0f);
    // Each field is parsed before the results are combined; calling integer() inside the && chain
    // would skip the fields after the first unreadable one and leave them 0.
    const bool combination = integer(0, entry.combination);
    const bool best = integer(1, entry.best);
    const bool steps = integer(2, entry.steps);
    entry.complete = combination && best && steps && time.has_value();
  }
  return entries;
}

// `base` with every entry of `other` that holds a record (best flag 1, all four lines readable)
// beating base's entry by the rule of the record check; `taken` counts them.
std::vector<RecordEntry> withBetterRecords(const std::string& base, const std::string& other,
                                           int& taken) {
  const std::vector<RecordEntry> theirs = readEntries(other);
  std::vector<RecordEntry> merged = readEntries(base);
  taken = 0;
  for (std::size_t e = 0; e < merged.size(); ++e) {
    const RecordEntry& entry = theirs[e];
    // Completeness matters because an unreadable field reads as 0, and 0 steps or a time of 0
    // would beat a real record.
    if (entry.complete && entry.best == 1 &&
        beatsRecord(entry.steps, entry.time, merged[e].steps, merged[e].time)) {
      merged[e] = entry;
      ++taken;
    }
  }
  return merged;
}

// Needs all kRecordEntries entries. The tables point at this function's own arrays, which is
// enough because writeRecords returns finished text.
std::string writeEntries(const std::vector<RecordEntry>& entries) {
  std::array<std::array<int, kRecordRows>, kRecordSeries> combination{}, best{}, steps{};
  std::array<std::array<float, kRecordRows>, kRecordSeries> time{};
  RecordTables tables{};
  for (std::size_t series = 0; series < kRecordSeries; ++series) {
    tables[series] = {&combination[series], &best[series], &steps[series], &time[series]};
    for (std::size_t row = 0; row < kRecordRows; ++row) {
      const RecordEntry& entry = entries[series * kRecordRows + row];
      combination[series][row] = entry.combination;
      best[series][row] = entry.best;
      steps[series][row] = entry.steps;
      time[series][row] = entry.time;
    }
  }
  return writeRecords(tables);
}

}  // namespace

// The local text is the base, so it keeps its entry on a tie. The result is written afresh, with
// unreadable local fields as 0.
std::string mergeRecords(const std::string& bucketText, const std::string& localText) {
  int taken = 0;
  return writeEntries(withBetterRecords(localText, bucketText, taken));
}

bool isWholeRecordsFile(std::string_view text) {
  // readEntries ignores surplus lines, so the count is checked separately; even one trailing line
  // feed makes a text fail.
  if (splitRecordLines(text).size() != static_cast<std::size_t>(kRecordLines)) return false;
  const std::vector<RecordEntry> entries = readEntries(text);
  return std::all_of(entries.begin(), entries.end(),
                     [](const RecordEntry& entry) { return entry.complete; });
}

// Here the downloaded text is the base and wins ties, the reverse of mergeRecords. Unless a local
// record beats it, it is returned character for character with the flag false; only a merge
// rewrites it and sets the flag.
std::optional<DownloadedRecords> mergeDownloadedRecords(
    const std::string& bucketText, const std::optional<std::string>& localText) {
  if (!isWholeRecordsFile(bucketText)) return std::nullopt;
  DownloadedRecords downloaded{bucketText, false};
  if (!localText) return downloaded;
  int kept = 0;
  const std::vector<RecordEntry> merged = withBetterRecords(bucketText, *localText, kept);
  if (kept > 0) downloaded = {writeEntries(merged), true};
  return downloaded;
}

std::string plainTime(float seconds) {
  char digits[64];
  const auto written =
      platform::toChars(digits, digits + sizeof digits, seconds, std::chars_format::fixed);
  std::string text(digits, written.ptr);
  // Negative zero is written with its sign, which a time should not show.
  if (text == "-0") text = "0";
  return text;
}

float roundToHundredths(float seconds) {
  const double value = static_cast<double>(seconds);
  if (!std::isfinite(value)) return seconds;
  const double scaled = value * 100.0;
  // Beyond 2^52 a double has no fraction left to round.
  if (std::fabs(scaled) >= 4503599627370496.0) return seconds;
  const double lower = std::floor(scaled);
  const double fraction = scaled - lower;
  double rounded = lower;
  if (fraction > 0.5) {
    rounded = lower + 1.0;
  } else if (fraction == 0.5) {
    // fmod gives -1 for a negative odd number, so the test is against 0: -12.5 has the floor -13,
    // which is odd, and rounds to -12.
    rounded = std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1.0;
  }
  return static_cast<float>(rounded / 100.0);
}

}  // namespace game
