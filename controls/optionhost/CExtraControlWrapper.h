#pragma once
// The typed wrapper of an extended-pages control: made by class id as a hidden child with
// its control id, called by dispatch id. The two extended-pages controls share members 1
// to 6 and differ in the number of the configuration-value registration. UI thread only.
#include <QRect>
#include <cstdint>
#include <string>

#include "platform/com/ParamdeskContract.h"
#include "controls/optionhost/CPageControlWrapper.h"

namespace tavix::optionhost {

class CExtraControlWrapper : public CPageControlWrapper {
 public:
  ~CExtraControlWrapper() override = default;

  // Makes the control over the area of parent; false when its class has no creator.
  bool Create(const QRect& area, QWidget* parent, int controlId, bool visible);

  void RegisterGetParmBackCall(ParmBackcall callback, intptr_t user);
  void RegisterSaveParmBackcall(ParmBackcall callback, intptr_t user);
  void SetLanguageIniFilePath(const std::string& path);
  void RefreshParm();
  void SetExParam(int32_t value);
  // The page of a type made with the parent window (handles both; 0: none).
  int32_t GetWndInterDlg(int32_t type, int32_t parentWindow);
  void RegisterGetConfigValue(ConfigValueBackcall callback);

 protected:
  CExtraControlWrapper(const char* classId, int configValueDispatch)
      : CPageControlWrapper(classId), configValueDispatch_(configValueDispatch) {}

 private:
  int configValueDispatch_;
};

}  // namespace tavix::optionhost
