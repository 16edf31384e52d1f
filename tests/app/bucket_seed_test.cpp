// The first records file that a new bucket is seeded with.
#include "app/bucket_seed.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace app {
namespace {

TEST(BucketSeed, TheFirstRecordsFileHasEightyLinesThatAnyFinishedSeriesBeats) {
  const std::string text = seedRecordsText();
  std::vector<std::string> lines;
  std::size_t start = 0;
  // The last line has no line feed after it, so this loop leaves it for the push below.
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  lines.push_back(text.substr(start));
  ASSERT_EQ(lines.size(), 80u);
  EXPECT_NE(text.back(), '\n');
  for (std::size_t entry = 0; entry < 20; ++entry) {
    SCOPED_TRACE("entry " + std::to_string(entry));
    EXPECT_EQ(lines[4 * entry], "0");
    EXPECT_EQ(lines[4 * entry + 1], "0") << "no record set yet";
    // The largest 32-bit int still parses, and equal steps suffice, so time alone decides.
    EXPECT_EQ(lines[4 * entry + 2], "2147483647") << "no step count is above it";
    EXPECT_EQ(lines[4 * entry + 3], "99999.00") << "a series of over 27 hours at most is slower";
  }
}

}  // namespace
}  // namespace app
