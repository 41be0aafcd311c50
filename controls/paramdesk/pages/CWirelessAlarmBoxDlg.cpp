/*
 * Edits the entries of a wireless table in three parallel groups, all driven by kKinds. SetBlock
 * has to come before DoModal, which fills the lists through ShowBlock. ShowEntries then puts the
 * selected entries into the fields and notes their indexes in shown_, and Store uses those indexes
 * to write the fields back to the entries they came from. Store runs on a change of selection and
 * again on OK.
 */
#include "controls/paramdesk/pages/CWirelessAlarmBoxDlg.h"

#include <QComboBox>
#include <QLineEdit>
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "controls/paramdesk/PageHelpers.h"
#include "controls/paramdesk/model/PageText.h"
#include "ui/base/TextConvert.h"
#include "platform/MessageBox.h"
#include "ui/kit/FieldBindings.h"
#include "ui/kit/ModalService.h"
#include "ui/kit/TemplateRows.h"

namespace tavix::paramdesk {

namespace {

ui::DialogTemplate BoxTemplate(const PageContext& c) {
  using K = ui::CtrlKind;
  ui::DialogTemplate t;
  t.caption = c.T("Wireless");
  t.cx = 300;
  t.cy = 118;
  const ui::FormBuilder f([&c](const std::string& s) { return c.T(s); });
  const struct {
    const char* title;
    int list, name, address;
  } rows[] = {
      {"Alarm In", CWirelessAlarmBoxDlg::kInList, CWirelessAlarmBoxDlg::kInName, CWirelessAlarmBoxDlg::kInAddress},
      {"Alarm Out", CWirelessAlarmBoxDlg::kOutList, CWirelessAlarmBoxDlg::kOutName, CWirelessAlarmBoxDlg::kOutAddress},
      {"Remote Ctrl", CWirelessAlarmBoxDlg::kRemoteList, CWirelessAlarmBoxDlg::kRemoteName,
       CWirelessAlarmBoxDlg::kRemoteAddress}};
  int y = 8;
  for (const auto& r : rows) {
    t.controls.push_back(f.Label(-1, r.title, {6, y, 50}));
    t.controls.push_back(f.List(r.list, {58, y, 40, 100}));
    t.controls.push_back(f.Label(-1, "Name", {104, y, 26}));
    t.controls.push_back(f.Edit(r.name, {132, y, 80}));
    t.controls.push_back(f.Label(-1, "Address", {218, y, 32}));
    t.controls.push_back(f.Edit(r.address, {252, y, 42}));
    // The input group is taller because the effect time sits on a second line at y 26. The groups
    // therefore start at y 8, 44 and 66.
    y += r.list == CWirelessAlarmBoxDlg::kInList ? 36 : 22;
  }
  t.controls.push_back(f.Label(-1, "Efect Time", {104, 26, 40}));
  t.controls.push_back(f.Edit(CWirelessAlarmBoxDlg::kInEffect, {146, 26, 34}, ui::CtrlStyle::Number));
  t.controls.push_back(f.Label(-1, "sec.", {184, 26, 20}));
  t.controls.push_back(f.Control(K::DefPushButton, platform::IDOK, c.T("OK"), {188, 98, 50, 14}));
  t.controls.push_back(f.Control(K::PushButton, platform::IDCANCEL, c.T("Cancel"), {244, 98, 50, 14}));
  return t;
}

std::string WirelessAlarmBoxFieldText(const char* field, size_t width) {
  return pagetext::Utf8FieldToText(reinterpret_cast<const uint8_t*>(field), width);
}

// The text NUL-padded into the field, never more than limit bytes (cut at a character).
void PutField(char* field, size_t width, const std::string& text, size_t limit) {
  std::memset(field, 0, width);
  // Using width - 1 keeps a closing NUL even when the limit is as large as the field. With a limit
  // of 12, a 16-byte field takes up to 12 bytes and a 12-byte field up to 11. The width must not
  // be 0.
  const std::string cut = Utf8TruncateBytes(text, std::min(limit, width - 1));
  std::memcpy(field, cut.data(), cut.size());
}

// The three kinds of entry: their controls, first entry in the table and count.
struct Kind {
  int list, name, address, effect;  // effect 0: none
  // All kinds share one entries array, so entry i of a kind is entries[first + i].
  int first;
  int32_t WirelessTable::*count;
};
// The order matters: a kind's position here is its index in shown_, and Store relies on inputs
// being at 0.
constexpr Kind kKinds[] = {
    {CWirelessAlarmBoxDlg::kInList, CWirelessAlarmBoxDlg::kInName, CWirelessAlarmBoxDlg::kInAddress,
     CWirelessAlarmBoxDlg::kInEffect, 0, &WirelessTable::inCount},
    {CWirelessAlarmBoxDlg::kOutList, CWirelessAlarmBoxDlg::kOutName, CWirelessAlarmBoxDlg::kOutAddress, 0,
     kWirelessOutFirst, &WirelessTable::outCount},
    {CWirelessAlarmBoxDlg::kRemoteList, CWirelessAlarmBoxDlg::kRemoteName, CWirelessAlarmBoxDlg::kRemoteAddress, 0,
     kWirelessRemoteFirst, &WirelessTable::remoteCount},
};

// The effect time of an input entry (0..kMaxEffect).
ui::FieldBindings<WirelessEntry> EffectField(int id) {
  return ui::FieldBindings<WirelessEntry>().Int(
      id,
      ui::FieldAccess<WirelessEntry, int64_t>{[](const WirelessEntry& e) { return int64_t{e.words[2]}; },
                                              [](WirelessEntry& e, const int64_t& v) {
                                                e.words[2] = static_cast<int32_t>(v);
                                              }},
      0, CWirelessAlarmBoxDlg::kMaxEffect);
}

}  // namespace

CWirelessAlarmBoxDlg::CWirelessAlarmBoxDlg(QWidget* parent, PageContext context)
    : ui::CTemplateDialog(BoxTemplate(context), parent), context_(std::move(context)) {
  for (const Kind& k : kKinds) {
    // PutField cuts the stored text again by bytes, since one character can take several bytes in
    // UTF-8.
    LimitText(k.name, kNameBytes);
    LimitText(k.address, kAddressBytes);
  }
  // Four digits are enough for 3000 but also admit 9999, so Store still has to check the range.
  LimitText(kInEffect, 4);
  SetBoxIndex(0);
}

CWirelessAlarmBoxDlg::~CWirelessAlarmBoxDlg() = default;

void CWirelessAlarmBoxDlg::SetBoxIndex(int index) {
  // The index counts from 0 and the caption from 1: index 0 gives a title ending in 1.
  boxIndex_ = index;
  char caption[160];
  std::snprintf(caption, sizeof caption, "%s%s %d", context_.T("Wireless").c_str(), context_.T("Set").c_str(), index + 1);
  setWindowTitle(QString::fromUtf8(caption));
}

int CWirelessAlarmBoxDlg::SetBlock(WirelessTable* block) {
  if (!block) return 0;
  std::memcpy(&working_, block, sizeof working_);
  // The pointer is kept for OnOk to write through, so the caller's table must outlive the dialog's
  // use of it.
  target_ = block;
  return 1;
}

void CWirelessAlarmBoxDlg::ShowBlock() {
  if (!target_) return;
  // A kind without entries stays at -1, which makes Store skip it.
  shown_ = {-1, -1, -1};
  for (const Kind& k : kKinds) {
    auto* list = Item<QComboBox>(k.list);
    if (!list) continue;
    list->clear();
    // The count comes from the table and is not trusted as a loop bound: 40 lists 16 entries and a
    // negative count lists none. The stored count and the entries beyond the list stay as they are
    // in the copy.
    const int count = std::clamp<int32_t>(working_.*k.count, 0, kMaxListed);
    for (int i = 0; i < count; ++i) {
      char number[12];
      std::snprintf(number, sizeof number, "%02d", i + 1);
      list->addItem(QString::fromLatin1(number));
    }
    const bool any = count > 0;
    if (any) list->setCurrentIndex(0);
    EnableItem(k.list, any);
    for (int id : {k.name, k.address, k.effect})
      if (id) ShowItem(id, any);
  }
  ShowEntries();
}

// Refreshes the fields of all three kinds, not just the one whose list changed. Any edits must
// already be in working_, which is why OnCommand calls Store first.
void CWirelessAlarmBoxDlg::ShowEntries() {
  for (size_t n = 0; n < std::size(kKinds); ++n) {
    const Kind& k = kKinds[n];
    const int selected = GetCurSel(k.list);
    if (selected < 0) continue;
    const WirelessEntry& e = working_.entries[k.first + selected];
    SetItemText(k.name, WirelessAlarmBoxFieldText(e.name, sizeof e.name));
    SetItemText(k.address, WirelessAlarmBoxFieldText(e.address, kAddressBytes));
    if (k.effect) EffectField(k.effect).Show(*this, e);
    // By the time a selection change arrives the list already points at the new entry, so the
    // entry the fields belong to has to be remembered here.
    shown_[n] = selected;
  }
}

bool CWirelessAlarmBoxDlg::Store() {
  // Every check first: a refused value stores nothing.
  WirelessEntry effect{};
  if (shown_[0] >= 0) {
    // Any refused value is named by the range.
    if (EffectField(kInEffect).Read(*this, effect)) {
      ui::FieldError error;
      error.problem = ui::FieldProblem::OutOfRange;
      error.id = kInEffect;
      error.min = "0";
      error.max = std::to_string(kMaxEffect);
      ui::ModalMessageBox(this, ui::FieldErrorText(error, [this](const std::string& s) { return context_.T(s); }), "",
                          platform::MB_OK | platform::MB_ICONEXCLAMATION);
      return false;
    }
  }
  for (size_t n = 0; n < std::size(kKinds); ++n) {
    const Kind& k = kKinds[n];
    if (shown_[n] < 0) continue;
    // Uses shown_, not the list's selection. Going from "03" to "05" leaves shown_ at 2, so the
    // fields are saved to entries[first + 2] before the fifth entry is displayed.
    WirelessEntry& e = working_.entries[k.first + shown_[n]];
    PutField(e.name, sizeof e.name, helpers::GetEditTextLimited(Item<QLineEdit>(k.name)), kNameBytes);
    PutField(e.address, sizeof e.address, helpers::GetEditTextLimited(Item<QLineEdit>(k.address)), kAddressBytes);
    // Only inputs have an effect control, and the check above has filled the scratch entry
    // whenever an input is shown.
    if (k.effect) e.words[2] = effect.words[2];
  }
  return true;
}

void CWirelessAlarmBoxDlg::OnOk() {
  // A refused value, or no table set, leaves the dialog open and the caller's table untouched.
  if (!target_ || !Store()) return;
  std::memcpy(target_, &working_, sizeof working_);
  accept();
}

int CWirelessAlarmBoxDlg::DoModal() {
  ShowBlock();
  return ui::RunModalDialog(this) == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL;
}

void CWirelessAlarmBoxDlg::OnCommand(int id, int code) {
  if ((id == kInList || id == kOutList || id == kRemoteList) && code == kSelChange) {
    // When Store refuses, the fields keep their text and shown_ still names the entry they belong
    // to.
    if (Store()) ShowEntries();
    return;
  }
  if (code != kClicked) return;
  if (id == platform::IDOK) OnOk();
  if (id == platform::IDCANCEL) reject();
}

}  // namespace tavix::paramdesk
