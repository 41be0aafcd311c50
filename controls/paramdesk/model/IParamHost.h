#pragma once
// What the configuration manager needs of its control: the host's get and save
// callbacks, the host's configuration values and the preview event. Qt-free.
#include <cstdint>
#include <string>

namespace tavix::paramdesk {

class IParamHost {
 public:
  virtual ~IParamHost() = default;
  // The host's get callback (non-zero = success); 0 when none is registered.
  virtual int32_t CallGetParm(int32_t command, int32_t channel, void* buffer, int32_t size, intptr_t extra1,
                              intptr_t extra2) = 0;
  // The host's save callback, likewise.
  virtual int32_t CallSaveParm(int32_t command, int32_t channel, void* buffer, int32_t size, intptr_t extra1,
                               intptr_t extra2) = 0;
  // The value of key in section of the host's rule file; empty when absent or no callback.
  virtual std::string GetConfigValue(const std::string& section, const std::string& key) = 0;
  // Asks the host to start or stop the live view of a channel in a window (object handle).
  virtual void FirePreviewVideo(int32_t window, int16_t channel, bool start) = 0;
};

}  // namespace tavix::paramdesk
