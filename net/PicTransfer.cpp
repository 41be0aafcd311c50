/*
 * Moves files over one kept-open HTTP connection: a GET or POST is numbered and queued on the TCP
 * client, and the answer comes back through callbacks. Download and Upload parse the URL, connect
 * through ConnectTo, then hand the client memory that it does not copy; the two transfer maps keep
 * that memory alive until onSendProgress reports the block sent. Received bytes run from onData
 * into the splitter, whose onStreamData and onStreamComplete calls are passed on to the file
 * listener. Where the client's lock and transferLock_ are both needed, the client's is taken
 * first.
 */
#include "net/PicTransfer.h"

#include <arpa/inet.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <thread>

#include "net/CThreadMutex.h"
#include "net/HTTPRequest.h"
#include "ui/base/CScopedLock.h"

namespace tavix::net {

namespace {

constexpr size_t kMaxUrlLength = 255;
constexpr size_t kMaxHostLength = 16;
constexpr size_t kMaxPortLength = 10;
// The header of an upload never takes this much; the rest bounds the file by Content-Length.
constexpr int64_t kHeaderRoom = 4096;
// 2147483647 - 4096 = 2147479551 bytes, so that header and file together still fit the int length
// that Send takes.
constexpr int64_t kMaxUploadBytes = std::numeric_limits<int32_t>::max() - kHeaderRoom;

// Closes a stdio file at the end of a block.
struct FileCloser {
  void operator()(FILE* f) const {
    if (f != nullptr) fclose(f);
  }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

}  // namespace

bool ParsePicUrl(const std::string& url, PicUrl& out) {
  if (url.size() > kMaxUrlLength) return false;
  const size_t slashes = url.find("//");
  if (slashes == std::string::npos) return false;
  const size_t hostStart = slashes + 2;
  const size_t colon = url.find(':', hostStart);
  if (colon == std::string::npos || colon - hostStart > kMaxHostLength) return false;
  const std::string host = url.substr(hostStart, colon - hostStart);
  in_addr parsed{};
  if (inet_pton(AF_INET, host.c_str(), &parsed) != 1) return false;
  const size_t slash = url.find('/', colon + 1);
  if (slash == std::string::npos) return false;
  const std::string portText = url.substr(colon + 1, slash - colon - 1);
  if (portText.empty() || portText.size() > kMaxPortLength) return false;
  uint64_t port = 0;
  // Ten digits at most fit uint64_t, so the sum cannot wrap; in 32 bits 4294967376 would pass as
  // port 80.
  for (char c : portText) {
    if (c < '0' || c > '9') return false;
    port = port * 10 + static_cast<uint64_t>(c - '0');
  }
  if (port < 1 || port > 65535) return false;
  out.host = host;
  out.port = static_cast<uint16_t>(port);
  return true;
}

HTTPFileProcessor::HTTPFileProcessor(int32_t user, IHTTPFileListener* fileListener, bool ownThread,
                                     int connectWaitMs)
    : splitter_(user, this),
      fileListener_(fileListener),
      user_(user),
      ownThread_(ownThread),
      connectWaitMs_(connectWaitMs < 0 ? 0 : connectWaitMs),
      client_(new TPTCPClient(new CThreadMutex(), this)) {
  counterLock_.Init();
  transferLock_.Init();
  connectionLock_.Init();
}

HTTPFileProcessor::~HTTPFileProcessor() {
  // The order matters: Run uses client_, so the worker stops first, and the client's queued blocks
  // point into the requests and buffers released below, so the client goes before them.
  Stop();
  client_.reset();
  CScopedLock guard(transferLock_);
  for (auto& entry : pendingRequests_) entry.second->Release();
  pendingRequests_.clear();
  separateBuffers_.clear();
}

void HTTPFileProcessor::SetRequestCounter(int32_t value) {
  CScopedLock guard(counterLock_);
  requestCounter_ = value;
}

int HTTPFileProcessor::ReserveRequestNumber() { return NextRequestNumber(); }

int HTTPFileProcessor::NextRequestNumber() {
  CScopedLock guard(counterLock_);
  // 65535 and a negative start value both fall back to 0, so the next number is 1.
  if (requestCounter_ >= 65535 || requestCounter_ < 0) requestCounter_ = 0;
  return ++requestCounter_;
}

int HTTPFileProcessor::ConnectTo(const PicUrl& url) {
  CScopedLock guard(connectionLock_);
  if (connected_.load(std::memory_order_acquire)) {
    return url.host == serverAddress_ && url.port == serverPort_ ? 0 : kPicOtherServer;
  }
  client_->SetTimeouts(connectWaitMs_ / 1000, (connectWaitMs_ % 1000) * 1000L);
  if (client_->Connect(url.host.c_str(), url.port) < 0) return kPicConnectFailed;
  // Poll waits with the client's lock held, so the connect time-out (5000 ms gives 5 s and 0
  // microseconds) must not stay set, or an idle pass would hold up Send for that long.
  client_->SetTimeouts(0, 0);
  serverAddress_ = url.host;
  serverPort_ = url.port;
  connected_.store(true, std::memory_order_release);
  if (ownThread_ && !Start()) {
    // Nothing would ever poll the connection.
    connected_.store(false, std::memory_order_release);
    client_->Close();
    return kPicConnectFailed;
  }
  return 0;
}

bool HTTPFileProcessor::SendMessage(HTTPCommon* request) {
  request->Encode();
  // The client's lock is held until the request is recorded, so the worker cannot report
  // the send complete before the entry exists (its report takes the same two locks).
  CNewMutexGuard clientGuard(client_->GetLock());
  const int sequence = client_->Send(0, request->GetEncoded(), request->GetEncodedLength());
  if (sequence < 0) {
    request->Release();
    return false;
  }
  CScopedLock guard(transferLock_);
  // On success the caller's reference lives on in the map and is released in onSendProgress or the
  // destructor.
  pendingRequests_.emplace(static_cast<uint32_t>(sequence), request);
  return true;
}

bool HTTPFileProcessor::SendSeparate(std::unique_ptr<char[]>& buffer, int length) {
  CNewMutexGuard clientGuard(client_->GetLock());
  const int sequence = client_->Send(0, buffer.get(), length);
  if (sequence < 0) return false;
  CScopedLock guard(transferLock_);
  // Moving the pointer leaves the bytes where they are, so the address queued in the client stays
  // valid; after a failed Send the caller still owns the buffer.
  separateBuffers_.emplace(static_cast<uint32_t>(sequence), std::move(buffer));
  return true;
}

int HTTPFileProcessor::Download(const std::string& url, int number) {
  PicUrl parsed;
  if (!ParsePicUrl(url, parsed)) return kPicBadUrl;
  const int connected = ConnectTo(parsed);
  if (connected < 0) return connected;
  if (number <= 0 || number > 65535) number = NextRequestNumber();
  auto* request = new HTTPRequest();
  request->AddRef();
  request->method = kMethodGet;
  request->SetHeader(HttpHeader::CSeq, std::to_string(number));
  request->url = url;
  return SendMessage(request) ? number : kPicSendFailed;
}

int HTTPFileProcessor::Upload(const std::string& url, const std::string& localPath) {
  PicUrl parsed;
  if (!ParsePicUrl(url, parsed)) return kPicBadUrl;
  const int connected = ConnectTo(parsed);
  if (connected < 0) return connected;
  FilePtr file(fopen(localPath.c_str(), "rbe"));
  struct stat info {};
  // On Linux fopen can open a directory for reading, hence the check for a regular file.
  if (!file || fstat(fileno(file.get()), &info) != 0 || !S_ISREG(info.st_mode)) return kPicFileUnreadable;
  if (fseeko(file.get(), 0, SEEK_END) != 0) return kPicFileShort;
  const int64_t size = ftello(file.get());
  if (size < 0 || size > kMaxUploadBytes || fseeko(file.get(), 0, SEEK_SET) != 0) return kPicFileShort;

  const int number = NextRequestNumber();
  auto* request = new HTTPRequest();
  request->AddRef();
  request->method = kMethodPost;
  request->SetHeader(HttpHeader::CSeq, std::to_string(number));
  request->url = url;
  request->contentLength = static_cast<int32_t>(size);

  // 8191 bytes still travel inside the request; from 8192 on, header and file are joined in one
  // separate buffer.
  if (size < kInlineBodyLimit) {
    char body[kInlineBodyLimit] = {};
    if (fread(body, 1, static_cast<size_t>(size), file.get()) != static_cast<size_t>(size)) {
      request->Release();
      return kPicFileShort;
    }
    request->SetBody(body, static_cast<int>(size));
    return SendMessage(request) ? number : kPicSendFailed;
  }

  request->Encode();
  const int headerLength = request->GetHeaderLength();
  const int64_t total = headerLength + size;
  std::unique_ptr<char[]> buffer(new (std::nothrow) char[static_cast<size_t>(total)]);
  // The buffer can approach 2 GB, so a failed allocation is answered with a code instead of an
  // exception.
  if (!buffer) {
    request->Release();
    return kPicFileShort;
  }
  std::memcpy(buffer.get(), request->GetEncoded(), static_cast<size_t>(headerLength));
  request->Release();
  // A file that shrank since its size was taken would not match the content length in the header,
  // so nothing is queued.
  if (fread(buffer.get() + headerLength, 1, static_cast<size_t>(size), file.get()) != static_cast<size_t>(size)) {
    return kPicFileShort;
  }
  return SendSeparate(buffer, static_cast<int>(total)) ? number : kPicSendFailed;
}

int HTTPFileProcessor::Poll() {
  if (!client_ || !connected_.load(std::memory_order_acquire)) return 1;
  return client_->Poll();
}

int HTTPFileProcessor::Run() {
  // The client's time-out is zero after the connect, so without this pause an idle or closed
  // connection would make the worker spin.
  if (!client_ || !connected_.load(std::memory_order_acquire) || client_->Poll() != 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(kIdleSleepMs));
  }
  return 0;
}

int HTTPFileProcessor::onSendProgress(uintptr_t, uint32_t, uint32_t sequence, int bytes) {
  // A count above 0 reports part of a block; the client still points into the rest, so the memory
  // stays until 0 reports the end.
  if (bytes != 0) return 0;
  CScopedLock guard(transferLock_);
  auto requests = pendingRequests_.equal_range(sequence);
  if (requests.first != requests.second) {
    for (auto it = requests.first; it != requests.second; ++it) it->second->Release();
    pendingRequests_.erase(requests.first, requests.second);
    return 0;
  }
  separateBuffers_.erase(sequence);
  return 0;
}

int HTTPFileProcessor::onData(uintptr_t, uint32_t, const char* data, int length) {
  return splitter_.Feed(data, length);
}

int HTTPFileProcessor::onClose(uintptr_t, uint32_t) {
  {
    // Closed before the flag falls, so a transfer that sees the flag down connects anew
    // instead of writing into the dead socket.
    CScopedLock guard(connectionLock_);
    client_->Close();
    connected_.store(false, std::memory_order_release);
  }
  // A response that ran until the close is whole now; what else the closed stream left
  // unfinished must not run into the next connection's bytes.
  splitter_.Finish();
  // Sequence 0 stands for the connection as a whole, since request numbers begin at 1.
  if (fileListener_ != nullptr) fileListener_->onFileFailed(user_, 0, kPicFailClosed);
  return 0;
}

int HTTPFileProcessor::onStreamData(int32_t, int sequence, const char* data, int length, int contentLength) {
  if (fileListener_ != nullptr) fileListener_->onFileData(user_, sequence, data, length, contentLength);
  return 0;
}

int HTTPFileProcessor::onStreamComplete(int32_t, int sequence, int status) {
  if (fileListener_ == nullptr) return 0;
  if (status >= 200 && status <= 299) {
    fileListener_->onFileFinished(user_, sequence);
  } else {
    fileListener_->onFileFailed(user_, sequence, kPicFailStatus);
  }
  return 0;
}

}  // namespace tavix::net
