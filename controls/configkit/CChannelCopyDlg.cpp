/*
 * Collects a choice of channels as a bit mask from a grid of checkable buttons. SetRange must come
 * before DoModal, which lays out the buttons from the stored values and runs the dialog. OK turns
 * the checked buttons into resultMask_, which GetResult hands out afterwards; the shared
 * ChannelBoxes helpers do the work on the buttons.
 */
#include "controls/configkit/CChannelCopyDlg.h"

#include <QAbstractButton>
#include <string>

#include "controls/configkit/ChannelBoxes.h"
#include "platform/MessageBox.h"
#include "ui/kit/ModalService.h"

namespace tavix::configkit {

namespace {

constexpr int kGroupBox = 0xFFFF;

}  // namespace

ui::DialogTemplate CChannelCopyDlg::Template() {
  using ui::CtrlKind;
  using ui::CtrlStyle;
  ui::DialogTemplate t;
  t.caption = "Save as";
  t.cx = 222;
  t.cy = 128;
  t.controls.push_back({kAllChannels, CtrlKind::PushButton, "All Channel", 10, 8, 70, 14});
  t.controls.push_back({kGroupBox, CtrlKind::GroupBox, "", 7, 26, 208, 76});
  // Eight buttons to a row, created hidden: k = 13 falls in column 5 of row 1, at x = 13 + 125 =
  // 138 and y = 37 + 16 = 53, with caption 14.
  for (int k = 0; k < kMaxChannels; ++k) {
    t.controls.push_back({kFirstChannel + k, CtrlKind::PushButton, std::to_string(k + 1), 13 + (k % 8) * 25,
                          37 + (k / 8) * 16, 22, 14, CtrlStyle::Hidden | CtrlStyle::NoTranslate});
  }
  t.controls.push_back({platform::IDOK, CtrlKind::DefPushButton, "OK", 106, 108, 50, 14});
  t.controls.push_back({platform::IDCANCEL, CtrlKind::PushButton, "Cancel", 165, 108, 50, 14});
  return t;
}

CChannelCopyDlg::CChannelCopyDlg(QWidget* parent) : ui::CTemplateDialog(Template(), parent) {
  // Push-like check boxes.
  for (int id = kFirstChannel; id < kFirstChannel + kMaxChannels; ++id) {
    if (auto* button = Item<QAbstractButton>(id)) button->setCheckable(true);
  }
  if (auto* all = Item<QAbstractButton>(kAllChannels)) all->setCheckable(true);
}

CChannelCopyDlg::~CChannelCopyDlg() = default;

void CChannelCopyDlg::SetRange(int sourceChannel, int channelCount, uint32_t enabledMask, int passValue) {
  sourceChannel_ = sourceChannel;
  channelCount_ = channelCount;
  enabledMask_ = enabledMask;
  passValue_ = passValue;
}

void CChannelCopyDlg::InitChannels() {
  InitChannelBoxes(*this, {kFirstChannel, kMaxChannels}, channelCount_, enabledMask_, sourceChannel_);
}

int CChannelCopyDlg::DoModal() {
  // Clears the choice of an earlier run, so closing the dialog without OK gives 0.
  resultMask_ = 0;
  InitChannels();
  const int result = ui::RunModalDialog(this);
  return result == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL;
}

// Either pointer may be null when that value is not wanted; the value is the one given to
// SetRange, unchanged.
int CChannelCopyDlg::GetResult(uint32_t* mask, int* value) const {
  if (mask) *mask = resultMask_;
  if (value) *value = passValue_;
  return 0;
}

void CChannelCopyDlg::OnCommand(int id, int code) {
  if (code != kClicked) return;
  if (id == kAllChannels) {
    SetAllChannelBoxes(*this, {kFirstChannel, kMaxChannels}, IsDlgButtonChecked(kAllChannels), sourceChannel_);
    return;
  }
  if (id == platform::IDOK) {
    resultMask_ = CheckedChannelMask(*this, {kFirstChannel, kMaxChannels}, channelCount_, enabledMask_);
    accept();
    return;
  }
  if (id == platform::IDCANCEL) {
    resultMask_ = 0;
    reject();
  }
}

}  // namespace tavix::configkit
