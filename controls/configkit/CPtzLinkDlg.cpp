/*
 * Builds and runs a dialog with one action list and one number field per channel, 32 rows in four
 * groups or 16 in two columns. SetLinks and SetChannelCount come first; ShowRows then fills the
 * controls, called by DoModal or by showEvent depending on loadOnShow. While the user edits,
 * touched_ marks the changed rows, and OnOk hands each row with its mark to ptzlink::StoreRow
 * together with its entry in working_. The links are copied in, so the caller's vector is never
 * written.
 */
#include "controls/configkit/CPtzLinkDlg.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QShowEvent>
#include <algorithm>
#include <cstdio>

#include "platform/MessageBox.h"
#include "ui/kit/ModalService.h"

namespace tavix::configkit {

namespace {

using D = CPtzLinkDlg;
using Layout = PtzLinkOptions::Layout;

// With translateWindow set the template stays in English, so that function starts from the source
// texts and not from ones already translated.
std::string Text(const PtzLinkOptions& o, const char* english) {
  return o.translate && !o.translateWindow ? o.translate(english) : std::string(english);
}

ui::DialogTemplate FourGroupsTemplate(const PtzLinkOptions& o) {
  using K = ui::CtrlKind;
  constexpr int kGroupRows = 8, kGroupWidth = 112, kRowStep = 16, kTop = 20;
  ui::DialogTemplate t;
  t.caption = Text(o, "PTZ config");
  t.cx = 4 * kGroupWidth + 8;
  t.cy = kTop + kGroupRows * kRowStep + 26;
  for (int g = 0; g < 4; ++g) {
    const int x = 6 + g * kGroupWidth;
    t.controls.push_back({D::kGroupHeaders[g][0], K::Static, Text(o, "channel"), x, 6, 30, 10});
    t.controls.push_back({D::kGroupHeaders[g][1], K::Static, Text(o, "Event Type"), x + 32, 6, 48, 10});
    t.controls.push_back({D::kGroupHeaders[g][2], K::Static, Text(o, "Addr."), x + 82, 6, 24, 10});
  }
  for (int r = 0; r < 32; ++r) {
    const int x = 6 + (r / kGroupRows) * kGroupWidth, y = kTop + (r % kGroupRows) * kRowStep;
    char label[12];
    std::snprintf(label, sizeof label, "%02d", r + 1);
    t.controls.push_back({320 + r, K::Static, label, x + 4, y + 2, 20, 10, ui::CtrlStyle::NoTranslate});
    t.controls.push_back({D::kFirstAction + r, K::ComboDropList, "", x + 28, y, 52, 80});
    t.controls.push_back({D::kFirstNumber + r, K::Edit, "", x + 82, y, 24, 13, ui::CtrlStyle::Number});
  }
  const int buttons = kTop + kGroupRows * kRowStep + 6;
  t.controls.push_back({platform::IDOK, K::DefPushButton, Text(o, "OK"), t.cx - 112, buttons, 50, 14});
  t.controls.push_back({platform::IDCANCEL, K::PushButton, Text(o, "Cancel"), t.cx - 56, buttons, 50, 14});
  return t;
}

ui::DialogTemplate TwoColumnsTemplate(const PtzLinkOptions& o) {
  using K = ui::CtrlKind;
  constexpr int kRowTop = 22, kRowStep = 16;
  ui::DialogTemplate t;
  t.caption = Text(o, "PTZ config");
  t.cx = 300;
  t.cy = kRowTop + kRowStep * 8 + 26;
  const int columns[2] = {8, 154};
  for (int c = 0; c < 2; ++c) {
    const int x = columns[c];
    t.controls.push_back({D::kColumnHeaders[c][0], K::Static, Text(o, "channel"), x, 8, 32, 10});
    t.controls.push_back({D::kColumnHeaders[c][1], K::Static, Text(o, "Event Type"), x + 36, 8, 64, 10});
    t.controls.push_back({D::kColumnHeaders[c][2], K::Static, Text(o, "Addr."), x + 104, 8, 34, 10});
  }
  for (int i = 0; i < 16; ++i) {
    // The first eight rows go left, the rest right: i = 10 stands at x = 154, y = 22 + 32 = 54.
    const int x = columns[i / 8];
    const int y = kRowTop + kRowStep * (i % 8);
    char label[12];
    std::snprintf(label, sizeof label, "%02d", i + 1);
    // The label ids come from a table here, not from 320 + r as in the four groups; LabelId covers
    // the difference for ShowRows.
    t.controls.push_back({D::kColumnLabels[i], K::Static, label, x, y + 2, 28, 10, ui::CtrlStyle::NoTranslate});
    t.controls.push_back({D::kFirstAction + i, K::ComboDropList, "", x + 36, y, 64, 80});
    t.controls.push_back({D::kFirstNumber + i, K::Edit, "", x + 104, y, 34, 12});
  }
  const int buttons = kRowTop + kRowStep * 8 + 6;
  t.controls.push_back({platform::IDOK, K::DefPushButton, Text(o, "OK"), 184, buttons, 50, 14});
  t.controls.push_back({platform::IDCANCEL, K::PushButton, Text(o, "Cancel"), 242, buttons, 50, 14});
  return t;
}

ui::DialogTemplate PtzTemplate(const PtzLinkOptions& o) {
  return o.layout == Layout::FourGroups ? FourGroupsTemplate(o) : TwoColumnsTemplate(o);
}

}  // namespace

CPtzLinkDlg::CPtzLinkDlg(QWidget* parent, PtzLinkOptions options)
    : ui::CTemplateDialog(PtzTemplate(options), parent), options_(std::move(options)) {
  if (options_.pageKeys) {
    setAttribute(Qt::WA_StyledBackground, true);
    setWindowFlags(Qt::Dialog);
  }
  if (!options_.objectName.empty()) setObjectName(QString::fromStdString(options_.objectName));
  if (options_.translateWindow) options_.translateWindow(this, PtzTemplate(options_));
  working_.resize(static_cast<size_t>(Rows()));
  touched_.assign(static_cast<size_t>(Rows()), false);
  // Either control of a row marks it: both kFirstAction + 5 and kFirstNumber + 5 set touched_[5].
  // Other ids fall outside both ranges and are ignored.
  SetUserChangeHandler([this](int id) {
    for (int base : {kFirstAction, kFirstNumber}) {
      if (id >= base && id < base + Rows()) touched_[static_cast<size_t>(id - base)] = true;
    }
  });
}

// The handler captures this and writes touched_, which is destroyed before the base class, so it
// is removed first to keep a late change from reaching dead members.
CPtzLinkDlg::~CPtzLinkDlg() { SetUserChangeHandler(nullptr); }

int CPtzLinkDlg::Rows() const { return options_.layout == Layout::FourGroups ? 32 : 16; }

int CPtzLinkDlg::LabelId(int row) const {
  if (row < 0 || row >= Rows()) return 0;
  return options_.layout == Layout::FourGroups ? 320 + row : kColumnLabels[row];
}

std::string CPtzLinkDlg::T(const char* english) const {
  return options_.translate ? options_.translate(english) : std::string(english);
}

// The copy has exactly Rows() entries whatever comes in: of 20 links the two columns keep 16, and
// with 5 links rows 5 to 15 hold default ones.
void CPtzLinkDlg::SetLinks(const std::vector<ptzlink::Link>& links) {
  working_.assign(static_cast<size_t>(Rows()), ptzlink::Link{});
  std::copy_n(links.begin(), std::min(links.size(), working_.size()), working_.begin());
}

// Only the upper end is limited; zero or a negative count passes and makes ShowRows empty the
// action lists.
void CPtzLinkDlg::SetChannelCount(int channelCount) { channelCount_ = std::min(channelCount, Rows()); }

bool CPtzLinkDlg::DoModal() {
  // Without loadOnShow this is the one place that fills the rows, so showing the dialog by another
  // way leaves them unfilled.
  if (!options_.loadOnShow) ShowRows();
  return ui::RunModalDialog(this) == QDialog::Accepted;
}

void CPtzLinkDlg::showEvent(QShowEvent* event) {
  ui::CTemplateDialog::showEvent(event);
  // A show sent by the window system must not reload, because ShowRows clears the marks and
  // overwrites what the user has entered.
  if (options_.loadOnShow && !event->spontaneous()) ShowRows();
}

void CPtzLinkDlg::FillActions(int row) {
  auto* combo = Item<QComboBox>(kFirstAction + row);
  if (!combo) return;
  combo->clear();
  const bool restricted = options_.restrictedList && options_.restrictedList();
  // The action travels as item data, so ShowRows and OnOk work by value and do not depend on the
  // text or the position. The lookup uses the same qlonglong type.
  for (const ptzlink::Offer& e : ptzlink::OfferedActions(options_.switchOn, restricted))
    combo->insertItem(combo->count(), QString::fromStdString(T(e.text)), QVariant::fromValue<qlonglong>(e.action));
}

void CPtzLinkDlg::ShowRows() {
  // The controls are loaded anew from working_, so marks from an earlier showing no longer apply.
  touched_.assign(static_cast<size_t>(Rows()), false);
  if (options_.layout == Layout::FourGroups) {
    for (int r = 0; r < Rows(); ++r) {
      LimitText(kFirstNumber + r, 3);
      // Rows beyond the channel count stay visible but disabled here, whereas the two columns hide
      // them.
      for (int id : {kFirstAction + r, kFirstNumber + r, LabelId(r)}) EnableItem(id, r < channelCount_);
    }
    // Headings go with the last used channel of their group: 9 channels keep groups 0 and 1, 8
    // keep only group 0, which is always shown.
    for (int g = 0; g < 4; ++g)
      for (int id : kGroupHeaders[g]) ShowItem(id, g == 0 || channelCount_ > g * 8);
  } else {
    for (int r = 0; r < Rows(); ++r) {
      if (auto* combo = Item<QComboBox>(kFirstAction + r)) combo->clear();
      for (int id : {kFirstAction + r, kFirstNumber + r, LabelId(r)}) {
        EnableItem(id, channelCount_ > 0);
        ShowItem(id, r < channelCount_);
      }
    }
    for (int id : kColumnHeaders[1]) ShowItem(id, channelCount_ >= 9);
    setWindowTitle(QString::fromStdString(T("PTZ config")));
  }
  for (int r = 0; r < Rows(); ++r) {
    auto* combo = Item<QComboBox>(kFirstAction + r);
    // Without channels the lists are emptied and the number fields keep their text.
    if (channelCount_ <= 0) {
      if (combo) combo->clear();
      continue;
    }
    FillActions(r);
    const ptzlink::Link& link = working_[static_cast<size_t>(r)];
    if (combo) {
      // A stored action the list does not offer: the four groups show nothing selected,
      // the two columns the list's last entry; either way the row keeps it unless touched.
      int index = combo->findData(QVariant::fromValue<qlonglong>(link.type));
      // For an empty list this gives -1, which selects nothing.
      if (index < 0 && options_.layout == Layout::TwoColumns) index = combo->count() - 1;
      combo->setCurrentIndex(index);
    }
    SetDlgItemInt(kFirstNumber + r, ptzlink::ShownNumber(link, options_.clampShown), true);
  }
}

void CPtzLinkDlg::OnOk() {
  // Disabled and hidden rows are passed on too; changed tells StoreRow whether the user touched
  // the row.
  for (int r = 0; r < Rows(); ++r) {
    ptzlink::Row row;
    row.changed = touched_[static_cast<size_t>(r)];
    // With nothing selected hasType is not set here, so a missing choice is not mistaken for an
    // action.
    if (const auto* combo = Item<QComboBox>(kFirstAction + r); combo && combo->currentIndex() >= 0) {
      row.hasType = true;
      row.type = static_cast<int32_t>(combo->currentData().toLongLong());
    }
    bool ok = false;
    row.number = GetDlgItemInt(kFirstNumber + r, &ok, true);
    row.numberValid = ok;
    ptzlink::StoreRow(working_[static_cast<size_t>(r)], row, options_.badNumber);
  }
  done(QDialog::Accepted);
}

void CPtzLinkDlg::OnCommand(int id, int code) {
  // Text changes end here; the code below handles clicks only.
  if (id >= kFirstNumber && id < kFirstNumber + Rows() && code == kEditChange) {
    if (options_.clampEdit) options_.clampEdit(Item<QLineEdit>(id));
    return;
  }
  if (code != kClicked) return;
  if (id == platform::IDOK) OnOk();
  if (id == platform::IDCANCEL) done(QDialog::Rejected);
}

void CPtzLinkDlg::keyPressEvent(QKeyEvent* event) {
  // QDialog would act on these keys by pressing the default button or rejecting, so with pageKeys
  // they are swallowed before it sees them.
  if (options_.pageKeys &&
      (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape)) {
    event->accept();
    return;
  }
  ui::CTemplateDialog::keyPressEvent(event);
}

// With pageKeys neither reject nor accept closes the dialog. The OK and Cancel buttons still do,
// because they call done directly.
void CPtzLinkDlg::reject() {
  if (!options_.pageKeys) ui::CTemplateDialog::reject();
}

void CPtzLinkDlg::accept() {
  if (!options_.pageKeys) ui::CTemplateDialog::accept();
}

}  // namespace tavix::configkit
