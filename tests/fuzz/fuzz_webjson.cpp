// Feeds arbitrary text to the JSON helper's parser under every configuration name, and
// packs back what it accepted.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sdk/devproto/JsonConfigNames.h"
#include "sdk/webjson/WebJson.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string packed(WEBJSON_MAX_TEXT + 1, '\0');
  for (const auto& info : tavix::devproto::json::kNames) {
    std::vector<uint8_t> record(info.recordSize);
    int32_t error = 0;
    if (WEB_CLIENT_ParseData(info.name, text.c_str(), record.data(), info.recordSize, &error)) {
      WEB_CLIENT_PacketData(info.name, record.data(), info.recordSize, packed.data(),
                            static_cast<uint32_t>(packed.size()));
    }
  }
  return 0;
}
