#pragma once
// What the settings windows and the main window's bars need of the client core. CClientCore
// implements it.
//
// Threads: the UI thread unless a method says otherwise.
#include <cstdint>
#include <string>
#include <vector>

#include "core/DeviceInfo.h"
#include "core/IAppLog.h"
#include "core/IDeviceDirectory.h"
#include "core/VideoWndInfo.h"

namespace tavix {

// One hot key as the core keeps it (from the configuration's ShortKey section).
struct HotKeyEntry {
  std::string name;
  std::string keyText;
  uint16_t keyValue = 0;
  uint16_t keyModifiers = 0;
};

class ISettingsCore : public virtual IDeviceDirectory, public virtual IAppLog {
 public:
  ~ISettingsCore() override = default;

  // Hot keys: every entry (name empty) or the named one. Any thread (the hot-key lock).
  virtual int GetHotKeys(const std::string& name, std::vector<HotKeyEntry>& out) = 0;
  // Replaces the named entry and its configuration fields. 0; -1 for an empty name.
  virtual int SetHotKeys(const std::string& name, const HotKeyEntry& entry) = 0;
  // The recent-alarm lists' capacity (above 5000: 5000; below 1: 200). Any thread.
  virtual void SetRecentAlarmCapacity(int count) = 0;

  // The logged-in device after the one returned last (an all-zero record when none is).
  // Any thread (the rotation lock).
  virtual DeviceInfo GetNextLoggedInDevice() = 0;

  // Main windows for the bars' view menus. A whole copy: 0 / -1 bad index. Any thread (the
  // window-table lock).
  virtual int GetWindowInfo(int index, VideoWndInfo& out) = 0;
  virtual int SetWindowPictureQuality(int index, int quality) = 0;
  virtual int SetWindowFluency(int index, int level) = 0;
};

}  // namespace tavix
