/*
 * Lists the tour entries of one decoder output and adds, switches on or deletes them. The buttons
 * post their change through ChangeAndList, which runs it on the queue and then reads the tour
 * again, so the rows come from a fresh read and not from what was asked for. Fill builds the rows
 * together with rowEntry_ and rowSlot_, which lead from a row back to its tour entry and slot;
 * these have to be cleared and filled along with the list. The channel boxes are a separate state,
 * kept in selection_, boxes_ and selectedCount_ until "Add" sends it. ShowDecoder raises the
 * generation, and results of an older one are dropped.
 */
#include "View/decoders/CNvdTourDlg.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <algorithm>
#include <string>
#include <utility>

#include "View/decoders/CNvdTVOutDlg.h"
#include "View/decoders/NvdPageTexts.h"
#include "config/CClientConfig.h"
#include "core/IDeviceDirectory.h"
#include "platform/MessageBox.h"
#include "ui/CSupperEdit.h"
#include "ui/base/CInitLanguage.h"
#include "ui/kit/ReportListView.h"

namespace tavix {
namespace {

using ui::CtrlKind;
using ui::CtrlStyle;
using D = CNvdTourDlg;
namespace t = nvd_page_texts;

// Shared by the labels, which are not looked up by id.
constexpr int kStatic = 0xFFFF;

ui::DialogTemplate MakeTemplate() {
  ui::DialogTemplate t;
  t.caption = "Tour";
  t.cx = 471;
  t.cy = 322;
  auto& c = t.controls;
  c.push_back({kStatic, CtrlKind::Static, t::kTvOut, 10, 12, 40, 10, 0});
  c.push_back({D::kOutputList, CtrlKind::ComboDropList, "", 54, 10, 50, 80, 0});
  c.push_back({kStatic, CtrlKind::Static, t::kAreaModel, 120, 12, 50, 10, 0});
  c.push_back({D::kAreaModel, CtrlKind::ComboDropList, "", 174, 10, 50, 80, 0});
  c.push_back({kStatic, CtrlKind::Static, t::kDecodeChannelLabel, 10, 32, 64, 10, 0});
  // Two rows of eight boxes, so that all sixteen fit the operation window's page area.
  for (size_t i = 0; i < D::kChannelBoxes.size(); ++i) {
    // Box index 9, labelled "10", lands in the second row, second column: x = 76 + 25 = 101, y =
    // 30 + 14 = 44.
    const int x = 76 + static_cast<int>(i % 8) * 25;
    const int y = 30 + static_cast<int>(i / 8) * 14;
    c.push_back({D::kChannelBoxes[i], CtrlKind::CheckBox, std::to_string(i + 1), x, y, 25, 12, CtrlStyle::NoTranslate});
  }
  c.push_back({D::kQuery, CtrlKind::PushButton, t::kQuery, 10, 62, 50, 14, 0});
  c.push_back({D::kAdd, CtrlKind::PushButton, t::kAdd, 66, 62, 50, 14, 0});
  c.push_back({D::kTourList, CtrlKind::ReportList, "", 10, 82, 451, 204, CtrlStyle::CheckBoxes});
  c.push_back({kStatic, CtrlKind::Static, t::kIntervalLabel, 10, 298, 50, 10, 0});
  c.push_back({D::kInterval, CtrlKind::Edit, "5", 62, 296, 40, 13, 0});
  c.push_back({D::kTour, CtrlKind::PushButton, t::kTour, 110, 295, 50, 14, 0});
  c.push_back({D::kDelete, CtrlKind::PushButton, t::kDelete, 166, 295, 50, 14, 0});
  c.push_back({D::kDeleteAll, CtrlKind::PushButton, t::kDeleteAll, 222, 295, 50, 14, 0});
  return t;
}

// The order is fixed by Fill, which writes slot, pane count, channels, tour flag and interval to
// columns 0 to 4.
constexpr ui::ReportListView::Column kColumns[] = {
    {t::kSelect, 50}, {t::kAreaModelColumn, 70}, {t::kDecodeChannelColumn, 70}, {t::kIsTour, 70}, {t::kInterval, 50}};

}  // namespace

// The channel boxes start disabled and stay so until ShowDecoder knows how many channels there
// are.
CNvdTourDlg::CNvdTourDlg(CNvdManager& decoders, IDeviceDirectory& directory, CClientConfig& config, QWidget* parent)
    : CSkinDialog(MakeTemplate(), parent), decoders_(decoders), directory_(directory), config_(config) {
  setObjectName(QStringLiteral("CNvdTourDlg"));
  setProperty("tavixTemplateId", kTemplateId);
  if (parent) setWindowFlags(Qt::Widget);
  if (auto* area = Item<QComboBox>(kAreaModel)) {
    area->addItems({QStringLiteral("1"), QStringLiteral("4")});
    area->setCurrentIndex(0);
  }
  if (ui::ReportListView* list = TourList()) {
    list->SetColumns(kColumns, [](const std::string& s) { return Tr(s); });
    list->WidenColumnsToTexts(0);  // translated headings stay whole
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
  }
  // The interval: digits only, at most 5, "5" again when emptied, no paste.
  QWidget* old = GetDlgItem(kInterval);
  auto* interval = new CSupperEdit(this);
  interval->setGeometry(old->geometry());
  interval->SetAllowChars("1234567890");
  interval->SetMaxByteLength(5);
  interval->SetDefaultText("5");
  interval->SetAllowPaste(false);
  interval->setContextMenuPolicy(Qt::NoContextMenu);
  interval->setText(QStringLiteral("5"));
  delete old;
  TagControl(interval, kInterval);
  interval->show();
  // Goes by control id, so it has to follow the tagging above.
  colours_.SetCtrlColor(this, kInterval, ParseColor(config_.Ctrl_FocusColor), ParseColor(config_.Ctrl_NormalColor),
                        ParseColor(config_.Ctrl_ReadOnlyColor));
  for (const int id : kChannelBoxes) EnableItem(id, false);
  ColourNvdPage(*this, config_.NvdTour.MainSettings);
  // Recorded last, so that the replaced interval edit is included. No ids are given for the right
  // side: what lies below the list keeps to the left.
  RecordNvdListLayout(*this, kTourList, {}, layout_);
}

void CNvdTourDlg::resizeEvent(QResizeEvent* event) {
  CSkinDialog::resizeEvent(event);
  ApplyNvdLayout(*this, layout_);
}

// Closed first, while the members its callbacks use still exist.
CNvdTourDlg::~CNvdTourDlg() { calls_.Close(); }

// The calls' results are delivered through this thread's event loop, which therefore has to run
// once more.
void CNvdTourDlg::WaitIdle() {
  calls_.WaitIdle();
  QCoreApplication::processEvents();
}

ui::ReportListView* CNvdTourDlg::TourList() const { return Item<ui::ReportListView>(kTourList); }

void CNvdTourDlg::Message(const char* text) { ShowMessage(Tr(text), platform::MB_OK | platform::MB_ICONINFORMATION); }

// The three always change together: the channels in click order, a flag per box, and the count
// checked against the limit.
void CNvdTourDlg::ClearSelection() {
  selection_.clear();
  boxes_.fill(0);
  selectedCount_ = 0;
}

// The boxes are redrawn from boxes_, which also takes back a tick that OnChannelBox refused.
void CNvdTourDlg::ShowBoxes() {
  for (size_t i = 0; i < kChannelBoxes.size(); ++i) CheckDlgButton(kChannelBoxes[i], boxes_[i]);
}

void CNvdTourDlg::ShowDecoder(int decoderId) {
  const NvdDeviceInfo decoder = decoders_.GetDevice(decoderId);
  const int outputs = std::clamp(decoder.OutputCount(), 0, kMaxNvdDisplays);
  const int channels = decoder.DecodeChannelCount();
  // Rows of another decoder must not stay on show, as their entries and slots mean nothing for the
  // new one.
  if (decoderId != decoderId_) {
    TourList()->DeleteAllItems();
    rowEntry_.clear();
    rowSlot_.clear();
  }
  decoderId_ = decoderId;
  ++generation_;
  auto* outputList = Item<QComboBox>(kOutputList);
  auto* area = Item<QComboBox>(kAreaModel);
  {
    // Signals are held back while both lists are refilled; the one refresh needed is made
    // explicitly at the end.
    const QSignalBlocker quietOutputs(outputList);
    const QSignalBlocker quietArea(area);
    outputList->clear();
    for (int i = 1; i <= outputs; ++i) outputList->addItem(QString::number(i));
    for (const int id : kChannelBoxes) EnableItem(id, false);
    // With any other channel count every box stays disabled, so no channel can be picked.
    if (channels == 4 || channels == 8 || channels == 12 || channels == 16) {
      for (int i = 0; i < channels; ++i) EnableItem(kChannelBoxes[i], true);
    }
    area->clear();
    area->addItem(QStringLiteral("1"));
    // Four panes are not offered when there are as many channels as outputs: 16 channels on 4
    // outputs give "1" and "4", 4 channels on 4 outputs just "1".
    if (!(channels == outputs && outputs != 0)) area->addItem(QStringLiteral("4"));
    area->setCurrentIndex(0);
    ClearSelection();
    mostSelectable_ = 1;
    ShowBoxes();
    if (outputs > 0) outputList->setCurrentIndex(0);
    // Without an output, -1 makes the tour and delete buttons return at once.
    if (outputs == 0) currentOutput_ = -1;
  }
  if (outputs > 0) RefreshList();
}

// Rows and their maps are emptied before the read is posted, so the buttons cannot act on old rows
// in the meantime.
void CNvdTourDlg::RefreshList() {
  TourList()->DeleteAllItems();
  rowEntry_.clear();
  rowSlot_.clear();
  currentOutput_ = GetCurSel(kOutputList);
  if (currentOutput_ < 0) return;
  // An empty change makes this a plain read.
  ChangeAndList(currentOutput_, nullptr, false);
}

// The change runs on the queue's worker, so it must carry copies of what it needs and not touch
// the page.
void CNvdTourDlg::ChangeAndList(int output, std::function<int(CNvdManager&)> change, bool reportFailure) {
  CNvdManager& decoders = decoders_;
  const int decoderId = decoderId_;
  const uint64_t generation = generation_;
  struct Outcome {
    int changed = 0;
    Listed listed;
  };
  calls_.Post(
      [&decoders, decoderId, output, change = std::move(change)] {
        Outcome outcome;
        // The tour is read again even when the change failed, so the list shows the state the
        // decoder is really in.
        if (change) outcome.changed = change(decoders);
        // On failure the listing stays marked as unread, and Fill leaves the list empty.
        if (decoders.ReadTour(decoderId, output, kWaitMs) < 0) return outcome;
        const NvdDeviceInfo decoder = decoders.GetDevice(decoderId);
        outcome.listed.read = true;
        // ReadTour hands back a status only; the tour itself is taken from the manager's record of
        // the decoder.
        outcome.listed.tour = decoder.tours[output];
        std::copy(std::begin(decoder.tourItems[output]), std::end(decoder.tourItems[output]),
                  outcome.listed.items.begin());
        return outcome;
      },
      this, [this, generation, output, reportFailure](Outcome outcome) {
        if (generation != generation_) return;
        // Reported even if another output has been selected meanwhile, whereas the rows are filled
        // only for the output still current.
        if (reportFailure && outcome.changed < 0) Message(t::kOperationFail);
        if (output == currentOutput_) Fill(output, outcome.listed);
      });
}

void CNvdTourDlg::Fill(int output, const Listed& listed) {
  (void)output;
  ui::ReportListView* list = TourList();
  list->DeleteAllItems();
  rowEntry_.clear();
  rowSlot_.clear();
  if (!listed.read) return;
  // The counts come from the decoder, so they are limited to the array sizes before they serve as
  // loop bounds.
  const int entries = std::clamp(listed.tour.entryCount, 0, kNvdTourEntries);
  for (int i = 0; i < entries; ++i) {
    const int slot = listed.tour.slot[i];
    // Skipped entries make rows and entries differ: if entry 1 is left out, entry 2 stands in row
    // 1 and rowEntry_[1] is 2.
    if (slot >= kNvdTourSlots) continue;
    const NvdTourItem& item = listed.items[slot];
    const int row = list->InsertItem(list->GetItemCount(), std::to_string(slot + 1));
    list->SetItemText(row, 1, std::to_string(item.paneCount));
    std::string channels;
    const int panes = std::clamp(item.paneCount, 0, static_cast<int>(sizeof item.channels));
    for (int p = 0; p < panes; ++p) {
      if (p > 0) channels += ",";
      // Channels are stored from 0 and shown from 1: stored 0 and 4 read "1,5".
      channels += std::to_string(item.channels[p] + 1);
    }
    list->SetItemText(row, 2, channels);
    list->SetItemText(row, 3, Tr(listed.tour.flag[i] == 1 ? t::kYes : t::kNo));
    // The interval belongs to the whole tour, so each row repeats the same value.
    list->SetItemText(row, 4, std::to_string(listed.tour.interval));
    // Ticks start empty whatever the tour flag says; they choose rows for the next button, while
    // column 3 shows the flag.
    list->SetCheck(row, false);
    rowEntry_.push_back(i);
    rowSlot_.push_back(slot);
  }
}

// The box number counts from 1, the channel from 0.
void CNvdTourDlg::OnChannelBox(int box) {
  if (box < 1 || box > 16) return;
  const int channel = box - 1;
  const bool checked = IsDlgButtonChecked(kChannelBoxes[channel]) != 0;
  if (checked) {
    // With the limit at 4 and four boxes ticked, a fifth tick is not stored, and ShowBoxes removes
    // it from the screen.
    if (selectedCount_ < mostSelectable_) {
      ++selectedCount_;
      boxes_[channel] = 1;
      selection_.push_back(channel);
    } else {
      boxes_[channel] = 0;
    }
  } else if (boxes_[channel] != 0) {
    boxes_[channel] = 0;
    selectedCount_ = std::max(selectedCount_ - 1, 0);
    // Removing a channel keeps the click order of the others, which is the order "Add" sends.
    const auto it = std::find(selection_.begin(), selection_.end(), channel);
    if (it != selection_.end()) selection_.erase(it);
  }
  ShowBoxes();
}

void CNvdTourDlg::OnAreaModelChanged() {
  // The boxes clear with the selection, so that what they show is what "Add" sends.
  ClearSelection();
  // The first item, or no selection, means one pane and one channel; the second means up to four.
  mostSelectable_ = GetCurSel(kAreaModel) <= 0 ? 1 : 4;
  ShowBoxes();
  RefreshList();
}

void CNvdTourDlg::OnOutputChanged() {
  ClearSelection();
  ShowBoxes();
  RefreshList();
}

void CNvdTourDlg::OnAdd() {
  if (decoders_.GetDevice(decoderId_).id == 0) return;
  const int output = GetCurSel(kOutputList);
  if (output < 0) return;
  currentOutput_ = output;
  const int panes = GetCurSel(kAreaModel) <= 0 ? 1 : 4;
  if (selection_.empty()) {
    Message(t::kSelectChannel);
    return;
  }
  if (TourList()->GetItemCount() >= kMaxRows) {
    Message(t::kBeyond32);
    return;
  }
  // Copied before the selection is cleared below; the job keeps this copy.
  std::vector<uint8_t> channels(selection_.begin(), selection_.end());
  const int decoderId = decoderId_;
  ClearSelection();
  ShowBoxes();
  ChangeAndList(
      output,
      [decoderId, output, panes, channels](CNvdManager& m) {
        // The channel count is passed apart from the pane count, since fewer than four channels
        // may be ticked for four panes.
        return m.AddTourItem(decoderId, output, panes, channels.data(), static_cast<int>(channels.size()), kWaitMs);
      },
      true);
}

void CNvdTourDlg::OnTourButton() {
  if (currentOutput_ < 0) return;
  bool ok = false;
  const int interval = GetDlgItemInt(kInterval, &ok);
  if (!ok || interval < kMinInterval || interval > kMaxInterval) {
    Message(t::kIntervalRange);
    return;
  }
  if (decoders_.GetDevice(decoderId_).id == 0) return;
  std::vector<std::pair<int, uint8_t>> flags;
  ui::ReportListView* list = TourList();
  // Unticked rows are collected as well, with flag 0, so pressing the button with nothing ticked
  // switches the listed entries off.
  for (int row = 0; row < list->GetItemCount() && row < static_cast<int>(rowEntry_.size()); ++row) {
    flags.emplace_back(rowEntry_[row], list->GetCheck(row) ? 1 : 0);
  }
  const int decoderId = decoderId_;
  const int output = currentOutput_;
  ChangeAndList(
      output,
      [decoderId, output, interval, flags](CNvdManager& m) {
        NvdDeviceInfo copy = m.GetDevice(decoderId);
        if (copy.id == 0) return -1;
        copy.tours[output].interval = interval;
        for (const auto& [entry, flag] : flags) copy.tours[output].flag[entry] = flag;
        // WriteTour is given no tour data, just the decoder and output, so the changed record has
        // to be stored first. Entries without a row keep their flag.
        if (m.UpdateDevice(decoderId, copy) != 0) return -1;
        return m.WriteTour(decoderId, output, kWaitMs);
      },
      false);
}

void CNvdTourDlg::OnDelete(bool all) {
  if (currentOutput_ < 0 || decoders_.GetDevice(decoderId_).id == 0) return;
  std::vector<int> doomed;
  ui::ReportListView* list = TourList();
  for (int row = 0; row < list->GetItemCount() && row < static_cast<int>(rowSlot_.size()); ++row) {
    // Slots are collected, not row numbers, because rows are renumbered with each refill.
    if (all || list->GetCheck(row)) doomed.push_back(rowSlot_[row]);
  }
  const int decoderId = decoderId_;
  const int output = currentOutput_;
  ChangeAndList(
      output,
      [decoderId, output, doomed](CNvdManager& m) {
        // Each slot is a call of its own; the read that follows shows which ones remain.
        for (const int slot : doomed) m.DeleteTourItem(decoderId, output, slot, kWaitMs);
        return 0;
      },
      false);
}

void CNvdTourDlg::OnCommand(int id, int code) {
  if (code == kSelChange) {
    if (id == kOutputList) OnOutputChanged();
    if (id == kAreaModel) OnAreaModelChanged();
    return;
  }
  if (code != kClicked) return;
  const auto box = std::find(kChannelBoxes.begin(), kChannelBoxes.end(), id);
  if (box != kChannelBoxes.end()) {
    // Turns the position in kChannelBoxes into the box number from 1 that OnChannelBox expects.
    OnChannelBox(static_cast<int>(box - kChannelBoxes.begin()) + 1);
    return;
  }
  switch (id) {
    case kQuery: RefreshList(); break;
    case kAdd: OnAdd(); break;
    case kTour: OnTourButton(); break;
    case kDelete: OnDelete(false); break;
    case kDeleteAll: OnDelete(true); break;
    default: break;
  }
}

}  // namespace tavix
