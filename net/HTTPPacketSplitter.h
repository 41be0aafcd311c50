#pragma once
// Cuts a received byte stream into HTTP-family messages by the end of the header and the
// Content-Length, and hands each body on in the pieces in which it arrives: a large body is
// never gathered. Up to 65535 bytes of an unfinished header are kept; more are dropped.
// A body sent with "Transfer-Encoding: chunked" is decoded; a response with neither that
// nor a Content-Length (apart from 1xx, 204 and 304) runs until the stream ends (Finish).
// A chunked message that also names a Content-Length, or whose chunks are malformed, is
// completed with 400 and breaks the stream: nothing more is read until Reset.
#include <cstdint>
#include <memory>
#include <string>

#include "net/HTTPCommon.h"

namespace tavix::net {

class IHTTPStreamListener {
 public:
  virtual ~IHTTPStreamListener() = default;
  // length bytes of the body of the message with that sequence (its "CSeq" number, 0
  // without one); contentLength is the message's whole Content-Length, -1 when the length
  // is not known ahead (chunked, or until the stream ends).
  virtual int onStreamData(int32_t id, int sequence, const char* data, int length, int contentLength) = 0;
  // The message is complete: the status of a response, 200 for a request, 400 for a
  // message whose header cannot be read or whose Content-Length is below its body.
  virtual int onStreamComplete(int32_t id, int sequence, int status) = 0;
};

class HTTPPacketSplitter {
 public:
  static constexpr int kBufferSize = 65536;

  // The listener is not owned and must outlive the splitter.
  HTTPPacketSplitter(int32_t id, IHTTPStreamListener* listener);
  ~HTTPPacketSplitter();
  HTTPPacketSplitter(const HTTPPacketSplitter&) = delete;
  HTTPPacketSplitter& operator=(const HTTPPacketSplitter&) = delete;

  // Takes the next received bytes (any length); 0.
  int Feed(const char* data, int length);

  // Drops the buffered bytes and the pending message without any callback (the stream
  // they came from has ended).
  void Reset();
  // The stream has ended: a message that runs until the end is completed with its status;
  // then as Reset.
  void Finish();

  int BufferedLength() const { return buffered_; }
  bool HasPending() const { return pending_ != nullptr; }
  bool Broken() const { return broken_; }

  // The longest chunk-size line (extensions included) that is read.
  static constexpr int kMaxChunkLine = 256;

 private:
  enum class Framing { Length, Chunked, UntilEnd };
  enum class ChunkStep { Size, Data, DataEnd, Trailer };

  // Hands on chunked body bytes; the count taken.
  int DeliverChunked(const char* data, int length);
  // The chunked stream is malformed: the message completes with 400, the stream breaks.
  void BreakChunked(const char* why);
  // Buffers at most kBufferSize - 1 bytes and cuts what the buffer holds.
  void Cut(const char* data, int length);
  // Hands on body bytes of the pending message; the count taken.
  int DeliverPending(const char* data, int length);
  void CompletePending();

  int32_t id_;
  IHTTPStreamListener* listener_;
  std::unique_ptr<char[]> buffer_;  // kBufferSize + 1 for the terminating zero
  int buffered_ = 0;
  int delivered_ = 0;
  HTTPCommon* pending_ = nullptr;  // one reference, owned
  int pendingSequence_ = 0;
  int pendingStatus_ = 200;
  Framing framing_ = Framing::Length;
  ChunkStep chunkStep_ = ChunkStep::Size;
  std::string chunkLine_;   // the size or trailer line read so far
  int64_t chunkLeft_ = 0;   // data bytes of the current chunk still to come
  bool broken_ = false;
};

}  // namespace tavix::net
