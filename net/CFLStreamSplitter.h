#pragma once
// Cuts a received TCP byte stream into whole HTTP-framed messages: a head up to its empty
// line, then as many body bytes as its Content-Length announces.
#include <cstddef>
#include <string>
#include <string_view>

namespace tavix::net {

class CFLStreamSplitter {
 public:
  static constexpr size_t kMaxHead = 2047 + 4;
  static constexpr size_t kDefaultMaxBody = 16 * 1024 * 1024;

  explicit CFLStreamSplitter(size_t maxBody = kDefaultMaxBody) : maxBody_(maxBody) {}

  // Appends received bytes.
  void Feed(const char* data, size_t length) { pending_.append(data, length); }
  // Takes the next whole message out: 1 with the message in out; 0 when more bytes are
  // needed; -1 when the stream is broken (a head longer than 2051 bytes without its
  // empty line, a missing, malformed or too large Content-Length); the caller then drops
  // the connection. After -1 the splitter stays broken.
  int Next(std::string& out);
  size_t Pending() const { return pending_.size(); }

 private:
  std::string pending_;
  size_t maxBody_;
  bool broken_ = false;
};

}  // namespace tavix::net
