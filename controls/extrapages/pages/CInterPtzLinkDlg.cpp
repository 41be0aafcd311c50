/*
 * Lets the operator edit the PTZ links of an event handler in a grid of 16 rows, each with a type
 * and a number. SetSource and SetParams belong before DoModal, because the showing fills the rows
 * from working_ and shows as many as channelCount_ allows. The change handler marks the rows it
 * hears about, and Confirm passes those marks with the screen values to linkrows::StorePtz, which
 * updates working_. The finished copy then replaces the caller's handler; Cancel just ends the
 * dialog.
 */
#include "controls/extrapages/pages/CInterPtzLinkDlg.h"

#include <QComboBox>
#include <QLineEdit>
#include <cstdio>
#include <cstring>
#include <string>

#include "controls/extrapages/CExtrapagesCtrl.h"
#include "controls/extrapages/CPageHelper.h"
#include "controls/extrapages/model/LinkageRows.h"
#include "platform/MessageBox.h"
#include "ui/kit/ModalService.h"

namespace tavix::extrapages {

namespace {

using D = CInterPtzLinkDlg;
namespace el = devproto::eventlink;

constexpr int kRowTop = 22, kRowStep = 16;

ui::DialogTemplate PtzTemplate() {
  using K = ui::CtrlKind;
  using S = ui::CtrlStyle;
  ui::DialogTemplate t;
  t.caption = "PTZ config";
  t.cx = 300;
  // Eight rows end at 22 + 16 * 8 = 150. The buttons start 6 below that, at 156, and are 14 high,
  // which leaves 6 units under them in a height of 176.
  t.cy = kRowTop + kRowStep * 8 + 26;
  const int columns[2] = {8, 154};
  const int headers[2][3] = {{D::kLeftChannel, D::kLeftType, D::kLeftNumber},
                             {D::kRightChannel, D::kRightType, D::kRightNumber}};
  for (int c = 0; c < 2; ++c) {
    const int x = columns[c];
    t.controls.push_back({headers[c][0], K::Static, "channel", x, 8, 32, 10});
    t.controls.push_back({headers[c][1], K::Static, "Event Type", x + 36, 8, 64, 10});
    t.controls.push_back({headers[c][2], K::Static, "Addr.", x + 104, 8, 34, 10});
  }
  for (int i = 0; i < D::kRows; ++i) {
    // Rows 0 to 7 fill the left column and 8 to 15 the right. Row 9, for example, gets x = 154, y
    // = 22 + 16 * 1 = 38 and the label "10".
    const int x = columns[i / 8];
    const int y = kRowTop + kRowStep * (i % 8);
    char label[12];
    std::snprintf(label, sizeof label, "%02d", i + 1);
    t.controls.push_back({D::kLabelIds[i], K::Static, label, x, y + 2, 28, 10, S::NoTranslate});
    t.controls.push_back({D::kFirstType + i, K::ComboDropList, "", x + 36, y, 64, 80});
    t.controls.push_back({D::kFirstNumber + i, K::Edit, "", x + 104, y, 34, 12});
  }
  const int buttons = kRowTop + kRowStep * 8 + 6;
  t.controls.push_back({platform::IDOK, K::DefPushButton, "OK", 184, buttons, 50, 14});
  t.controls.push_back({platform::IDCANCEL, K::PushButton, "Cancel", 242, buttons, 50, 14});
  return t;
}

}  // namespace

CInterPtzLinkDlg::CInterPtzLinkDlg(CExtrapagesCtrl* control, QWidget* owner)
    : CInterPageDlg(PtzTemplate(), kDialogId, control, owner) {
  setWindowFlags(Qt::Dialog);
  setObjectName(QStringLiteral("CInterPtzLinkDlg"));
  SetUserChangeHandler([this](int id) {
    SetChanged(true);
    // Type and number controls of a row share one mark: ids 707 and 4304 both set touched_[3].
    // Changes of other controls set just the page's changed flag.
    for (int base : {kFirstType, kFirstNumber}) {
      if (id >= base && id < base + kRows) touched_[static_cast<size_t>(id - base)] = true;
    }
  });
}

void CInterPtzLinkDlg::SetSource(el::EventHandler* handler) {
  if (!handler) return;
  target_ = handler;
  // The dialog works on this snapshot, so changes made to the handler afterwards are overwritten
  // on OK. The handler must stay alive until the dialog has ended, since target_ is written then.
  std::memcpy(&working_, handler, sizeof working_);
}

void CInterPtzLinkDlg::SetParams(int channelCount, int channel, int mode) {
  channelCount_ = channelCount;
  channel_ = channel;
  mode_ = mode;
}

bool CInterPtzLinkDlg::DoModal() { return ui::RunModalDialog(this) == QDialog::Accepted; }

void CInterPtzLinkDlg::Load() {
  // Marks from an earlier showing must not count as edits in this one. working_ needs no reset
  // here, because a cancelled showing never wrote to it.
  touched_.fill(false);
  // With no channels all the rows are hidden and disabled, and their type lists stay empty.
  if (channelCount_ <= 0) {
    Prepare(false);
    return;
  }
  Prepare(true);
}

void CInterPtzLinkDlg::Prepare(bool enabled) {
  for (int i = 0; i < kRows; ++i) {
    const bool shown = i < channelCount_;
    // FillTypes appends to the lists, so without this a second showing would offer each type
    // twice.
    if (auto* combo = Item<QComboBox>(kFirstType + i)) combo->clear();
    for (int id : {kFirstType + i, kFirstNumber + i, kLabelIds[i]}) {
      EnableItem(id, enabled);
      ShowItem(id, shown);
    }
  }
  // The ninth channel is row 8, the first in the right column, so with 8 channels or fewer its
  // headings have nothing under them.
  for (int id : {int(kRightChannel), int(kRightType), int(kRightNumber)}) ShowItem(id, channelCount_ >= 9);
  setWindowTitle(QString::fromStdString(Control() ? Control()->Translate("PTZ config") : "PTZ config"));
  if (!enabled) return;
  FillTypes();
  LoadRows();
}

void CInterPtzLinkDlg::FillTypes() {
  // Without a control each switch counts as off, which leaves the type lists empty.
  auto on = [this](const char* key) { return Control() && Control()->GetSwitch("CfgFunction", key); };
  const bool never = on("Key_PTZLink_Never"), preset = on("Key_PTZLink_Preset"), tour = on("Key_PTZLink_Auto"),
             pattern = on("Key_PTZLink_Pattern");
  // A nonzero mode together with this switch takes tour and pattern out of the lists. mode_ starts
  // at -1, so the restriction can apply even when SetParams was not called.
  const bool restrict = mode_ != 0 && on("FUNC_MD2PTZ");
  auto text = [this](const char* english) { return Control() ? Control()->Translate(english) : std::string(english); };
  const CPageHelper helper;
  for (int i = 0; i < kRows; ++i) {
    auto* combo = Item<QComboBox>(kFirstType + i);
    if (!combo) continue;
    if (never) helper.AddComboItem(combo, -1, text("Never_1"), el::kPtzNone);
    if (preset) helper.AddComboItem(combo, -1, text("Preset"), el::kPtzPreset);
    if (tour && !restrict) helper.AddComboItem(combo, -1, text("Auto-Tour"), el::kPtzTour);
    if (pattern && !restrict) helper.AddComboItem(combo, -1, text("Pattern"), el::kPtzPattern);
  }
}

void CInterPtzLinkDlg::LoadRows() {
  const CPageHelper helper;
  for (int i = 0; i < kRows; ++i) {
    // Selection goes by the type code kept as item data, because the position of a type shifts
    // with the switches that are on.
    helper.SelectComboByData(Item<QComboBox>(kFirstType + i), working_.ptz[i].type);
    SetDlgItemInt(kFirstNumber + i, working_.ptz[i].number, true);
  }
}

void CInterPtzLinkDlg::Confirm() {
  // Hidden rows pass through here as well, so the mark in row.changed is what tells StorePtz that
  // nobody edited them.
  for (int i = 0; i < kRows; ++i) {
    linkrows::PtzRow row;
    row.changed = touched_[static_cast<size_t>(i)];
    // With nothing selected, currentData() would convert to 0 and look like a real type code.
    // hasType stays false instead, so StorePtz can tell the two apart.
    if (const auto* combo = Item<QComboBox>(kFirstType + i); combo && combo->currentIndex() >= 0) {
      row.hasType = true;
      row.type = static_cast<int32_t>(combo->currentData().toLongLong());
    }
    bool ok = false;
    row.number = GetDlgItemInt(kFirstNumber + i, &ok, true);
    row.numberValid = ok;
    linkrows::StorePtz(working_.ptz[i], row);
  }
  if (target_) std::memcpy(target_, &working_, sizeof working_);
  done(QDialog::Accepted);
}

void CInterPtzLinkDlg::OnCommand(int id, int code) {
  // The number is held to 0 to 255 while it is being typed, so the limit is applied before Confirm
  // reads the field.
  if (id >= kFirstNumber && id < kFirstNumber + kRows && code == kEditChange) {
    CPageHelper().ClampEditNumber(Item<QLineEdit>(id), 0, kMaxNumber);
    return;
  }
  if (code != kClicked) return;
  if (id == platform::IDOK) {
    Confirm();
  } else if (id == platform::IDCANCEL) {
    done(QDialog::Rejected);
  }
}

}  // namespace tavix::extrapages
