#pragma once
// The built pages, by family: each maker answers null for a type it does not build.
#include "controls/extrapages/model/PageTypes.h"

namespace tavix::extrapages {

class CExtrapagesCtrl;
class CInterPageDlg;

CInterPageDlg* MakeRegistrationPage(const PageType& row, CExtrapagesCtrl* control);
CInterPageDlg* MakeAccessRecordPage(const PageType& row, CExtrapagesCtrl* control);
CInterPageDlg* MakeLinkagePage(const PageType& row, CExtrapagesCtrl* control);
CInterPageDlg* MakeCapturePage(const PageType& row, CExtrapagesCtrl* control);
CInterPageDlg* MakeNetFunctionPage(const PageType& row, CExtrapagesCtrl* control);
CInterPageDlg* MakeWirelessPage(const PageType& row, CExtrapagesCtrl* control);
CInterPageDlg* MakeDeviceFunctionPage(const PageType& row, CExtrapagesCtrl* control);

}  // namespace tavix::extrapages
