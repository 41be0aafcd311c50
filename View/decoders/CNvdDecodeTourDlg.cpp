/*
 * Lets the operator edit the list of video sources that a network decoder's decode channel shows
 * in turn, and start, pause, resume or stop that tour. ShowDecoder picks the decoder and
 * LoadDecodeTour fetches one channel's entries into the list. Edits change the rows and working_
 * together, so row i always stands for working_[i], while loaded_ keeps what was fetched for
 * comparison. Nothing edited reaches the decoder until SaveDecodeTour. Decoder calls are posted
 * through calls_, and their replies are ignored once generation_ has moved on.
 */
#include "View/decoders/CNvdDecodeTourDlg.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTreeWidgetItem>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

#include "View/decoders/CNvdTVOutDlg.h"
#include "View/decoders/NvdPageTexts.h"
#include "config/CClientConfig.h"
#include "core/IDeviceDirectory.h"
#include "platform/MessageBox.h"
#include "ui/base/CInitLanguage.h"
#include "ui/kit/ReportListView.h"

namespace tavix {
namespace {

using ui::CtrlKind;
using ui::CtrlStyle;
using D = CNvdDecodeTourDlg;
namespace t = nvd_page_texts;

// Shared id for labels that no code needs to address; labels whose text is set later have ids of
// their own.
constexpr int kStatic = 0xFFFF;

// Positions are x, y, width, height in template units. The local t does not hide the namespace
// alias t, because a name before :: is looked up only among namespaces and types, so t::kAdd still
// finds the text.
ui::DialogTemplate MakeTemplate() {
  ui::DialogTemplate t;
  t.caption = "Tour";
  t.cx = 377;
  t.cy = 243;
  auto& c = t.controls;
  // Left empty and untranslated because the constructor builds the text itself, adding a colon to
  // the translated word. The video channel label is handled the same way.
  c.push_back({D::kDecoderLabel, CtrlKind::Static, "", 10, 12, 52, 10, CtrlStyle::NoTranslate});
  c.push_back({D::kDecoderTitle, CtrlKind::Edit, "", 64, 10, 110, 13, CtrlStyle::ReadOnly});
  c.push_back({kStatic, CtrlKind::Static, t::kDecodeChannelLabel, 186, 12, 62, 10, 0});
  c.push_back({D::kChannelList, CtrlKind::ComboDropList, "", 250, 10, 50, 120, 0});
  c.push_back({kStatic, CtrlKind::Static, t::kStayTimeLabel, 10, 30, 52, 10, 0});
  c.push_back({D::kStayTime, CtrlKind::Edit, "10", 64, 28, 36, 13, CtrlStyle::Number});
  c.push_back({kStatic, CtrlKind::Static, t::kStayRange, 104, 30, 40, 10, 0});
  c.push_back({D::kVideoLabel, CtrlKind::Static, "", 150, 30, 56, 10, CtrlStyle::NoTranslate});
  c.push_back({D::kVideoChannel, CtrlKind::Edit, "", 208, 28, 136, 13, CtrlStyle::ReadOnly});
  const int yb = 47;
  c.push_back({D::kAdd, CtrlKind::PushButton, t::kAdd, 10, yb, 50, 14, 0});
  c.push_back({D::kUpdate, CtrlKind::PushButton, t::kUpdate, 64, yb, 50, 14, 0});
  c.push_back({D::kCancelEdit, CtrlKind::PushButton, t::kCancel, 118, yb, 50, 14, 0});
  c.push_back({D::kDelete, CtrlKind::PushButton, t::kDelete, 172, yb, 50, 14, 0});
  c.push_back({D::kDeleteAll, CtrlKind::PushButton, t::kDeleteAll, 226, yb, 50, 14, 0});
  c.push_back({D::kEntryList, CtrlKind::ReportList, "", 10, 66, 357, 148, CtrlStyle::CheckBoxes});
  // The list ends at 66 + 148 = 214, so this row starts 8 units below it. The last button ends at
  // 317 + 50 = 367, level with the list's right edge at 10 + 357.
  const int ys = 222;
  c.push_back({D::kSave, CtrlKind::PushButton, t::kSave, 10, ys, 50, 14, 0});
  c.push_back({D::kPause, CtrlKind::PushButton, t::kPause, 155, ys, 50, 14, 0});
  c.push_back({D::kResume, CtrlKind::PushButton, t::kResume, 209, ys, 50, 14, 0});
  c.push_back({D::kStop, CtrlKind::PushButton, t::kStop, 263, ys, 50, 14, 0});
  c.push_back({D::kStart, CtrlKind::PushButton, t::kStart, 317, ys, 50, 14, 0});
  return t;
}

// The number columns narrower than the classic 120 and 150 pixels, so that the four fit
// the page at the dialog font.
constexpr ui::ReportListView::Column kColumns[] = {
    {t::kNumber, 60}, {t::kDecodeChannel, 110}, {t::kVideoChannel, 290}, {t::kStayTime, 100}};

// Reads a fixed-size text field. The length search stops at N, so a field filled to its last byte
// with no terminating zero is still read within its bounds.
template <size_t N>
std::string FieldText(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

// Writes text into a fixed-size field, or returns false and leaves the field untouched when it
// does not fit. One byte is kept for the terminating zero, so a field of 16 takes at most 15
// characters. Clearing first leaves no remains of a longer earlier text.
template <size_t N>
bool PutText(char (&field)[N], const char* text, size_t length) {
  if (length >= N) return false;
  std::memset(field, 0, N);
  std::memcpy(field, text, length);
  return true;
}

// Compares the texts only up to their terminating zero, which a plain memory comparison would not
// do: bytes after the terminator may differ without the entry having changed.
bool SameEntry(const DecodeTourEntry& a, const DecodeTourEntry& b) {
  return a.timeSpan == b.timeSpan && a.subStream == b.subStream && a.port == b.port && a.channel == b.channel &&
         FieldText(a.ip) == FieldText(b.ip) && FieldText(a.user) == FieldText(b.user) &&
         FieldText(a.password) == FieldText(b.password);
}

// The controls the operator edits with; off for a decoder that is not logged in.
constexpr int kEditing[] = {D::kDecoderTitle, D::kChannelList, D::kStayTime, D::kVideoChannel, D::kAdd,
                            D::kStart,        D::kPause,       D::kStop,     D::kResume,       D::kSave};

}  // namespace

// Builds the page with its editing controls off; they come on through ShowDecoder and the later
// editing steps. The signal handlers are connected once here and rely on busy_ to tell the
// operator's actions from the code's own changes to the list.
CNvdDecodeTourDlg::CNvdDecodeTourDlg(CNvdManager& decoders, IDeviceDirectory& directory, CClientConfig& config,
                                     QWidget* parent)
    : CSkinDialog(MakeTemplate(), parent), decoders_(decoders), directory_(directory), config_(config) {
  setObjectName(QStringLiteral("CNvdDecodeTourDlg"));
  setProperty("tavixTemplateId", kTemplateId);
  // Inside a parent the dialog is shown as an embedded page, not as a window of its own.
  if (parent) setWindowFlags(Qt::Widget);
  streamText_ = Tr(t::kMajor);
  SetItemText(kDecoderLabel, Tr(t::kNvdDevice) + ":");
  SetItemText(kVideoLabel, Tr(t::kVideoChannel) + ":");
  if (ui::ReportListView* list = EntryList()) {
    list->SetColumns(kColumns, [](const std::string& s) { return Tr(s); });
    list->WidenColumnsToTexts(0);  // translated headings stay whole
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    // busy_ is a count, not a flag, so that blocks changing the list may nest; the handlers act
    // only when it is back at zero.
    connect(list, &QTreeWidget::itemClicked, this, [this, list](QTreeWidgetItem* item, int) {
      if (busy_ == 0) OnRowClicked(list->indexOfTopLevelItem(item));
    });
    // Column 0 carries both the check box and the row number. Code that inserts or renumbers rows
    // must therefore raise busy_, or its own changes would count as the operator ticking a box.
    connect(list, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem*, int column) {
      if (busy_ != 0 || column != 0) return;
      RecountChecked();
      EnableItem(kDelete, true);
      EnableItem(kDeleteAll, true);
    });
  }
  LimitText(kStayTime, 3);
  for (const int id : {kDecoderTitle, kChannelList, kStayTime, kVideoChannel, kAdd, kUpdate, kCancelEdit, kDelete,
                       kDeleteAll}) {
    EnableItem(id, false);
  }
  colours_.SetCtrlColor(this, kStayTime, ParseColor(config_.Ctrl_FocusColor), ParseColor(config_.Ctrl_NormalColor),
                        ParseColor(config_.Ctrl_ReadOnlyColor));
  ColourNvdPage(*this, config_.NvdTour.MainSettings);
  // Comes last, once the columns and controls are set up; resizeEvent places the controls from
  // what is recorded here.
  RecordNvdListLayout(*this, kEntryList, {kPause, kResume, kStop, kStart}, layout_);
}

void CNvdDecodeTourDlg::resizeEvent(QResizeEvent* event) {
  CSkinDialog::resizeEvent(event);
  ApplyNvdLayout(*this, layout_);
}

// Closes the posted calls while the members still exist, because the reply handlers capture this
// and use the list, the entries and the counters.
CNvdDecodeTourDlg::~CNvdDecodeTourDlg() { calls_.Close(); }

// After the calls have finished, the event loop is run once so that replies waiting in it are
// handled before this returns.
void CNvdDecodeTourDlg::WaitIdle() {
  calls_.WaitIdle();
  QCoreApplication::processEvents();
}

ui::ReportListView* CNvdDecodeTourDlg::EntryList() const { return Item<ui::ReportListView>(kEntryList); }

void CNvdDecodeTourDlg::Message(const char* text) {
  ShowMessage(Tr(text), platform::MB_OK | platform::MB_ICONINFORMATION);
}

void CNvdDecodeTourDlg::EnableEditing(bool on) {
  for (const int id : kEditing) EnableItem(id, on);
}

// Drops the entry being edited and puts the input fields back to their defaults. The video channel
// text and current_ are set and cleared together, so an empty text means there is no source to
// add. A clickedRow_ of -1 makes OnUpdate refuse until a row is clicked again.
void CNvdDecodeTourDlg::ResetFields() {
  SetDlgItemInt(kStayTime, kDefaultStay);
  SetItemText(kVideoChannel, "");
  current_ = DecodeTourEntry{};
  clickedRow_ = -1;
  EnableItem(kUpdate, false);
  EnableItem(kCancelEdit, false);
}

// Turns a position in the channel list into the decoder's zero-based channel number: the item "3"
// gives 2. Returns -1 when there is no such item, which callers must check before calling the
// decoder.
int CNvdDecodeTourDlg::ChannelOf(int index) const {
  auto* list = Item<QComboBox>(kChannelList);
  if (!list || index < 0 || index >= list->count()) return -1;
  return list->itemText(index).toInt() - 1;
}

// Builds the text of the video channel column. A source found in the directory by address and port
// is shown by its device title and channel name, otherwise by address and channel number. Stream
// values other than 0 and 1 give empty brackets.
std::string CNvdDecodeTourDlg::SourceText(const DecodeTourEntry& entry) const {
  const std::string stream = entry.subStream == 0 ? Tr(t::kMajor) : entry.subStream == 1 ? Tr(t::kAccessory) : "";
  const std::string address = FieldText(entry.ip);
  const DeviceInfo device = directory_.FindDeviceByAddress(address, static_cast<uint16_t>(entry.port));
  if (device.id != 0) {
    std::string name;
    // Entries count channels from 1 but the device's array from 0, so entry channel 5 reads
    // channels[4]. The range check keeps a number from the decoder inside the array; outside it
    // the name stays empty.
    const int channel = entry.channel - 1;
    if (channel >= 0 && channel < kMaxDeviceChannels) name = FieldText(device.channels[channel].name);
    return "[" + FieldText(device.title) + "][" + name + "][" + stream + "]";
  }
  return "[" + address + "][" + Tr(t::kChannel) + std::to_string(entry.channel) + "][" + stream + "]";
}

// Switches the page to another decoder and loads its first channel. Unsaved edits are discarded
// without a question.
void CNvdDecodeTourDlg::ShowDecoder(int decoderId) {
  const NvdDeviceInfo decoder = decoders_.GetDevice(decoderId);
  saved_ = false;
  // Makes replies still under way for the previous decoder stale, so they can neither fill this
  // list nor raise a message.
  ++generation_;
  ++busy_;
  auto* channels = Item<QComboBox>(kChannelList);
  {
    // Clearing and refilling the box would otherwise report a selection change and run
    // OnChannelChanged while the entries are half reset. The first channel is loaded explicitly at
    // the end instead.
    const QSignalBlocker quiet(channels);
    const bool usable = decoderId != 0 && decoder.id != 0 && decoder.loggedIn == 1;
    EnableEditing(usable);
    channelIndex_ = 0;
    for (const int id : {kCancelEdit, kUpdate, kDelete, kDeleteAll}) EnableItem(id, false);
    EntryList()->DeleteAllItems();
    loaded_.clear();
    working_.clear();
    checkedCount_ = 0;
    SetItemText(kDecoderTitle, FieldText(decoder.title));
    channels->clear();
    const int count = decoderId != 0 ? std::clamp(decoder.DecodeChannelCount(), 0, kNvdDecodeChannels) : 0;
    for (int i = 1; i <= count; ++i) channels->addItem(QString::number(i));
    decoderId_ = decoderId;
    if (channels->count() > 0) channels->setCurrentIndex(0);
  }
  --busy_;
  ResetFields();
  if (channels->count() > 0) LoadDecodeTour(0);
}

// Empties the list and asks the decoder for one channel's tour. Returns -3 when the index names no
// channel; 0 means only that the request was posted, as the rows appear later, when the reply
// arrives.
int CNvdDecodeTourDlg::LoadDecodeTour(int index) {
  ++busy_;
  loaded_.clear();
  working_.clear();
  checkedCount_ = 0;
  EntryList()->DeleteAllItems();
  --busy_;
  ResetFields();
  const int channel = ChannelOf(index);
  if (channel < 0) return -3;
  const std::string channelText = std::to_string(channel + 1);
  CNvdManager& decoders = decoders_;
  const int decoderId = decoderId_;
  const uint64_t generation = generation_;
  // The posted work captures the manager and plain values, not the dialog, so it touches no
  // control. A null block stands for a failed read and leaves the list empty.
  calls_.Post(
      [&decoders, decoderId, channel]() -> std::shared_ptr<DecodeChannelBlock> {
        auto block = std::make_shared<DecodeChannelBlock>();
        std::memset(block.get(), 0, sizeof *block);
        if (decoders.GetConfig(decoderId, channel, *block, kWaitMs) != 0) return nullptr;
        return block;
      },
      this, [this, generation, index, channelText](std::shared_ptr<DecodeChannelBlock> block) {
        // The operator may have moved to another decoder or channel while the call was under way;
        // such a reply must not fill the list now shown.
        if (generation != generation_ || index != channelIndex_ || !block) return;
        ++busy_;
        ui::ReportListView* list = EntryList();
        // The count comes from the decoder, so it is limited to the block's array: -1 becomes 0,
        // and anything above kMaxEntries becomes kMaxEntries.
        const int count = std::clamp(block->entryCount, 0, DecodeChannelBlock::kMaxEntries);
        if (count > 0) EnableItem(kDeleteAll, true);
        for (int i = 0; i < count; ++i) {
          const DecodeTourEntry& entry = block->entries[i];
          const int row = list->InsertItem(list->GetItemCount(), std::to_string(i + 1));
          list->SetItemText(row, 1, channelText);
          list->SetItemText(row, 2, SourceText(entry));
          list->SetItemText(row, 3, std::to_string(entry.timeSpan));
          list->SetCheck(row, false);
          // Both copies start equal. Later edits touch only working_, so OnChannelChanged can find
          // changes by comparing the two.
          loaded_.push_back(entry);
          working_.push_back(entry);
        }
        --busy_;
      });
  return 0;
}

// Takes a source chosen outside this page and makes it the entry in hand; it joins the list only
// through OnAdd or OnUpdate. The key holds the device id times 10000 plus a channel part, so 30005
// means device 3.
void CNvdDecodeTourDlg::OnSourceChannel(int channelKey) {
  if (channelKey <= 10000) return;
  const DeviceInfo device = directory_.GetDevice(channelKey / 10000);
  if (device.id == 0 || directory_.IsDeviceTypeShown(FieldText(device.type)) == 0) return;
  const ChannelInfo channel = directory_.GetChannelInfo(channelKey);
  if (channel.key == 0) return;
  streamValue_ = streamText_ == Tr(t::kAccessory) ? 1 : 0;
  DecodeTourEntry entry{};
  std::memset(&entry, 0, sizeof entry);
  const std::string address = FieldText(device.ip);
  const std::string user = FieldText(device.user);
  const std::string password = FieldText(device.password);
  // An address or login that does not fit the entry is refused rather than cut.
  if (!PutText(entry.ip, address.data(), address.size()) || !PutText(entry.user, user.data(), user.size()) ||
      !PutText(entry.password, password.data(), password.size())) {
    Message(t::kSourceTooLong);
    return;
  }
  entry.port = device.port;
  // The entry counts channels from 1: key 30005 leaves 5 after the remainder and is stored as
  // channel 6.
  entry.channel = channel.key % 1000 + 1;
  entry.subStream = streamValue_;
  current_ = entry;
  SetItemText(kVideoChannel, "[" + FieldText(device.title) + "][" + FieldText(channel.name) + "][" + streamText_ + "]");
}

// Returns the stay time, or -1 after telling the operator that it is not a number within the
// allowed range. Callers stop on a negative value before changing anything.
int CNvdDecodeTourDlg::TakeStayTime() {
  bool ok = false;
  const int stay = GetDlgItemInt(kStayTime, &ok);
  if (!ok || stay < kMinStay || stay > kMaxStay) {
    Message(t::kStayTimeRange);
    return -1;
  }
  return stay;
}

// Appends the entry in hand as a new last row. All checks come before the first change, so a
// refusal leaves both the list and working_ as they were.
void CNvdDecodeTourDlg::OnAdd() {
  const int stay = TakeStayTime();
  if (stay < 0) return;
  if (GetItemText(kVideoChannel).empty()) {
    Message(t::kVideoChannelEmpty);
    return;
  }
  ui::ReportListView* list = EntryList();
  const int rows = list->GetItemCount();
  if (rows >= kMaxRows) {
    Message(t::kBeyond32);
    return;
  }
  // The decoder takes no more entries than it says it holds.
  const int capacity = decoders_.GetDevice(decoderId_).TourCapacity();
  // A capacity of zero or less sets no limit here, which leaves kMaxRows as the only one.
  if (capacity > 0 && rows >= capacity) {
    Message(t::kBeyondCapacity);
    return;
  }
  ++busy_;
  const int row = list->InsertItem(rows, std::to_string(rows + 1));
  list->SetItemText(row, 1, GetItemText(kChannelList));
  list->SetItemText(row, 2, GetItemText(kVideoChannel));
  list->SetItemText(row, 3, std::to_string(stay));
  list->SetCheck(row, false);
  --busy_;
  // The stay time is filled in only now, because the source was chosen without it. The push must
  // match the row just inserted, or later rows and entries would drift apart.
  current_.timeSpan = stay;
  working_.push_back(current_);
  EnableItem(kDeleteAll, true);
  ResetFields();
}

// Replaces the clicked row's entry with the one in hand. The row is the one remembered in
// clickedRow_, which must still lie inside working_; the list's selection mark only confirms that
// something is selected.
void CNvdDecodeTourDlg::OnUpdate() {
  const int stay = TakeStayTime();
  if (stay < 0) return;
  ui::ReportListView* list = EntryList();
  if (list->GetItemCount() == 0) {
    Message(t::kListEmpty);
    return;
  }
  const int row = list->GetSelectionMark();
  if (row < 0 || clickedRow_ < 0 || clickedRow_ >= static_cast<int>(working_.size())) {
    Message(t::kSelectItemFirst);
    return;
  }
  if (GetItemText(kVideoChannel).empty()) {
    Message(t::kVideoChannelEmpty);
    return;
  }
  current_.subStream = streamValue_;
  current_.timeSpan = stay;
  working_[clickedRow_] = current_;
  ++busy_;
  list->SetItemText(clickedRow_, 1, GetItemText(kChannelList));
  list->SetItemText(clickedRow_, 2, SourceText(current_));
  list->SetItemText(clickedRow_, 3, std::to_string(stay));
  --busy_;
  ResetFields();
}

void CNvdDecodeTourDlg::RecountChecked() {
  ui::ReportListView* list = EntryList();
  checkedCount_ = 0;
  for (int row = 0; row < list->GetItemCount(); ++row) checkedCount_ += list->GetCheck(row) ? 1 : 0;
}

// Makes the numbers run from 1 without gaps again: after the second of three rows is deleted, 1
// and 3 become 1 and 2.
void CNvdDecodeTourDlg::Renumber() {
  ui::ReportListView* list = EntryList();
  ++busy_;
  for (int row = 0; row < list->GetItemCount(); ++row) list->SetItemText(row, 0, std::to_string(row + 1));
  --busy_;
}

// Removes the ticked rows, not the selected one, after a confirmation. The decoder keeps its tour
// until the list is saved.
void CNvdDecodeTourDlg::OnDelete() {
  ui::ReportListView* list = EntryList();
  if (list->GetItemCount() == 0) {
    Message(t::kListEmpty);
    return;
  }
  RecountChecked();
  if (checkedCount_ == 0) {
    Message(t::kCheckItemFirst);
    return;
  }
  if (ShowMessage(Tr(t::kDeleteOne), platform::MB_OKCANCEL | platform::MB_ICONQUESTION) != platform::IDOK) return;
  ++busy_;
  bool removed = false;
  // Goes from the last row up so that a removal does not shift rows still to be visited. With rows
  // 1 and 3 ticked, deleting 1 first would move the other to position 2.
  for (int row = list->GetItemCount() - 1; row >= 0; --row) {
    if (!list->GetCheck(row)) continue;
    list->DeleteItem(row);
    if (row < static_cast<int>(working_.size())) working_.erase(working_.begin() + row);
    removed = true;
  }
  --busy_;
  if (removed) Renumber();
  checkedCount_ = 0;
  ResetFields();
}

void CNvdDecodeTourDlg::OnDeleteAll() {
  ui::ReportListView* list = EntryList();
  if (list->GetItemCount() == 0) {
    Message(t::kListEmpty);
    return;
  }
  if (ShowMessage(Tr(t::kDeleteEvery), platform::MB_YESNO | platform::MB_ICONQUESTION) == platform::IDYES) {
    ++busy_;
    list->DeleteAllItems();
    --busy_;
    working_.clear();
  }
  // Reached whatever the answer was, so an edit in progress is dropped even when the rows are
  // kept.
  checkedCount_ = 0;
  ResetFields();
}

void CNvdDecodeTourDlg::OnCancelEdit() { ResetFields(); }

// Brings a row into the input fields for editing. current_ is a copy, so the list entry stays
// unchanged until OnUpdate writes it back.
void CNvdDecodeTourDlg::OnRowClicked(int row) {
  ui::ReportListView* list = EntryList();
  if (row < 0 || row >= list->GetItemCount() || row >= static_cast<int>(working_.size())) return;
  EnableItem(kUpdate, true);
  EnableItem(kCancelEdit, true);
  if (auto* channels = Item<QComboBox>(kChannelList)) {
    const int index = channels->findText(QString::fromStdString(list->GetItemText(row, 1)));
    if (index >= 0) {
      // Showing the row's channel must not count as the operator choosing one, which could ask
      // about saving and reload the list.
      const QSignalBlocker quiet(channels);
      channels->setCurrentIndex(index);
    }
  }
  SetItemText(kVideoChannel, list->GetItemText(row, 2));
  SetItemText(kStayTime, list->GetItemText(row, 3));
  clickedRow_ = row;
  current_ = working_[row];
}

// Sends the working entries to the decoder as one block, replacing the channel's whole tour. An
// empty list sends a count of zero.
void CNvdDecodeTourDlg::SaveChannel(int channel) {
  if (channel < 0) return;
  auto block = std::make_shared<DecodeChannelBlock>();
  std::memset(block.get(), 0, sizeof *block);
  // Entries past the block's array are left out, so the copy below cannot run over its end; unused
  // slots stay zero.
  const int count = std::min(static_cast<int>(working_.size()), DecodeChannelBlock::kMaxEntries);
  block->entryCount = count;
  std::copy(working_.begin(), working_.begin() + count, block->entries);
  CNvdManager& decoders = decoders_;
  const int decoderId = decoderId_;
  const uint64_t generation = generation_;
  // The block is a copy held by shared pointer, so working_ may be cleared or reloaded for another
  // channel while the save is still under way.
  calls_.Post([&decoders, decoderId, channel, block] { return decoders.SetConfig(decoderId, channel, *block, kWaitMs); },
              this, [this, generation](int result) {
                // A refused tour is said: the decoder still holds the one it had.
                if (generation == generation_ && result != 0) Message(t::kSaveFailed);
              });
}

void CNvdDecodeTourDlg::SaveDecodeTour() {
  saved_ = true;
  const NvdDeviceInfo decoder = decoders_.GetDevice(decoderId_);
  if (decoder.id == 0 || decoder.id != decoderId_) return;
  // Uses channelIndex_ rather than the box's selection: when a channel change triggers the save,
  // the box already shows the new channel but the entries belong to the old one.
  SaveChannel(ChannelOf(channelIndex_));
}

// Offers to save changed entries before another channel's tour replaces them. A negative index,
// meaning no selection, is ignored.
void CNvdDecodeTourDlg::OnChannelChanged(int index) {
  if (index < 0) return;
  if (index != channelIndex_ && !saved_) {
    // Different sizes already prove a change. With equal sizes the entries are compared by
    // position, which also keeps loaded_[i] within range.
    if (working_.size() != loaded_.size()) {
      if (ShowMessage(Tr(t::kChangedSave), platform::MB_OKCANCEL | platform::MB_ICONQUESTION) == platform::IDOK) {
        SaveDecodeTour();
      }
    } else {
      for (size_t i = 0; i < working_.size(); ++i) {
        if (SameEntry(working_[i], loaded_[i])) continue;
        if (ShowMessage(Tr(t::kChangedSave), platform::MB_OKCANCEL | platform::MB_ICONQUESTION) == platform::IDOK) {
          SaveDecodeTour();
          break;
        }
      }
    }
  }
  const bool load = index != channelIndex_;
  // Must follow the save above, which takes its target channel from the old value, and precede the
  // load, whose reply is accepted only for the current index.
  channelIndex_ = index;
  saved_ = false;
  if (load) LoadDecodeTour(index);
}

// Sends a tour action for the channel selected in the box. The call carries no entries, so unsaved
// edits are not part of it. Only a start needs rows in the list; the other actions go through with
// an empty one.
void CNvdDecodeTourDlg::OnControl(Action action) {
  if (action == kActionStart && EntryList()->GetItemCount() == 0) {
    Message(t::kNoVideoChannel);
    return;
  }
  const int channel = ChannelOf(GetCurSel(kChannelList));
  if (channel < 0) return;
  CNvdManager& decoders = decoders_;
  const int decoderId = decoderId_;
  const uint64_t generation = generation_;
  calls_.Post(
      [&decoders, decoderId, channel, action] { return decoders.ControlDecodeTour(decoderId, channel, action, kWaitMs); },
      this, [this, generation](int result) {
        if (generation == generation_ && result != 0) Message(t::kOperationFail);
      });
}

// Routes control notifications: a new selection in the channel box is handled first, and after
// that only button clicks count.
void CNvdDecodeTourDlg::OnCommand(int id, int code) {
  if (id == kChannelList && code == kSelChange) {
    OnChannelChanged(GetCurSel(kChannelList));
    return;
  }
  if (code != kClicked) return;
  switch (id) {
    case kAdd: OnAdd(); break;
    case kUpdate: OnUpdate(); break;
    case kCancelEdit: OnCancelEdit(); break;
    case kDelete: OnDelete(); break;
    case kDeleteAll: OnDeleteAll(); break;
    case kSave: SaveDecodeTour(); break;
    case kPause: OnControl(kActionPause); break;
    case kResume: OnControl(kActionResume); break;
    case kStop: OnControl(kActionStop); break;
    case kStart: OnControl(kActionStart); break;
    default: break;
  }
}

}  // namespace tavix
