// The S3 client: one curl transfer at a time on the client's thread.
#include "cloud/s3_storage.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "store/file_writes.h"

namespace platform {

namespace {

// How much of a failure answer's body is kept, to find the bucket's error code in it.
constexpr std::size_t kErrorBodyBytes = 4096;

// curl_global_init must have run before other curl calls and is not thread-safe in every build of
// curl, so call_once lets one thread do it while others wait.
void initialiseCurl() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Writes each byte as two lower-case digits, high half first: 0x3a becomes "3a". SHA-256 gives 32
// bytes, so the result has 64 characters.
std::string sha256Hex(std::string_view data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(data.data(), data.size(), digest, &length, EVP_sha256(), nullptr);
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    hex += kDigits[digest[i] >> 4];
    hex += kDigits[digest[i] & 0xf];
  }
  return hex;
}

// Returns a view into the caller's text, valid only as long as that text. Line ends are cut only
// at the back, where a header line from curl carries them.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' ||
                           text.back() == '\n')) {
    text.remove_suffix(1);
  }
  return text;
}

// Where the body of a success answer goes.
class BodySink {
 public:
  virtual ~BodySink() = default;
  // Answering false makes onBody end the transfer and mark the sink as failed. The bytes are valid
  // only during the call.
  virtual bool write(const char* data, std::size_t bytes) = 0;
};

class StringSink final : public BodySink {
 public:
  bool write(const char* data, std::size_t bytes) override {
    text.append(data, bytes);
    return true;
  }
  std::string text;
};

// Borrows the descriptor: download opens it, syncs it and closes it after the transfer.
class FileSink final : public BodySink {
 public:
  explicit FileSink(int descriptor) : descriptor_(descriptor) {}
  bool write(const char* data, std::size_t bytes) override {
    return writeAll(descriptor_, data, bytes);
  }

 private:
  int descriptor_;
};

// One request and what curl's callbacks learn of its answer.
struct Exchange {
  // Needed by onBody, which asks this handle for the status of the answer being received.
  CURL* curl = nullptr;
  BodySink* sink = nullptr;
  const std::string* body = nullptr;  // what a PUT sends
  // How much of `body` onRead has handed out; it never exceeds the body's size.
  std::size_t sent = 0;
  const std::atomic<bool>* abort = nullptr;
  // Counts only bytes of a success answer that the sink accepted, so it stays within
  // kMaxObjectBytes.
  std::size_t received = 0;
  // This flag and the next tell resultOf why onBody stopped the transfer, since curl reports both
  // cases as the same write error.
  bool tooLarge = false;
  bool sinkFailed = false;
  std::string errorBody;
  std::string etag;
};

// curl calls this once for each complete header line, which has no terminating zero, hence the
// view with a length. Returning anything but the full size would end the transfer.
std::size_t onHeader(char* buffer, std::size_t size, std::size_t count, void* user) {
  auto& exchange = *static_cast<Exchange*>(user);
  const std::string_view line(buffer, size * count);
  // Each answer (an interim "100 Continue" too) starts with its status line.
  if (line.rfind("HTTP/", 0) == 0) {
    // Drops a tag seen in an earlier answer, so that the one kept belongs to the last answer.
    exchange.etag.clear();
  } else if (auto tag = etagOfHeaderLine(line)) {
    exchange.etag = std::move(*tag);
  }
  return size * count;
}

// May be called many times for one answer, with pieces of any size. The status is already known,
// because the headers come before the body.
std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto& exchange = *static_cast<Exchange*>(user);
  const std::size_t bytes = size * count;
  long status = 0;
  curl_easy_getinfo(exchange.curl, CURLINFO_RESPONSE_CODE, &status);
  if (status < 200 || status >= 300) {
    // Keeps the beginning and discards the rest: with 4000 bytes held and 200 arriving, 96 are
    // added. All 200 are still reported as taken, so the transfer ends normally and resultOf can
    // report the HTTP status.
    const std::size_t room = kErrorBodyBytes - std::min(kErrorBodyBytes, exchange.errorBody.size());
    exchange.errorBody.append(data, std::min(room, bytes));
    return bytes;
  }
  // Returning less than was given ends the transfer with an error.
  if (exchange.received + bytes > CloudStorage::kMaxObjectBytes) {
    exchange.tooLarge = true;
    return 0;
  }
  if (!exchange.sink->write(data, bytes)) {
    exchange.sinkFailed = true;
    return 0;
  }
  exchange.received += bytes;
  return bytes;
}

