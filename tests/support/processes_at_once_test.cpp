// The helper that lets test pieces go at one moment in processes of their own: a piece that
// ends before it is ready (a failed preparation) answers as it is, and keeps no other waiting.
#include "support/processes_at_once.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

namespace testing_support {
namespace {

TEST(ProcessesAtOnce, AChildThatEndsBeforeItIsReadyKeepsNoOtherWaiting) {
  // Should the children wait for ever, the alarm ends the test as a failure.
  ::alarm(60);
  const std::vector<std::string> answers = runAtOnce({
      [](const std::function<void()>&) -> std::string { return "its preparation failed"; },
      [](const std::function<void()>& together) -> std::string {
        together();
        return "";
      },
      [](const std::function<void()>& together) -> std::string {
        together();
        return "went on";
      },
  });
  ::alarm(0);
  EXPECT_EQ(answers, (std::vector<std::string>{"its preparation failed", "", "went on"}));
}

}  // namespace
}  // namespace testing_support
