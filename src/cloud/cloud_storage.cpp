// References into the bucket, the merged upload built on fetch and conditional put, and the
// client of a build that has no bucket.
#include "cloud/cloud_storage.h"

#include <algorithm>
#include <fstream>
#include <memory>
#include <random>
#include <string_view>
#include <utility>

namespace platform {

// Works on the text alone and escapes nothing: "bucket/" with "/a.txt", "bucket" with "a.txt" and
// "bucket" with "/a.txt" all give "bucket/a.txt". An empty name after "bucket" gives "bucket/".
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
  // The child shares this reference's client through a plain pointer, so the client must outlive
  // both.
  return StorageReference(*client_, std::move(joined));
}

void StorageReference::downloadToFile(const std::string& localPath, TransferCompletion done) const {
  client_->download(url_, localPath, std::move(done));
}

void StorageReference::read(FetchCompletion done) const {
  client_->fetch(url_, std::move(done));
}

void StorageReference::putFile(const std::string& localFileUrl, TransferCompletion done) const {
  client_->upload(localFileUrl, url_, std::move(done));
}

void StorageReference::putFileMerged(const std::string& localFileUrl, MergeTexts merge,
                                     TransferCompletion done) const {
  client_->uploadMerged(localFileUrl, url_, std::move(merge), std::move(done));
}

// Bytes above 0x7f fail whether char is signed or not: as negative values they miss the lower
// bound, as positive ones the upper.
bool usableVersionTag(std::string_view tag) {
  if (tag.empty() || tag.size() > kLongestVersionTag) return false;
  return std::all_of(tag.begin(), tag.end(), [](char c) { return c >= 0x20 && c <= 0x7e; });
}

bool readLocalFileUrl(const std::string& localFileUrl, std::string& text, std::string& error) {
  static constexpr std::string_view kScheme = "file://";
  if (localFileUrl.compare(0, kScheme.size(), kScheme) != 0) {
    error = "not a local file URL: " + localFileUrl;
    return false;
  }
  const std::string path = localFileUrl.substr(kScheme.size());
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read " + path;
    return false;
  }
  // One byte more than allowed tells a file of the limit from a larger one.
  std::string read(CloudStorage::kMaxObjectBytes + 1, '\0');
  in.read(read.data(), static_cast<std::streamsize>(read.size()));
  // Reaching the end of a short file sets eofbit and failbit but not badbit, so only a real read
  // error ends here.
  if (in.bad()) {
    error = "cannot read " + path;
    return false;
  }
  // gcount is what was really read. The limit is 65536 bytes and the buffer holds 65537: a file of
  // 65536 keeps its size and passes, while a larger one fills the buffer and is refused below.
  read.resize(static_cast<std::size_t>(in.gcount()));
  if (read.size() > CloudStorage::kMaxObjectBytes) {
    error = path + " is larger than " + std::to_string(CloudStorage::kMaxObjectBytes) + " bytes";
    return false;
  }
  text = std::move(read);
  return true;
}

namespace {

// Result comes first because it cannot be deduced and callers must name it. An empty completion is
// skipped, since calling an empty std::function throws. The completion runs on the calling thread,
// before this returns.
template <class Result, class Completion>
void failAtOnce(const Completion& done, std::string description) {
  if (!done) return;
  Result result;
  result.failed = true;
  result.description = std::move(description);
  done(result);
}

// Reports the one way a transfer of the offline client ends.
template <class Result = TransferResult, class Completion>
void failWithoutBucket(const Completion& done) {
  failAtOnce<Result>(done, "no cloud bucket is configured");
}

}  // namespace

// The upper bound starts at `first` for attempt 2 and doubles for each later one. With the default
// waits it is 50 ms for attempt 2, 100 for 3, 1600 for 7, and for 8 the doubled 3200 is cut to
// 2000. The wait is drawn evenly from 0 to that bound.
std::chrono::milliseconds CloudStorage::retryWait(int attempt) const {
  // Each thread draws from its own generator: completions of several clients may run at once.
  thread_local std::minstd_rand random{std::random_device{}()};
  const long cap = static_cast<long>(retryWaits_.longest.count());
  long longest = static_cast<long>(retryWaits_.first.count());
  // Doubling stops once the cap is reached, so a large attempt number cannot overflow the value.
  for (int i = 2; i < attempt && longest < cap; ++i) longest *= 2;
  // The distribution needs an upper bound no smaller than its lower one, so a negative setting
  // becomes 0.
  longest = std::max(0L, std::min(longest, cap));
  return std::chrono::milliseconds(std::uniform_int_distribution<long>(0, longest)(random));
}

// Without a schedule the wait is dropped and the job runs inside this call, so retries of a merged
// upload nest, at most kMergeAttempts deep.
void CloudStorage::runAfter(std::chrono::milliseconds /*wait*/, std::function<void()> job) {
  job();
}

void CloudStorage::fetch(const std::string& /*objectUrl*/, FetchCompletion done) {
  failAtOnce<FetchResult>(done, "this cloud client cannot read objects into memory");
}

