// Fuzzes the merges of the records file with the bucket's copy: the input holds both texts (the
// bucket's, then a zero byte, then the local one; without the zero byte there is no local file).
// Whatever they hold, the upload's merge is a whole records file, and merging again with the same
// bucket text changes nothing, as an upload that is overtaken and merges again relies on. A
// download counts only for a whole records file, gives one, and the same download again changes
// nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "versus/records_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\0');
  const std::string bucket(input.substr(0, split));
  const std::string raw(split == std::string_view::npos ? std::string_view()
                                                        : input.substr(split + 1));
  // The local text is always one the game wrote: a merge with nothing to take gives it back.
  const std::string local = game::mergeRecords("", raw);
  if (game::mergeRecords("", local) != local) std::abort();
  if (game::splitRecordLines(local).size() != static_cast<std::size_t>(game::kRecordLines)) {
    std::abort();
  }
  const std::string merged = game::mergeRecords(bucket, local);
  if (game::splitRecordLines(merged).size() != static_cast<std::size_t>(game::kRecordLines)) {
    std::abort();
  }
  if (game::mergeRecords(bucket, merged) != merged) std::abort();

  const std::optional<std::string> localFile =
      split == std::string_view::npos ? std::nullopt : std::optional<std::string>(raw);
  const auto downloaded = game::mergeDownloadedRecords(bucket, localFile);
  if (downloaded.has_value() != game::isWholeRecordsFile(bucket)) std::abort();
  if (!downloaded) return 0;
  if (!game::isWholeRecordsFile(downloaded->text)) std::abort();
  if (!downloaded->localRecordsKept && downloaded->text != bucket) std::abort();
  const auto again = game::mergeDownloadedRecords(bucket, downloaded->text);
  if (!again || again->text != downloaded->text) std::abort();
  return 0;
}
