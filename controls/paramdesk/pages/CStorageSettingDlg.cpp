/*
 * Edits storage choices as a grid of check boxes over a working copy of the caller's record.
 * SetRecord has to come before the dialog is shown, since the first show fits the layout to the
 * copy. Each click reads the boxes of its type, lets the schedule model adjust them, stores them
 * in the copy and redraws from it. OK stores the path and all shown types, then writes the copy
 * back through the kept pointer, so the caller's record must outlive the dialog.
 */
#include "controls/paramdesk/pages/CStorageSettingDlg.h"

#include <QLineEdit>
#include <algorithm>
#include <cstring>

#include "controls/paramdesk/PageHelpers.h"
#include "controls/paramdesk/model/PageText.h"
#include "platform/MessageBox.h"
#include "ui/kit/FieldBindings.h"
#include "ui/kit/ModalService.h"
#include "ui/kit/TemplateRows.h"

namespace tavix::paramdesk {

namespace {

// The record group starts at 4 and is 66 high, so it ends at 70 and leaves a gap of 4 units.
constexpr int kGroupTop = 74;

// The boxes of the types a dialog shows: local, net and emergency of each type.
using TypeBoxes = std::array<schedule::Triple, 6>;

ui::FieldBindings<TypeBoxes> MakeBoxBindings(int types) {
  using B = ui::FieldBindings<TypeBoxes>;
  using T = schedule::Triple;
  B b;
  for (int type = 0; type < types; ++type) {
    // Captured by value, because the accessors are used long after the loop has ended.
    const size_t at = static_cast<size_t>(type);
    int column = 0;
    for (bool T::*box : {&T::local, &T::net, &T::exigency}) {
      b.Check(CStorageSettingDlg::kBoxes[type][column++],
              B::Access<int64_t>{[at, box](const TypeBoxes& t) { return int64_t{t[at].*box}; },
                                 [at, box](TypeBoxes& t, const int64_t& on) { t[at].*box = on != 0; }});
    }
  }
  return b;
}

// The record part's boxes, or those of both parts.
const ui::FieldBindings<TypeBoxes>& BoxBindings(bool snapshotPart) {
  // The smaller table never touches the snapshot boxes, so those entries keep their defaults when
  // the boxes are read.
  static const ui::FieldBindings<TypeBoxes> kRecordPart = MakeBoxBindings(3);
  static const ui::FieldBindings<TypeBoxes> kBothParts = MakeBoxBindings(6);
  return snapshotPart ? kBothParts : kRecordPart;
}


ui::DialogTemplate StorageTemplate(const PageContext& c) {
  using K = ui::CtrlKind;
  using S = ui::CtrlStyle;
  const ui::FormBuilder f([&c](const std::string& text) { return c.T(text); }, ui::FormLook{0, 10, 13, 11, 80});
  ui::DialogTemplate t;
  t.caption = c.T("Storage Setting");
  t.cx = 250;
  t.cy = 186;
  constexpr const char* kRows[] = {"Local Storage", "Net Storage", "Exigency Storage(Local)"};
  constexpr const char* kColumns[] = {"Regular", "MD", "Alarm"};
  // Each part: its group, then a grid of the three storages by the three types.
  struct Part {
    int groupId;
    const char* caption;
    int groupTop, gridTop, firstBoxes, firstLabel;
  };
  // Label ids run on from firstLabel, three columns and then three rows: 2111 to 2116 for the
  // snapshot part, the range showEvent hides.
  for (const Part& p : {Part{2100, "Record", 4, 16, 0, 2101},
                        Part{CStorageSettingDlg::kSnapGroup, "Snap", kGroupTop, kGroupTop + 12, 3, 2111}}) {
    t.controls.push_back(f.Control(K::GroupBox, p.groupId, c.T(p.caption), {4, p.groupTop, 242, 66}));
    for (int col = 0; col < 3; ++col)
      t.controls.push_back(f.Label(p.firstLabel + col, kColumns[col], {120 + 40 * col, p.gridTop, 36}));
    // The grid is turned against kBoxes, which goes by type first: here the column picks the type
    // and the row the storage. Column 1, row 2 of the snapshot part is kBoxes[4][2], id 1856.
    for (int row = 0; row < 3; ++row) {
      t.controls.push_back(f.Label(p.firstLabel + 3 + row, kRows[row], {10, p.gridTop + 14 + 14 * row, 104}));
      for (int col = 0; col < 3; ++col)
        t.controls.push_back(f.Check(CStorageSettingDlg::kBoxes[p.firstBoxes + col][row], "",
                                     {128 + 40 * col, p.gridTop + 13 + 14 * row, 12}));
    }
  }
  // Both start hidden; ShowRecord shows them if the record has a path.
  t.controls.push_back(f.Label(CStorageSettingDlg::kRemoteLabel, "Remote Path", {10, 148, 50}, S::Hidden));
  t.controls.push_back(f.Edit(CStorageSettingDlg::kRemotePath, {64, 146, 182}, S::Hidden));
  ui::AddButtons(t, {140, 166, 50, 14, 56},
                 {{platform::IDOK, c.T("OK"), 0, K::DefPushButton}, {platform::IDCANCEL, c.T("Cancel")}});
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
  // The snapshot part needs both the caller's wish and bit 0 of the record's storageCaps.
  snapshotPart_ = (working_.storageCaps & 1u) != 0 && snapshotPart;
  return 1;
}

int CStorageSettingDlg::DoModal() {
  const int result = ui::RunModalDialog(this);
  return result == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL;
}

void CStorageSettingDlg::showEvent(QShowEvent* event) {
  // Done on the first show only, since the moves start from the template's positions.
  if (!laidOut_) {
    laidOut_ = true;
    // A first byte of 0xFF marks a record without a remote path; an empty path still counts as
    // one.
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
      // The buttons end up 4 below y with 10 left under them: for y = 200 and a button height of
      // 20, the dialog is 234 high and the buttons stand at 204.
      resize(width(), y + buttonHeight + 14);
      for (QWidget* w : {ok, cancel})
        if (w) w->move(w->x(), height() - 10 - buttonHeight);
      ShowItem(kSnapGroup, false);
      for (int part = 3; part < 6; ++part)
        for (int id : kBoxes[part]) ShowItem(id, false);
      for (int id = 2111; id <= 2116; ++id) ShowItem(id, false);
    }
    // Set here and not in ShowRecord, which runs after each box click and would overwrite a path
    // being typed.
    if (auto* edit = Item<QLineEdit>(kRemotePath); edit && hasPath)
      edit->setText(QString::fromStdString(
          pagetext::Utf8FieldToText(reinterpret_cast<const uint8_t*>(working_.remotePath), sizeof working_.remotePath)));
  }
  CTemplateDialog::showEvent(event);
  ShowRecord();
}

// Types 0 to 2 are the record types and 3 to 5 the snapshot types, so type 4 gives kSnapBits[1].
int CStorageSettingDlg::TypeBit(int type) const {
  return type < 3 ? schedule::kRecordBits[static_cast<size_t>(type)]
                  : schedule::kSnapBits[static_cast<size_t>(type - 3)];
}

void CStorageSettingDlg::ShowRecord() {
  const bool hasPath = static_cast<uint8_t>(working_.remotePath[0]) != 0xFF;
  ShowItem(kRemotePath, hasPath);
  ShowItem(kRemoteLabel, hasPath);
  TypeBoxes boxes{};
  for (int type = 0; type < (snapshotPart_ ? 6 : 3); ++type) {
    boxes[static_cast<size_t>(type)] = schedule::ShowType(working_, TypeBit(type));
    // The model decides for each type whether its emergency box can be used.
    EnableItem(kBoxes[type][2], boxes[static_cast<size_t>(type)].exigencyEnabled);
  }
  BoxBindings(snapshotPart_).Show(*this, boxes);
}

std::array<schedule::Triple, 6> CStorageSettingDlg::ReadBoxes() const {
  TypeBoxes boxes{};
  BoxBindings(snapshotPart_).Read(*this, boxes);
  return boxes;
}

void CStorageSettingDlg::Confirm() {
  if (static_cast<uint8_t>(working_.remotePath[0]) != 0xFF) {
    const auto* edit = Item<QLineEdit>(kRemotePath);
    const std::string path = edit ? helpers::GetEditTextLimited(edit) : std::string();
    // Zeroing first clears the rest of a longer old path, and copying at most size - 1 bytes keeps
    // a final zero.
    std::memset(working_.remotePath, 0, sizeof working_.remotePath);
    std::memcpy(working_.remotePath, path.data(), std::min(path.size(), sizeof working_.remotePath - 1));
  }
  const TypeBoxes boxes = ReadBoxes();
  // Only the types on screen are stored; with the snapshot part hidden its boxes are unchecked and
  // would wipe the record's snapshot choices.
  for (int type = 0; type < (snapshotPart_ ? 6 : 3); ++type)
    schedule::StoreType(working_, TypeBit(type), boxes[static_cast<size_t>(type)]);
  // The only place where the caller's record changes; Cancel leaves it as it was.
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
      // The box has already toggled when the click arrives, so the reading includes the new state.
      // For id 1852 this is type 1, column 1.
      schedule::Triple t = ReadBoxes()[static_cast<size_t>(type)];
      schedule::Click(t, static_cast<schedule::Column>(column));
      schedule::StoreType(working_, TypeBit(type), t);
      // Redrawn from the copy, so changes the model made to the type's other boxes become visible.
      ShowRecord();
      return;
    }
  }
}

}  // namespace tavix::paramdesk
