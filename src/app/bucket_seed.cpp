// Seeding a new bucket with the first records file.
#include "app/bucket_seed.h"

#include <climits>
#include <future>

namespace app {

std::string seedRecordsText() {
  // Twenty entries of four lines (combination value, best flag, steps, time), joined by line
  // feeds with none after the last.
  std::string text;
  for (int entry = 0; entry < 20; ++entry) {
    if (entry > 0) text += '\n';
    text += "0\n0\n" + std::to_string(INT_MAX) + "\n99999.00";
  }
  return text;
}

SeedOutcome seedBucket(platform::CloudStorage& client, const std::string& bucketUrl,
                       std::string& message) {
  const std::string objectUrl = client.referenceFromUrl(bucketUrl).child("versus.txt").url();
  std::promise<platform::TransferResult> written;
  client.put(objectUrl, seedRecordsText(), platform::PutCondition::ifAbsent(),
             [&written](const platform::TransferResult& result) { written.set_value(result); });
  const platform::TransferResult result = written.get_future().get();
  if (result.succeeded()) {
    message = "seeded " + objectUrl + " with the first records file";
    return SeedOutcome::Seeded;
  }
  if (result.httpStatus == 412) {
    message = objectUrl + " already exists; it was left as it is";
    return SeedOutcome::AlreadySeeded;
  }
  message = result.description;
  return SeedOutcome::Failed;
}

}  // namespace app
