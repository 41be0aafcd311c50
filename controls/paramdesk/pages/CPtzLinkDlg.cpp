/*
 * Edits the PTZ action and number of 32 channels in a working copy of the caller's linkage block.
 * A block and the options are set first; DoModal then fills the rows from the copy, and OnOk
 * gathers the rows into the copy and writes it over the caller's block. Cancel leaves that block
 * untouched. The caller's memory must stay valid until the dialog has closed, because only its
 * address is kept.
 */
#include "controls/paramdesk/pages/CPtzLinkDlg.h"

#include <QComboBox>
#include <QLineEdit>
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "controls/paramdesk/PageHelpers.h"
#include "controls/paramdesk/model/CCfgManager.h"
#include "controls/paramdesk/model/ConvertBytes.h"
#include "platform/MessageBox.h"
#include "ui/kit/ModalService.h"

namespace tavix::paramdesk {

namespace {

using D = CPtzLinkDlg;

// The header ids of the four row groups: "channel", "Event Type", "Addr.".
constexpr int kHeaders[4][3] = {{856, 1002, 1000}, {855, 1003, 1001}, {858, 742, 740}, {857, 743, 741}};
// Four groups of 8 rows make the 32 rows; the template's size and the header visibility both
// follow from these numbers.
constexpr int kGroupRows = 8, kGroupWidth = 112, kRowStep = 16, kTop = 20;

ui::DialogTemplate PtzTemplate(const PageContext& c) {
  using K = ui::CtrlKind;
  ui::DialogTemplate t;
  t.caption = c.T("PTZ config");
  t.cx = 4 * kGroupWidth + 8;
  t.cy = kTop + kGroupRows * kRowStep + 26;
  for (int g = 0; g < 4; ++g) {
    const int x = 6 + g * kGroupWidth;
    t.controls.push_back({kHeaders[g][0], K::Static, c.T("channel"), x, 6, 30, 10});
    t.controls.push_back({kHeaders[g][1], K::Static, c.T("Event Type"), x + 32, 6, 48, 10});
    t.controls.push_back({kHeaders[g][2], K::Static, c.T("Addr."), x + 82, 6, 24, 10});
  }
  for (int r = 0; r < D::kRows; ++r) {
    // Rows run down a group before the next one starts. Row 10 is in group 1, third line: x = 6 +
    // 112 = 118 and y = 20 + 2 * 16 = 52, and its label reads "11".
    const int x = 6 + (r / kGroupRows) * kGroupWidth, y = kTop + (r % kGroupRows) * kRowStep;
    char label[12];
    std::snprintf(label, sizeof label, "%02d", r + 1);
    t.controls.push_back({D::kFirstLabel + r, K::Static, label, x + 4, y + 2, 20, 10, ui::CtrlStyle::NoTranslate});
    t.controls.push_back({D::kFirstAction + r, K::ComboDropList, "", x + 28, y, 52, 80});
    t.controls.push_back({D::kFirstNumber + r, K::Edit, "", x + 82, y, 24, 13, ui::CtrlStyle::Number});
  }
  const int buttons = kTop + kGroupRows * kRowStep + 6;
  t.controls.push_back({platform::IDOK, K::DefPushButton, c.T("OK"), t.cx - 112, buttons, 50, 14});
  t.controls.push_back({platform::IDCANCEL, K::PushButton, c.T("Cancel"), t.cx - 56, buttons, 50, 14});
  return t;
}

}  // namespace

CPtzLinkDlg::CPtzLinkDlg(QWidget* parent, PageContext context)
    : ui::CTemplateDialog(PtzTemplate(context), parent), context_(std::move(context)) {}

CPtzLinkDlg::~CPtzLinkDlg() = default;

void CPtzLinkDlg::SetLinkBlock548(uint8_t* block) {
  if (!block) return;
  // The size of the copy also decides how many bytes OnOk writes back, so it has to match the
  // caller's block. A later call replaces both copy and target.
  working_.assign(block, block + 548);
  target_ = block;
}

void CPtzLinkDlg::SetLinkBlock956(uint8_t* block) {
  if (!block) return;
  working_.assign(block, block + 956);
  target_ = block;
}

void CPtzLinkDlg::SetOptions(int channelCount, int, bool restrict) {
  // Only the upper end is limited; zero or a negative count simply enables no row.
  channelCount_ = std::min(channelCount, kRows);
  restrict_ = restrict;
}

int32_t CPtzLinkDlg::Action(int row) const {
  if (working_.empty() || row < 0 || row >= kRows) return 0;
  // Each link takes 8 bytes, the action first and the number 4 bytes after it. Row 2 has its
  // action at 144 + 16 = 160 and its number at 164; row 31 ends at 400, inside both block sizes.
  return bytes::Get<int32_t>(working_.data(), kLinkTable + 8 * static_cast<size_t>(row));
}

int32_t CPtzLinkDlg::Number(int row) const {
  if (working_.empty() || row < 0 || row >= kRows) return 0;
  return bytes::Get<int32_t>(working_.data(), kLinkTable + 8 * static_cast<size_t>(row) + 4);
}

void CPtzLinkDlg::FillActions(int row) {
  auto* combo = Item<QComboBox>(kFirstAction + row);
  if (!combo) return;
  combo->clear();
  CCfgManager* m = context_.manager;
  // Without a manager every action counts as switched on, and the restriction below cannot apply
  // either.
  auto on = [m](const char* key) { return !m || m->GetSwitchDefaultOn("CfgFunction", key) != 0; };
  const bool restricted = restrict_ && m && m->GetSwitchDefaultOff("CfgFunction", "FUNC_MD2PTZ") != 0;
  struct Entry {
    const char* key;
    const char* text;
    LinkAction action;
  };
  constexpr Entry kEntries[] = {{"Key_PTZLink_Never", "Never_1", kNever},
                                {"Key_PTZLink_Preset", "Preset", kPreset},
                                {"Key_PTZLink_Auto", "Auto-Tour", kAutoTour},
                                {"Key_PTZLink_Pattern", "Pattern", kPattern}};
  for (const Entry& e : kEntries) {
    if (!on(e.key) || (restricted && (e.action == kAutoTour || e.action == kPattern))) continue;
    // The action is stored as the item's data, since list positions shift when entries are left
    // out. Without "Preset", for example, auto tour sits at index 1 but still carries the value 2.
    helpers::AddComboItem(combo, -1, context_.T(e.text), e.action);
  }
}

void CPtzLinkDlg::ShowRows() {
  for (int r = 0; r < kRows; ++r) {
    LimitText(kFirstNumber + r, 3);
    const bool enabled = r < channelCount_;
    for (int id : {kFirstAction + r, kFirstNumber + r, kFirstLabel + r}) EnableItem(id, enabled);
  }
  // The first group's headers always show, a later group's only when the channels reach into it.
  // With 17 channels groups 0 to 2 show (17 > 16) and group 3 does not (17 > 24 fails).
  for (int g = 0; g < 4; ++g)
    for (int id : kHeaders[g]) ShowItem(id, g == 0 || channelCount_ > g * kGroupRows);
  for (int r = 0; r < kRows; ++r) {
    auto* combo = Item<QComboBox>(kFirstAction + r);
    // With no channels the lists stay empty, so OnOk finds no selection and keeps the stored
    // actions.
    if (channelCount_ <= 0) {
      if (combo) combo->clear();
      continue;
    }
    FillActions(r);
    // A stored action the list does not offer stays selected as nothing and is kept.
    const int index = combo ? combo->findData(QVariant::fromValue<qlonglong>(Action(r))) : -1;
    if (combo) combo->setCurrentIndex(index);
    SetDlgItemInt(kFirstNumber + r, std::clamp(Number(r), 0, kMaxNumber), false);
  }
}

void CPtzLinkDlg::OnOk() {
  if (!working_.empty()) {
    for (int r = 0; r < kRows; ++r) {
      const size_t at = kLinkTable + 8 * static_cast<size_t>(r);
      const auto* combo = Item<QComboBox>(kFirstAction + r);
      if (combo && combo->currentIndex() >= 0)
        bytes::Put<int32_t>(working_.data(), at, static_cast<int32_t>(combo->currentData().toLongLong()));
      // A number that cannot be read leaves the stored one in place; a readable one is limited to
      // 0..255 before it is written.
      bool ok = false;
      const int number = GetDlgItemInt(kFirstNumber + r, &ok, false);
      if (ok) bytes::Put<int32_t>(working_.data(), at + 4, std::clamp(number, 0, kMaxNumber));
    }
    if (target_) std::memcpy(target_, working_.data(), working_.size());
  }
  accept();
}

int CPtzLinkDlg::DoModal() {
  // The rows are filled here and not when the block is set, so a block or options given after this
  // point would not show.
  ShowRows();
  return ui::RunModalDialog(this) == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL;
}

void CPtzLinkDlg::OnCommand(int id, int code) {
  if (id >= kFirstNumber && id < kFirstNumber + kRows && code == kEditChange) {
    helpers::ClampEditNumber(Item<QLineEdit>(id), 0, kMaxNumber);
    return;
  }
  if (code != kClicked) return;
  if (id == platform::IDOK) OnOk();
  if (id == platform::IDCANCEL) reject();
}

}  // namespace tavix::paramdesk
