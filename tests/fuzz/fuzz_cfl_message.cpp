// Feeds arbitrary bytes to the HTTP-family decoders and the platform message decoders: the
// operation named in the text picks the request and response classes, as a receiver does.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "net/CFLCUSaveDataRequest.h"
#include "net/CFLOperationTable.h"
#include "net/CFLStreamSplitter.h"
#include "net/CFLUnknownPacketRequest.h"
#include "net/HTTPRequest.h"
#include "net/HTTPResponse.h"
#include "net/NetDiagnostics.h"

namespace {

void DecodeWith(tavix::net::CFLMessage* m, const char* text, int length) {
  if (m == nullptr) return;
  m->AddRef();
  const int result = m->Decode(text, length);
  if (result > length) std::abort();
  m->Encode();
  if (m->Http().GetEncodedLength() > tavix::net::HTTPCommon::kSendBufferSize) std::abort();
  m->Release();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tavix::net;
  static const bool quiet = [] {
    SetNetDiagnosticSink([](const std::string&) {});
    return true;
  }();
  (void)quiet;
  if (size > 64 * 1024) return 0;
  // An exact-size copy, so any read past the end is seen by the sanitizer.
  std::unique_ptr<char[]> copy(new char[size == 0 ? 1 : size]);
  for (size_t i = 0; i < size; ++i) copy[i] = static_cast<char>(data[i]);
  const char* text = copy.get();
  const int length = static_cast<int>(size);

  {
    auto request = std::make_unique<HTTPRequest>();
    if (request->Decode(text, length) > length) std::abort();
    auto response = std::make_unique<HTTPResponse>();
    if (response->Decode(text, length) > length) std::abort();
  }

  auto probe = std::make_unique<CFLUnknownPacketRequest>();
  probe->Decode(text, length);
  const std::string name = CFLOperationToName(probe->operation);
  DecodeWith(CFLCreateRequest(name), text, length);
  DecodeWith(CFLCreateResponse(name), text, length);

  // The same bytes as a stream, in two pieces: whole messages never exceed what was fed.
  CFLStreamSplitter splitter(1 << 16);
  splitter.Feed(text, size / 2);
  std::string whole;
  size_t taken = 0;
  while (splitter.Next(whole) == 1) taken += whole.size();
  splitter.Feed(text + size / 2, size - size / 2);
  while (splitter.Next(whole) == 1) taken += whole.size();
  if (taken > size) std::abort();

  CFLSaveDataForm form;
  if (CFLCUSaveDataRequest::ParseForm(std::string_view(text, size), form) == 0 && form.data.size() != form.count) {
    std::abort();
  }
  return 0;
}