void CloudStorage::put(const std::string& /*objectUrl*/, std::string /*body*/,
                       PutCondition /*condition*/, TransferCompletion done) {
  failAtOnce<TransferResult>(done, "this cloud client cannot write objects from memory");
}

// The local file is read once, here on the caller's thread. Each attempt merges that same text,
// even if the file changes in the meantime.
void CloudStorage::uploadMerged(const std::string& localFileUrl, const std::string& objectUrl,
                                MergeTexts merge, TransferCompletion done) {
  std::string text, error;
  if (!readLocalFileUrl(localFileUrl, text, error)) {
    failAtOnce<TransferResult>(done, std::move(error));
    return;
  }
  mergeAttempt(objectUrl, std::make_shared<const std::string>(std::move(text)), std::move(merge),
               std::move(done), kMergeAttempts);
}

// One round of read, merge and conditional write, which starts the next round itself when it is
// overtaken. The lambdas hold copies of all they need, with the local text shared, but they use
// `this`, so the client must still exist when they run.
void CloudStorage::mergeAttempt(std::string objectUrl, std::shared_ptr<const std::string> localText,
                                MergeTexts merge, TransferCompletion done, int attemptsLeft) {
  fetch(objectUrl, [this, objectUrl, localText, merge, done,
                    attemptsLeft](const FetchResult& fetched) {
    // A missing object is marked as failed too, but here it is the normal first upload, so only
    // other failures end the merge.
    if (fetched.cancelled || (fetched.failed && !fetched.missing)) {
      if (!done) return;
      // Copies only the TransferResult part, which keeps the flags and the HTTP status; the body
      // and tag are left behind.
      TransferResult result = fetched;
      result.description = "upload to " + objectUrl +
                           " failed: what the bucket holds could not be read first (" +
                           fetched.description + ")";
      done(result);
      return;
    }
    std::string body;
    PutCondition condition;
    if (fetched.missing) {
      body = *localText;
      // If another player creates the object after this read, the write is refused and the next
      // round finds a body to merge with.
      condition = PutCondition::ifAbsent();
    } else if (fetched.etag.empty()) {
      // Without a version tag the write could not be made conditional, and an unconditional
      // one might drop what another player just uploaded.
      failAtOnce<TransferResult>(done, "the bucket gave no version tag for " + objectUrl);
      return;
    } else if (!usableVersionTag(fetched.etag)) {
      failAtOnce<TransferResult>(done, "the bucket gave a version tag for " + objectUrl +
                                           " that cannot be sent back (too long, or not "
                                           "printable ASCII)");
      return;
    } else {
      // An empty merge function means the local text replaces the version just read, still under
      // the condition.
      body = merge ? merge(fetched.body, *localText) : *localText;
      condition = PutCondition::ifMatch(fetched.etag);
    }
    put(objectUrl, std::move(body), std::move(condition),
        [this, objectUrl, localText, merge, done, attemptsLeft](const TransferResult& written) {
          // A write cancelled by shutdown is not retried, whatever status came with it.
          const bool overtaken = written.failed && !written.cancelled &&
                                 (written.httpStatus == 412 || written.httpStatus == 500);
          if (overtaken && attemptsLeft > 1) {
            // The number of the coming attempt: with 10 in all, the first round has attemptsLeft
            // 10 and gives 2, the smallest that retryWait expects.
            const int next = kMergeAttempts - attemptsLeft + 2;
            runAfter(retryWait(next), [this, objectUrl, localText, merge, done, attemptsLeft] {
              mergeAttempt(objectUrl, localText, merge, done, attemptsLeft - 1);
            });
            return;
          }
          if (!done) return;
          TransferResult result = written;
          // Counts the round just ended: attemptsLeft 10 gives 1, and attemptsLeft 1 gives 10.
          result.attempts = kMergeAttempts - attemptsLeft + 1;
          if (overtaken) {
            TransferResult gaveUp = result;
            gaveUp.description += " (gave up after " + std::to_string(kMergeAttempts) +
                                  " attempts to merge with the bucket)";
            done(gaveUp);
            return;
          }
          done(result);
        });
  });
}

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

// Overridden so that the reason given is the absent bucket, not the base class's message about a
// client that cannot read into memory.
void OfflineCloudStorage::fetch(const std::string& /*objectUrl*/, FetchCompletion done) {
  failWithoutBucket<FetchResult>(done);
}

void OfflineCloudStorage::put(const std::string& /*objectUrl*/, std::string /*body*/,
                              PutCondition /*condition*/, TransferCompletion done) {
  failWithoutBucket(done);
}

// The inherited version would read the local file first, and could report a file error or wrap the
// description in its own.
void OfflineCloudStorage::uploadMerged(const std::string& /*localFileUrl*/,
                                       const std::string& /*objectUrl*/, MergeTexts /*merge*/,
                                       TransferCompletion done) {
  failWithoutBucket(done);
}

}  // namespace platform
