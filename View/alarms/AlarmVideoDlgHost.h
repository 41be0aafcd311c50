#pragma once
// What the alarm video dialog needs of the main window: its notices, its login retry
// queue and its pop-up flag.
#include <string>

namespace tavix {

struct DeviceInfo;

class IAlarmVideoDlgHost {
 public:
  virtual ~IAlarmVideoDlgHost() = default;
  virtual void PopupNotice(const std::string& title, const std::string& text, int kind, int appearMs, int stayMs,
                           int disappearMs, int spare) = 0;
  virtual void QueueDeviceLoginRetry(const DeviceInfo& device) = 0;
  // False while the main window holds pop-ups back.
  virtual bool PopupsAllowed() = 0;
};

}  // namespace tavix
