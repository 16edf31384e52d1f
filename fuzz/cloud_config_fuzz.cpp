// Fuzzes the reader of cloud.conf and the check of bucket URLs: any text must read into keys
// (or be skipped line by line with a note) without fault, and no note may repeat a line's text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "cloud/cloud_config.h"

// Whether a note is the file's name, a line number and one of the reader's own messages, and
// so repeats nothing of what the line held.
bool noteIsPlain(const std::string& note) {
  static const std::string kPrefix = "cloud.conf:";
  static const char* const kMessages[] = {
      ": expected \"key = value\"; line skipped",
      ": unknown key (known: bucket_url, region, access_key, secret_key); line skipped"};
  if (note.compare(0, kPrefix.size(), kPrefix) != 0) return false;
  std::size_t at = kPrefix.size();
  const std::size_t digits = at;
  while (at < note.size() && note[at] >= '0' && note[at] <= '9') ++at;
  if (at == digits) return false;
  for (const char* message : kMessages) {
    if (note.compare(at, std::string::npos, message) == 0) return true;
  }
  return false;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> notes;
  const auto values = platform::parseCloudConfig(text, "cloud.conf", notes);
  for (const std::string& note : notes) {
    if (!noteIsPlain(note)) std::abort();
  }
  for (const auto& [key, value] : values) {
    if (key == "bucket_url") (void)platform::checkBucketUrl(value);
  }
  (void)platform::checkBucketUrl(std::string(text));
  return 0;
}
