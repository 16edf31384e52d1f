// The first records file of a new bucket. Every entry has its best flag at 0 and a record that
// any finished series beats (the most steps a count can hold, and 99999 seconds), so that the
// first series on each row sets a real record.
#pragma once

#include <string>

#include "cloud/cloud_storage.h"

namespace app {

// The 80 lines of the first records file, in the records file's own format.
std::string seedRecordsText();

enum class SeedOutcome { Seeded, AlreadySeeded, Failed };

// Writes the first records file to "versus.txt" at the root of the bucket, unless the bucket
// already holds one (that one is left exactly as it is). `message` says what happened.
SeedOutcome seedBucket(platform::CloudStorage& client, const std::string& bucketUrl,
                       std::string& message);

}  // namespace app
