// Where the cloud client finds its bucket and its credentials.
//
// The bucket URL comes from the environment (TURNSTILE_BUCKET_URL), else from the file
// "cloud.conf" in the persistent data folder (key bucket_url), else from the build. The region
// and the key pair come from the environment (TURNSTILE_S3_REGION, TURNSTILE_S3_ACCESS_KEY,
// TURNSTILE_S3_SECRET_KEY), else from the same file (region, access_key, secret_key). Nothing
// of them is built into the game, and no secret ever reaches a note for the log.
//
// cloud.conf holds one "key = value" a line; blank lines and lines starting with '#' are
// skipped. A file that holds a secret key must be readable by its owner only (chmod 600), as
// with any file of credentials; otherwise its secret key is not used.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The signing identity for the bucket. Empty keys send unsigned requests (a public bucket).
struct CloudCredentials {
  std::string region = "us-east-1";
  std::string accessKey;
  std::string secretKey;
  bool hasKeys() const { return !accessKey.empty() && !secretKey.empty(); }
};

struct CloudConfig {
  std::string bucketUrl;  // "" when no bucket is configured, or the configured one is refused
  CloudCredentials credentials;
  std::vector<std::string> notes;  // what was wrong with the configuration, for the log
};

// The name of the configuration file in the persistent data folder.
inline constexpr const char* kCloudConfigFile = "cloud.conf";

// Looks up an environment variable; nullptr when it is not set.
using EnvironmentLookup = std::function<const char*(const char*)>;

// Gathers the configuration for the data folder ("" for none), over the build's bucket URL.
CloudConfig loadCloudConfig(const std::string& dataFolder, const std::string& buildBucketUrl,
                            const EnvironmentLookup& environment);
CloudConfig loadCloudConfig(const std::string& dataFolder, const std::string& buildBucketUrl);

// The keys of a cloud.conf text; `name` names the file in the notes on lines it skips. The notes
// never repeat what a line holds.
std::map<std::string, std::string> parseCloudConfig(std::string_view text, const std::string& name,
                                                    std::vector<std::string>& notes);

// Why a bucket or object URL must not be used, or nothing when it may: as curl reads it
// (curl_url), it must be http or https, name a host, carry no user information at all, and
// plain http may only reach this machine (the records and the signed requests cross other
// networks only under TLS). The reason never repeats the URL.
std::optional<std::string> checkBucketUrl(const std::string& url);

}  // namespace platform
