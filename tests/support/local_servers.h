// Servers on 127.0.0.1 for tests of the cloud client: a port that nothing listens on, and a TLS
// server whose certificate nobody vouches for.
#pragma once

#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "support/playthrough.h"

extern char** environ;

namespace testing_support {

// A port on 127.0.0.1 that nothing listens on: bound once, then let go.
inline int closedPort() {
  const int probe = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  bind(probe, reinterpret_cast<sockaddr*>(&address), length);
  getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
  close(probe);
  return ntohs(address.sin_port);
}

// A TLS server on 127.0.0.1 whose certificate nobody vouches for: openssl's own test server with
// a certificate made on the spot.
class UntrustedTlsServer {
 public:
  explicit UntrustedTlsServer(const TempFolder& folder) {
    const std::string key = folder.file("key.pem"), certificate = folder.file("cert.pem");
    const std::string make =
        "openssl req -x509 -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 "
        "-days 1 -keyout " +
        key + " -out " + certificate + " > /dev/null 2>&1";
    if (std::system(make.c_str()) != 0) return;
    port_ = closedPort();
    const std::string accept = "127.0.0.1:" + std::to_string(port_);
    std::vector<std::string> arguments = {"openssl", "s_server", "-quiet",    "-www", "-accept",
                                          accept,    "-cert",    certificate, "-key", key};
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    if (posix_spawnp(&pid_, "openssl", nullptr, nullptr, argv.data(), environ) != 0) pid_ = 0;
  }
  ~UntrustedTlsServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  // Waits until the server takes connections.
  bool ready() {
    for (int i = 0; pid_ > 0 && i < 100; ++i) {
      const int probe = socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      address.sin_port = htons(static_cast<uint16_t>(port_));
      const bool connected =
          connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
      close(probe);
      if (connected) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  std::string url(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(port_) + path;
  }

 private:
  pid_t pid_ = 0;
  int port_ = 0;
};

}  // namespace testing_support
