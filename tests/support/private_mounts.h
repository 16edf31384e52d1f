// Runs a piece of a test in a child process with a mount namespace of its own, where it may put a
// read-only or a small file system over a folder without touching anything outside the test.
#pragma once

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <functional>
#include <optional>
#include <string>

namespace testing_support {

namespace detail {

inline bool writeWhole(const char* path, const std::string& text) {
  const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::close(fd);
  return written;
}

// As root the process takes a mount namespace; otherwise a user namespace too, in which it is
// root over its own files.
inline bool enterPrivateMounts() {
  const uid_t uid = ::geteuid();
  const gid_t gid = ::getegid();
  if (::unshare(CLONE_NEWNS) != 0) {
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
    writeWhole("/proc/self/setgroups", "deny");
    if (!writeWhole("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
        !writeWhole("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
      return false;
    }
  }
  // Mounts made from here on stay in this namespace.
  return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

}  // namespace detail

// Makes `path` (a folder or a file) read-only for everybody, root included, until unmounted.
inline bool mountReadOnly(const std::string& path) {
  return ::mount(path.c_str(), path.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
         ::mount(nullptr, path.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
}

// Puts an empty file system of `kibibytes` over the folder `path`, until unmounted.
inline bool mountSmallDisk(const std::string& path, int kibibytes) {
  const std::string options = "size=" + std::to_string(kibibytes) + "k";
  return ::mount("none", path.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

inline bool unmount(const std::string& path) {
  return ::umount2(path.c_str(), MNT_DETACH) == 0;
}

// Runs `body` in a child process with mounts of its own. `body` answers what went wrong, ""
// when everything held. Answers nullopt when the system gives no mount namespace to a test.
inline std::optional<std::string> inPrivateMounts(const std::function<std::string()>& body) {
  int channel[2];
  if (::pipe(channel) != 0) return "no pipe to the child";
  const pid_t child = ::fork();
  if (child < 0) return "no child process";
  if (child == 0) {
    ::close(channel[0]);
    if (!detail::enterPrivateMounts()) ::_exit(77);
    const std::string answer = body();
    std::size_t sent = 0;
    while (sent < answer.size()) {
      const ssize_t count = ::write(channel[1], answer.data() + sent, answer.size() - sent);
      if (count <= 0) break;
      sent += static_cast<std::size_t>(count);
    }
    ::_exit(0);
  }
  ::close(channel[1]);
  std::string answer;
  char buffer[4096];
  for (ssize_t count; (count = ::read(channel[0], buffer, sizeof buffer)) > 0;) {
    answer.append(buffer, static_cast<std::size_t>(count));
  }
  ::close(channel[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 77) return std::nullopt;
  if (WIFSIGNALED(status))
    return answer + "\nthe child died of signal " + std::to_string(WTERMSIG(status));
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return answer + "\nthe child exited with " + std::to_string(WEXITSTATUS(status));
  }
  return answer;
}

// Collects what went wrong in a child, where the test framework's checks do not reach.
class ChildChecks {
 public:
  void expect(bool holds, const std::string& what) {
    if (!holds) failures_ += what + "\n";
  }
  const std::string& failures() const { return failures_; }

 private:
  std::string failures_;
};

}  // namespace testing_support
