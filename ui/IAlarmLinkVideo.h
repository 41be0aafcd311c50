#pragma once
// The alarm video dialog as the main window calls it: alarm-linked video in a window of its
// own. The alarm windows implement it; it lies below both.
class QWidget;

#include "core/VideoWndInfo.h"

namespace tavix {

// The alarm video dialog (alarm-linked video in a window of its own).
class IAlarmLinkVideo {
 public:
  virtual ~IAlarmLinkVideo() = default;
  virtual QWidget* Window() = 0;
  // True when alarm-linked video goes to this dialog instead of the main grid.
  virtual bool InUse() = 0;
  virtual void OnAlarm(const AlarmLinkAction& action) = 0;
  // Hides and shows it again.
  virtual void ShowAgain() = 0;
  virtual void Close() = 0;
  // A window's video state changed (WM_USER + 112 for the alarm windows): its picture
  // closed, and its text cleared.
  virtual void OnWindowState(int window, bool closed, bool clearText) {
    (void)window;
    (void)closed;
    (void)clearText;
  }
};

}  // namespace tavix
