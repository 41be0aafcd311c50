/*
 * Collects the channels that settings are to be copied onto and returns them as a bit mask.
 * SetRange supplies the source channel, the count and the allowed channels, from which Load sets
 * up the boxes on each showing. Save stores the ticked boxes in result_, which GetResult hands out
 * once DoModal has returned.
 */
#include "controls/extrapages/pages/CInterSaveAsDlg.h"

#include <string>

#include "controls/configkit/ChannelBoxes.h"
#include "platform/MessageBox.h"
#include "ui/kit/ModalService.h"

namespace tavix::extrapages {

namespace {

using InterSaveAsD = CInterSaveAsDlg;

ui::DialogTemplate SaveAsTemplate() {
  using K = ui::CtrlKind;
  using S = ui::CtrlStyle;
  ui::DialogTemplate t;
  t.caption = "Save as";
  t.cx = 222;
  t.cy = 92;
  t.controls.push_back({InterSaveAsD::kAllChannels, K::CheckBox, "All Channel", 10, 8, 90, 12});
  t.controls.push_back({0xFFFF, K::GroupBox, "", 7, 24, 208, 42});
  for (int k = 0; k < InterSaveAsD::kChannels; ++k) {
    // The boxes stand in two lines of eight: k = 9 gets the label "10" at x = 13 + 25 = 38, y = 33
    // + 15 = 48. They start hidden because the channel count is not known until Load.
    t.controls.push_back({InterSaveAsD::kFirstChannel + k, K::CheckBox, std::to_string(k + 1), 13 + (k % 8) * 25,
                          33 + (k / 8) * 15, 24, 12, S::Hidden | S::NoTranslate});
  }
  t.controls.push_back({platform::IDOK, K::DefPushButton, "Save", 106, 72, 50, 14});
  t.controls.push_back({platform::IDCANCEL, K::PushButton, "Cancel", 165, 72, 50, 14});
  return t;
}

}  // namespace

CInterSaveAsDlg::CInterSaveAsDlg(CExtrapagesCtrl* control, QWidget* owner)
    : CInterPageDlg(SaveAsTemplate(), kDialogId, control, owner) {
  setWindowFlags(Qt::Dialog);
  setObjectName(QStringLiteral("CInterSaveAsDlg"));
}

void CInterSaveAsDlg::SetRange(int sourceChannel, int channelCount, uint32_t allowedMask, int option) {
  source_ = sourceChannel;
  count_ = channelCount;
  allowed_ = allowedMask;
  option_ = option;
}

bool CInterSaveAsDlg::DoModal() {
  // Clearing the last choice first means a dialog that ends without Save yields an empty mask.
  result_ = 0;
  return ui::RunModalDialog(this) == QDialog::Accepted;
}

void CInterSaveAsDlg::Load() {
  // Centres the dialog on the owner's window: with that centre at (500, 400) and a dialog of 200
  // by 100 pixels, the corner goes to (401, 351).
  if (parentWidget()) move(parentWidget()->window()->geometry().center() - rect().center());
  configkit::InitChannelBoxes(*this, {kFirstChannel, kChannels}, count_, allowed_, source_);
}

void CInterSaveAsDlg::OnCommand(int id, int code) {
  if (code != kClicked) return;
  if (id == kAllChannels) {
    configkit::SetAllChannelBoxes(*this, {kFirstChannel, kChannels}, IsDlgButtonChecked(kAllChannels), source_);
  } else if (id == platform::IDOK) {
    // The count and allowed mask are passed again here, so the mask is read under the same limits
    // the boxes were set up with.
    result_ = configkit::CheckedChannelMask(*this, {kFirstChannel, kChannels}, count_, allowed_);
    done(QDialog::Accepted);
  } else if (id == platform::IDCANCEL) {
    result_ = 0;
    done(QDialog::Rejected);
  }
}

}  // namespace tavix::extrapages
