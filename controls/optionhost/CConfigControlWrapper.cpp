/*
 * Turns typed calls into calls by dispatch id on a configuration control, and turns the control's
 * events back into calls of the two sinks. Integers travel widened to 64 bits and results are
 * narrowed to 32 again; callbacks travel as records through Register. The last argument of each
 * Invoke is the value the caller gets when there is no control to ask. Create has to come first,
 * because it puts the control or its substitute area in place.
 */
#include "controls/optionhost/CConfigControlWrapper.h"

#include <QWidget>
#include <string>
#include <variant>

#include "platform/Log.h"
#include "platform/com/ParamdeskContract.h"
#include "ui/kit/ControlFactory.h"

namespace tavix::optionhost {

namespace pd = tavix::paramdesk;

CConfigControlWrapper::~CConfigControlWrapper() {
  // The control's widget goes with its handle; a stand-in area is ours to remove.
  if (!Installed() && Widget()) Widget()->deleteLater();
}

bool CConfigControlWrapper::Create(const QRect& area, QWidget* parent, int controlId, bool visible) {
  // The widget PlaceControl gives may be the "not installed" area, so a non-null result is not
  // enough; Installed() tells the real control from it.
  return PlaceControl(area, parent, controlId, visible, true) && Installed();
}

void CConfigControlWrapper::SetFunctionEnable(int32_t type, int32_t on) {
  Invoke(pd::kSetFunctionEnable, {int64_t{type}, int64_t{on}}, 0);
}
void CConfigControlWrapper::SetDeviceInfo(int32_t value) { Invoke(pd::kSetDeviceInfo, {int64_t{value}}, 0); }
void CConfigControlWrapper::RefreshParm() { Invoke(pd::kRefreshParm, {}, 0); }
void CConfigControlWrapper::SetDefaultShowPage(int32_t type) { Invoke(pd::kSetDefaultShowPage, {int64_t{type}}, 0); }
void CConfigControlWrapper::SetLanguageIniFilePath(const std::string& path) {
  Invoke(pd::kSetLanguageIniFilePath, {path}, 0);
}
void CConfigControlWrapper::RegisterGetParmBackcall(ParmBackcall callback, intptr_t user) {
  Register(pd::kRegisterGetParmBackcall, ParmCallbackRecord{callback, user});
}
void CConfigControlWrapper::RegisterSaveParmBackcall(ParmBackcall callback, intptr_t user) {
  Register(pd::kRegisterSaveParmBackcall, ParmCallbackRecord{callback, user});
}
int32_t CConfigControlWrapper::SetConfigControlLimit(const std::string& user) {
  return static_cast<int32_t>(Invoke(pd::kSetConfigControlLimit, {user}, 0));
}
int32_t CConfigControlWrapper::InsertOtherCWnd(int32_t index, int32_t window, const std::string& name) {
  return static_cast<int32_t>(Invoke(pd::kInsertOtherCWnd, {int64_t{index}, int64_t{window}, name}, -1));
}
int32_t CConfigControlWrapper::DeleteOtherCWnd(int32_t index) {
  return static_cast<int32_t>(Invoke(pd::kDeleteOtherCWnd, {int64_t{index}}, -1));
}
int32_t CConfigControlWrapper::GetOtherCWnd(int32_t index) {
  return static_cast<int32_t>(Invoke(pd::kGetOtherCWnd, {int64_t{index}}, 0));
}
int32_t CConfigControlWrapper::UpdateTreeview(int32_t wParam, int32_t lParam) {
  return static_cast<int32_t>(Invoke(pd::kUpdateTreeview, {int64_t{wParam}, int64_t{lParam}}, 0));
}
void CConfigControlWrapper::RegisterGetConfigValue(ConfigValueBackcall callback) {
  Register(pd::kRegisterGetConfigValue, ConfigValueRecord{callback});
}
int32_t CConfigControlWrapper::ShowProgress() { return static_cast<int32_t>(Invoke(pd::kShowProgress, {}, 0)); }
int32_t CConfigControlWrapper::SetProgressPos(int16_t position) {
  return static_cast<int32_t>(Invoke(pd::kSetProgressPos, {int64_t{position}}, 0));
}
void CConfigControlWrapper::AboutBox() { Invoke(pd::kAboutBox, {}, 0); }

void CConfigControlWrapper::OnEvent(int dispatchId, const ui::ControlArgs& args) {
  // A notice needs only its kind. A missing second argument, or one that is not text, counts as no
  // address.
  if (dispatchId == pd::kHostNotice && !args.empty()) {
    // A save cut the link to the device (a new address, DHCP, a PPPoE link dropped).
    const std::string* address = args.size() > 1 ? std::get_if<std::string>(&args[1]) : nullptr;
    const auto kind = static_cast<int32_t>(ui::ControlInt(args[0]));
    TAVIX_LOG_INFO("configuration control: the device's link changed (notice " + std::to_string(kind) +
                   (address && !address->empty() ? ", " + *address : "") + ")");
    // The sink gets an empty string when no address came, so it never has to deal with a null
    // pointer.
    if (notice_) notice_(kind, address ? *address : std::string());
    return;
  }
  // A preview event must carry exactly four arguments, in the order window, device, channel,
  // start; with no sink set it is dropped.
  if (dispatchId != pd::kPreviewVideo || args.size() != 4 || !preview_) return;
  // The channel is cut to 16 bits, so 65537 would arrive as 1, and any start value other than 0
  // becomes 1.
  preview_(static_cast<int32_t>(ui::ControlInt(args[0])), static_cast<int32_t>(ui::ControlInt(args[1])),
           static_cast<int16_t>(ui::ControlInt(args[2])), ui::ControlInt(args[3]) != 0 ? 1 : 0);
}

}  // namespace tavix::optionhost
