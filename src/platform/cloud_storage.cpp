// References into the bucket, and the client of a build that has no bucket.
#include "platform/cloud_storage.h"

#include <utility>

namespace platform {

StorageReference StorageReference::child(const std::string& name) const {
  // Exactly one slash between the parts, whichever side brought one.
  const bool baseEndsWithSlash = !url_.empty() && url_.back() == '/';
  const bool nameStartsWithSlash = !name.empty() && name.front() == '/';
  std::string joined = url_;
  if (baseEndsWithSlash && nameStartsWithSlash) {
    joined.append(name, 1, std::string::npos);
  } else if (baseEndsWithSlash || nameStartsWithSlash) {
    joined += name;
  } else {
    joined += '/';
    joined += name;
  }
  return StorageReference(*client_, std::move(joined));
}

void StorageReference::downloadToFile(const std::string& localPath, TransferCompletion done) const {
  client_->download(url_, localPath, std::move(done));
}

void StorageReference::putFile(const std::string& localFileUrl, TransferCompletion done) const {
  client_->upload(localFileUrl, url_, std::move(done));
}

namespace {

// Reports the one way a transfer of the offline client ends.
void failWithoutBucket(const TransferCompletion& done) {
  if (!done) return;
  TransferResult result;
  result.failed = true;
  result.description = "no cloud bucket is configured";
  done(result);
}

}  // namespace

// Both transfers end before they return, on the calling thread: callers that post completions to
// the main thread work the same, and tests need no waiting.
void OfflineCloudStorage::download(const std::string& /*objectUrl*/,
                                   const std::string& /*localPath*/, TransferCompletion done) {
  failWithoutBucket(done);
}

void OfflineCloudStorage::upload(const std::string& /*localFileUrl*/,
                                 const std::string& /*objectUrl*/, TransferCompletion done) {
  failWithoutBucket(done);
}

}  // namespace platform
