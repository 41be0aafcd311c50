#pragma once
// The notification-area icon. The caller keeps the record from AddTrayIcon until it calls
// RemoveTrayIcon (or drops the record, which removes the icon too).
#include <QIcon>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>

class QSystemTrayIcon;

namespace tavix {

constexpr uint32_t kTrayIconId = 0xFF00;
constexpr size_t kTrayTipMaxChars = 127;

// The mouse messages the callback message carries in lParam.
constexpr intptr_t kTrayLeftButtonUp = 0x202;
constexpr intptr_t kTrayLeftButtonDoubleClick = 0x203;
constexpr intptr_t kTrayRightButtonUp = 0x205;

struct TrayIconRecord {
  TrayIconRecord();
  ~TrayIconRecord();
  TrayIconRecord(TrayIconRecord&&) noexcept;
  TrayIconRecord& operator=(TrayIconRecord&&) noexcept;

  QPointer<QWidget> window;
  uint32_t id = 0;
  uint32_t callbackMessage = 0;
  std::string tip;  // at most kTrayTipMaxChars characters
  QIcon icon;
  std::unique_ptr<QSystemTrayIcon> trayIcon;
};

// Fills the record and shows the icon. A click posts the callback message to the window
// with wParam kTrayIconId and lParam the mouse message (left button up, left double-click,
// right button up). Where the desktop has no notification area nothing is visible, and the
// result is still true. False for a null window.
bool AddTrayIcon(QWidget* window, const QIcon& icon, uint32_t callbackMessage, const std::string& tip,
                 TrayIconRecord& record);
// Removes the icon of the record. False when it had none.
bool RemoveTrayIcon(TrayIconRecord& record);

}  // namespace tavix
