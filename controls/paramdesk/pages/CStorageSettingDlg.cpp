#include "controls/paramdesk/pages/CStorageSettingDlg.h"

#include <QLineEdit>
#include <algorithm>
#include <cstring>

#include "controls/paramdesk/PageHelpers.h"
#include "controls/paramdesk/model/PageText.h"
#include "platform/MessageBox.h"
#include "ui/kit/ModalService.h"

namespace tavix::paramdesk {

namespace {

constexpr int kGroupTop = 74;


ui::DialogTemplate StorageTemplate(const PageContext& c) {
  using K = ui::CtrlKind;
  using S = ui::CtrlStyle;
  ui::DialogTemplate t;
  t.caption = c.T("Storage Setting");
  t.cx = 250;
  t.cy = 186;
  auto label = [&](int id, const char* text, int x, int y, int cx, uint32_t style = 0) {
    return ui::ControlSpec{id, K::Static, c.T(text), x, y, cx, 10, style};
  };
  constexpr const char* kRows[] = {"Local Storage", "Net Storage", "Exigency Storage(Local)"};
  constexpr const char* kColumns[] = {"Regular", "MD", "Alarm"};
  // A grid of the three storages by the three types, at top.
  auto grid = [&](int top, int part, int firstLabel) {
    for (int col = 0; col < 3; ++col) t.controls.push_back(label(firstLabel + col, kColumns[col], 120 + 40 * col, top, 36));
    for (int row = 0; row < 3; ++row) {
      t.controls.push_back(label(firstLabel + 3 + row, kRows[row], 10, top + 14 + 14 * row, 104));
      for (int col = 0; col < 3; ++col)
        t.controls.push_back({CStorageSettingDlg::kBoxes[part + col][row], K::CheckBox, "", 128 + 40 * col,
                              top + 13 + 14 * row, 12, 11});
    }
  };
  t.controls.push_back({2100, K::GroupBox, c.T("Record"), 4, 4, 242, 66});
  grid(16, 0, 2101);
  t.controls.push_back({CStorageSettingDlg::kSnapGroup, K::GroupBox, c.T("Snap"), 4, kGroupTop, 242, 66});
  grid(kGroupTop + 12, 3, 2111);
  t.controls.push_back(label(CStorageSettingDlg::kRemoteLabel, "Remote Path", 10, 148, 50, S::Hidden));
  t.controls.push_back({CStorageSettingDlg::kRemotePath, K::Edit, "", 64, 146, 182, 13, S::Hidden});
  t.controls.push_back({platform::IDOK, K::DefPushButton, c.T("OK"), 140, 166, 50, 14});
  t.controls.push_back({platform::IDCANCEL, K::PushButton, c.T("Cancel"), 196, 166, 50, 14});
  return t;
}

}  // namespace

CStorageSettingDlg::CStorageSettingDlg(QWidget* parent, const PageContext& context)
    : CTemplateDialog(StorageTemplate(context), parent), context_(context) {
  LimitText(kRemotePath, kRemotePathChars);
  if (context_.lang) helpers::TranslateWindow(this, *context_.lang);
}

int CStorageSettingDlg::SetRecord(RecordStorageRecord* record, int channel, bool snapshotPart) {
  if (!record || channel < 0 || channel > 31) return 0;
  record_ = record;
  working_ = *record;
  channel_ = channel;
  snapshotPart_ = (working_.storageCaps & 1u) != 0 && snapshotPart;
  return 1;
}

int CStorageSettingDlg::DoModal() {
  const int result = ui::RunModalDialog(this);
  return result == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL;
}

void CStorageSettingDlg::showEvent(QShowEvent* event) {
  if (!laidOut_) {
    laidOut_ = true;
    const bool hasPath = static_cast<uint8_t>(working_.remotePath[0]) != 0xFF;
    if (!snapshotPart_) {
      // Cut at the snapshot group: the path row and the buttons move up under the record part.
      QWidget* group = GetDlgItem(kSnapGroup);
      QWidget* edit = GetDlgItem(kRemotePath);
      QWidget* label = GetDlgItem(kRemoteLabel);
      QWidget* ok = GetDlgItem(platform::IDOK);
      QWidget* cancel = GetDlgItem(platform::IDCANCEL);
      int y = group ? group->y() : height();
      if (hasPath && edit && label) {
        label->move(label->x(), y + 2);
        edit->move(edit->x(), y);
        y += edit->height() + 6;
      }
      const int buttonHeight = ok ? ok->height() : 0;
      resize(width(), y + buttonHeight + 14);
      for (QWidget* w : {ok, cancel})
        if (w) w->move(w->x(), height() - 10 - buttonHeight);
      ShowItem(kSnapGroup, false);
      for (int part = 3; part < 6; ++part)
        for (int id : kBoxes[part]) ShowItem(id, false);
      for (int id = 2111; id <= 2116; ++id) ShowItem(id, false);
    }
    if (auto* edit = Item<QLineEdit>(kRemotePath); edit && hasPath)
      edit->setText(QString::fromStdString(
          pagetext::Utf8FieldToText(reinterpret_cast<const uint8_t*>(working_.remotePath), sizeof working_.remotePath)));
  }
  CTemplateDialog::showEvent(event);
  ShowRecord();
}

int CStorageSettingDlg::TypeBit(int type) const {
  return type < 3 ? schedule::kRecordBits[static_cast<size_t>(type)]
                  : schedule::kSnapBits[static_cast<size_t>(type - 3)];
}

void CStorageSettingDlg::ShowRecord() {
  const bool hasPath = static_cast<uint8_t>(working_.remotePath[0]) != 0xFF;
  ShowItem(kRemotePath, hasPath);
  ShowItem(kRemoteLabel, hasPath);
  for (int type = 0; type < (snapshotPart_ ? 6 : 3); ++type) {
    const schedule::Triple t = schedule::ShowType(working_, TypeBit(type));
    CheckDlgButton(kBoxes[type][0], t.local);
    CheckDlgButton(kBoxes[type][1], t.net);
    CheckDlgButton(kBoxes[type][2], t.exigency);
    EnableItem(kBoxes[type][2], t.exigencyEnabled);
  }
}

void CStorageSettingDlg::Confirm() {
  if (static_cast<uint8_t>(working_.remotePath[0]) != 0xFF) {
    const auto* edit = Item<QLineEdit>(kRemotePath);
    const std::string path = edit ? helpers::GetEditTextLimited(edit) : std::string();
    std::memset(working_.remotePath, 0, sizeof working_.remotePath);
    std::memcpy(working_.remotePath, path.data(), std::min(path.size(), sizeof working_.remotePath - 1));
  }
  for (int type = 0; type < (snapshotPart_ ? 6 : 3); ++type) {
    schedule::Triple t;
    t.local = IsDlgButtonChecked(kBoxes[type][0]) == 1;
    t.net = IsDlgButtonChecked(kBoxes[type][1]) == 1;
    t.exigency = IsDlgButtonChecked(kBoxes[type][2]) == 1;
    schedule::StoreType(working_, TypeBit(type), t);
  }
  if (record_) *record_ = working_;
  accept();
}

void CStorageSettingDlg::OnCommand(int id, int code) {
  if (code != kClicked) return;
  if (id == platform::IDOK) {
    Confirm();
    return;
  }
  if (id == platform::IDCANCEL) {
    reject();
    return;
  }
  for (int type = 0; type < (snapshotPart_ ? 6 : 3); ++type) {
    for (int column = 0; column < 3; ++column) {
      if (kBoxes[type][column] != id) continue;
      schedule::Triple t;
      t.local = IsDlgButtonChecked(kBoxes[type][0]) == 1;
      t.net = IsDlgButtonChecked(kBoxes[type][1]) == 1;
      t.exigency = IsDlgButtonChecked(kBoxes[type][2]) == 1;
      schedule::Click(t, static_cast<schedule::Column>(column));
      schedule::StoreType(working_, TypeBit(type), t);
      ShowRecord();
      return;
    }
  }
}

}  // namespace tavix::paramdesk
