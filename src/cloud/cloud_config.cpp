// The cloud configuration: environment, then the data folder's cloud.conf, then the build.
#include "cloud/cloud_config.h"

#include <arpa/inet.h>
#include <sys/stat.h>

#if !TURNSTILE_OFFLINE_CLOUD_ONLY
#include <curl/curl.h>
#endif

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string_view>

namespace platform {

namespace {

std::string trimmed(std::string_view text) {
  std::size_t begin = 0, end = text.size();
  while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
  while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
  return std::string(text.substr(begin, end - begin));
}

std::string lowered(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Whether anyone but the owner may read the file.
bool readableByOthers(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return false;
  return (status.st_mode & (S_IRWXG | S_IRWXO)) != 0;
}

std::string fromEnvironment(const EnvironmentLookup& environment, const char* name) {
  const char* value = environment ? environment(name) : nullptr;
  return value != nullptr ? trimmed(value) : std::string();
}

}  // namespace

std::map<std::string, std::string> parseCloudConfig(std::string_view text, const std::string& name,
                                                    std::vector<std::string>& notes) {
  std::map<std::string, std::string> values;
  static const char* const kKnownKeys[] = {"bucket_url", "region", "access_key", "secret_key"};
  int lineNumber = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string content = trimmed(text.substr(start, end - start));
    start = end + 1;
    ++lineNumber;
    if (content.empty() || content.front() == '#') continue;
    const std::size_t equals = content.find('=');
    const std::string where = name + ":" + std::to_string(lineNumber) + ": ";
    if (equals == std::string::npos) {
      notes.push_back(where + "expected \"key = value\"; line skipped");
      continue;
    }
    const std::string key = lowered(trimmed(std::string_view(content).substr(0, equals)));
    bool known = false;
    for (const char* knownKey : kKnownKeys) known = known || key == knownKey;
    if (!known) {
      // The key is not repeated: a line that is not what it should be may be part of a secret.
      notes.push_back(where +
                      "unknown key (known: bucket_url, region, access_key, secret_key); "
                      "line skipped");
      continue;
    }
    values[key] = trimmed(std::string_view(content).substr(equals + 1));
  }
  return values;
}

#if TURNSTILE_OFFLINE_CLOUD_ONLY

std::optional<std::string> checkBucketUrl(const std::string& /*url*/) {
  // The browser's build has no client that reaches buckets (a page has no curl).
  return "this version cannot reach a cloud bucket, so the versus records stay on this device";
}

#else

namespace {

// A part of a URL that curl read, or nothing when the URL has no such part.
std::optional<std::string> urlPart(CURLU* url, CURLUPart part) {
  char* text = nullptr;
  if (curl_url_get(url, part, &text, 0) != CURLUE_OK) return std::nullopt;
  std::string value = text != nullptr ? text : "";
  curl_free(text);
  return value;
}

}  // namespace

std::optional<std::string> checkBucketUrl(const std::string& url) {
  // The URL is read by curl's own parser, so that what is checked here is what the transfers
  // will connect to. The reasons never repeat the URL: it may carry a password.
  const std::size_t schemeEnd = url.find("://");
  if (schemeEnd == std::string::npos) return "the bucket URL has no scheme";
  const std::unique_ptr<CURLU, void (*)(CURLU*)> parsed(curl_url(), curl_url_cleanup);
  if (!parsed) return "the bucket URL cannot be read";
  if (const CURLUcode error = curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0)) {
    return std::string("the bucket URL cannot be read (") + curl_url_strerror(error) + ")";
  }
  const std::string scheme = lowered(urlPart(parsed.get(), CURLUPART_SCHEME).value_or(""));
  if (scheme != "http" && scheme != "https") return "the bucket URL must be http or https";
  // Any user information at all, even an empty one ("https://@host"), is refused.
  if (urlPart(parsed.get(), CURLUPART_USER) || urlPart(parsed.get(), CURLUPART_PASSWORD) ||
      urlPart(parsed.get(), CURLUPART_OPTIONS)) {
    return "the bucket URL must not carry a user name or password";
  }
  // curl takes "https:///bucket" as the host "bucket"; the URL as written names no host.
  const std::string host = lowered(urlPart(parsed.get(), CURLUPART_HOST).value_or(""));
  if (host.empty() || url.compare(schemeEnd + 3, 1, "/") == 0) return "the bucket URL has no host";
  if (scheme == "https") return std::nullopt;
  // curl writes an address in its usual form (127.1 and 0x7f.0.0.1 become 127.0.0.1) and an
  // IPv6 address in brackets.
  in_addr address{};
  const bool loopbackAddress =
      inet_pton(AF_INET, host.c_str(), &address) == 1 && (ntohl(address.s_addr) >> 24) == 127;
  const bool loopback = host == "localhost" || host == "[::1]" || loopbackAddress;
  if (!loopback) return "plain http is only for a bucket on this machine; use https";
  return std::nullopt;
}

