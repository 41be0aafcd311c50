#pragma once
// The extended screens' configuration and window table as the core uses them.
#include <cstddef>
#include <cstdint>
#include <string>

namespace tavix {

class CExtScreenWndTable {
 public:
  virtual ~CExtScreenWndTable();
  // Loads "ExtScrCfg.xml" and the operator's last state; the core ignores the result.
  virtual int Load(const std::string& path) = 0;
  virtual void CloseDevice(int deviceId) = 0;
  virtual int IsChannelShown(int deviceId, int channel) = 0;
  virtual int ForEachHandleWindow(int realPlayHandle, const uint8_t* data, size_t length) = 0;
};

// The program's table until the extended screens are built: no screens.
class CExtScreenWndTableNone : public CExtScreenWndTable {
 public:
  int Load(const std::string&) override { return 0; }
  void CloseDevice(int) override {}
  int IsChannelShown(int, int) override { return 0; }
  int ForEachHandleWindow(int, const uint8_t*, size_t) override { return 0; }
};

}  // namespace tavix