// Hands out the next piece of the body, at most what curl's buffer takes. Once everything is sent
// it returns 0, which curl reads as the end of the data.
std::size_t onRead(char* buffer, std::size_t size, std::size_t count, void* user) {
  auto& exchange = *static_cast<Exchange*>(user);
  const std::size_t room = size * count;
  const std::size_t left = exchange.body->size() - exchange.sent;
  const std::size_t bytes = std::min(room, left);
  exchange.body->copy(buffer, bytes, exchange.sent);
  exchange.sent += bytes;
  return bytes;
}

// A non-zero answer makes curl end the transfer with CURLE_ABORTED_BY_CALLBACK, which resultOf
// turns into a cancellation. curl calls this regularly even while no data moves, so shutdown need
// not wait for the timeout.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto& exchange = *static_cast<Exchange*>(user);
  return exchange.abort->load() ? 1 : 0;
}

// A GET, or a PUT when it has a body.
struct Request {
  std::string url;
  const std::string* body = nullptr;
  std::vector<std::string> headers;
  BodySink* sink = nullptr;
};

// The transfer's own settings: http or https only, no redirect followed, certificates checked,
// the timeouts, the largest object, and the callbacks that fill `exchange` (and can abort it).
void setTransferOptions(CURL* handle, const Request& request, const S3Timeouts& timeouts,
                        Exchange& exchange, char* errorText) {
  curl_easy_setopt(handle, CURLOPT_URL, request.url.c_str());
  // Transfers run on the client's own thread, where timeouts built on signals would disturb the
  // whole process.
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
  // With redirects off, a 3xx answer reaches resultOf as a failure, and the signed request goes to
  // no host but the one checked.
  curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
  // The value 2 requires the certificate to match the host name, in addition to the trust check
  // above.
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, timeouts.connectMilliseconds);
  curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, timeouts.transferMilliseconds);
  curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE,
                   static_cast<curl_off_t>(CloudStorage::kMaxObjectBytes));
  curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorText);
  curl_easy_setopt(handle, CURLOPT_USERAGENT, "turnstile");
  curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, onHeader);
  curl_easy_setopt(handle, CURLOPT_HEADERDATA, &exchange);
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, onBody);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &exchange);
  // curl calls the progress function only when NOPROGRESS is off; without this line a running
  // transfer could not be aborted.
  curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, onProgress);
  curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &exchange);
  if (request.body != nullptr) {
    // Turns the request into a PUT whose body comes from onRead.
    curl_easy_setopt(handle, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(handle, CURLOPT_READFUNCTION, onRead);
    curl_easy_setopt(handle, CURLOPT_READDATA, &exchange);
    // Announces the exact length, so curl need not send the body in chunks of unknown total.
    curl_easy_setopt(handle, CURLOPT_INFILESIZE_LARGE,
                     static_cast<curl_off_t>(request.body->size()));
  }
}

using HeaderList = std::unique_ptr<curl_slist, void (*)(curl_slist*)>;

// Signs the request with the credentials' keys where they have them; `signing` holds curl's
// description of the signature, which must live as long as the transfer.
void signRequest(CURL* handle, const CloudCredentials& credentials, std::string& signing) {
  // With either key missing, the request goes out unsigned.
  if (!credentials.hasKeys()) return;
  // With the default region this gives "aws:amz:us-east-1:s3": the two providers, the region and
  // the service that enter the signature.
  signing = "aws:amz:" + credentials.region + ":s3";
  curl_easy_setopt(handle, CURLOPT_AWS_SIGV4, signing.c_str());
  curl_easy_setopt(handle, CURLOPT_USERNAME, credentials.accessKey.c_str());
  curl_easy_setopt(handle, CURLOPT_PASSWORD, credentials.secretKey.c_str());
}

