#include "controls/optionhost/CExtraControlWrapper.h"

#include <QWidget>

#include "platform/com/ExtrapagesContract.h"

namespace tavix::optionhost {

namespace ep = tavix::extrapages;

bool CExtraControlWrapper::Create(const QRect& area, QWidget* parent, int controlId, bool visible) {
  QWidget* widget = CreateControl(parent, controlId, false);
  if (!widget) return false;
  widget->setGeometry(area);
  widget->setVisible(visible);
  return true;
}

void CExtraControlWrapper::RegisterGetParmBackCall(ParmBackcall callback, intptr_t user) {
  const ParmCallbackRecord record{callback, user};
  Invoke(ep::kRegisterGetParmBackCall, {ui::RecordOf(record)}, 0);
}
void CExtraControlWrapper::RegisterSaveParmBackcall(ParmBackcall callback, intptr_t user) {
  const ParmCallbackRecord record{callback, user};
  Invoke(ep::kRegisterSaveParmBackcall, {ui::RecordOf(record)}, 0);
}
void CExtraControlWrapper::SetLanguageIniFilePath(const std::string& path) {
  Invoke(ep::kSetLanguageIniFilePath, {path}, 0);
}
void CExtraControlWrapper::RefreshParm() { Invoke(ep::kRefreshParm, {}, 0); }
void CExtraControlWrapper::SetExParam(int32_t value) { Invoke(ep::kSetExParam, {int64_t{value}}, 0); }
int32_t CExtraControlWrapper::GetWndInterDlg(int32_t type, int32_t parentWindow) {
  return static_cast<int32_t>(Invoke(ep::kGetWndInterDlg, {int64_t{type}, int64_t{parentWindow}}, 0));
}
void CExtraControlWrapper::RegisterGetConfigValue(ConfigValueBackcall callback) {
  const ConfigValueRecord record{callback};
  Invoke(configValueDispatch_, {ui::RecordOf(record)}, 0);
}

}  // namespace tavix::optionhost
