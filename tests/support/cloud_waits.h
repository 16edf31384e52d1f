// Waiting in tests for cloud completions that arrive on the client's own thread, reading the
// files a transfer left behind, and a merge for merged uploads.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cloud/cloud_storage.h"

namespace testing_support {

// One completion to wait for. The completion it hands out may outlive the waiter.
template <class Result>
class Awaited {
 public:
  Awaited() : state_(std::make_shared<State>()) {}

  std::function<void(const Result&)> completion() {
    auto state = state_;
    return [state](const Result& result) {
      std::lock_guard<std::mutex> lock(state->mutex);
      state->result = result;
      ++state->calls;
      state->arrived.notify_all();
    };
  }
  // The result, or nothing if none came within `limit`.
  std::optional<Result> wait(std::chrono::milliseconds limit = std::chrono::seconds(60)) {
    std::unique_lock<std::mutex> lock(state_->mutex);
    state_->arrived.wait_for(lock, limit, [this] { return state_->calls > 0; });
    return state_->result;
  }
  int calls() {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->calls;
  }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable arrived;
    std::optional<Result> result;
    int calls = 0;
  };
  std::shared_ptr<State> state_;
};

// Each transfer, started and waited for; a missing completion fails the test.
inline platform::TransferResult downloadAndWait(platform::CloudStorage& client,
                                                const std::string& url, const std::string& path) {
  Awaited<platform::TransferResult> done;
  client.download(url, path, done.completion());
  const auto result = done.wait();
  EXPECT_TRUE(result) << "no completion for the download of " << url;
  return result.value_or(platform::TransferResult{});
}

inline platform::TransferResult uploadAndWait(platform::CloudStorage& client,
                                              const std::string& localFileUrl,
                                              const std::string& url) {
  Awaited<platform::TransferResult> done;
  client.upload(localFileUrl, url, done.completion());
  const auto result = done.wait();
  EXPECT_TRUE(result) << "no completion for the upload to " << url;
  return result.value_or(platform::TransferResult{});
}

inline platform::FetchResult fetchAndWait(platform::CloudStorage& client, const std::string& url) {
  Awaited<platform::FetchResult> done;
  client.fetch(url, done.completion());
  const auto result = done.wait();
  EXPECT_TRUE(result) << "no completion for the read of " << url;
  return result.value_or(platform::FetchResult{});
}

inline platform::TransferResult putAndWait(
    platform::CloudStorage& client, const std::string& url, std::string body,
    platform::PutCondition condition = platform::PutCondition::always()) {
  Awaited<platform::TransferResult> done;
  client.put(url, std::move(body), std::move(condition), done.completion());
  const auto result = done.wait();
  EXPECT_TRUE(result) << "no completion for the upload to " << url;
  return result.value_or(platform::TransferResult{});
}

inline std::string readWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void writeWholeFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// The names in a folder, sorted.
inline std::vector<std::string> filesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A merge for merged uploads: every non-empty line of both texts once, in order of first sight.
inline std::string unionOfLines(const std::string& bucket, const std::string& local) {
  std::vector<std::string> lines;
  for (const std::string* text : {&bucket, &local}) {
    std::size_t start = 0;
    while (start < text->size()) {
      std::size_t end = text->find('\n', start);
      if (end == std::string::npos) end = text->size();
      const std::string line = text->substr(start, end - start);
      if (!line.empty() && std::find(lines.begin(), lines.end(), line) == lines.end()) {
        lines.push_back(line);
      }
      start = end + 1;
    }
  }
  std::string joined;
  for (const std::string& line : lines) joined += line + "\n";
  return joined;
}

}  // namespace testing_support