// The request's headers, with the payload's hash first: the signature covers this header, so the
// bucket checks the payload against it; curl does not add it by itself.
HeaderList requestHeaders(const Request& request) {
  // The list frees itself, so the caller must keep it until the transfer has ended: curl does not
  // copy header lists.
  HeaderList headers(nullptr, curl_slist_free_all);
  auto addHeader = [&headers](const std::string& line) {
    // Appending to a null list starts a new one; otherwise the same head comes back. The release
    // is needed because reset would otherwise free the list it has just been given again.
    headers.reset(curl_slist_append(headers.release(), line.c_str()));
  };
  // A request without a body hashes the empty string, since the header is sent for a GET too.
  addHeader("x-amz-content-sha256: " + sha256Hex(request.body ? *request.body : std::string()));
  for (const std::string& line : request.headers) addHeader(line);
  return headers;
}

// How a transfer that has ended went: cancelled, failed (and why), or answered with success.
TransferResult resultOf(CURLcode code, long status, const Exchange& exchange, const char* errorText,
                        const std::string& what) {
  // The order of the checks matters. An abort comes first, then the causes that onBody recorded,
  // because curl's own code for those says only that writing failed. The HTTP status is judged
  // last, when the transfer itself went well.
  TransferResult result;
  // An interim "100 Continue" is no answer.
  result.httpStatus = status >= 200 ? static_cast<int>(status) : 0;
  if (code == CURLE_ABORTED_BY_CALLBACK) {
    result.cancelled = true;
    result.description = what + " was cancelled";
  } else if (exchange.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
    result.failed = true;
    result.description = what + " failed: the object is larger than " +
                         std::to_string(CloudStorage::kMaxObjectBytes) + " bytes";
  } else if (exchange.sinkFailed) {
    result.failed = true;
    result.description = what + " failed: the local file could not be written";
  } else if (code != CURLE_OK) {
    result.failed = true;
    // curl does not fill the error buffer for every failure, so the general text for the code
    // stands in when it is empty.
    result.description = what + " failed: " +
                         (errorText[0] != '\0' ? std::string(errorText) : curl_easy_strerror(code));
  } else if (status < 200 || status >= 300) {
    result.failed = true;
    result.description = what + " failed: HTTP " + std::to_string(status);
    // The bucket's own code says more than the number: a 412 may read "HTTP 412
    // (PreconditionFailed)". The hint about redirects is added only when no code was found.
    if (const std::string errorCode = s3ErrorCode(exchange.errorBody); !errorCode.empty()) {
      result.description += " (" + errorCode + ")";
    } else if (status >= 300 && status < 400) {
      result.description += " (a redirect, which is not followed)";
    }
  }
  return result;
}

// Runs one request and turns its end into a result; `what` names it in the description
// ("download of URL").
TransferResult perform(const Request& request, const CloudCredentials& credentials,
                       const S3Timeouts& timeouts, const std::atomic<bool>& abort,
                       const std::string& what, std::string* etag = nullptr) {
  // Each request gets a fresh handle, so no option or credential carries over from the one before.
  std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) {
    TransferResult result;
    result.failed = true;
    result.description = what + " failed: the transfer could not be set up";
    return result;
  }
  CURL* handle = curl.get();
  // Takes the body of a success answer nobody asked for, as after a PUT, so that onBody always has
  // a sink. The size limit applies to it as well.
  StringSink discard;
  Exchange exchange;
  exchange.curl = handle;
  exchange.sink = request.sink != nullptr ? request.sink : &discard;
  exchange.body = request.body;
  exchange.abort = &abort;
  char errorText[CURL_ERROR_SIZE] = {};
  setTransferOptions(handle, request, timeouts, exchange, errorText);
  std::string signing;
  signRequest(handle, credentials, signing);
  const HeaderList headers = requestHeaders(request);
  // The list is passed by pointer, so `headers` has to stay alive through curl_easy_perform.
  curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());

  const CURLcode code = curl_easy_perform(handle);
  long status = 0;
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
  TransferResult result = resultOf(code, status, exchange, errorText, what);
  // The caller's tag is left untouched unless the transfer succeeded, so a tag from an error
  // answer is never taken for the object's version.
  if (result.succeeded() && etag != nullptr) *etag = exchange.etag;
  return result;
}

