/*
 * Fills a form from two device records and turns the chosen mode and protocol into the dialog that
 * SET opens. Load gets the offered protocols, the channel count and the overlay record in that
 * order, since ShowRecord looks the record up in lists that must already be filled. OnModeChange
 * reads the controls and not overlay_, so it serves both a load and an operator's choice; it
 * leaves its result in target_ for OnSet. overlay_ holds the last record read or saved with
 * success, and OnSave sends an edited copy of it.
 */
#include "controls/extrapages/pages/CCardOverlayPage.h"

#include <QAbstractButton>
#include <QComboBox>
#include <cstdlib>

#include "controls/extrapages/CExtrapagesCtrl.h"
#include "controls/extrapages/pages/CIpSetDlg.h"
#include "controls/extrapages/pages/CInterComDlg.h"
#include "controls/extrapages/pages/CInterModalDlg.h"
#include "controls/extrapages/pages/CSnifferExPage.h"
#include "controls/extrapages/pages/CSnifferPage.h"
#include "platform/MessageBox.h"
#include "ui/kit/ModalService.h"

namespace tavix::extrapages {

namespace {

using CardOverlayP = CCardOverlayPage;
namespace co = cardoverlay;

ui::DialogTemplate OverlayTemplate() {
  using K = ui::CtrlKind;
  using S = ui::CtrlStyle;
  ui::DialogTemplate t;
  t.caption = "CARD OVERLAY";
  t.cx = 330;
  t.cy = 250;
  t.controls = {
      {CardOverlayP::kFrame, K::GroupBox, "", 7, 4, 316, 218},
      {CardOverlayP::kModeLabel, K::Static, "Sniffer Mode", 16, 18, 70, 10},
      {CardOverlayP::kMode, K::ComboDropList, "", 90, 16, 100, 100},
      {CardOverlayP::kProtocolLabel, K::Static, "r_Protocol", 16, 36, 70, 10},
      {CardOverlayP::kProtocol, K::ComboDropList, "", 90, 34, 100, 120},
      {CardOverlayP::kSet, K::PushButton, "SET", 198, 33, 60, 14},
      {CardOverlayP::kChannelLabel, K::Static, "Overlay Channel", 16, 56, 120, 10},
  };
  for (int k = 0; k < co::kChannelBoxes; ++k) {
    // Eight boxes to a row, with ids that run on from kFirstChannel. Box k = 9 is captioned "10",
    // has id 503 and sits at x = 16 + 1 * 36 = 52, y = 68 + 1 * 17 = 85.
    t.controls.push_back({CardOverlayP::kFirstChannel + k, K::PushButton, std::to_string(k + 1), 16 + (k % 8) * 36,
                          68 + (k / 8) * 17, 32, 14, S::NoTranslate});
  }
  t.controls.push_back({CardOverlayP::kPreview, K::CheckBox, "Preview", 16, 142, 80, 12});
  t.controls.push_back({CardOverlayP::kEncode, K::CheckBox, "Encode", 100, 142, 80, 12});
  t.controls.push_back({CardOverlayP::kPositionLabel, K::Static, "Overlay Pos", 16, 162, 70, 10});
  t.controls.push_back({CardOverlayP::kPosition, K::ComboDropList, "", 90, 160, 100, 100});
  t.controls.push_back({CardOverlayP::kSave, K::DefPushButton, "Save", 218, 230, 50, 14});
  t.controls.push_back({CardOverlayP::kRefresh, K::PushButton, "Refresh", 274, 230, 50, 14});
  return t;
}

}  // namespace

CCardOverlayPage::CCardOverlayPage(CExtrapagesCtrl* control, QWidget* parent)
    : CInterPageDlg(OverlayTemplate(), kDialogId, control, parent) {
  setObjectName(QStringLiteral("CCardOverlayPage"));
  SetSaveButtons(kSave, kRefresh);
  for (int k = 0; k < co::kChannelBoxes; ++k) {
    // A push button holds no on/off state until it is checkable; ShowRecord sets that state and
    // OnSave reads it back as the channel mask.
    if (auto* box = Item<QAbstractButton>(kFirstChannel + k)) box->setCheckable(true);
  }
  if (auto* positions = Item<QComboBox>(kPosition)) {
    for (const std::string& item : co::PositionItems())
      positions->addItem(QString::fromStdString(control ? control->Translate(item) : item));
  }
}

void CCardOverlayPage::ReadProtocols() {
  // After one good read Refresh leaves the lists alone, so names that OnModeChange has replaced
  // stay in them.
  if (protocolsRead_ || !Control()) return;
  co::ProtocolRecord read{};
  auto* modes = Item<QComboBox>(kMode);
  auto* names = Item<QComboBox>(kProtocol);
  // The read goes into a local record, so a failure leaves protocols_ and both lists as they were,
  // and the next Load tries again.
  if (Control()->GetParm(co::kProtocolCommand, -1, &read, sizeof read) == 0) {
    ui::ModalMessageBox(this, Control()->Translate("Operation failed!"), Control()->Translate("Error!"),
                        platform::MB_OK | platform::MB_ICONINFORMATION);
    return;
  }
  protocols_ = read;
  protocolsRead_ = true;
  modes->clear();
  names->clear();
  for (const std::string& mode : co::ModeItems(protocols_.modeBits)) modes->addItem(QString::fromStdString(Control()->Translate(mode)));
  // Protocol names go in untranslated, unlike the modes, because their item text is used as a
  // value: it is matched with the record, passed to TargetOf and saved.
  for (const std::string& name : co::ProtocolNames(protocols_)) names->addItem(QString::fromStdString(name));
  const std::string value = Control()->GetConfigValue("PlayFunc", "Insert_Sniffer_Ex");
  // Only a value that atoi reads as 1 selects the extended sniffer page; an empty value, "0" or
  // "2" gives the plain one.
  snifferEx_ = !value.empty() && std::atoi(value.c_str()) == 1;
}

void CCardOverlayPage::Load() {
  if (!Control()) return;
  ReadProtocols();
  const uint8_t* system = Control()->GetSystemRecord();
  // Must be set before ShowRecord, which reaches OnModeChange, where this count decides how many
  // channel boxes appear.
  channels_ = system ? system[181] : co::kDefaultChannels;
  co::OverlayRecord read{};
  read.mode = 1;
  const bool ok = Control()->GetParm(co::kOverlayCommand, -1, &read, sizeof read) != 0;
  if (ok) {
    overlay_ = read;
    ShowRecord();
  } else {
    ui::ModalMessageBox(this, Control()->Translate("Operation failed!"), Control()->Translate("Error!"),
                        platform::MB_OK | platform::MB_ICONINFORMATION);
  }
  // Saving starts from overlay_, so the button is enabled only when this load has just filled it.
  EnableItem(kSave, ok);
  SetChanged(false);
}

// Returns the texts as the list holds them now, renamed items included; an index into the result
// is also an index into the combo box.
std::vector<std::string> CCardOverlayPage::ProtocolItems() const {
  std::vector<std::string> items;
  if (auto* names = Item<QComboBox>(kProtocol)) {
    for (int i = 0; i < names->count(); ++i) items.push_back(names->itemText(i).toStdString());
  }
  return items;
}

void CCardOverlayPage::ShowRecord() {
  // A stored protocol that is not in the list gives a negative index, and the selection then stays
  // where it was.
  const int protocol = co::ProtocolItemOf(ProtocolItems(), co::ProtocolName(overlay_));
  if (protocol >= 0) SetCurSel(kProtocol, protocol);
  SetCurSel(kMode, co::ModeItemOf(overlay_.mode));
  // Every box shows its mask bit, also while the boxes are hidden, so that a save keeps
  // the channels the operator did not touch.
  const uint32_t mask = overlay_.channelMask;
  // Bit k belongs to box k + 1: a mask of 0x5 checks boxes 1 and 3.
  for (int k = 0; k < co::kChannelBoxes; ++k) CheckDlgButton(kFirstChannel + k, (mask >> k) & 1u ? 1 : 0);
  // Runs after the mode and protocol are selected, because it takes both from the controls.
  OnModeChange();
  CheckDlgButton(kPreview, overlay_.overlayMode & devproto::capture::kOverlayPreview ? 1 : 0);
  CheckDlgButton(kEncode, overlay_.overlayMode & devproto::capture::kOverlayEncode ? 1 : 0);
  // The record counts positions from 1 and the list from 0, so a stored 1 selects the first item.
  SetCurSel(kPosition, overlay_.position - 1);
}

void CCardOverlayPage::OnModeChange() {
  const int mode = GetCurSel(kMode);
  auto* names = Item<QComboBox>(kProtocol);
  // Some modes call for another text on one protocol item. Removing and inserting at the same
  // index keeps the other items in place, and the renamed item becomes the selected one.
  if (const auto rename = co::RenameForMode(ProtocolItems(), mode); rename && names) {
    names->removeItem(rename->index);
    names->insertItem(rename->index, QString::fromStdString(rename->text));
    names->setCurrentIndex(rename->index);
  }
  // Read after the rename, so that TargetOf gets the new text; with nothing selected it gets an
  // empty string.
  const std::string protocol = names && names->currentIndex() >= 0 ? names->currentText().toStdString() : std::string();
  const co::Target target = co::TargetOf(mode, protocol);
  // The sniffer target has no use for the channel boxes here, so they are only hidden; their check
  // marks stay and still go into a save.
  if (target == co::Target::Sniffer) {
    target_ = target;
    SetItemText(kSet, Control() ? Control()->Translate(co::TargetCaption(target)) : co::TargetCaption(target));
    ShowItem(kChannelLabel, false);
    for (int k = 0; k < co::kChannelBoxes; ++k) ShowItem(kFirstChannel + k, false);
    return;
  }
  // With no mode selected the boxes, the SET caption and target_ keep their last state.
  if (mode < 0) return;
  ShowItem(kChannelLabel, true);
  const int shown = co::ChannelBoxes(channels_);
  for (int k = 0; k < co::kChannelBoxes; ++k) ShowItem(kFirstChannel + k, k < shown);
  target_ = target;
  SetItemText(kSet, Control() ? Control()->Translate(co::TargetCaption(target)) : co::TargetCaption(target));
}

// A new mode or protocol only updates the form. Refresh runs Load again, and a successful read
// replaces edits that were not saved.
void CCardOverlayPage::OnCommand(int id, int code) {
  if ((id == kMode || id == kProtocol) && code == kSelChange) OnModeChange();
  if (code != kClicked) return;
  if (id == kSet) OnSet();
  if (id == kSave) OnSave();
  if (id == kRefresh) Load();
}

// Each dialog lives on the stack for its modal run, with open_ pointing at it meanwhile. A target
// without a dialog opens nothing.
void CCardOverlayPage::OnSet() {
  if (!Control()) return;
  switch (target_) {
    case co::Target::Sniffer:
      if (snifferEx_) {
        CSnifferExPage page(Control(), this);
        page.MakePopup();
        open_ = &page;
        ui::RunModalDialog(&page);
      } else {
        CSnifferPage page(Control(), this, CSnifferPage::kPopup);
        page.MakePopup();
        open_ = &page;
        ui::RunModalDialog(&page);
      }
      break;
    case co::Target::Serial: {
      CInterComDlg dialog(Control(), this);
      open_ = &dialog;
      dialog.DoModal();
      break;
    }
    case co::Target::Network: {
      CIpSetDlg dialog(Control(), this);
      open_ = &dialog;
      dialog.DoModal();
      break;
    }
    default:
      break;
  }
  open_ = nullptr;
}

void CCardOverlayPage::OnSave() {
  if (!Control()) return;
  co::OverlayChoice choice;
  choice.modeItem = GetCurSel(kMode);
  choice.protocolItem = GetCurSel(kProtocol);
  if (auto* names = Item<QComboBox>(kProtocol); names && choice.protocolItem >= 0)
    choice.protocol = names->currentText().toStdString();
  choice.preview = IsDlgButtonChecked(kPreview) == 1;
  choice.encode = IsDlgButtonChecked(kEncode) == 1;
  choice.position = GetCurSel(kPosition);
  for (int k = 0; k < co::kChannelBoxes; ++k) {
    // The reverse of the loop in ShowRecord: boxes 1 and 3 checked give 1 | 4 = 0x5. Hidden boxes
    // count too.
    if (IsDlgButtonChecked(kFirstChannel + k) == 1) choice.checks |= 1u << k;
  }
  // Editing a copy lets whatever Store does not touch go back as it was loaded, and keeps overlay_
  // unchanged if the save fails.
  co::OverlayRecord record = overlay_;
  co::Store(choice, channels_, record);
  // Zero means failure: the page keeps its changed mark and the operator's entries, and no save
  // wait starts.
  if (Control()->SaveParm(co::kOverlayCommand, -1, &record, sizeof record) == 0) return;
  overlay_ = record;
  SetChanged(false);
  StartSaveWait();
}

}  // namespace tavix::extrapages
