/*
 * Looks for the end of the oldest pending head, reads the body length from it and cuts the message
 * out once both parts have arrived. Nothing is consumed before that, so after a 0 the caller feeds
 * more bytes and calls again.
 */
#include "net/CFLStreamSplitter.h"

namespace tavix::net {

int CFLStreamSplitter::Next(std::string& out) {
  if (broken_) return -1;
  const size_t end = pending_.find("\r\n\r\n");
  if (end == std::string::npos) {
    if (pending_.size() > kMaxHead) broken_ = true;
    return broken_ ? -1 : 0;
  }
  const size_t headLength = end + 4;
  if (headLength > kMaxHead) {
    broken_ = true;
    return -1;
  }
  // The content length: the header named exactly "Content-Length"; none means no body.
  const std::string_view head(pending_.data(), headLength);
  size_t body = 0;
  size_t pos = head.find("\r\n");
  // The head's final line break ends the walk: with a one-character first line headLength is 5,
  // pos goes from 1 to 3, and 3 + 2 is no longer below 5.
  while (pos != std::string_view::npos && pos + 2 < headLength) {
    const size_t lineStart = pos + 2;
    const size_t lineEnd = head.find("\r\n", lineStart);
    const std::string_view line = head.substr(lineStart, lineEnd - lineStart);
    const size_t colon = line.find(':');
    std::string_view name = line.substr(0, colon);
    while (!name.empty() && (name.front() == ' ' || name.front() == '\t')) name.remove_prefix(1);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.remove_suffix(1);
    if (colon != std::string_view::npos && name == "Content-Length") {
      std::string_view value = line.substr(colon + 1);
      while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
      while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
      if (value.empty()) {
        broken_ = true;
        return -1;
      }
      size_t n = 0;
      for (char c : value) {
        // Testing n before the multiplication keeps it from wrapping: under the default limit it
        // never exceeds 16777216 * 10 + 9.
        if (c < '0' || c > '9' || n > maxBody_) {
          broken_ = true;
          return -1;
        }
        n = n * 10 + static_cast<size_t>(c - '0');
      }
      if (n > maxBody_) {
        broken_ = true;
        return -1;
      }
      body = n;
    }
    pos = lineEnd;
  }
  if (pending_.size() < headLength + body) return 0;
  out = pending_.substr(0, headLength + body);
  pending_.erase(0, headLength + body);
  return 1;
}

}  // namespace tavix::net
