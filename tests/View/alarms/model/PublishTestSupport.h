#pragma once
// What a subscriber of the alarm publish server reads, shared by its tests.
#include <string>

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

}  // namespace tavix::test