// The object's URL as descriptions show it; a refused one is not shown, since what is wrong with
// it may be a password it carries.
std::string shownUrl(const std::string& url) {
  // checkBucketUrl answers with a reason when it refuses, so a value here means the URL is to be
  // hidden.
  return checkBucketUrl(url) ? std::string("a refused URL") : url;
}

template <class Result>
Result cancelledResult(const std::string& what) {
  Result result;
  result.cancelled = true;
  result.description = what + " was cancelled";
  return result;
}

template <class Result>
Result refusedResult(const std::string& what, const std::string& why) {
  Result result;
  result.failed = true;
  result.description = what + " refused: " + why;
  return result;
}

}  // namespace

// Takes the text between the first <Code> and the next </Code>, or "" when either is absent. Only
// letters, digits and dots are kept, and at most 64 of them, so no line break or markup from the
// answer enters a description.
std::string s3ErrorCode(std::string_view body) {
  const std::size_t start = body.find("<Code>");
  if (start == std::string_view::npos) return {};
  const std::size_t end = body.find("</Code>", start);
  if (end == std::string_view::npos) return {};
  std::string code;
  // Starts 6 characters on, the length of "<Code>".
  for (std::size_t i = start + 6; i < end && code.size() < 64; ++i) {
    const char c = body[i];
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.') {
      code += c;
    }
  }
  return code;
}

// Distinguishes no tag header (nullopt) from one with an empty value (""). The name matches in any
// case, and a line such as ETag: W/"abc" gives abc: the weak mark goes first, then the pair of
// quotes.
std::optional<std::string> etagOfHeaderLine(std::string_view line) {
  // The length is checked first, since the view has no terminating zero to stop the comparison.
  if (line.size() < 5 || strncasecmp(line.data(), "etag:", 5) != 0) return std::nullopt;
  std::string_view tag = trimmed(line.substr(5));
  if (tag.rfind("W/", 0) == 0) tag.remove_prefix(2);
  if (tag.size() >= 2 && tag.front() == '"' && tag.back() == '"') {
    tag = tag.substr(1, tag.size() - 2);
  }
  return std::string(tag);
}

S3CloudStorage::S3CloudStorage(CloudCredentials credentials, S3Timeouts timeouts)
    : credentials_(std::move(credentials)), timeouts_(timeouts) {
  setRetryWaits(timeouts.retryWaits);
  initialiseCurl();
  // Started last, after the waits and curl are set up, because the thread may take jobs at once.
  worker_ = std::thread([this] { work(); });
}

S3CloudStorage::~S3CloudStorage() {
  shutdown();
  // Only a client destroyed by its own completion still has its thread here.
  if (worker_.joinable()) worker_.detach();
}

// May be called again, as the destructor does: the queue is then empty and the thread already
// joined. The jobs still waiting are told of the cancellation on the calling thread, after the
// running one has ended.
void S3CloudStorage::shutdown() {
  std::deque<Waiting> unstarted;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    // Reaches a transfer already in progress, through onProgress; stopping_ alone would only keep
    // the worker from taking another job.
    abort_ = true;
    // Moves the jobs out so that they can run without the lock: their completions may call
    // enqueue, which takes the same mutex.
    unstarted.swap(jobs_);
  }
  wake_.notify_all();
  // A completion may call shutdown from the worker itself, and a thread cannot join itself. The
  // worker then leaves its loop after that job.
  if (worker_.joinable() && worker_.get_id() != std::this_thread::get_id()) worker_.join();
  for (Waiting& waiting : unstarted) waiting.job(true);
}

