/*
 * Shows five place names in a modal dialog and writes them back into a borrowed record when the
 * user accepts. SetRecord takes a private copy, DoModal fills the edits from it, and OnOk packs
 * the texts into the copy's fixed slots before copying a block over the caller's record. SetRecord
 * has to come before DoModal, and the record must stay valid until the dialog is closed.
 */
#include "controls/paramdesk/pages/CEncodeLocationDlg.h"

#include <QLineEdit>
#include <cstring>

#include "controls/paramdesk/PageHelpers.h"
#include "controls/paramdesk/model/PageText.h"
#include "platform/MessageBox.h"
#include "ui/kit/ModalService.h"

namespace tavix::paramdesk {

namespace {

// Edits in the order of the record's name slots.
constexpr int kSlots[5] = {CEncodeLocationDlg::kProvince, CEncodeLocationDlg::kCity, CEncodeLocationDlg::kCountry,
                           CEncodeLocationDlg::kStation, CEncodeLocationDlg::kLocation};

ui::DialogTemplate LocationTemplate(const PageContext& c) {
  using K = ui::CtrlKind;
  ui::DialogTemplate t;
  t.caption = c.T("Encode Location");
  t.cx = 180;
  t.cy = 118;
  const char* labels[5] = {"Provice", "City", "Country", "Station", "Location"};
  for (int i = 0; i < 5; ++i) {
    // Rows step by 18, so the last edit sits at 8 + 72 = 80, above the buttons at 98.
    t.controls.push_back({2100 + i, K::Static, c.T(labels[i]), 8, 10 + 18 * i, 56, 10});
    t.controls.push_back({kSlots[i], K::Edit, "", 68, 8 + 18 * i, 104, 13});
  }
  t.controls.push_back({CEncodeLocationDlg::kOk, K::DefPushButton, c.T("OK"), 72, 98, 48, 14});
  t.controls.push_back({CEncodeLocationDlg::kCancel, K::PushButton, c.T("Cancel"), 124, 98, 48, 14});
  return t;
}

}  // namespace

CEncodeLocationDlg::CEncodeLocationDlg(QWidget* parent, PageContext context)
    : ui::CTemplateDialog(LocationTemplate(context), parent) {
  for (int i = 0; i < 4; ++i) LimitText(kSlots[i], 10);
  LimitText(kLocation, 16);
}

void CEncodeLocationDlg::SetRecord(EncodeLocationRecord* record, int) {
  if (!record) return;
  target_ = record;
  copy_ = *record;
}

int CEncodeLocationDlg::DoModal() {
  for (int i = 0; i < 5; ++i) {
    SetItemText(kSlots[i], pagetext::Utf8FieldToText(reinterpret_cast<const uint8_t*>(copy_.placeNames[i]), kSlotBytes));
  }
  return ui::RunModalDialog(this) == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL;
}

void CEncodeLocationDlg::OnOk() {
  for (int i = 0; i < 5; ++i) {
    // Clearing the slot first removes the tail of a longer old name, and copying at most 63 bytes
    // leaves a closing zero.
    std::memset(copy_.placeNames[i], 0, kSlotBytes);
    const std::string text = helpers::GetEditTextLimited(Item<QLineEdit>(kSlots[i]));
    std::memcpy(copy_.placeNames[i], text.data(), std::min<size_t>(text.size(), kSlotBytes - 1));
  }
  // The block starts at offset 4 and spans 800 bytes, so the target's first four bytes keep their
  // value.
  if (target_) std::memcpy(reinterpret_cast<uint8_t*>(target_) + 4, reinterpret_cast<const uint8_t*>(&copy_) + 4, 800);
  accept();
}

void CEncodeLocationDlg::OnCommand(int id, int code) {
  if (code != kClicked) return;
  if (id == kOk) OnOk();
  if (id == kCancel) reject();
}

}  // namespace tavix::paramdesk
