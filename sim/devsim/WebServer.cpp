/*
 * Serves two replaceable bodies over a minimal HTTP exchange on one background thread. Start opens
 * the listening socket and launches Run, which polls it beside the wake event and hands each
 * accepted connection to Serve. Serve gathers the head, has RequestPath and RequestNumber parse
 * it, and sends what Response builds. The setters and Serve share the bodies under a mutex.
 */
#include "sim/devsim/WebServer.h"

#include <poll.h>
#include <strings.h>
#include <sys/socket.h>

#include <cerrno>
#include <vector>

#include "platform/Clock.h"
#include "platform/Log.h"
#include "sim/devsim/SocketUtil.h"

namespace tavix::devsim {

namespace {
// A budget for the whole request head, not for each read. Connections are served in turn, so it
// limits how long a silent client keeps the next one waiting.
constexpr int kWebRequestWaitMs = 2000;
}  // namespace

WebServer::WebServer(std::string listenAddress, uint16_t listenPort, std::string ruleFile, std::string script)
    : listenAddress_(std::move(listenAddress)),
      listenPort_(listenPort),
      ruleFile_(std::move(ruleFile)),
      script_(std::move(script)) {}

void WebServer::SetRuleFile(std::string body) {
  std::lock_guard<std::mutex> lock(mutex_);
  ruleFile_ = std::move(body);
}

void WebServer::SetScript(std::string body) {
  std::lock_guard<std::mutex> lock(mutex_);
  script_ = std::move(body);
}

std::string WebServer::VersionScript(const std::string& firmware) {
  return "var olpVersion = '#version=" + firmware + "' ;\n";
}

WebServer::~WebServer() { Stop(); }

bool WebServer::Start() {
  if (thread_.joinable()) return true;
  if (!wake_.valid()) return false;
  listenFd_ = ListenTcp(listenAddress_, listenPort_, 8, &port_);
  if (listenFd_ < 0) {
    TAVIX_LOG_ERROR("web server: cannot listen on " + listenAddress_);
    return false;
  }
  // A former Stop leaves the event set; without this the new thread would return from its first
  // poll.
  wake_.Clear();
  stopping_ = false;
  thread_ = std::thread([this] { Run(); });
  return true;
}

void WebServer::Stop() {
  if (!thread_.joinable()) return;
  // The event ends the polls in Run and Serve, while the flag is handed to the send in Serve. The
  // socket is closed after the join because the thread polls it until then.
  stopping_ = true;
  wake_.Signal();
  thread_.join();
  CloseSocket(listenFd_);
}

std::optional<std::string> WebServer::RequestPath(std::string_view head) {
  const size_t end = head.find("\r\n");
  if (end == std::string_view::npos || head.size() > kMaxHeadBytes) return std::nullopt;
  const std::string_view line = head.substr(0, end);
  if (line.substr(0, 4) != "GET ") return std::nullopt;
  // In "GET /olp.js HTTP/1.1" this finds the space at 11, so the path is the 7 characters from
  // position 4.
  const size_t space = line.find(' ', 4);
  if (space == std::string_view::npos || space == 4) return std::nullopt;
  const std::string_view version = line.substr(space + 1);
  if (version != "HTTP/1.0" && version != "HTTP/1.1") return std::nullopt;
  std::string path(line.substr(4, space - 4));
  // The absolute form ("http://host:port/local.png") names the same path.
  if (path.size() > 7 && strncasecmp(path.c_str(), "http://", 7) == 0) {
    const size_t slash = path.find('/', 7);
    path = slash == std::string::npos ? std::string("/") : path.substr(slash);
  }
  if (path[0] != '/') return std::nullopt;
  for (const char c : path) {
    // The casts matter where char is signed: bytes from 0x80 up would otherwise be negative and be
    // refused as control characters by accident.
    if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7F) return std::nullopt;
  }
  return path;
}

