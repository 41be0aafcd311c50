#pragma once
// A simulated device's web server on loopback: "GET /local.png" answers the device's rule
// file (an INI text), "GET /olp.js" its web page script (by default a version mark
// "#version=<firmware>' "), every other path 404; both bodies can be replaced while it
// runs. One thread serves one connection at a time; a connection gets one answer and is
// closed. Requests are bounded (8 KiB of head, 2 s) and nothing is read beyond the request
// head.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "sim/devsim/WakeEvent.h"

namespace tavix::devsim {

class WebServer {
 public:
  WebServer(std::string listenAddress, uint16_t listenPort, std::string ruleFile, std::string script);
  ~WebServer();
  WebServer(const WebServer&) = delete;
  WebServer& operator=(const WebServer&) = delete;

  bool Start();
  void Stop();
  uint16_t port() const { return port_; }
  void SetRuleFile(std::string body);
  void SetScript(std::string body);
  // The default "olp.js" of a firmware version.
  static std::string VersionScript(const std::string& firmware);

  static constexpr size_t kMaxHeadBytes = 8192;
  // The path of a request head ("GET <path> HTTP/1.x" up to the first CRLF; the path may
  // be in its absolute form, "http://host:port/path"); none for
  // another method, a malformed line or a head without its end.
  static std::optional<std::string> RequestPath(std::string_view head);
  // The "CSeq" value of a request head (digits only), or "".
  static std::string RequestNumber(std::string_view head);
  // The whole HTTP response for a path, with the request's number when it had one.
  static std::string Response(const std::string& path, const std::string& ruleFile, const std::string& script,
                              const std::string& requestNumber = {});

 private:
  void Run();
  void Serve(int fd);

  const std::string listenAddress_;
  const uint16_t listenPort_;
  mutable std::mutex mutex_;
  std::string ruleFile_;  // guarded by mutex_
  std::string script_;    // guarded by mutex_
  int listenFd_ = -1;
  uint16_t port_ = 0;
  WakeEvent wake_;
  std::atomic<bool> stopping_{false};  // a large answer to a peer that stopped reading gives up
  std::thread thread_;
};

}  // namespace tavix::devsim
