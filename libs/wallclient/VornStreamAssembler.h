#pragma once
// Cuts a session's received byte stream into platform messages. Short messages are parsed
// in a fixed 64 KiB text buffer; a body of 8192 bytes or more is collected apart and handed
// over whole. A body above the cap is refused and the stream reported broken.
#include <cstdint>
#include <vector>

#include "libs/wallclient/VornPlan.h"
#include "net/CFLMessage.h"

namespace tavix::wallclient {

// Stream error codes given to ICmdListener::OnStreamError.
enum : int32_t {
  kStreamIncomplete = 1,  // the buffered text does not start with a whole message yet
  kStreamOverflow = 2,    // the text buffer would overflow and was emptied
  kStreamTooLarge = 3,    // a content length above the cap: the owner drops the connection
};

class ICmdListener {
 public:
  virtual ~ICmdListener() = default;
  virtual int32_t OnMessage(int32_t a, int32_t b, net::CFLMessage* message) = 0;
  virtual int32_t OnLargeMessage(int32_t a, int32_t b, net::CFLMessage* message, const char* body) = 0;
  virtual int32_t OnStreamError(int32_t, int32_t, int32_t) { return 0; }
  // A whole message whose class refused its body: the head's fields only (operation,
  // sequence, status), in an unknown-packet object.
  virtual int32_t OnUnreadMessage(int32_t, int32_t, net::CFLMessage*) { return 0; }
};

// One message from the front of text: a response when the text starts with "HTTP", a
// request for "GET" or "POST"; the class comes from the operation of the "CFL_Asynch" line.
// *consumed is the bytes the message took. Null when the text is no message yet; then
// *consumed is 0, or the length of a whole message that its class refused (to step past);
// then *unread, when given, gets the message's head as an unknown packet (one reference
// the caller owns) or stays null when even the head cannot be read.
// A body of 8192 bytes or more may be partly present. The caller owns one reference.
WALLCLIENT_API net::CFLMessage* CFLParseMessage(const char* text, int length, int* consumed, net::CFLMessage** unread = nullptr);

class WALLCLIENT_API VornStreamAssembler {
 public:
  static constexpr int kTextBufferSize = 65536;
  static constexpr int kLargeBodyThreshold = 8192;
  static constexpr int kInitialLargeCapacity = 2 * 1024 * 1024;
  static constexpr int kMaxBody = 16 * 1024 * 1024;

  explicit VornStreamAssembler(ICmdListener* listener, int32_t a = 0, int32_t b = 0);
  ~VornStreamAssembler();
  VornStreamAssembler(const VornStreamAssembler&) = delete;
  VornStreamAssembler& operator=(const VornStreamAssembler&) = delete;

  // One received chunk. 0; -1 once a body above the cap was announced (the stream is
  // then broken and takes nothing more).
  int Feed(const char* bytes, int length);
  // Frees the large-body buffer and releases a pending large message.
  void Release();

  int Used() const { return used_; }
  size_t LargeCapacity() const { return largeCapacity_; }
  bool Broken() const { return broken_; }

 private:
  int ParseBuffer(const char* bytes, int length);
  // Appends up to remaining bytes to the pending large body; true when it is complete.
  bool TakeLargeBytes(const char*& position, int& remaining);
  void DeliverLarge();

  int32_t a_;
  int32_t b_;
  ICmdListener* listener_;
  std::vector<char> text_;
  int used_ = 0;
  std::vector<char> large_;
  size_t largeCapacity_ = kInitialLargeCapacity;
  int collected_ = 0;
  net::CFLMessage* pending_ = nullptr;
  bool broken_ = false;
};

}  // namespace tavix::wallclient
