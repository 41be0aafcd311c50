#include "View/liveview/CVideoAttrDlg.h"

#include "core/CClientCore.h"
#include "platform/AppMessages.h"

namespace tavix {

CVideoAttrDlg::CVideoAttrDlg() = default;

CVideoAttrDlg::~CVideoAttrDlg() { Destroy(); }

bool CVideoAttrDlg::Create(QWidget*) {
  if (receiver_) return true;
  receiver_ = std::make_unique<platform::AppMessageReceiver>([this](uint32_t message, intptr_t wParam, intptr_t) {
    if (message != platform::WM_SELECTED_WINDOW_CHANGED) return;
    selectedWindow = static_cast<int>(wParam);
    ++selectionMessages;
  });
  return true;
}

bool CVideoAttrDlg::Fill(CClientCore& core, int window) {
  VideoWndInfo info;
  if (core.GetWindowInfo(window, info) != 0) return false;
  filledWindow = window;
  ++fills;
  return true;
}

void CVideoAttrDlg::ShowAgain() {
  if (receiver_) ++showings;
}

void CVideoAttrDlg::Destroy() { receiver_.reset(); }

}  // namespace tavix
