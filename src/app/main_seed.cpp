// turnstile-seed: writes the first records file to an empty cloud bucket.
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "app/bucket_seed.h"
#include "cloud/cloud_config.h"
#include "cloud/s3_storage.h"

namespace {

// The caller picks the stream: standard output for --help, standard error when the usage follows a
// mistake.
void printUsage(std::ostream& out) {
  out << "usage: turnstile-seed [--bucket URL] [--data-dir DIR]\n"
         "Writes the first records file (versus.txt) to the bucket, unless it holds one.\n"
         "The bucket and the keys are found as the game finds them: the environment\n"
         "(TURNSTILE_BUCKET_URL, TURNSTILE_S3_REGION, TURNSTILE_S3_ACCESS_KEY,\n"
         "TURNSTILE_S3_SECRET_KEY), then cloud.conf in the data folder (--data-dir, else\n"
         "TURNSTILE_DATA_DIR), then the build; --bucket names the bucket over all of them.\n";
}

}  // namespace

int main(int argc, char** argv) {
  std::string bucket, dataFolder;
  // Read before the arguments, so that a --data-dir among them replaces it.
  if (const char* fromEnvironment = std::getenv("TURNSTILE_DATA_DIR")) {
    dataFolder = fromEnvironment;
  }
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--help" || argument == "-h") {
      printUsage(std::cout);
      return 0;
    }
    // An option given last, with no value after it, fails the i + 1 < argc test and is reported
    // below as an unknown argument. When an option is repeated, its last value counts.
    if ((argument == "--bucket" || argument == "--data-dir") && i + 1 < argc) {
      (argument == "--bucket" ? bucket : dataFolder) = argv[++i];
    } else {
      std::cerr << "turnstile-seed: unknown argument " << argument << "\n";
      printUsage(std::cerr);
      return 2;
    }
  }
  // Loaded only after the whole command line is read, since --data-dir decides which folder is
  // passed here.
  platform::CloudConfig config = platform::loadCloudConfig(dataFolder, TURNSTILE_BUCKET_URL);
  for (const std::string& note : config.notes) std::cerr << "turnstile-seed: " << note << "\n";
  if (!bucket.empty()) {
    while (!bucket.empty() && bucket.back() == '/') bucket.pop_back();
    if (const auto refused = platform::checkBucketUrl(bucket)) {
      std::cerr << "turnstile-seed: " << *refused << "\n";
      return 2;
    }
    // Only the URL is replaced; the credentials stay those of the loaded configuration.
    config.bucketUrl = bucket;
  }
  if (config.bucketUrl.empty()) {
    std::cerr << "turnstile-seed: no bucket is configured\n";
    printUsage(std::cerr);
    return 2;
  }
  // seedBucket() waits for its one transfer to complete, so the client can live on this stack
  // frame.
  platform::S3CloudStorage client(config.credentials);
  std::string message;
  const app::SeedOutcome outcome = app::seedBucket(client, config.bucketUrl, message);
  (outcome == app::SeedOutcome::Failed ? std::cerr : std::cout)
      << "turnstile-seed: " << message << "\n";
  // A bucket that already holds the file counts as success, so a repeated run exits with 0; 1
  // means the write failed, 2 a bad argument or no bucket.
  return outcome == app::SeedOutcome::Failed ? 1 : 0;
}
