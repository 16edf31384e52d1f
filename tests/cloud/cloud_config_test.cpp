// Where the cloud bucket and its credentials come from, and which bucket URLs are refused.
#include "cloud/cloud_config.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <string>

#include "support/cloud_waits.h"
#include "support/playthrough.h"

namespace platform {
namespace {

using testing_support::TempFolder;
using testing_support::writeWholeFile;

constexpr const char* kFileSecret = "file-secret-0123456789";
constexpr const char* kEnvironmentSecret = "environment-secret-9876543210";

// An environment of exactly these variables.
EnvironmentLookup environmentOf(std::map<std::string, std::string> variables) {
  return [variables = std::move(variables)](const char* name) -> const char* {
    const auto found = variables.find(name);
    return found == variables.end() ? nullptr : found->second.c_str();
  };
}

void writeConfig(const TempFolder& folder, const std::string& text, mode_t mode = 0600) {
  const std::string path = folder.file(kCloudConfigFile);
  writeWholeFile(path, text);
  chmod(path.c_str(), mode);
}

void expectNoSecretIn(const CloudConfig& config) {
  for (const std::string& note : config.notes) {
    EXPECT_EQ(note.find(kFileSecret), std::string::npos) << note;
    EXPECT_EQ(note.find(kEnvironmentSecret), std::string::npos) << note;
  }
}

TEST(CloudConfig, WithoutAnyConfigurationThereIsNoBucket) {
  TempFolder folder;
  const CloudConfig config = loadCloudConfig(folder.path(), "", environmentOf({}));
  EXPECT_EQ(config.bucketUrl, "");
  EXPECT_FALSE(config.credentials.hasKeys());
  EXPECT_TRUE(config.notes.empty());
}

TEST(CloudConfig, TheEnvironmentComesBeforeTheDataFolderWhichComesBeforeTheBuild) {
  TempFolder folder;
  writeConfig(folder, std::string("# the local test bucket\n"
                                  "bucket_url = http://127.0.0.1:7480/from-file/\n"
                                  "region = file-region\n"
                                  "access_key = FILEKEY\n"
                                  "secret_key = ") +
                          kFileSecret + "\n");
  const std::string build = "https://bucket.example.com";

  const CloudConfig fromFile = loadCloudConfig(folder.path(), build, environmentOf({}));
  EXPECT_EQ(fromFile.bucketUrl, "http://127.0.0.1:7480/from-file") << "without its last slash";
  EXPECT_EQ(fromFile.credentials.region, "file-region");
  EXPECT_EQ(fromFile.credentials.accessKey, "FILEKEY");
  EXPECT_EQ(fromFile.credentials.secretKey, kFileSecret);
  EXPECT_TRUE(fromFile.notes.empty());

  const CloudConfig fromEnvironment =
      loadCloudConfig(folder.path(), build,
                      environmentOf({{"TURNSTILE_BUCKET_URL", "https://env.example.com/b"},
                                     {"TURNSTILE_S3_REGION", "env-region"},
                                     {"TURNSTILE_S3_ACCESS_KEY", "ENVKEY"},
                                     {"TURNSTILE_S3_SECRET_KEY", kEnvironmentSecret}}));
  EXPECT_EQ(fromEnvironment.bucketUrl, "https://env.example.com/b");
  EXPECT_EQ(fromEnvironment.credentials.region, "env-region");
  EXPECT_EQ(fromEnvironment.credentials.accessKey, "ENVKEY");
  EXPECT_EQ(fromEnvironment.credentials.secretKey, kEnvironmentSecret);

  TempFolder empty;
  const CloudConfig fromBuild = loadCloudConfig(empty.path(), build, environmentOf({}));
  EXPECT_EQ(fromBuild.bucketUrl, build);
  EXPECT_EQ(fromBuild.credentials.region, "us-east-1");
  EXPECT_FALSE(fromBuild.credentials.hasKeys());
}

TEST(CloudConfig, ASecretInAFileOthersCanReadIsNotUsed) {
  TempFolder folder;
  writeConfig(folder, std::string("access_key = FILEKEY\nsecret_key = ") + kFileSecret + "\n",
              0644);
  const CloudConfig config =
      loadCloudConfig(folder.path(), "https://bucket.example.com", environmentOf({}));
  EXPECT_FALSE(config.credentials.hasKeys());
  EXPECT_EQ(config.credentials.secretKey, "");
  ASSERT_FALSE(config.notes.empty());
  EXPECT_NE(config.notes[0].find("readable by other users"), std::string::npos);
  EXPECT_NE(config.notes[0].find("chmod 600"), std::string::npos);
  expectNoSecretIn(config);
}

TEST(CloudConfig, ABrokenFileNamesTheLineAndNeverEchoesAValue) {
  TempFolder folder;
  writeConfig(folder, std::string("bucket_url = https://bucket.example.com\n") + kFileSecret +
                          "\n" + "secret = " + kFileSecret + "\n");
  const CloudConfig config = loadCloudConfig(folder.path(), "", environmentOf({}));
  EXPECT_EQ(config.bucketUrl, "https://bucket.example.com");
  ASSERT_EQ(config.notes.size(), 2u);
  const std::string path = folder.file(kCloudConfigFile);
  EXPECT_EQ(config.notes[0], path + ":2: expected \"key = value\"; line skipped");
  EXPECT_EQ(config.notes[1], path +
                                 ":3: unknown key (known: bucket_url, region, access_key, "
                                 "secret_key); line skipped");
  expectNoSecretIn(config);
}

TEST(CloudConfig, HalfAKeyPairSendsUnsignedRequestsAndSaysSo) {
  TempFolder folder;
  const CloudConfig config =
      loadCloudConfig(folder.path(), "https://bucket.example.com",
                      environmentOf({{"TURNSTILE_S3_SECRET_KEY", kEnvironmentSecret}}));
  EXPECT_FALSE(config.credentials.hasKeys());
  EXPECT_EQ(config.credentials.secretKey, "");
  ASSERT_EQ(config.notes.size(), 1u);
  EXPECT_NE(config.notes[0].find("only one of the access key and the secret key"),
            std::string::npos);
  expectNoSecretIn(config);
}

TEST(CloudConfig, ARefusedBucketUrlPlaysOfflineAndSaysWhy) {
  TempFolder folder;
  const CloudConfig config = loadCloudConfig(
      folder.path(), "", environmentOf({{"TURNSTILE_BUCKET_URL", "http://example.com/b"}}));
  EXPECT_EQ(config.bucketUrl, "");
  ASSERT_EQ(config.notes.size(), 1u);
  EXPECT_NE(config.notes[0].find("use https"), std::string::npos) << config.notes[0];
}

TEST(CloudConfig, ABucketUrlWithAPasswordAnywhereIsRefusedWithoutRepeatingIt) {
  // A password before a slash ends what a hand-made reading takes for the host ("u", port
  // "SECRET"); curl's reading refuses it, as it would refuse to connect with it.
  for (const char* url :
       {"https://u:SECRET/x@bucket.example.com/b", "https://u:SECRET@bucket.example.com/b",
        "http://SECRET@127.0.0.1/b", "https://u:SECRET@bucket.example.com:/b"}) {
    SCOPED_TRACE(url);
    TempFolder folder;
    const CloudConfig config =
        loadCloudConfig(folder.path(), "", environmentOf({{"TURNSTILE_BUCKET_URL", url}}));
    EXPECT_EQ(config.bucketUrl, "");
    ASSERT_EQ(config.notes.size(), 1u);
    EXPECT_EQ(config.notes[0].find("SECRET"), std::string::npos) << config.notes[0];
  }
}

TEST(CloudConfig, BucketUrlsThatMayAndMayNotBeUsed) {
  struct Case {
    const char* url;
    bool allowed;
  };
  const Case cases[] = {
      {"https://bucket.s3.eu-west-1.amazonaws.com", true},
      {"https://storage.googleapis.com/bucket", true},
      {"https://account.r2.cloudflarestorage.com/bucket", true},
      {"http://127.0.0.1:7480/bucket", true},
      {"http://127.5.6.7/bucket", true},
      {"http://localhost:7480/bucket", true},
      {"http://[::1]:7480/bucket", true},
      {"HTTP://LOCALHOST/bucket", true},
      {"http://example.com/bucket", false},
      {"http://127.0.0.1.example.com/bucket", false},
      {"http://localhost.example.com/bucket", false},
      {"http://192.168.1.2/bucket", false},
      {"https://key:secret@bucket.example.com", false},
      {"http://user@127.0.0.1/bucket", false},
      {"https://@bucket.example.com/bucket", false},
      {"https://;options@bucket.example.com/bucket", false},
      {"https://u:SECRET/x@bucket.example.com/b", false},
      {"https://bucket.example.com/b@c", true},
      {"https:/bucket.example.com", false},
      {"https://bucket example.com", false},
      {"file:///etc/passwd", false},
      {"ftp://127.0.0.1/bucket", false},
      {"bucket.example.com", false},
      {"https:///bucket", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(!checkBucketUrl(c.url).has_value(), c.allowed) << c.url;
  }
}

}  // namespace
}  // namespace platform
