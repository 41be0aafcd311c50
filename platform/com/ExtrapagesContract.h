#pragma once
// The extended configuration pages control's contract with its host. Header only. The
// callbacks are those of the device configuration control (ParamdeskContract.h); page
// windows cross as object handles.
#include "platform/com/ParamdeskContract.h"

namespace tavix::extrapages {

inline constexpr const char* kClassId = "{BE47FCE2-A985-48FD-89DA-D1FD77742227}";
inline constexpr const char* kProgId = "EXTRAPAGES.ExtrapagesCtrl.Tavix";

enum Dispatch : int {
  kRegisterGetParmBackCall = 1,   // ParmCallbackRecord
  kRegisterSaveParmBackcall = 2,  // ParmCallbackRecord
  kSetLanguageIniFilePath = 3,    // text path
  kRefreshParm = 4,               //
  kSetExParam = 5,                // long
  kGetWndInterDlg = 6,            // long page type, long parent window handle -> long page window handle
  kDeleteDvrData = 7,             //
  kRegisterGetConfigValue = 8,    // ConfigValueRecord
  kAboutBox = -552,
};

}  // namespace tavix::extrapages
