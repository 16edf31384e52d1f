// Fuzzes the records file reader: any text must read without fault, and what it reads must write
// back as a file that reads to the same records and writes the same text again.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "versus/records_file.h"

namespace {

struct Records {
  std::array<std::array<int, game::kRecordRows>, game::kRecordSeries> combination{}, best{},
      steps{};
  std::array<std::array<float, game::kRecordRows>, game::kRecordSeries> time{};
  game::RecordTables tables() {
    game::RecordTables out{};
    for (std::size_t s = 0; s < out.size(); ++s) {
      out[s] = {&combination[s], &best[s], &steps[s], &time[s]};
    }
    return out;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Records first;
  int lineNO = 0;
  const std::vector<std::string> lines = game::splitRecordLines(text);
  const game::RecordsRead read = game::readRecordLines(lines, first.tables(), lineNO);
  if (read.fieldsRead < 0 || read.fieldsRead > game::kRecordLines) std::abort();
  if (read.fieldsRead < game::kRecordLines &&
      static_cast<int>(lines.size()) >= game::kRecordLines) {
    std::abort();  // a file of 80 lines always fills every field
  }
  for (int line : read.unreadableLines) {
    if (line < 0 || line >= static_cast<int>(lines.size())) std::abort();
  }

  // Times are written with two decimals, so one write settles them; after it, reading and
  // writing again must change nothing.
  const std::string written = game::writeRecords(first.tables());
  Records second;
  lineNO = 0;
  const std::vector<std::string> writtenLines = game::splitRecordLines(written);
  const game::RecordsRead reread = game::readRecordLines(writtenLines, second.tables(), lineNO);
  if (writtenLines.size() != static_cast<std::size_t>(game::kRecordLines)) std::abort();
  if (reread.fieldsRead != game::kRecordLines || !reread.unreadableLines.empty()) std::abort();
  if (second.combination != first.combination || second.best != first.best ||
      second.steps != first.steps) {
    std::abort();
  }
  if (game::writeRecords(second.tables()) != written) std::abort();

  // The single-line readers on the whole input, as a damaged line would be.
  (void)game::parseRecordInteger(text);
  (void)game::parseRecordTime(text);
  return 0;
}
