// The cloud storage client over the S3 API (AWS S3, Google Cloud Storage's interoperable mode,
// Cloudflare R2, Ceph's RADOS Gateway and others), through libcurl.
//
// What it guarantees:
// - Requests are signed with AWS signature version 4 (curl's own signing, with the payload's
//   SHA-256 in x-amz-content-sha256, which the signature covers). The secret key goes to curl
//   and nowhere else: no description, note or log line carries it.
// - TLS peers are verified; plain http is refused except to this machine (checkBucketUrl).
//   Only http and https are spoken, and redirects are not followed.
// - Transfers run one after another on the client's own thread, each bounded by a connect
//   timeout and a whole-transfer timeout. Completions run on that thread. A merged upload that
//   waits before trying again holds no transfer up meanwhile.
// - A body counts only when it arrived whole with a success status and is no larger than
//   kMaxObjectBytes; one shorter than its Content-Length is a failure (curl's own check), and
//   bytes past it are not part of it. A download goes to a temporary file beside the local
//   file and replaces it only then; anything else removes the temporary file and leaves the
//   local file as it was.
// - A condition sends back only a version tag that is safe in a header (usableVersionTag).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "cloud/cloud_config.h"
#include "cloud/cloud_storage.h"

namespace platform {

// Readers of the bucket's answers. The error code of an S3 error document ("<Code>NoSuchKey
// </Code>"), kept to the letters, digits and dots such codes are made of ("" when there is
// none); and the version tag of an "ETag:" header line, without its quotes (nothing for any
// other line).
std::string s3ErrorCode(std::string_view body);
std::optional<std::string> etagOfHeaderLine(std::string_view line);

struct S3Timeouts {
  long connectMilliseconds = 5000;
  long transferMilliseconds = 20000;
  CloudStorage::RetryWaits retryWaits;  // of a merged upload that was overtaken
};

class S3CloudStorage final : public CloudStorage {
 public:
  explicit S3CloudStorage(CloudCredentials credentials, S3Timeouts timeouts = {});
  ~S3CloudStorage() override;
  S3CloudStorage(const S3CloudStorage&) = delete;
  S3CloudStorage& operator=(const S3CloudStorage&) = delete;

  void download(const std::string& objectUrl, const std::string& localPath,
                TransferCompletion done) override;
  void upload(const std::string& localFileUrl, const std::string& objectUrl,
              TransferCompletion done) override;
  void fetch(const std::string& objectUrl, FetchCompletion done) override;
  void put(const std::string& objectUrl, std::string body, PutCondition condition,
           TransferCompletion done) override;
  void shutdown() override;

 protected:
  void runAfter(std::chrono::milliseconds wait, std::function<void()> job) override;

 private:
  // A transfer waiting for the client's thread; called with true when it is to end unstarted,
  // as cancelled.
  using Job = std::function<void(bool cancelled)>;
  using Clock = std::chrono::steady_clock;
  struct Waiting {
    Clock::time_point due;  // not started before this
    Job job;
  };
  void enqueue(Job job, Clock::time_point due = Clock::time_point::min());
  void work();

  const CloudCredentials credentials_;
  const S3Timeouts timeouts_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Waiting> jobs_;  // in the order they came; each starts once due
  bool stopping_ = false;
  std::atomic<bool> abort_{false};  // read by curl's progress callback of the running transfer
  std::thread worker_;
};

}  // namespace platform
