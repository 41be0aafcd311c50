/*
 * Puts an icon in the notification area and turns clicks on it into posted application messages.
 * AddTrayIcon fills the record and creates the Qt icon it owns. The click handler has its own
 * copies of the window pointer and message number, so later changes to the record's fields do not
 * reach a live icon.
 */
#include "ui/TrayIcon.h"

#include <QSystemTrayIcon>

#include "platform/AppMessages.h"
#include "ui/base/TextConvert.h"

namespace tavix {

// These are defined here because unique_ptr needs the complete QSystemTrayIcon to delete it, and
// the header only declares that class.
TrayIconRecord::TrayIconRecord() = default;
TrayIconRecord::~TrayIconRecord() = default;
TrayIconRecord::TrayIconRecord(TrayIconRecord&&) noexcept = default;
TrayIconRecord& TrayIconRecord::operator=(TrayIconRecord&&) noexcept = default;

bool AddTrayIcon(QWidget* window, const QIcon& icon, uint32_t callbackMessage, const std::string& tip,
                 TrayIconRecord& record) {
  if (!window) return false;
  // Adding to a record in use replaces its icon; a null window returns earlier and leaves the old
  // icon alone.
  RemoveTrayIcon(record);
  record.window = window;
  record.id = kTrayIconId;
  record.callbackMessage = callbackMessage;
  record.tip = Utf8TruncateChars(tip, kTrayTipMaxChars);
  record.icon = icon;
  // No parent: the record owns the icon, also when the window goes first.
  record.trayIcon = std::make_unique<QSystemTrayIcon>();
  record.trayIcon->setIcon(icon);
  record.trayIcon->setToolTip(QString::fromStdString(record.tip));
  // Becomes null when the window is destroyed, and later clicks are then dropped.
  QPointer<QWidget> target = window;
  QObject::connect(record.trayIcon.get(), &QSystemTrayIcon::activated, record.trayIcon.get(),
                   [target, callbackMessage](QSystemTrayIcon::ActivationReason reason) {
                     intptr_t mouse = 0;
                     switch (reason) {
                       case QSystemTrayIcon::Trigger:
                         mouse = kTrayLeftButtonUp;
                         break;
                       case QSystemTrayIcon::DoubleClick:
                         mouse = kTrayLeftButtonDoubleClick;
                         break;
                       case QSystemTrayIcon::Context:
                         mouse = kTrayRightButtonUp;
                         break;
                       default:
                         return;
                     }
                     if (target) platform::PostAppMessage(target.data(), callbackMessage, kTrayIconId, mouse);
                   });
  // Showing without an icon only draws a warning; without a notification area there is
  // nothing to show.
  if (!icon.isNull() && QSystemTrayIcon::isSystemTrayAvailable()) record.trayIcon->show();
  return true;
}

// Only the Qt icon goes; the other fields keep their values.
bool RemoveTrayIcon(TrayIconRecord& record) {
  if (!record.trayIcon) return false;
  record.trayIcon->hide();
  record.trayIcon.reset();
  return true;
}

}  // namespace tavix
