// The cloud storage client: objects in one bucket, downloaded to and uploaded from local files.
//
// Transfers are asynchronous. Their completions may run on another thread; a caller that needs
// the main thread posts to it (Engine::postToMainThread).
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace platform {

// How a transfer ended.
struct TransferResult {
  bool failed = false;
  bool cancelled = false;
  std::string description;  // what went wrong, for the log
  bool succeeded() const { return !failed && !cancelled; }
};
using TransferCompletion = std::function<void(const TransferResult&)>;

class CloudStorage;

// A reference to one object, or to the bucket root, by URL.
class StorageReference {
 public:
  StorageReference(CloudStorage& client, std::string url)
      : client_(&client), url_(std::move(url)) {}
  const std::string& url() const { return url_; }
  // The object `name` under this reference.
  StorageReference child(const std::string& name) const;
  // Downloads the object over the local file at `localPath`.
  void downloadToFile(const std::string& localPath, TransferCompletion done) const;
  // Uploads the local file named by a "file://" URL to this object.
  void putFile(const std::string& localFileUrl, TransferCompletion done) const;

 private:
  CloudStorage* client_;
  std::string url_;
};

class CloudStorage {
 public:
  virtual ~CloudStorage() = default;
  StorageReference referenceFromUrl(const std::string& url) { return StorageReference(*this, url); }
  // The bucket this client talks to, as configured for the build ("" for none).
  const std::string& bucketUrl() const { return bucketUrl_; }
  void setBucketUrl(std::string url) { bucketUrl_ = std::move(url); }
  virtual void download(const std::string& objectUrl, const std::string& localPath,
                        TransferCompletion done) = 0;
  virtual void upload(const std::string& localFileUrl, const std::string& objectUrl,
                      TransferCompletion done) = 0;

 private:
  std::string bucketUrl_;
};

// The client of a build without a bucket: every transfer completes at once, as failed.
class OfflineCloudStorage final : public CloudStorage {
 public:
  void download(const std::string& objectUrl, const std::string& localPath,
                TransferCompletion done) override;
  void upload(const std::string& localFileUrl, const std::string& objectUrl,
              TransferCompletion done) override;
};

}  // namespace platform
