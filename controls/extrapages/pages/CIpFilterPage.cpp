/*
 * Edits the device's IP filter: an enable box, a white or black mode and an address list for each.
 * Load reads the record and fills the controls, and from then on the lists on screen hold the
 * operator's edits. Collect rebuilds record_ from the screen after an add or delete and again
 * before a save, so record_ should not be edited directly. An add reads the device's record anew
 * to check for duplicates, and OnSave sends the rebuilt record.
 */
#include "controls/extrapages/pages/CIpFilterPage.h"

#include <QAbstractItemView>
#include <algorithm>
#include <cstring>

#include "controls/extrapages/CExtrapagesCtrl.h"
#include "controls/extrapages/CPageHelper.h"
#include "controls/extrapages/pages/NetFunctionPageParts.h"
#include "ui/kit/IpAddressEdit.h"
#include "ui/kit/ReportListView.h"

namespace tavix::extrapages {

namespace {

using IpFilterP = CIpFilterPage;
namespace fl = filterlist;
constexpr int32_t kCommand = devproto::netfunc::kIpFilterConfig;

ui::DialogTemplate FilterTemplate() {
  using K = ui::CtrlKind;
  ui::DialogTemplate t;
  t.caption = "IP Filter";
  t.cx = 330;
  t.cy = 262;
  t.controls = {
      {IpFilterP::kEnable, K::CheckBox, "Enable", 12, 8, 80, 12},
      {IpFilterP::kModeFrame, K::GroupBox, "", 7, 22, 316, 26},
      {IpFilterP::kWhiteMode, K::RadioButton, "White List", 16, 32, 90, 12, ui::CtrlStyle::GroupStart},
      {IpFilterP::kBlackMode, K::RadioButton, "Blacklist", 170, 32, 90, 12},
      {IpFilterP::kWhiteFrame, K::GroupBox, "White List", 7, 52, 154, 184},
      {IpFilterP::kWhiteAddress, K::IpAddress, "", 14, 66, 90, 13},
      {IpFilterP::kWhiteAdd, K::PushButton, "Add", 108, 65, 46, 14},
      {IpFilterP::kWhiteList, K::ReportList, "White List", 14, 84, 140, 128},
      {IpFilterP::kWhiteDelete, K::PushButton, "Delete", 108, 216, 46, 14},
      {IpFilterP::kBlackFrame, K::GroupBox, "Blacklist", 169, 52, 154, 184},
      {IpFilterP::kBlackAddress, K::IpAddress, "", 176, 66, 90, 13},
      {IpFilterP::kBlackAdd, K::PushButton, "Add", 270, 65, 46, 14},
      {IpFilterP::kBlackList, K::ReportList, "Blacklist", 176, 84, 140, 128},
      {IpFilterP::kBlackDelete, K::PushButton, "Delete", 270, 216, 46, 14},
      {IpFilterP::kSave, K::DefPushButton, "Save", 218, 242, 50, 14},
      {IpFilterP::kRefresh, K::PushButton, "Refresh", 274, 242, 50, 14},
  };
  return t;
}

ui::ReportListView* List(const IpFilterP& page, int id) { return page.Item<ui::ReportListView>(id); }

}  // namespace

CIpFilterPage::CIpFilterPage(CExtrapagesCtrl* control, QWidget* parent)
    : CInterPageDlg(FilterTemplate(), kDialogId, control, parent) {
  setObjectName(QStringLiteral("CIpFilterPage"));
  SetSaveButtons(kSave, kRefresh);
  const CPageHelper helper;
  for (int id : {kWhiteList, kBlackList}) {
    if (auto* list = List(*this, id)) {
      list->setHeaderHidden(true);
      // Several rows can be selected together, which is why DeleteSelected handles a set of rows.
      list->setSelectionMode(QAbstractItemView::ExtendedSelection);
      list->setColumnWidth(0, 200);
    }
  }
  for (int id : {kWhiteAddress, kBlackAddress}) helper.SetIPText(Item<ui::IpAddressEdit>(id), "0.0.0.0");
}

// Returns the addresses in screen order, or an empty vector when the list control does not exist.
std::vector<std::string> CIpFilterPage::Rows(int listId) const {
  std::vector<std::string> rows;
  if (auto* list = List(*this, listId)) {
    for (int i = 0; i < list->GetItemCount(); ++i) rows.push_back(list->GetItemText(i, 0));
  }
  return rows;
}

void CIpFilterPage::Load() {
  auto* white = List(*this, kWhiteList);
  auto* black = List(*this, kBlackList);
  if (white) white->DeleteAllItems();
  if (black) black->DeleteAllItems();
  // Reading into a copy keeps record_ as it was when the read fails. The lists have already been
  // emptied by then, so a failed refresh shows no addresses.
  fl::Record read = record_;
  const bool ok = Control() && Control()->GetParm(kCommand, -1, &read, sizeof read) != 0;
  if (ok) {
    record_ = read;
    int32_t enable = 0;
    int32_t mode = 0;
    std::memcpy(&enable, &record_.enable, sizeof enable);
    std::memcpy(&mode, &record_.mode, sizeof mode);
    CheckDlgButton(kEnable, enable != 0 ? 1 : 0);
    // Mode 0 ticks white and 1 ticks black. Any other value leaves both radios clear, and
    // TakeScreen then carries that value through unchanged.
    CheckDlgButton(kWhiteMode, mode == 0 ? 1 : 0);
    CheckDlgButton(kBlackMode, mode == 1 ? 1 : 0);
    const std::vector<std::string> whites = fl::White(record_);
    const std::vector<std::string> blacks = fl::Black(record_);
    for (size_t i = 0; white && i < whites.size(); ++i) white->InsertItem(static_cast<int>(i), whites[i]);
    for (size_t i = 0; black && i < blacks.size(); ++i) black->InsertItem(static_cast<int>(i), blacks[i]);
  }
  // Save stays off after a failed read, because the screen then does not show what the device
  // holds.
  EnableItem(kSave, ok);
  SetChanged(false);
}

void CIpFilterPage::OnCommand(int id, int code) {
  if (code != kClicked) return;
  switch (id) {
    case kSave: OnSave(); break;
    case kRefresh: Load(); break;
    case kWhiteAdd: AddAddress(true); break;
    case kBlackAdd: AddAddress(false); break;
    case kWhiteDelete: DeleteSelected(true); break;
    case kBlackDelete: DeleteSelected(false); break;
    default: break;
  }
}

fl::Screen CIpFilterPage::TakeScreen() const {
  fl::Screen screen;
  screen.enable = IsDlgButtonChecked(kEnable) == 1;
  // A mode neither radio shows stays as read.
  int32_t mode = 0;
  std::memcpy(&mode, &record_.mode, sizeof mode);
  if (IsDlgButtonChecked(kWhiteMode) == 1) mode = 0;
  if (IsDlgButtonChecked(kBlackMode) == 1) mode = 1;
  screen.mode = mode;
  screen.white = Rows(kWhiteList);
  screen.black = Rows(kBlackList);
  return screen;
}

bool CIpFilterPage::Collect() {
  // A refusal is reported as an empty white list. It stops OnSave, while after an add or delete
  // just the message appears and the rows on screen stay as edited.
  if (fl::Collect(TakeScreen(), record_)) return true;
  netparts::ErrorBox(*this, "White list can not be empty! Please Check!");
  return false;
}

void CIpFilterPage::AddAddress(bool white) {
  if (!Control()) return;
  // A partly typed address is refused before anything is read.
  if (auto* box = Item<ui::IpAddressEdit>(white ? kWhiteAddress : kBlackAddress); box && box->IsPartial()) {
    netparts::ErrorBox(*this, "Please enter a valid IP address.");
    return;
  }
  // This overwrites record_ with the device's data, but the operator's unsaved edits survive
  // because they live in the controls and Collect puts them back into the record.
  const bool read = Control()->GetParm(kCommand, -1, &record_, sizeof record_) != 0;
  EnableItem(kSave, read);
  auto* target = List(*this, white ? kWhiteList : kBlackList);
  // A full list ends the add without a message.
  if (!target || target->GetItemCount() >= fl::kMaxRows) return;
  const std::string address = CPageHelper().GetIPText(Item<ui::IpAddressEdit>(white ? kWhiteAddress : kBlackAddress));
  // The check runs against the record just read, not the screen. An address deleted on screen but
  // not yet saved is therefore still found and refused.
  switch (fl::FindStored(record_, address)) {
    case fl::List::Black:
      netparts::ErrorBox(*this, netparts::Tr(*this, "IP already in ") + netparts::Tr(*this, "black list"));
      return;
    case fl::List::White:
      netparts::ErrorBox(*this, netparts::Tr(*this, "IP already in ") + netparts::Tr(*this, "white list"));
      return;
    case fl::List::None:
      break;
  }
  // The constructor puts this address into both boxes as their blank value, so an add with nothing
  // typed is ignored.
  if (address == "0.0.0.0") return;
  // Catches addresses added since the last save, which the device does not know yet. Both lists
  // are searched, so one address cannot be added to the white and the black list; the repeat is
  // dropped without a message.
  for (int id : {kWhiteList, kBlackList}) {
    for (const std::string& row : Rows(id))
      if (row == address) return;
  }
  // New addresses go to the top, whereas Load lists them in record order.
  target->InsertItem(0, address);
  SetChanged(true);
  Collect();
}

void CIpFilterPage::DeleteSelected(bool white) {
  auto* list = List(*this, white ? kWhiteList : kBlackList);
  if (!list) return;
  std::vector<int> rows = list->GetSelectedRows();
  if (rows.empty()) return;
  if (rows.size() > static_cast<size_t>(fl::kMaxRows)) rows.resize(fl::kMaxRows);
  // Sorting through reverse iterators puts the highest row first, so a deletion does not shift the
  // rows still to go. With rows 1 and 3 in rising order, deleting 1 would move the old row 3 to 2
  // and the next call would hit the wrong one.
  std::sort(rows.rbegin(), rows.rend());
  for (int row : rows) list->DeleteItem(row);
  SetChanged(true);
  Collect();
}

void CIpFilterPage::OnSave() {
  // Collect has to succeed first, since it brings record_ in line with the screen before the
  // record is sent.
  if (!Control() || !Collect()) return;
  // A result of 0 means the save was not accepted: the page stays marked as changed and no wait
  // begins.
  if (Control()->SaveParm(kCommand, -1, &record_, sizeof record_) == 0) return;
  SetChanged(false);
  StartSaveWait();
}

}  // namespace tavix::extrapages
