#pragma once
// What a page of the control reaches: the configuration manager (null: every read and
// save fails) and the control's translation.
#include <functional>
#include <string>

#include "controls/paramdesk/CLangText.h"
#include "platform/com/ParamdeskContract.h"

namespace tavix {
class DeviceCallQueue;
}

namespace tavix::paramdesk {

class CAccountStore;
class CCfgManager;
class CParamTaskDlg;
class ITaskTarget;

struct PageContext {
  CCfgManager* manager = nullptr;
  const CLangText* lang = nullptr;
  // The control's device-call queue, the target of task batches and the control's run of
  // a batch (host calls meanwhile wait for its end).
  DeviceCallQueue* calls = nullptr;
  ITaskTarget* tasks = nullptr;
  std::function<int(CParamTaskDlg&)> runTasks;
  // The control's account store (null: no right is held).
  CAccountStore* accounts = nullptr;
  // The alarm page's mode for the node last chosen (0 "ALARM.", 1 "DETECT", 2 "ABNORMITY").
  std::function<int()> alarmMode = nullptr;
  // Tells the host that a save cut its link to the device (null: nobody listens).
  std::function<void(HostNotice, const std::string&)> notice = nullptr;
  std::string T(const std::string& text) const { return lang ? lang->Get(text) : text; }
};

}  // namespace tavix::paramdesk
