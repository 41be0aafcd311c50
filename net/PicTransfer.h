#pragma once
// Moves one file at a time between its user (the map controls' pictures, the configuration
// host's rule file) and an HTTP server over one kept-open connection: a GET for a
// download, a raw POST (no framing) for an upload. The outcome arrives later through an
// IHTTPFileListener, on the processor's worker thread.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "net/HTTPPacketSplitter.h"
#include "net/ITPListener.h"
#include "net/TPTCPClient.h"
#include "net/ThreadBase.h"
#include "ui/base/CSectionLock.h"

namespace tavix::net {

class HTTPCommon;

// Results of HTTPFileProcessor::Download and Upload besides the request number.
enum : int {
  kPicBadUrl = -1,         // not scheme "//" dotted-IPv4 ":" port "/" path
  kPicConnectFailed = -2,  // the connection to the server failed
  kPicSendFailed = -3,     // the request cannot be queued for sending
  kPicOtherServer = -4,    // connected to another server
  kPicFileUnreadable = -5, // the local file cannot be opened (upload)
  kPicFileShort = -6,      // the file cannot be read whole or is too large (upload)
};

// Reasons of onFileFailed.
enum : int {
  kPicFailStatus = 1,  // the response had a status outside 200 to 299
  kPicFailClosed = 2,  // the connection closed (sequence 0)
};

class IHTTPFileListener {
 public:
  virtual ~IHTTPFileListener() = default;
  // A piece of the response body of the request with that sequence number.
  virtual int onFileData(int32_t user, int sequence, const char* data, int length, int contentLength) = 0;
  // The response arrived with a status from 200 to 299.
  virtual int onFileFinished(int32_t user, int sequence) = 0;
  virtual int onFileFailed(int32_t user, int sequence, int reason) = 0;
};

// The parts of a picture URL.
struct PicUrl {
  std::string host;  // dotted IPv4
  uint16_t port = 0;
};
// Reads "scheme//host:port/path": false when the form is wrong, the host is not dotted
// IPv4 or the port is not a number from 1 to 65535, or the URL has 256 characters or more.
bool ParsePicUrl(const std::string& url, PicUrl& out);

class HTTPFileProcessor : public ThreadBase, public IHTTPStreamListener, public ITPListener {
 public:
  static constexpr int kInlineBodyLimit = 8192;  // smaller files travel in the request
  static constexpr int kDefaultConnectWaitMs = 5000;
  static constexpr int kIdleSleepMs = 5;

  // fileListener is not owned and must outlive the processor. With ownThread the
  // processor starts its worker on its first connection; without, the owner calls Poll.
  HTTPFileProcessor(int32_t user, IHTTPFileListener* fileListener, bool ownThread,
                    int connectWaitMs = kDefaultConnectWaitMs);
  ~HTTPFileProcessor() override;

  // Sends a GET for the URL; the request number (1 to 65535) or a code above. A number
  // from ReserveRequestNumber is used as it is (0: the next one).
  int Download(const std::string& url, int number = 0);
  // Takes the next request number ahead, so a listener knows it before the answer comes.
  int ReserveRequestNumber();
  // Sends the whole local file in a POST to the URL; the request number or a code above.
  int Upload(const std::string& url, const std::string& localPath);
  // For an owner without worker: one client pass when connected, else 1.
  int Poll();
  bool IsConnected() const { return connected_.load(std::memory_order_acquire); }

  // The worker pass.
  int Run() override;

  // IHTTPStreamListener
  int onStreamData(int32_t id, int sequence, const char* data, int length, int contentLength) override;
  int onStreamComplete(int32_t id, int sequence, int status) override;
  // ITPListener
  int onData(uintptr_t user, uint32_t socket, const char* data, int length) override;
  int onClose(uintptr_t user, uint32_t socket) override;
  int onConnect(uintptr_t, uint32_t, const char*, uint16_t) override { return 0; }
  int onSendProgress(uintptr_t user, uint32_t tag, uint32_t sequence, int bytes) override;
  int onQueueLevel(uintptr_t, int, int, int) override { return 0; }
  int onTimer(uint32_t, uintptr_t) override { return 0; }

  // Request numbers: after 65535 comes 1. For tests of the wrap.
  void SetRequestCounter(int32_t value);

 private:
  int ConnectTo(const PicUrl& url);
  int NextRequestNumber();
  // Queues the request's wire text; false when it cannot be queued. Takes over the
  // caller's reference in every case.
  bool SendMessage(HTTPCommon* request);
  // Queues a buffer of header and file; false when it cannot be queued (the caller frees).
  bool SendSeparate(std::unique_ptr<char[]>& buffer, int length);

  HTTPPacketSplitter splitter_;
  IHTTPFileListener* fileListener_;
  int32_t user_;
  bool ownThread_;
  int connectWaitMs_;
  std::unique_ptr<TPTCPClient> client_;
  std::string serverAddress_;  // guarded by connectionLock_
  int serverPort_ = 0;         // guarded by connectionLock_
  int32_t requestCounter_ = 0;  // guarded by counterLock_
  CSectionLock counterLock_;
  std::multimap<uint32_t, HTTPCommon*> pendingRequests_;  // guarded by transferLock_
  CSectionLock transferLock_;
  std::atomic<bool> connected_{false};  // written under connectionLock_
  CSectionLock connectionLock_;
  std::multimap<uint32_t, std::unique_ptr<char[]>> separateBuffers_;  // guarded by transferLock_
};

}  // namespace tavix::net