#endif

CloudConfig loadCloudConfig(const std::string& dataFolder, const std::string& buildBucketUrl,
                            const EnvironmentLookup& environment) {
  CloudConfig config;
  // Without a data folder only the environment and the build count.
  const std::string path = dataFolder.empty() ? std::string() : dataFolder + "/" + kCloudConfigFile;
  std::map<std::string, std::string> file;
  if (!path.empty()) {
    if (std::ifstream in(path, std::ios::binary); in) {
      // A few lines are expected; anything much larger is not this file.
      static constexpr std::size_t kMaxBytes = 64 * 1024;
      std::string text(kMaxBytes + 1, '\0');
      in.read(text.data(), static_cast<std::streamsize>(text.size()));
      text.resize(static_cast<std::size_t>(in.gcount()));
      if (text.size() > kMaxBytes) {
        config.notes.push_back(path + " is larger than 64 KiB and is not used");
      } else {
        file = parseCloudConfig(text, path, config.notes);
      }
    }
  }
  if (file.count("secret_key") != 0 && readableByOthers(path)) {
    config.notes.push_back(path +
                           " is readable by other users, so its secret key is not used "
                           "(chmod 600 it)");
    file.erase("secret_key");
  }
  auto pick = [&](const char* variable, const char* key) {
    std::string value = fromEnvironment(environment, variable);
    if (value.empty() && file.count(key) != 0) value = file[key];
    return value;
  };

  std::string bucket = pick("TURNSTILE_BUCKET_URL", "bucket_url");
  if (bucket.empty()) bucket = buildBucketUrl;
  while (!bucket.empty() && bucket.back() == '/') bucket.pop_back();
  if (!bucket.empty()) {
    if (const auto refused = checkBucketUrl(bucket)) {
      config.notes.push_back(*refused + "; the game plays without the cloud bucket");
      bucket.clear();
    }
  }
  config.bucketUrl = bucket;

  if (std::string region = pick("TURNSTILE_S3_REGION", "region"); !region.empty()) {
    config.credentials.region = region;
  }
  config.credentials.accessKey = pick("TURNSTILE_S3_ACCESS_KEY", "access_key");
  config.credentials.secretKey = pick("TURNSTILE_S3_SECRET_KEY", "secret_key");
  if (!config.bucketUrl.empty() &&
      config.credentials.accessKey.empty() != config.credentials.secretKey.empty()) {
    config.notes.push_back(
        "only one of the access key and the secret key is configured; requests go unsigned");
  }
  if (!config.credentials.hasKeys()) {
    config.credentials.accessKey.clear();
    config.credentials.secretKey.clear();
  }
  return config;
}

CloudConfig loadCloudConfig(const std::string& dataFolder, const std::string& buildBucketUrl) {
  return loadCloudConfig(dataFolder, buildBucketUrl,
                         [](const char* name) -> const char* { return std::getenv(name); });
}

}  // namespace platform
