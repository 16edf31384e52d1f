// The cloud storage client: objects in one bucket, downloaded to and uploaded from local files.
//
// Transfers are asynchronous. Their completions may run on another thread; a caller that needs
// the main thread posts to it (Engine::postToMainThread).
//
// Besides the plain download and upload, a client reads an object into memory together with the
// tag of its version (fetch) and writes one only if the bucket still holds the version it was
// merged with (put with a condition). uploadMerged builds the safe upload of a shared file on
// those two: several players who upload at the same moment all keep their changes.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

// How a transfer ended.
struct TransferResult {
  bool failed = false;
  bool cancelled = false;
  std::string description;  // what went wrong, for the log; never carries a secret
  int httpStatus = 0;       // the bucket's answer, 0 when none came
  // For a merged upload: how many times it read and wrote the object (1 when no other upload
  // got in between).
  int attempts = 0;
  bool succeeded() const { return !failed && !cancelled; }
};
using TransferCompletion = std::function<void(const TransferResult&)>;

// An object read into memory, with the tag of the version read.
struct FetchResult : TransferResult {
  bool missing = false;  // the bucket answered that no such object exists
  std::string body;
  std::string etag;  // without quotes; "" when missing
};
using FetchCompletion = std::function<void(const FetchResult&)>;

// Whether a version tag the bucket sent may be sent back in a condition (If-Match): at most
// kLongestVersionTag bytes of printable ASCII, so that no line break or control character
// reaches a request's header and no huge tag becomes a huge header.
inline constexpr std::size_t kLongestVersionTag = 256;
bool usableVersionTag(std::string_view tag);

// What a put requires of the object in the bucket at the moment it is written.
struct PutCondition {
  enum class Kind { Always, IfMatch, IfAbsent };
  Kind kind = Kind::Always;
  std::string etag;  // for IfMatch, without quotes

  static PutCondition always() { return {}; }
  static PutCondition ifMatch(std::string etag) { return {Kind::IfMatch, std::move(etag)}; }
  static PutCondition ifAbsent() { return {Kind::IfAbsent, {}}; }
};

// The text to upload, made from the bucket's current text and the local one. Runs on the
// client's thread, so it must use nothing but its arguments.
using MergeTexts =
    std::function<std::string(const std::string& bucketText, const std::string& localText)>;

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
  // Reads the object into memory with its version tag (CloudStorage::fetch).
  void read(FetchCompletion done) const;
  // Uploads the local file named by a "file://" URL to this object.
  void putFile(const std::string& localFileUrl, TransferCompletion done) const;
  // Uploads the local file merged with what the bucket holds now (CloudStorage::uploadMerged).
  void putFileMerged(const std::string& localFileUrl, MergeTexts merge,
                     TransferCompletion done) const;

 private:
  CloudStorage* client_;
  std::string url_;
};

class CloudStorage {
 public:
  // Objects larger than this are neither downloaded nor uploaded: the shared file is small, and
  // anything bigger is an error page or a mistake.
  static constexpr std::size_t kMaxObjectBytes = 64 * 1024;
  // How often a merged upload reads and writes in all when other uploads get in between, and
  // how long it waits before it tries again: a random time up to kRetryWaitFirst after the first
  // refusal, up to twice as long after each further one, never more than kRetryWaitLongest.
  // Devices that lost a race together spread out instead of racing again at once.
  static constexpr int kMergeAttempts = 10;
  static constexpr std::chrono::milliseconds kRetryWaitFirst{50};
  static constexpr std::chrono::milliseconds kRetryWaitLongest{2000};
  struct RetryWaits {
    std::chrono::milliseconds first = kRetryWaitFirst;
    std::chrono::milliseconds longest = kRetryWaitLongest;
  };

  virtual ~CloudStorage() = default;
  StorageReference referenceFromUrl(const std::string& url) { return StorageReference(*this, url); }
  // The bucket this client talks to, as configured ("" for none).
  const std::string& bucketUrl() const { return bucketUrl_; }
  void setBucketUrl(std::string url) { bucketUrl_ = std::move(url); }

  // Replaces the file at `localPath` with the object, and only when the whole object arrived:
  // a failed download leaves the file as it was.
  virtual void download(const std::string& objectUrl, const std::string& localPath,
                        TransferCompletion done) = 0;
  // Writes the local file named by a "file://" URL to the object, whatever the bucket holds.
  virtual void upload(const std::string& localFileUrl, const std::string& objectUrl,
                      TransferCompletion done) = 0;
  // Reads the object into memory with its version tag. A missing object is a failure with
  // `missing` set. A client that cannot do this fails at once.
  virtual void fetch(const std::string& objectUrl, FetchCompletion done);
  // Writes `body` to the object if the condition holds; a condition that does not hold fails
  // with the bucket's status (412). A client that cannot do this fails at once.
  virtual void put(const std::string& objectUrl, std::string body, PutCondition condition,
                   TransferCompletion done);
  // Ends the transfers in progress and those waiting (their completions report cancellation)
  // and waits for the client's thread; later transfers are cancelled at once. For the owner,
  // before what the completions use goes away.
  virtual void shutdown() {}

  // Uploads the local file without losing what others uploaded since it was downloaded: reads
  // the object with its tag, merges it with the local text, and writes the merge only if the
  // object is still that version (the first upload to an empty bucket only if there is still
  // none). When another upload got in between (412), or the bucket failed the write (500, as a
  // gateway may answer the loser of two writes at once), it waits a while (retryWait) and reads
  // and merges again, at most kMergeAttempts times in all. The offline client fails at once with
  // its one description.
  virtual void uploadMerged(const std::string& localFileUrl, const std::string& objectUrl,
                            MergeTexts merge, TransferCompletion done);

  // The wait before attempt `attempt` (2 or more) of a merged upload, drawn at random.
  std::chrono::milliseconds retryWait(int attempt) const;

 protected:
  // Tests of a client shorten the waits; the game keeps the ones above.
  void setRetryWaits(RetryWaits waits) { retryWaits_ = waits; }

  // Runs `job` once `wait` has passed, on the client's own schedule; a client without one runs
  // it at once.
  virtual void runAfter(std::chrono::milliseconds wait, std::function<void()> job);

 private:
  void mergeAttempt(std::string objectUrl, std::shared_ptr<const std::string> localText,
                    MergeTexts merge, TransferCompletion done, int attemptsLeft);

  std::string bucketUrl_;
  RetryWaits retryWaits_;
};

// Reads a local file named by a "file://" URL, up to CloudStorage::kMaxObjectBytes. On failure
// answers false and says why in `error`.
bool readLocalFileUrl(const std::string& localFileUrl, std::string& text, std::string& error);

// The client of a build without a bucket: every transfer completes at once, as failed.
class OfflineCloudStorage final : public CloudStorage {
 public:
  void download(const std::string& objectUrl, const std::string& localPath,
                TransferCompletion done) override;
  void upload(const std::string& localFileUrl, const std::string& objectUrl,
              TransferCompletion done) override;
  void fetch(const std::string& objectUrl, FetchCompletion done) override;
  void put(const std::string& objectUrl, std::string body, PutCondition condition,
           TransferCompletion done) override;
  void uploadMerged(const std::string& localFileUrl, const std::string& objectUrl, MergeTexts merge,
                    TransferCompletion done) override;
};

}  // namespace platform