// A job is told whether it was cancelled and must report to its completion either way, so each
// accepted or late job ends in one report.
void S3CloudStorage::enqueue(Job job, Clock::time_point due) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!stopping_) {
      jobs_.push_back({due, std::move(job)});
      wake_.notify_one();
      return;
    }
  }
  // Once the client stops, the job runs on the caller's thread before this returns. The lock is
  // already released, so the job may enqueue further ones.
  job(true);
}

void S3CloudStorage::runAfter(std::chrono::milliseconds wait, std::function<void()> job) {
  // Cancelled or not, the job runs: what it starts is cancelled in turn once the client stops.
  enqueue([job = std::move(job)](bool) { job(); }, Clock::now() + wait);
}

// Runs jobs one at a time, so completions of queued transfers do not overlap and a slow completion
// delays the next transfer.
void S3CloudStorage::work() {
  for (;;) {
    Job job;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      for (;;) {
        // Checked again after each wake, including spurious ones. Jobs left in the queue are not
        // run here; shutdown takes them.
        if (stopping_) return;
        // The first job that is due, in the order they came; else a wait for the earliest.
        const Clock::time_point now = Clock::now();
        // A merge waiting 100 ms for its retry does not hold up others: a download queued behind
        // it and due now is found first.
        auto next = std::find_if(jobs_.begin(), jobs_.end(),
                                 [now](const Waiting& waiting) { return waiting.due <= now; });
        if (next != jobs_.end()) {
          job = std::move(next->job);
          jobs_.erase(next);
          break;
        }
        if (jobs_.empty()) {
          wake_.wait(lock);
        } else {
          const auto earliest =
              std::min_element(jobs_.begin(), jobs_.end(),
                               [](const Waiting& a, const Waiting& b) { return a.due < b.due; });
          wake_.wait_until(lock, earliest->due);
        }
      }
    }
    // Runs outside the lock, since a completion may enqueue the next step. Reading abort_ here
    // also cancels a job that was taken just before shutdown began.
    job(abort_.load());
  }
}

void S3CloudStorage::download(const std::string& objectUrl, const std::string& localPath,
                              TransferCompletion done) {
  enqueue([this, objectUrl, localPath, done](bool cancelled) {
    const std::string what = "download of " + shownUrl(objectUrl);
    TransferResult result;
    if (cancelled) {
      result = cancelledResult<TransferResult>(what);
    } else if (const auto refused = checkBucketUrl(objectUrl)) {
      result = refusedResult<TransferResult>(what, *refused);
    } else {
      // The temporary file sits beside the local file, so that the rename that replaces it is
      // a single step of one file system.
      std::string temporary = localPath + ".download-XXXXXX";
      // mkstemp replaces the six X in place, so from here on `temporary` holds the real name, and
      // it creates the file readable by its owner only.
      const int descriptor = mkstemp(temporary.data());
      if (descriptor < 0) {
        result.failed = true;
        result.description = what + " failed: no temporary file can be made beside " + localPath;
      } else {
        // The replaced file keeps its permissions; a new one gets the usual ones.
        struct stat existing {};
        // The mask keeps the permission bits and drops the file type that st_mode also holds.
        fchmod(descriptor,
               stat(localPath.c_str(), &existing) == 0 ? existing.st_mode & 07777 : 0644);
        FileSink sink(descriptor);
        Request request;
        request.url = objectUrl;
        request.sink = &sink;
        result = perform(request, credentials_, timeouts_, abort_, what);
        // The data is flushed before the rename, so that a crash cannot leave the new name on a
        // file whose content never reached the disk. A failed transfer skips the flush.
        const bool complete = result.succeeded() && fsync(descriptor) == 0;
        close(descriptor);
        // On any failure the temporary file is removed and the local file stays as it was. A
        // transfer's own error is kept; only a good transfer whose flush or rename failed gets the
        // new description.
        if (!(complete && renameDurably(temporary, localPath))) {
          unlink(temporary.c_str());
          if (result.succeeded()) {
            result.failed = true;
            result.description = what + " failed: " + localPath + " could not be replaced";
          }
        }
      }
    }
    if (done) done(result);
  });
}

