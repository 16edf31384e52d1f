// A tiny HTTP server on 127.0.0.1 for the faults that a real bucket does not make on demand: an
// error status, an answer cut short, an answer that never comes, a body without end. Each
// request is answered by the next scripted answer (the last one repeats), one connection per
// request; what the requests carried is kept for the test to look at.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

class FaultHttpServer {
 public:
  // What the server does with one request.
  struct Answer {
    std::string bytes;  // sent as they are, after the request was read
    bool hang = false;  // send nothing and keep the connection open until the client leaves
    bool chunkedWithoutEnd = false;  // a 200 whose chunked body goes on until the client stops
  };
  // A request as received.
  struct Received {
    std::string method;
    std::string path;
    std::string head;  // the request line and the headers
    std::string body;
    // The value of header `name` (case as sent by curl does not matter), or "".
    std::string header(const std::string& name) const {
      std::size_t at = 0;
      while ((at = head.find("\r\n", at)) != std::string::npos) {
        at += 2;
        if (head.size() - at > name.size() &&
            strncasecmp(head.c_str() + at, name.c_str(), name.size()) == 0 &&
            head[at + name.size()] == ':') {
          std::size_t value = at + name.size() + 1;
          while (value < head.size() && head[value] == ' ') ++value;
          return head.substr(value, head.find("\r\n", value) - value);
        }
      }
      return {};
    }
  };

  // A whole answer with a status, a body and any extra header lines ("Name: value").
  static Answer status(int code, const std::string& body = "",
                       const std::vector<std::string>& headers = {}) {
    std::string text = "HTTP/1.1 " + std::to_string(code) + " " + reason(code) + "\r\n";
    text += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n";
    for (const std::string& header : headers) text += header + "\r\n";
    return {text + "\r\n" + body, false, false};
  }
  // A 200 that promises `promised` bytes and sends `sent` of them before closing.
  static Answer cutShort(std::size_t promised, std::size_t sent) {
    std::string text = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(promised) +
                       "\r\nConnection: close\r\nETag: \"cut\"\r\n\r\n";
    return {text + std::string(sent, 'x'), false, false};
  }
  // A 200 without a Content-Length, whose body ends where the server closes the connection: a
  // client cannot tell a whole body from one cut short.
  static Answer closeDelimited(const std::string& body) {
    return {"HTTP/1.1 200 OK\r\nConnection: close\r\nETag: \"whole\"\r\n\r\n" + body, false, false};
  }
  static Answer hangs() { return {{}, true, false}; }
  static Answer endless() { return {{}, false, true}; }
  // An S3 error document, as buckets send with a failure status.
  static Answer s3Error(int code, const std::string& errorCode) {
    return status(code,
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Error><Code>" + errorCode +
                      "</Code><Message>scripted</Message></Error>",
                  {"Content-Type: application/xml"});
  }

  explicit FaultHttpServer(std::vector<Answer> script) : script_(script.begin(), script.end()) {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(listener_, 16) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      throw std::runtime_error("the fault server cannot listen on 127.0.0.1");
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~FaultHttpServer() {
    stop_ = true;
    thread_.join();
    close(listener_);
  }
  FaultHttpServer(const FaultHttpServer&) = delete;
  FaultHttpServer& operator=(const FaultHttpServer&) = delete;

  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  std::vector<Received> received() {
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
  }

 private:
  static const char* reason(int code) {
    switch (code) {
      case 200:
        return "OK";
      case 301:
        return "Moved Permanently";
      case 403:
        return "Forbidden";
      case 404:
        return "Not Found";
      case 412:
        return "Precondition Failed";
      case 500:
        return "Internal Server Error";
      case 503:
        return "Service Unavailable";
      default:
        return "Status";
    }
  }

  // Waits until the socket can be read or the server stops; false when it stops.
  bool readable(int socket) {
    pollfd wanted{socket, POLLIN, 0};
    while (!stop_) {
      if (poll(&wanted, 1, 50) > 0) return true;
    }
    return false;
  }

  void serve() {
    while (!stop_) {
      if (!readable(listener_)) break;
      const int connection = accept(listener_, nullptr, nullptr);
      if (connection < 0) continue;
      handle(connection);
      close(connection);
    }
  }

  bool sendAll(int connection, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
      const ssize_t now = send(connection, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (now <= 0) return false;
      sent += static_cast<std::size_t>(now);
    }
    return true;
  }

  void handle(int connection) {
    Received request;
    std::string data;
    char buffer[4096];
    // The head, then as much body as it announces (after a "100 Continue" when asked for).
    std::size_t headEnd;
    while ((headEnd = data.find("\r\n\r\n")) == std::string::npos) {
      if (!readable(connection)) return;
      const ssize_t got = recv(connection, buffer, sizeof(buffer), 0);
      if (got <= 0) return;
      data.append(buffer, static_cast<std::size_t>(got));
    }
    request.head = data.substr(0, headEnd + 2);
    data.erase(0, headEnd + 4);
    request.method = request.head.substr(0, request.head.find(' '));
    const std::size_t pathStart = request.method.size() + 1;
    request.path = request.head.substr(pathStart, request.head.find(' ', pathStart) - pathStart);
    const std::string length = request.header("Content-Length");
    const std::size_t expected = length.empty() ? 0 : std::stoul(length);
    if (expected > data.size() && !request.header("Expect").empty()) {
      sendAll(connection, "HTTP/1.1 100 Continue\r\n\r\n");
    }
    while (data.size() < expected) {
      if (!readable(connection)) return;
      const ssize_t got = recv(connection, buffer, sizeof(buffer), 0);
      if (got <= 0) break;
      data.append(buffer, static_cast<std::size_t>(got));
    }
    request.body = data;
    Answer answer;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      received_.push_back(request);
      answer = script_.size() > 1 ? script_.front() : script_.empty() ? Answer{} : script_.back();
      if (script_.size() > 1) script_.pop_front();
    }
    if (answer.hang) {
      // Until the client gives up and closes, or the server stops.
      while (readable(connection) && recv(connection, buffer, sizeof(buffer), 0) > 0) {
      }
      return;
    }
    if (answer.chunkedWithoutEnd) {
      sendAll(connection, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nETag: \"big\"\r\n\r\n");
      const std::string chunk = "1000\r\n" + std::string(0x1000, 'y') + "\r\n";
      // Bounded all the same: 64 MiB at most.
      for (int i = 0; i < 16384 && !stop_; ++i) {
        if (!sendAll(connection, chunk)) return;
      }
      return;
    }
    sendAll(connection, answer.bytes);
  }

  std::deque<Answer> script_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::mutex mutex_;
  std::vector<Received> received_;
};

}  // namespace testing_support
