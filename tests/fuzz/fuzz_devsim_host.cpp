// Feeds arbitrary bytes to what the simulated device parses for the configuration host:
// web request heads and account operations on its account record.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "sdk/devproto/HostRecords.h"
#include "sim/devsim/AccountBook.h"
#include "sim/devsim/WebServer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using tavix::devsim::AccountBook;
  tavix::devsim::WebServer::RequestPath(std::string_view(reinterpret_cast<const char*>(data), size));
  if (size < 1) return 0;
  static const std::vector<uint8_t> fresh =
      AccountBook::DefaultRecord(tavix::devproto::host::kAccountsSize, tavix::devsim::DeviceProfile{});
  std::vector<uint8_t> record = fresh;
  std::map<std::string, std::string> passwords{{"admin", ""}};
  const std::vector<uint8_t> body(data + 1, data + size);
  AccountBook::ApplyToRecord(record, data[0] % 8, body, data[0] & 8 ? "admin" : "guest", passwords);
  return 0;
}