// The file is read when the job runs, not when upload is called, so changes made while it waits in
// the queue are sent. The request carries no condition and overwrites what the bucket holds.
void S3CloudStorage::upload(const std::string& localFileUrl, const std::string& objectUrl,
                            TransferCompletion done) {
  enqueue([this, localFileUrl, objectUrl, done](bool cancelled) {
    const std::string what = "upload of " + localFileUrl + " to " + shownUrl(objectUrl);
    TransferResult result;
    std::string body, error;
    if (cancelled) {
      result = cancelledResult<TransferResult>(what);
    } else if (const auto refused = checkBucketUrl(objectUrl)) {
      result = refusedResult<TransferResult>(what, *refused);
    } else if (!readLocalFileUrl(localFileUrl, body, error)) {
      result.failed = true;
      result.description = what + " failed: " + error;
    } else {
      Request request;
      request.url = objectUrl;
      request.body = &body;
      result = perform(request, credentials_, timeouts_, abort_, what);
    }
    if (done) done(result);
  });
}

void S3CloudStorage::fetch(const std::string& objectUrl, FetchCompletion done) {
  enqueue([this, objectUrl, done](bool cancelled) {
    const std::string what = "download of " + shownUrl(objectUrl);
    FetchResult result;
    if (cancelled) {
      result = cancelledResult<FetchResult>(what);
    } else if (const auto refused = checkBucketUrl(objectUrl)) {
      result = refusedResult<FetchResult>(what, *refused);
    } else {
      StringSink sink;
      Request request;
      request.url = objectUrl;
      request.sink = &sink;
      std::string etag;
      // Assigns only the TransferResult part; body, tag and `missing` are set below according to
      // how it ended.
      static_cast<TransferResult&>(result) =
          perform(request, credentials_, timeouts_, abort_, what, &etag);
      if (result.succeeded()) {
        // Handed over only on success, so a body cut off by an error never looks like the object.
        result.body = std::move(sink.text);
        result.etag = std::move(etag);
      } else {
        // Only a 404 counts as missing. Another failure, such as 403, must not, or uploadMerged
        // would treat the object as absent and upload without merging.
        result.missing = result.failed && result.httpStatus == 404;
      }
    }
    if (done) done(result);
  });
}

// The body is moved into the job and stays there while curl reads it through the request's
// pointer.
void S3CloudStorage::put(const std::string& objectUrl, std::string body, PutCondition condition,
                         TransferCompletion done) {
  enqueue([this, objectUrl, body = std::move(body), condition, done](bool cancelled) {
    const std::string what = "upload to " + shownUrl(objectUrl);
    TransferResult result;
    if (cancelled) {
      result = cancelledResult<TransferResult>(what);
    } else if (const auto refused = checkBucketUrl(objectUrl)) {
      result = refusedResult<TransferResult>(what, *refused);
    } else if (body.size() > kMaxObjectBytes) {
      // Checked before sending, because a merge can grow past the limit even when both of its
      // texts are within it.
      result.failed = true;
      result.description = what + " failed: the object would be larger than " +
                           std::to_string(kMaxObjectBytes) + " bytes";
    } else if (condition.kind == PutCondition::Kind::IfMatch && !usableVersionTag(condition.etag)) {
      result = refusedResult<TransferResult>(what, "the version tag cannot be sent in a header");
    } else {
      Request request;
      request.url = objectUrl;
      request.body = &body;
      // The gateways measured compare If-Match with the tag as it is, without its quotes.
      if (condition.kind == PutCondition::Kind::IfMatch) {
        request.headers.push_back("If-Match: " + condition.etag);
      } else if (condition.kind == PutCondition::Kind::IfAbsent) {
        // The star stands for any version, so the bucket writes only while no object exists and
        // otherwise answers 412, which mergeAttempt takes as being overtaken.
        request.headers.push_back("If-None-Match: *");
      }
      result = perform(request, credentials_, timeouts_, abort_, what);
    }
    if (done) done(result);
  });
}

}  // namespace platform
