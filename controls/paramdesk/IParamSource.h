#pragma once
// What the page tree asks of the configuration side: page records, host values and the
// login user's rights. The control's configuration manager serves it; tests use a fake.
#include <cstdint>
#include <string>

namespace tavix::paramdesk {

class IParamSource {
 public:
  virtual ~IParamSource() = default;
  // Fills buffer (size bytes) with the page command's record; false when it failed.
  virtual bool GetPageParam(int32_t pageCommand, int32_t channel, void* buffer, int32_t size) = 0;
  // The host value of key in section ("" when none).
  virtual std::string ConfigValue(const std::string& section, const std::string& key) = 0;
  // Whether the login user holds the right.
  virtual bool HasRight(const std::string& right) = 0;
};

}  // namespace tavix::paramdesk
