// A slow link to a server on 127.0.0.1: a relay that passes requests on at once and holds each
// answer back for a while before passing it on, so that a real bucket can answer late. The
// relay changes no byte: the server still checks the signatures of what it receives.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

class SlowLink {
 public:
  // Relays to 127.0.0.1:`serverPort`, holding each connection's answer back by `delay`.
  SlowLink(int serverPort, std::chrono::milliseconds delay)
      : serverPort_(serverPort), delay_(delay) {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof(address);
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(listener_, 16) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      throw std::runtime_error("the slow link cannot listen on 127.0.0.1");
    }
    port_ = ntohs(address.sin_port);
    acceptor_ = std::thread([this] { acceptConnections(); });
  }
  ~SlowLink() {
    stop_ = true;
    acceptor_.join();
    std::lock_guard<std::mutex> lock(mutex_);
    for (std::thread& relay : relays_) relay.join();
    close(listener_);
  }
  SlowLink(const SlowLink&) = delete;
  SlowLink& operator=(const SlowLink&) = delete;

  int port() const { return port_; }
  // `url` with its host and port replaced by the link's ("http://127.0.0.1:7480/b" becomes
  // "http://127.0.0.1:PORT/b").
  std::string through(const std::string& url) const {
    const std::size_t host = url.find("://") + 3;
    const std::size_t path = url.find('/', host);
    return url.substr(0, host) + "127.0.0.1:" + std::to_string(port_) +
           (path == std::string::npos ? "" : url.substr(path));
  }

  // The port of an http URL on 127.0.0.1.
  static int portOf(const std::string& url) {
    const std::size_t colon = url.find(':', url.find("://") + 3);
    return std::stoi(url.substr(colon + 1));
  }

 private:
  static sockaddr_in loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    return address;
  }

  void acceptConnections() {
    pollfd wanted{listener_, POLLIN, 0};
    while (!stop_) {
      if (poll(&wanted, 1, 50) <= 0) continue;
      const int client = accept(listener_, nullptr, nullptr);
      if (client < 0) continue;
      std::lock_guard<std::mutex> lock(mutex_);
      relays_.emplace_back([this, client] { relay(client); });
    }
  }

  // Both directions of one connection until either side closes or the link stops; what the
  // server sends waits until `delay_` after the connection was made.
  void relay(int client) {
    const int server = socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in address = loopback(serverPort_);
    if (server < 0 ||
        connect(server, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
      close(client);
      if (server >= 0) close(server);
      return;
    }
    const auto answerFrom = std::chrono::steady_clock::now() + delay_;
    char buffer[16384];
    bool open = true;
    while (open && !stop_) {
      const bool answerDue = std::chrono::steady_clock::now() >= answerFrom;
      pollfd sides[2] = {{client, POLLIN, 0},
                         {server, static_cast<short>(answerDue ? POLLIN : 0), 0}};
      if (poll(sides, 2, 20) < 0) break;
      for (int side = 0; side < 2 && open; ++side) {
        if ((sides[side].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
        if (side == 1 && !answerDue) continue;
        const ssize_t got = recv(sides[side].fd, buffer, sizeof(buffer), 0);
        if (got <= 0) {
          open = false;
          break;
        }
        const int to = side == 0 ? server : client;
        for (ssize_t sent = 0; sent < got;) {
          const ssize_t now =
              send(to, buffer + sent, static_cast<std::size_t>(got - sent), MSG_NOSIGNAL);
          if (now <= 0) {
            open = false;
            break;
          }
          sent += now;
        }
      }
    }
    close(client);
    close(server);
  }

  int serverPort_;
  std::chrono::milliseconds delay_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread acceptor_;
  std::mutex mutex_;
  std::vector<std::thread> relays_;
};

}  // namespace testing_support