std::string WebServer::RequestNumber(std::string_view head) {
  // "CSeq: <digits>" on a line of its own, the name without case.
  for (size_t at = head.find("\r\n"); at != std::string_view::npos; at = head.find("\r\n", at + 2)) {
    // On a last line without CRLF, find gives npos; the count is then still huge and substr cuts
    // it at the end of the head.
    const std::string_view line = head.substr(at + 2, head.find("\r\n", at + 2) - (at + 2));
    if (line.size() < 5 || strncasecmp(line.data(), "CSeq:", 5) != 0) continue;
    std::string_view value = line.substr(5);
    while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    // A bad value ends the search without a number; later CSeq lines aren't tried.
    if (value.empty() || value.size() > 10) return {};
    for (const char c : value) {
      if (c < '0' || c > '9') return {};
    }
    return std::string(value);
  }
  return {};
}

std::string WebServer::Response(const std::string& path, const std::string& ruleFile, const std::string& script,
                                const std::string& requestNumber) {
  std::string status = "200 OK";
  std::string type = "application/octet-stream";
  std::string body;
  // Paths are compared whole and with case, so "/olp.js?x=1" gets a 404.
  if (path == "/local.png") {
    body = ruleFile;
  } else if (path == "/olp.js") {
    type = "application/javascript";
    body = script;
  } else {
    status = "404 Not Found";
    type = "text/plain";
    body = "Not Found\n";
  }
  // A request's number comes back with its answer (the picture transfer matches on it).
  const std::string number = requestNumber.empty() ? std::string() : "\r\nCSeq: " + requestNumber;
  return "HTTP/1.0 " + status + "\r\nContent-Type: " + type + "\r\nContent-Length: " + std::to_string(body.size()) +
         number + "\r\nConnection: close\r\n\r\n" + body;
}

void WebServer::Run() {
  while (true) {
    pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wake_.fd(), POLLIN, 0}};
    const int ready = poll(fds, 2, -1);
    if (ready < 0 && errno == EINTR) continue;
    // The wake event is looked at before the listener, so Stop goes ahead of waiting clients.
    if (ready < 0 || (fds[1].revents & POLLIN)) return;
    if (!(fds[0].revents & POLLIN)) continue;
    int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    Serve(fd);
    CloseSocket(fd);
  }
}

void WebServer::Serve(int fd) {
  std::string head;
  std::vector<char> buffer(1024);
  const int64_t deadline = platform::MonotonicMs() + kWebRequestWaitMs;
  while (head.find("\r\n\r\n") == std::string::npos) {
    // The last read can still take a complete head over the limit; RequestPath then refuses it.
    if (head.size() > kMaxHeadBytes) {
      TAVIX_LOG_WARN("web server: request head too long, refused");
      return;
    }
    // Worked out anew each round, so a client that sends byte by byte can't stretch the deadline.
    const int64_t left = deadline - platform::MonotonicMs();
    pollfd fds[2] = {{fd, POLLIN, 0}, {wake_.fd(), POLLIN, 0}};
    if (left <= 0 || poll(fds, 2, static_cast<int>(left)) <= 0 || (fds[1].revents & POLLIN)) return;
    const ssize_t n = recv(fd, buffer.data(), buffer.size(), 0);
    if (n <= 0) return;
    head.append(buffer.data(), static_cast<size_t>(n));
  }
  const auto path = RequestPath(head);
  std::string response;
  if (path) {
    // Held while Response copies the body and released before sending, so a slow client doesn't
    // block the setters.
    std::lock_guard<std::mutex> lock(mutex_);
    response = Response(*path, ruleFile_, script_, RequestNumber(head));
  } else {
    response = "HTTP/1.0 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
  }
  if (!path) TAVIX_LOG_WARN("web server: malformed request refused");
  SendAllUnlessCut(fd, std::vector<uint8_t>(response.begin(), response.end()), stopping_);
}

}  // namespace tavix::devsim
