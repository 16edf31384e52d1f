// Fuzzes the readers of a bucket's answers: the error code of an error document and the version
// tag of a header line. Whatever arrives, the code stays short and plain, and nothing faults.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "cloud/s3_storage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string code = platform::s3ErrorCode(text);
  if (code.size() > 64) std::abort();
  for (char c : code) {
    const bool plain =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.';
    if (!plain) std::abort();
  }
  if (const auto tag = platform::etagOfHeaderLine(text)) {
    if (tag->size() > text.size()) std::abort();
  }
  return 0;
}
