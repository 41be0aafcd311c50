#pragma once
// The alarm-output pop-up (template 281) as the right bar holds it until the alarm
// subsystem's own dialog replaces it: a skinned pop-up ("alarmoutctl_config.ini") whose
// buttons switch every alarm output of the devices on or off by sending WM_USER + 126 to
// the device tree panel, and whose close button hides it. Switching needs
// RIGHT_ALARM_CONFIG, checked at the click.
#include <QObject>
#include <functional>

#include "ui/CAlarmOutputControlSkin.h"
#include "ui/CSkinDialog.h"

namespace tavix {

class CClientConfig;

class CAlarmOutputControlDlg : public CSkinDialog {
 public:
  static constexpr int kTemplateId = 281;
  // The device tree panel's receiver (null: none).
  using Target = std::function<QObject*()>;

  CAlarmOutputControlDlg(const CClientConfig& config, Target target, QWidget* parent);
  ~CAlarmOutputControlDlg() override;

  // Posts WM_USER + 126 with 1 (on) or 0 (off); false when refused or without a target.
  bool SwitchAllOutputs(bool on);

 protected:
  void OnCommand(int id, int code) override;

 private:
  Target target_;
  CAlarmOutputControlSkin skin_;
};

}  // namespace tavix
