#pragma once
// A loopback HTTP picture server for the map controls' tests: answers a GET of a known path
// with the file and an unknown one with 404, stores the body of a POST under its path, and
// echoes each request's "CSeq". On request it stalls (reads but never answers), closes the
// connection after each response, or writes each response in small pieces; a hostile
// answer can replace the normal one, followed by a flood of filler. Every request is
// logged with its raw bytes. Listens on 127.0.0.1 only, on a port of the system's choice.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tavix::test {

struct PictureRequest {
  std::string method;  // "GET", "POST", ...
  std::string url;     // as on the start line
  std::string path;    // the URL's path from the first "/" after the host
  std::string cseq;
  std::string head;    // start line and headers up to and including the blank line
  std::string body;
  std::string raw;     // head + body
};

class PictureServer {
 public:
  PictureServer() {
    listen_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    if (bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0 && listen(listen_, 16) == 0) {
      socklen_t length = sizeof(addr);
      getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &length);
      port_ = ntohs(addr.sin_port);
    }
    if (pipe2(wake_, O_CLOEXEC) != 0) wake_[0] = wake_[1] = -1;
    thread_ = std::thread([this] { Loop(); });
  }
  ~PictureServer() {
    stop_.store(true);
    if (wake_[1] >= 0) {
      const char byte = 0;
      (void)!write(wake_[1], &byte, 1);
    }
    if (thread_.joinable()) thread_.join();
    for (auto& c : clients_) close(c.fd);
    if (listen_ >= 0) close(listen_);
    for (int fd : wake_) {
      if (fd >= 0) close(fd);
    }
  }
  PictureServer(const PictureServer&) = delete;
  PictureServer& operator=(const PictureServer&) = delete;

  uint16_t Port() const { return port_; }
  // "http://127.0.0.1:<port>" + path (path starts with "/").
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

  void SetFile(const std::string& path, const std::string& bytes) {
    std::lock_guard<std::mutex> guard(mutex_);
    files_[path] = bytes;
  }
  std::optional<std::string> File(const std::string& path) const {
    std::lock_guard<std::mutex> guard(mutex_);
    auto it = files_.find(path);
    if (it == files_.end()) return std::nullopt;
    return it->second;
  }
  // Requests are read and logged but never answered.
  void SetStall(bool on) { stall_.store(on); }
  // The connection is closed after each response.
  void SetCloseAfterResponse(bool on) { closeAfterResponse_.store(on); }
  // Each response goes out in pieces of this many bytes, each written on its own (0: whole).
  void SetSplitWrites(size_t pieceBytes) { pieceBytes_.store(pieceBytes); }

  // Each answer is the raw bytes made from the request (empty: the normal answer); then
  // floodPiece is written over and over, up to floodBytes or until the client closes.
  void SetRawAnswer(std::function<std::string(const PictureRequest&)> make, std::string floodPiece = {},
                    size_t floodBytes = 0) {
    std::lock_guard<std::mutex> guard(mutex_);
    rawAnswer_ = std::move(make);
    floodPiece_ = std::move(floodPiece);
    floodBytes_ = floodBytes;
  }
  // Filler bytes written so far.
  size_t FloodSent() const { return floodSent_.load(); }

  std::vector<PictureRequest> Requests() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return requests_;
  }
  size_t Connections() const { return connections_.load(); }
  // Waits until n requests were logged; false after the guard time.
  bool WaitForRequests(size_t n, int guardMs = 10000) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(guardMs), [&] { return requests_.size() >= n; });
  }
  // Waits until n connections have been closed by either side; false after the guard time.
  bool WaitForClosed(size_t n, int guardMs = 10000) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(guardMs), [&] { return closed_ >= n; });
  }

 private:
  struct Client {
    int fd = -1;
    std::string input;
  };

  void Loop() {
    while (!stop_.load()) {
      std::vector<pollfd> fds;
      fds.push_back(pollfd{wake_[0], POLLIN, 0});
      fds.push_back(pollfd{listen_, POLLIN, 0});
      for (const Client& c : clients_) fds.push_back(pollfd{c.fd, POLLIN, 0});
      if (poll(fds.data(), fds.size(), 1000) < 0) continue;
      if ((fds[0].revents & POLLIN) != 0) break;
      if ((fds[1].revents & POLLIN) != 0) Accept();
      std::vector<int> gone;
      for (size_t i = 2; i < fds.size(); ++i) {
        if (fds[i].revents == 0) continue;
        Client* client = Find(fds[i].fd);
        if (client == nullptr || !Read(*client)) gone.push_back(fds[i].fd);
      }
      for (int fd : gone) Drop(fd);
    }
  }

  void Accept() {
    const int fd = accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    clients_.push_back(Client{fd, {}});
    connections_.fetch_add(1);
  }

  Client* Find(int fd) {
    for (Client& c : clients_) {
      if (c.fd == fd) return &c;
    }
    return nullptr;
  }

  void Drop(int fd) {
    close(fd);
    clients_.erase(std::remove_if(clients_.begin(), clients_.end(), [fd](const Client& c) { return c.fd == fd; }),
                   clients_.end());
    std::lock_guard<std::mutex> guard(mutex_);
    ++closed_;
    changed_.notify_all();
  }

  // False when the connection is to be dropped.
  bool Read(Client& client) {
    char buffer[65536];
    const ssize_t got = recv(client.fd, buffer, sizeof(buffer), 0);
    if (got <= 0) return false;
    client.input.append(buffer, static_cast<size_t>(got));
    while (true) {
      const size_t end = client.input.find("\r\n\r\n");
      if (end == std::string::npos) return true;
      PictureRequest request;
      request.head = client.input.substr(0, end + 4);
      const size_t length = static_cast<size_t>(std::max(0L, std::atol(HeaderValue(request.head, "Content-Length").c_str())));
      if (client.input.size() < end + 4 + length) return true;
      request.body = client.input.substr(end + 4, length);
      request.raw = client.input.substr(0, end + 4 + length);
      client.input.erase(0, end + 4 + length);
      const std::string start = request.head.substr(0, request.head.find("\r\n"));
      request.method = start.substr(0, start.find(' '));
      const size_t urlStart = start.find(' ') + 1;
      request.url = start.substr(urlStart, start.find(' ', urlStart) - urlStart);
      const size_t scheme = request.url.find("//");
      const size_t pathStart = request.url.find('/', scheme == std::string::npos ? 0 : scheme + 2);
      request.path = pathStart == std::string::npos ? "/" : request.url.substr(pathStart);
      request.cseq = HeaderValue(request.head, "CSeq");
      const PictureRequest logged = request;
      {
        std::lock_guard<std::mutex> guard(mutex_);
        requests_.push_back(logged);
        changed_.notify_all();
      }
      if (stall_.load()) continue;
      if (!Answer(client, request)) return false;
      if (closeAfterResponse_.load()) return false;
    }
  }

  static std::string HeaderValue(const std::string& head, const std::string& name) {
    const std::string key = "\r\n" + name + ":";
    const size_t at = head.find(key);
    if (at == std::string::npos) return {};
    size_t from = at + key.size();
    while (from < head.size() && head[from] == ' ') ++from;
    return head.substr(from, head.find("\r\n", from) - from);
  }

  bool Answer(Client& client, const PictureRequest& request) {
    std::function<std::string(const PictureRequest&)> make;
    std::string floodPiece;
    size_t floodBytes = 0;
    {
      std::lock_guard<std::mutex> guard(mutex_);
      make = rawAnswer_;
      floodPiece = floodPiece_;
      floodBytes = floodBytes_;
    }
    const std::string raw = make ? make(request) : std::string();
    if (!raw.empty()) {
      if (!SendAll(client.fd, raw.data(), raw.size())) return false;
      while (!floodPiece.empty() && floodSent_.load() < floodBytes) {
        if (!SendAll(client.fd, floodPiece.data(), floodPiece.size())) return false;
        floodSent_.fetch_add(floodPiece.size());
      }
      return true;
    }
    std::string status = "200 OK";
    std::string body;
    if (request.method == "POST") {
      std::lock_guard<std::mutex> guard(mutex_);
      files_[request.path] = request.body;
    } else {
      std::lock_guard<std::mutex> guard(mutex_);
      auto it = files_.find(request.path);
      if (it == files_.end()) {
        status = "404 Not Found";
        body = "no such picture";
      } else {
        body = it->second;
      }
    }
    std::string response = "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
    if (!request.cseq.empty()) response += "CSeq: " + request.cseq + "\r\n";
    response += "\r\n" + body;
    const size_t piece = pieceBytes_.load();
    size_t done = 0;
    while (done < response.size()) {
      const size_t n = piece == 0 ? response.size() - done : std::min(piece, response.size() - done);
      if (!SendAll(client.fd, response.data() + done, n)) return false;
      done += n;
      if (piece != 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  static bool SendAll(int fd, const char* data, size_t size) {
    size_t done = 0;
    while (done < size) {
      const ssize_t n = send(fd, data + done, size - done, MSG_NOSIGNAL);
      if (n <= 0) return false;
      done += static_cast<size_t>(n);
    }
    return true;
  }

  int listen_ = -1;
  int wake_[2] = {-1, -1};
  uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<bool> stall_{false};
  std::atomic<bool> closeAfterResponse_{false};
  std::atomic<size_t> pieceBytes_{0};
  std::atomic<size_t> connections_{0};
  std::atomic<size_t> floodSent_{0};
  std::vector<Client> clients_;  // server thread only
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::string, std::string> files_;  // guarded by mutex_
  std::vector<PictureRequest> requests_;       // guarded by mutex_
  size_t closed_ = 0;                          // guarded by mutex_
  std::function<std::string(const PictureRequest&)> rawAnswer_;  // guarded by mutex_
  std::string floodPiece_;                     // guarded by mutex_
  size_t floodBytes_ = 0;                      // guarded by mutex_
  std::thread thread_;
};

}  // namespace tavix::test
