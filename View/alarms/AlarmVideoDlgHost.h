#pragma once
// What the alarm video dialog needs of the main window: its notices, its login retry
// queue, its pop-up flag and the extended screens.
#include <string>

namespace tavix {

struct DeviceInfo;
namespace ui {
class MenuModel;
}

class IAlarmVideoDlgHost {
 public:
  virtual ~IAlarmVideoDlgHost() = default;
  virtual void PopupNotice(const std::string& title, const std::string& text, int kind, int appearMs, int stayMs,
                           int disappearMs, int spare) = 0;
  virtual void QueueDeviceLoginRetry(const DeviceInfo& device) = 0;
  // False while the main window holds pop-ups back.
  virtual bool PopupsAllowed() = 0;
  // Appends the extended-screen submenus of the alarm windows for the window (commands
  // kExtAllFirst + screen and kExtCurrentFirst + screen); nothing without screens.
  virtual void AppendExtScreenMenus(ui::MenuModel& /*menu*/, int /*window*/) {}
  // Shows every alarm window (window -1) or the one window on the extended screen.
  virtual void OutputToExtScreen(int /*screen*/, int /*window*/) {}

  static constexpr unsigned kExtAllFirst = 6105, kExtAllCount = 50;          // 6105 to 6154
  static constexpr unsigned kExtCurrentFirst = 6156, kExtCurrentCount = 44;  // 6156 to 6199
};

}  // namespace tavix
