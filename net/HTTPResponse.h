#pragma once
// A response of the HTTP family: version, status code and reason on the status line.
#include "net/HTTPCommon.h"

namespace tavix::net {

class HTTPResponse : public HTTPCommon {
 public:
  HTTPResponse();

  int ParseHead(std::string_view text) override;
  void WriteHead() override;
  void Reset() override;

  int32_t status = 200;
  std::string reason = "OK";  // 64 bytes
};

}  // namespace tavix::net
