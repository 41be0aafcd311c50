/*
 * Turns the typed calls of an extended-pages control into calls by dispatch id, with 0 as the
 * result when there is no control.
 */
#include "controls/optionhost/CExtraControlWrapper.h"

#include <QWidget>

#include "platform/com/ExtrapagesContract.h"

namespace tavix::optionhost {

namespace ep = tavix::extrapages;

bool CExtraControlWrapper::Create(const QRect& area, QWidget* parent, int controlId, bool visible) {
  // No Installed() test is needed, unlike in the configuration wrapper: without a creator there is
  // no widget at all.
  return PlaceControl(area, parent, controlId, visible, false) != nullptr;
}

void CExtraControlWrapper::RegisterGetParmBackCall(ParmBackcall callback, intptr_t user) {
  Register(ep::kRegisterGetParmBackCall, ParmCallbackRecord{callback, user});
}
void CExtraControlWrapper::RegisterSaveParmBackcall(ParmBackcall callback, intptr_t user) {
  Register(ep::kRegisterSaveParmBackcall, ParmCallbackRecord{callback, user});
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
  // The id comes from the derived class, because the two controls number this member differently;
  // one fixed id would reach the wrong member in one of them.
  Register(configValueDispatch_, ConfigValueRecord{callback});
}

}  // namespace tavix::optionhost
