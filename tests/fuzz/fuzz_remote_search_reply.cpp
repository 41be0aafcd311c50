// Feeds arbitrary datagrams to the remote device page's search-reply parser on both
// sources and reads every value of a found camera.
//
// Input: the first byte picks the source (its lowest bit), the rest is the datagram.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "controls/paramdesk/model/SearchReply.h"

using tavix::paramdesk::remote::FoundCamera;
using tavix::paramdesk::remote::ParseSearchReply;

namespace {

void Touch(const FoundCamera& camera) {
  if (camera.name.size() > 16 || camera.mac.size() > 64 || camera.addressText.size() > 15) std::abort();
  size_t sum = camera.port + camera.address + camera.body[0];
  volatile size_t sink = sum;
  (void)sink;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int source = data[0] & 1;
  if (auto camera = ParseSearchReply(source, data + 1, size - 1)) Touch(*camera);
  // The same bytes on the other source.
  if (auto camera = ParseSearchReply(1 - source, data + 1, size - 1)) Touch(*camera);
  return 0;
}
