// The real S3 server that tools/with-s3-server.sh started for this test run (CTest runs the
// bucket tests through it), and a fresh bucket on it for each test.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "cloud/cloud_config.h"
#include "cloud/s3_storage.h"
#include "support/cloud_waits.h"

namespace testing_support {

class RealBucket : public ::testing::Test {
 protected:
  void SetUp() override {
    endpoint_ = variable("TURNSTILE_S3_ENDPOINT");
    credentials_.region = variable("TURNSTILE_S3_REGION");
    credentials_.accessKey = variable("TURNSTILE_S3_ACCESS_KEY");
    credentials_.secretKey = variable("TURNSTILE_S3_SECRET_KEY");
    ASSERT_FALSE(endpoint_.empty() || !credentials_.hasKeys())
        << "no S3 server: run these tests through tools/with-s3-server.sh (ctest does)";
    // A bucket of its own, so that tests never see each other's objects.
    std::random_device random;
    char name[24];
    std::snprintf(name, sizeof(name), "t%08x%08x", random(), random());
    bucketUrl_ = endpoint_ + "/" + name;
    platform::S3CloudStorage maker(credentials_);
    const platform::TransferResult made = putAndWait(maker, bucketUrl_, "");
    ASSERT_TRUE(made.succeeded()) << made.description;
  }

  const std::string& bucketUrl() const { return bucketUrl_; }
  std::string object(const std::string& name) const { return bucketUrl_ + "/" + name; }
  const platform::CloudCredentials& credentials() const { return credentials_; }
  const std::string& secret() const { return credentials_.secretKey; }
  // The game's configuration for this bucket.
  platform::CloudConfig config() const {
    platform::CloudConfig config;
    config.bucketUrl = bucketUrl_;
    config.credentials = credentials_;
    return config;
  }
  // Writes an object with curl's command-line client instead of ours, for objects that ours
  // refuses to send. The key pair goes to curl on its standard input.
  bool putWithCurl(const std::string& name, const std::string& localPath) const {
    const std::string command =
        "curl --config - --silent --fail --aws-sigv4 aws:amz:" + credentials_.region +
        ":s3 -H 'x-amz-content-sha256: UNSIGNED-PAYLOAD' -T '" + localPath + "' '" + object(name) +
        "' > /dev/null";
    FILE* curl = popen(command.c_str(), "w");
    if (curl == nullptr) return false;
    std::fprintf(curl, "user = \"%s:%s\"\n", credentials_.accessKey.c_str(),
                 credentials_.secretKey.c_str());
    return pclose(curl) == 0;
  }

 private:
  static std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
  }
  std::string endpoint_;
  std::string bucketUrl_;
  platform::CloudCredentials credentials_;
};

}  // namespace testing_support
