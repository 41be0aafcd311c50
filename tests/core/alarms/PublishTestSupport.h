#pragma once
// What a subscriber of the alarm publish server reads, shared by its tests.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "core/alarms/CAlarmPublishServer.h"

namespace tavix::test {

// The message a subscriber receives for a text, assembled from the published layout.
inline std::string ExpectedPublishMessage(const std::string& text) {
  const std::string form = "clientid=255&filename=SaveData&count=" + std::to_string(text.size()) + "&data=" + text;
  std::string body = form + std::string(text.size() + 1024 - form.size(), '\0');
  return "POST  HTTP/1.1\r\nContent-Length: " + std::to_string(text.size() + 1024) +
         "\r\nContent-Type: application/octet-stream\r\n"
         "CFL_Asynch:version=1.0.0.0&operation=cuSaveData&session=0&sequence=255&unit=UnKnown&id=0\r\n\r\n" +
         body;
}

// The length of the whole message at the start of the bytes read so far (the head up to
// the empty line, then Content-Length bytes): 0 while incomplete, npos when the head has
// no length.
inline size_t WholeMessageLength(const std::string& pending) {
  const size_t blank = pending.find("\r\n\r\n");
  if (blank == std::string::npos) return 0;
  const size_t headEnd = blank + 4;
  const size_t at = pending.find("Content-Length: ");
  if (at == std::string::npos || at > headEnd) return std::string::npos;
  const size_t length = headEnd + std::stoul(pending.substr(at + 16));
  return pending.size() < length ? 0 : length;
}

// One loopback subscriber of a publish server; a read gives up after 20 s without data.
class PublishSubscriber {
 public:
  PublishSubscriber() = default;
  PublishSubscriber(const PublishSubscriber&) = delete;
  PublishSubscriber& operator=(const PublishSubscriber&) = delete;
  ~PublishSubscriber() {
    if (fd_ >= 0) close(fd_);
  }

  // Connects and waits (yielding, bounded) until the server counts one client.
  bool Connect(CAlarmPublishServer& server) {
    if (server.Port() == 0) return false;
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    timeval timeout{20, 0};
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(server.Port());
    if (connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0) return false;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (server.ClientCount() != 1) {
      if (std::chrono::steady_clock::now() > limit) return false;
      std::this_thread::yield();
    }
    return true;
  }

  // The first whole message, or what came before the connection ended or the read timed out.
  std::string ReadMessage() {
    std::string pending;
    size_t length = 0;
    char buffer[4096];
    while ((length = WholeMessageLength(pending)) == 0) {
      const ssize_t got = recv(fd_, buffer, sizeof(buffer), 0);
      if (got <= 0) return pending;
      pending.append(buffer, static_cast<size_t>(got));
    }
    return length == std::string::npos ? pending : pending.substr(0, length);
  }

 private:
  int fd_ = -1;
};

}  // namespace tavix::test
