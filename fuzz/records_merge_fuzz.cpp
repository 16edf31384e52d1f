// Fuzzes the merge of the records file with the bucket's copy: the input holds both texts (the
// bucket's, then a zero byte, then the local one). Whatever they hold, the merge is a whole
// records file, and merging again with the same bucket text changes nothing, as an upload that is
// overtaken and merges again relies on.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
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
  return 0;
}
