// Runs pieces of a test in child processes of their own that are let go at one moment, as two
// copies of the game started side by side on one data folder would be.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

namespace testing_support {

// A piece of a test for one child process: it calls `together()` once it is ready (its own
// preparation done), which returns when every child has got that far; it answers what went wrong,
// "" when everything held.
using ChildBody = std::function<std::string(const std::function<void()>& together)>;

// Runs every body in a process of its own and answers each one's answer, in order. A child that
// dies or exits with a failure says so in its answer.
inline std::vector<std::string> runAtOnce(const std::vector<ChildBody>& bodies) {
  int ready[2];
  int go[2];
  if (::pipe(ready) != 0 || ::pipe(go) != 0) return {"no pipes for the children"};
  struct Child {
    pid_t pid = -1;
    int answer = -1;
  };
  std::vector<Child> children;
  for (const ChildBody& body : bodies) {
    int answer[2];
    if (::pipe(answer) != 0) break;
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(ready[0]);
      ::close(go[1]);
      ::close(answer[0]);
      const auto together = [&] {
        const char byte = 'r';
        (void)!::write(ready[1], &byte, 1);
        // Said once and let go: the parent stops waiting when every child has said so or is
        // gone, which it sees only once no child that waits holds the pipe open any more.
        ::close(ready[1]);
        // The parent closes its end once everybody is ready; the read then ends for all at once.
        char ignored;
        while (::read(go[0], &ignored, 1) > 0) {
        }
      };
      const std::string text = body(together);
      for (std::size_t sent = 0; sent < text.size();) {
        const ssize_t count = ::write(answer[1], text.data() + sent, text.size() - sent);
        if (count <= 0) break;
        sent += static_cast<std::size_t>(count);
      }
      // Nothing of the test framework's own may run in the child again.
      ::_exit(0);
    }
    ::close(answer[1]);
    if (pid < 0) {
      ::close(answer[0]);
      break;
    }
    children.push_back({pid, answer[0]});
  }
  ::close(ready[1]);
  ::close(go[0]);
  // Every child that gets as far as `together()` writes one byte and closes its end; one that
  // ends before that closes it by ending, so the reading stops when all are ready or gone.
  std::size_t readyCount = 0;
  char byte;
  while (readyCount < children.size() && ::read(ready[0], &byte, 1) == 1) ++readyCount;
  ::close(go[1]);
  ::close(ready[0]);
  std::vector<std::string> answers;
  for (const Child& child : children) {
    std::string text;
    char buffer[4096];
    for (ssize_t count; (count = ::read(child.answer, buffer, sizeof buffer)) > 0;) {
      text.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(child.answer);
    int status = 0;
    ::waitpid(child.pid, &status, 0);
    if (WIFSIGNALED(status)) {
      text += "\nthe child died of signal " + std::to_string(WTERMSIG(status));
    } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      text += "\nthe child exited with " + std::to_string(WEXITSTATUS(status));
    }
    answers.push_back(text);
  }
  if (answers.size() < bodies.size()) answers.resize(bodies.size(), "the child was not started");
  return answers;
}

}  // namespace testing_support
