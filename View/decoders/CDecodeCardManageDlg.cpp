/*
 * Lets the user tie each client window to a display channel of the decode card, with its area
 * mode, decode channels, margins, brightness and VGA or TV output. FillWindowList reads the stored
 * outputs into bindings_, and choosing a window first saves the controls into the binding of the
 * window being left, then loads the new one. Changes to margins, brightness and output mode can
 * also go to the card at once, and before_ remembers what each changed display channel showed.
 * OnOK writes all bindings to the store, while OnCancel puts the stored or remembered values back
 * on the card.
 */
#include "View/decoders/CDecodeCardManageDlg.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QSlider>
#include <algorithm>
#include <cstdio>

#include "View/decoders/CUpDownButtons.h"
#include "View/decoders/DecodeCardTexts.h"
#include "config/CClientConfig.h"
#include "core/IDecodeCardCore.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/MessageBox.h"
#include "ui/base/CInitLanguage.h"
#include "ui/kit/ReportListView.h"

namespace tavix {
namespace {

using C = CDecodeCardManageDlg;
using ui::CtrlKind;
using ui::CtrlStyle;
namespace t = decode_card_texts;

// The window counts that are accepted; FillWindowList turns a count outside this table into 4.
constexpr int kSplitCounts[] = {1, 4, 6, 7, 8, 9, 13, 16, 20, 25, 36, 49, 64, 81, 100, 121, 144};
// Its length bounds the picture index in ShowModePicture. The order matches the one in which
// FillAreaModes adds its items, so positions 0 to 3 stand for 1, 4, 9 and 16 areas.
constexpr int kAreaCounts[] = {1, 4, 9, 16};
constexpr int kDefaultBrightness = 125;

struct Column {
  const char* heading;
  int format;
  int width;
};
constexpr Column kColumns[] = {{t::kSerial, ui::ReportListView::kFormatCenter, 50},
                               {t::kDecoderInfo, ui::ReportListView::kFormatLeft, 200}};

// Positions and sizes are in dialog units. The four margin fields are read-only, so a margin
// changes only through the up-down buttons and StepMargin's limits.
ui::DialogTemplate ManageTemplate() {
  ui::DialogTemplate d;
  d.caption = "DecCard Config";
  d.cx = 400;
  d.cy = 290;
  auto& c = d.controls;
  constexpr uint32_t kList = CtrlStyle::NoTranslate;
  constexpr uint32_t kField = CtrlStyle::ReadOnly | CtrlStyle::Number | CtrlStyle::NoTranslate;
  c.push_back({0, CtrlKind::Static, t::kWindowIndex, 10, 28, 66, 8, 0});
  c.push_back({C::kWindowList, CtrlKind::ComboDropList, "", 78, 26, 118, 140, kList});
  c.push_back({0, CtrlKind::Static, t::kDisplayChannel, 10, 48, 66, 8, 0});
  c.push_back({C::kDisplayChannel, CtrlKind::ComboDropList, "", 78, 46, 118, 100, kList});
  c.push_back({0, CtrlKind::Static, t::kAreaMode, 10, 68, 66, 8, 0});
  c.push_back({C::kAreaMode, CtrlKind::ComboDropList, "", 78, 66, 118, 80, kList});
  c.push_back({C::kAssociate, CtrlKind::CheckBox, t::kAssociate, 10, 87, 64, 10, 0});
  c.push_back({C::kVga, CtrlKind::RadioButton, t::kVga, 78, 87, 40, 10, CtrlStyle::GroupStart});
  c.push_back({C::kTv, CtrlKind::RadioButton, t::kTv, 122, 87, 40, 10, 0});
  c.push_back({C::kDecoderList, CtrlKind::ReportList, "", 10, 104, 186, 170, 0});

  // The TV picture: the area mode inside a frame, its four margins around it.
  c.push_back({0, CtrlKind::GroupBox, "", 246, 44, 108, 100, CtrlStyle::NoTranslate});
  c.push_back({C::kModePicture, CtrlKind::Picture, "", 260, 64, 80, 60, 0});
  c.push_back({C::kTopField, CtrlKind::Edit, "0", 283, 26, 28, 12, kField});
  c.push_back({C::kBottomField, CtrlKind::Edit, "0", 283, 148, 28, 12, kField});
  c.push_back({C::kLeftField, CtrlKind::Edit, "0", 208, 88, 30, 12, kField});
  c.push_back({C::kRightField, CtrlKind::Edit, "0", 362, 88, 30, 12, kField});

  c.push_back({0, CtrlKind::Static, t::kBrightness, 208, 182, 52, 8, 0});
  c.push_back({C::kBrightness, CtrlKind::Slider, "", 264, 179, 128, 14, 0});
  c.push_back({C::kStreamMode, CtrlKind::ComboDropList, "", 208, 200, 60, 60, CtrlStyle::Hidden | kList});
  c.push_back({C::kOk, CtrlKind::PushButton, t::kOk, 286, 260, 50, 14, 0});
  c.push_back({C::kCancel, CtrlKind::PushButton, t::kCancel, 342, 260, 50, 14, 0});
  return d;
}

// Where each up-down control sits (dialog units) and which way it points.
struct Spin {
  int id;
  int x, y, cx, cy;
  Qt::Orientation orientation;
};
// The vertical pairs stand to the right of their field (283 + 28 = 311, buttons at 312), the
// horizontal ones below theirs (88 + 12 = 100, buttons at 102). A field moved in the template
// needs its entry here moved too.
constexpr Spin kSpins[] = {{C::kTopSpin, 312, 26, 10, 12, Qt::Vertical},
                           {C::kBottomSpin, 312, 148, 10, 12, Qt::Vertical},
                           {C::kLeftSpin, 208, 102, 30, 10, Qt::Horizontal},
                           {C::kRightSpin, 362, 102, 30, 10, Qt::Horizontal}};

// Pads to at least two digits: 7 gives "07", 144 stays "144".
std::string TwoDigits(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d", value);
  return text;
}

// "%s %02d" with a name and a number. The format may come from the language file: it is
// never handed to printf, only its first "%s" and "%02d" are filled; a format without both
// gives the English one.
std::string NameAndNumber(const std::string& format, const std::string& name, int number) {
  const size_t s = format.find("%s");
  const size_t d = format.find("%02d");
  // kItemFormat must hold both marks itself, or this call would not end.
  if (s == std::string::npos || d == std::string::npos) return NameAndNumber(t::kItemFormat, name, number);
  std::string out = format;
  // The later mark is filled first, so the position found for the earlier one stays right. "%s
  // %02d" with "Window" and 3 becomes "%s 03", then "Window 03".
  if (s < d) {
    out.replace(d, 4, TwoDigits(number));
    out.replace(s, 2, name);
  } else {
    out.replace(s, 2, name);
    out.replace(d, 4, TwoDigits(number));
  }
  return out;
}

// Right and bottom are edge positions measured from the same origin as left and top, not distances
// from the far side. The picture must keep at least the minimum width and height.
bool ValidMargins(int left, int top, int right, int bottom) {
  return left >= 0 && right <= C::kMaxRight && left + C::kMinWidth <= right && top >= 0 && bottom <= C::kMaxBottom &&
         top + C::kMinHeight <= bottom;
}

// Gives the number attached to the chosen item rather than its position, because positions shift
// when LoadWindowBinding removes items. -1 stands for no combo, no choice or data that is no
// number.
int ComboData(const QComboBox* combo) {
  if (!combo || combo->currentIndex() < 0) return -1;
  bool ok = false;
  const int value = combo->currentData().toInt(&ok);
  return ok ? value : -1;
}

}  // namespace

// Sets up the controls and leaves the dialog hidden; the window, display channel and area lists
// stay empty until FillWindowList runs.
CDecodeCardManageDlg::CDecodeCardManageDlg(IDecodeCardCore& core, CClientConfig& config, QWidget* parent)
    : CSkinDialog(ManageTemplate(), parent), core_(core), config_(config), windowCount_(core.WindowCount()) {
  setObjectName(QStringLiteral("CDecodeCardManageDlg"));
  setProperty("tavixTemplateId", kTemplateId);
  title_ = Tr(config_.DecCardManage.Title.Text.empty() ? "DecCard Config" : config_.DecCardManage.Title.Text);
  setWindowTitle(QString::fromStdString(title_));
  // slots_ holds the decode channels of the display channel shown, in list order; -1 marks an
  // unused place.
  slots_.fill(-1);

  const ui::DluBase base = ui::DluBaseOf(font());
  for (const Spin& spin : kSpins) {
    // Pairs each up-down control with its field. The callback carries the field id, from which
    // StepMargin knows the margin to move.
    const int field = spin.id == kTopSpin      ? kTopField
                      : spin.id == kBottomSpin ? kBottomField
                      : spin.id == kLeftSpin   ? kLeftField
                                               : kRightField;
    auto* buttons = new CUpDownButtons(spin.orientation, [this, field](int step) { StepMargin(field, step); }, this);
    TagControl(buttons, spin.id);
    buttons->setGeometry(ui::DluToPixels(base, spin.x, spin.y, spin.cx, spin.cy));
  }
  if (auto* slider = Item<QSlider>(kBrightness)) {
    slider->setRange(0, 255);
    slider->setValue(kDefaultBrightness);
    // Reacting to the release sends one value to the card per drag. Setting the slider from code
    // does not raise this signal, so loading a binding changes nothing on the card.
    QObject::connect(slider, &QSlider::sliderReleased, this, [this] { OnBrightnessReleased(); });
  }
  if (ui::ReportListView* list = DecoderList()) {
    for (size_t i = 0; i < std::size(kColumns); ++i) {
      list->InsertColumn(static_cast<int>(i), Tr(kColumns[i].heading), kColumns[i].format, kColumns[i].width);
    }
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
  }
  if (auto* picture = Item<QLabel>(kModePicture)) picture->setAlignment(Qt::AlignCenter);

  BindSkinCentred(skin_, config_.DecCardManage.MainSettings);
  skin_.title.SetText(title_);
  SetDraggable(true);
  SetDragMargins(30, 10, 10, 10);
  // The output buttons appear only once a display channel is chosen.
  ShowItem(kVga, false);
  ShowItem(kTv, false);
  hide();
}

CDecodeCardManageDlg::~CDecodeCardManageDlg() = default;

ui::ReportListView* CDecodeCardManageDlg::DecoderList() const { return Item<ui::ReportListView>(kDecoderList); }

void CDecodeCardManageDlg::OnCommand(int id, int code) {
  // List changes and button clicks share this entry and are told apart by the code. A repeated
  // choice of the current window does no harm, since OnWindowIndex ignores it.
  if (code == kSelChange) {
    if (id == kWindowList) OnWindowIndex();
    if (id == kAreaMode) OnAreaMode();
    if (id == kDisplayChannel) OnDisplayChannel();
    return;
  }
  if (code != kClicked) return;
  switch (id) {
    case kAssociate: OnAssociate(); break;
    case kVga: OnVGA(); break;
    case kTv: OnTV(); break;
    case kOk: OnOK(); break;
    case kCancel:
    case kClose: OnCancel(); break;
    case kMinimize: OnMinimize(); break;
    default: break;
  }
}

// ---- filling ----

void CDecodeCardManageDlg::FillWindowList() {
  // With no current window, the OnWindowIndex call at the end takes window 0 as a new choice, and
  // SaveWindowBinding refuses -1, so old control values do not land in the fresh bindings.
  currentWindow_ = -1;
  int n = std::min(core_.WindowCount(), windowCount_);
  // A configured count replaces the core's, but neither may exceed windowCount_: 16 configured
  // with a limit of 9 gives 9, while 12 within a limit of 16 is not in the table and gives 4. The
  // result becomes the limit for the next fill.
  if (config_.Tavix_WndType != -1) n = std::min(config_.Tavix_WndType, windowCount_);
  if (std::find(std::begin(kSplitCounts), std::end(kSplitCounts), n) == std::end(kSplitCounts)) n = 4;
  windowCount_ = n;

  if (auto* windows = Item<QComboBox>(kWindowList)) {
    windows->clear();
    const std::string name = Tr(t::kWindow);
    for (int i = 0; i < n; ++i) windows->addItem(QString::fromStdString(NameAndNumber(t::kItemFormat, name, i + 1)), i);
  }
  std::vector<VdcOutputEntry> stored;
  core_.VdcOutputs().GetOutputs(-1, stored);
  std::vector<bool> used(stored.size(), false);
  bindings_.clear();
  for (int i = 0; i < n; ++i) {
    // A window without a stored output gets a default entry carrying just its index. With several
    // stored for one window, the first is taken.
    VdcOutputEntry entry;
    entry.windowIndex = i;
    for (size_t k = 0; k < stored.size(); ++k) {
      if (!used[k] && stored[k].windowIndex == i) {
        entry = stored[k];
        used[k] = true;
        break;
      }
    }
    bindings_[i] = entry;
  }

  displayCount_ = 0;
  decodeTotal_ = 0;
  core_.GetDecodeCardInfo(displayCount_, decodeTotal_);
  displays_.clear();
  for (int index = 0; index < displayCount_; ++index) {
    DisplayChannelInfo info;
    // A display channel the core cannot describe is left out, and so is not offered in the list.
    if (core_.GetDisplayChannel(index, info) == 0) displays_[index] = info;
  }
  slots_.fill(-1);
  SetCurSel(kWindowList, 0);
  OnWindowIndex();
}

void CDecodeCardManageDlg::FillDisplayChannelList() {
  auto* combo = Item<QComboBox>(kDisplayChannel);
  if (!combo) return;
  combo->clear();
  const std::string format = Tr(t::kItemFormat);
  const std::string name = Tr(t::kPlayChannel);
  for (const auto& [index, info] : displays_) {
    // The text counts from 1, the attached data is the index from 0.
    combo->addItem(QString::fromStdString(NameAndNumber(format, name, index + 1)), index);
  }
}

void CDecodeCardManageDlg::FillAreaModes(int displayChannel) {
  auto* combo = Item<QComboBox>(kAreaMode);
  if (!combo) return;
  combo->clear();
  // One area is offered even without a known display channel, so FillAreaModes(-1) resets the list
  // to this single item.
  combo->addItem(QStringLiteral("1"), 1);
  const auto it = displays_.find(displayChannel);
  if (it == displays_.end()) return;
  if (it->second.regionCount > 1) combo->addItem(QStringLiteral("4"), 4);
  // Nine and sixteen areas need more than one region and also bit 0 of the setting. They come
  // after 4, which keeps list positions in line with the mode pictures.
  if (it->second.regionCount > 1 && (config_.Tavix_SpecialEnable & 1) != 0) {
    combo->addItem(QStringLiteral("9"), 9);
    combo->addItem(QStringLiteral("16"), 16);
  }
}

std::vector<int> CDecodeCardManageDlg::DecodeChannelsOf(int displayChannel) const {
  std::vector<int> channels;
  const auto it = displays_.find(displayChannel);
  if (it == displays_.end()) return channels;
  const DisplayChannelInfo& info = it->second;
  // The region count is limited to the size of the array before it is used as a bound. Four
  // regions holding 0, 1, -1 and 9 on a card with 8 decode channels give 0 and 1.
  const int regions = std::clamp(info.regionCount, 0, static_cast<int>(info.decodeChannel.size()));
  for (int k = 0; k < regions; ++k) {
    const int channel = info.decodeChannel[static_cast<size_t>(k)];
    if (channel >= 0 && channel < std::max(decodeTotal_, 0)) channels.push_back(channel);
  }
  return channels;
}

int CDecodeCardManageDlg::SelectedDisplayChannel() const { return ComboData(Item<QComboBox>(kDisplayChannel)); }

int CDecodeCardManageDlg::SelectedAreaCount() const { return ComboData(Item<QComboBox>(kAreaMode)); }

bool CDecodeCardManageDlg::Associated() const { return IsDlgButtonChecked(kAssociate) == 1; }

// ---- a window and its binding ----

void CDecodeCardManageDlg::OnWindowIndex() {
  const int chosen = ComboData(Item<QComboBox>(kWindowList));
  if (chosen < 0 || chosen == currentWindow_) return;
  // Refilling this list before saving loses nothing: SaveWindowBinding takes the display channel
  // from the binding, and the area list, decoder rows and margins still show the window being
  // left.
  FillDisplayChannelList();
  SaveWindowBinding(currentWindow_);
  currentWindow_ = chosen;
  if (LoadWindowBinding(chosen)) {
    OnAreaMode();
  } else {
    // An unbound window shows the defaults of the first display channel still on offer.
    OnDisplayChannel();
  }
}

bool CDecodeCardManageDlg::LoadWindowBinding(int window) {
  // Begins with the single-area list, which remains if no bound display channel is found below.
  FillAreaModes(-1);
  bool associated = false;
  const VdcOutputEntry& binding = bindings_[window];

  // A display channel serves one window: those another window holds are not offered,
  // unless this window holds the same one.
  if (auto* combo = Item<QComboBox>(kDisplayChannel)) {
    for (const auto& [other, entry] : bindings_) {
      if (other == window || entry.displayChannel < 0 || entry.displayChannel == binding.displayChannel) continue;
      const int at = combo->findData(entry.displayChannel);
      if (at >= 0) combo->removeItem(at);
    }
  }
  auto* displays = Item<QComboBox>(kDisplayChannel);
  // -1 when the window is unbound or its display channel is not in the list; both cases are shown
  // as not associated.
  const int at = displays && binding.displayChannel >= 0 ? displays->findData(binding.displayChannel) : -1;
  if (at >= 0) {
    SetCurSel(kDisplayChannel, at);
    associated = true;
    const int dc = binding.displayChannel;
    FillAreaModes(dc);
    // A stored area mode that this display channel does not offer falls back to the first item,
    // one area.
    if (auto* areas = Item<QComboBox>(kAreaMode)) SetCurSel(kAreaMode, std::max(areas->findData(binding.areaType), 0));
    // The stored decode channels first, in their order (only the display channel's own,
    // each once), then the display channel's others in ascending order.
    const std::vector<int> own = DecodeChannelsOf(dc);
    std::vector<int> ordered;
    // Stored channels 5, 2, 9 with own channels 2, 3, 5 give 5, 2, 3: the 9 is not the display
    // channel's and is dropped, the 3 is added at the end.
    for (const int32_t channel : binding.decodeChannel) {
      if (channel >= 0 && std::find(own.begin(), own.end(), channel) != own.end() &&
          std::find(ordered.begin(), ordered.end(), channel) == ordered.end()) {
        ordered.push_back(channel);
      }
    }
    for (const int channel : own) {
      if (std::find(ordered.begin(), ordered.end(), channel) == ordered.end()) ordered.push_back(channel);
    }
    slots_.fill(-1);
    for (size_t k = 0; k < ordered.size() && k < slots_.size(); ++k) slots_[k] = ordered[k];
    // Every stored value other than VGA counts as TV. This sets the controls only and sends
    // nothing to the card.
    SelectOutputMode(binding.vgaOutputPc == kOutputVga ? kOutputVga : kOutputTv);
    ShowItem(kVga, true);
    ShowItem(kTv, true);
  } else {
    ShowItem(kVga, false);
    ShowItem(kTv, false);
  }

  // Margins that no TV picture can have (a hand-edited file) give the display channel's own.
  if (ValidMargins(binding.left, binding.top, binding.right, binding.bottom) || !associated) {
    SetMargins(binding.left, binding.top, binding.right, binding.bottom);
  } else {
    const DisplayChannelInfo& info = displays_[binding.displayChannel];
    SetMargins(info.marginLeft, info.marginTop, info.marginRight, info.marginBottom);
  }
  // Remembers the brightness on show apart from the slider, because NoteLiveChange needs the value
  // from before a drag.
  shownBrightness_ = std::clamp(binding.brightness, 0, 255);
  if (auto* slider = Item<QSlider>(kBrightness)) slider->setValue(shownBrightness_);
  SetCurSel(kStreamMode, binding.streamMode);

  if (!associated) SetCurSel(kDisplayChannel, 0);
  if (associated) OnAreaMode();  // the decoder list the binding takes its channels from
  // Ticking the box from code is followed by an explicit OnAssociate, which writes the association
  // into the binding and locks or frees the display channel list.
  CheckDlgButton(kAssociate, associated ? 1 : 0);
  OnAssociate();
  return associated;
}

// Copies the controls into the window's binding; the display channel is already there, set by
// OnAssociate. False means no such window, and nothing is written.
bool CDecodeCardManageDlg::SaveWindowBinding(int window) {
  if (window < 0 || window >= windowCount_) return false;
  VdcOutputEntry& binding = bindings_[window];
  // A binding to a display channel this card lacks was never shown: it stays as stored.
  if (binding.displayChannel >= 0 && displays_.count(binding.displayChannel) == 0) return true;
  binding.windowIndex = window;
  binding.vgaOutputPc = static_cast<int8_t>(outputMode_);
  binding.top = Field(kTopField);
  binding.left = Field(kLeftField);
  binding.right = Field(kRightField);
  binding.bottom = Field(kBottomField);
  if (auto* slider = Item<QSlider>(kBrightness)) binding.brightness = slider->value();
  binding.streamMode = GetCurSel(kStreamMode);
  // An unbound window is stored with one area, whatever the list shows.
  binding.areaType = 1;
  const int areas = SelectedAreaCount();
  if (binding.displayChannel >= 0 && areas > 0) {
    binding.areaType = areas;
    ui::ReportListView* list = DecoderList();
    const int rows = list ? list->GetItemCount() : 0;
    for (int k = 0; k < static_cast<int>(binding.decodeChannel.size()); ++k) {
      // The rows on show become the decode channels in their order, and places beyond them are
      // cleared: rows 5, 2, 3 give 5, 2, 3, then -1.
      binding.decodeChannel[static_cast<size_t>(k)] = k < rows ? static_cast<int32_t>(list->GetItemData(k)) : -1;
    }
  }
  return true;
}

void CDecodeCardManageDlg::OnDisplayChannel() {
  // Shows the chosen display channel's own channels and margins with TV output, replacing what the
  // controls held. The binding itself is not touched here; it takes the display channel only when
  // the box is ticked.
  slots_.fill(-1);
  FillAreaModes(-1);
  const int dc = SelectedDisplayChannel();
  if (dc < 0) {
    ShowItem(kVga, false);
    ShowItem(kTv, false);
    // Without a display channel the margins span the whole picture.
    SetMargins(0, 0, kMaxRight, kMaxBottom);
  } else {
    FillAreaModes(dc);
    const std::vector<int> channels = DecodeChannelsOf(dc);
    for (size_t k = 0; k < channels.size() && k < slots_.size(); ++k) slots_[k] = channels[k];
    const DisplayChannelInfo& info = displays_[dc];
    SetMargins(info.marginLeft, info.marginTop, info.marginRight, info.marginBottom);
    SelectOutputMode(kOutputTv);
    ShowItem(kVga, true);
    ShowItem(kTv, true);
  }
  // The first item is one area, so the list starts with a single decoder until a larger mode is
  // chosen.
  SetCurSel(kAreaMode, 0);
  OnAreaMode();
}

// Lists the used slots up to the number of areas. Slots 5, 2, 3 in one-area mode give the single
// row "01" with decoder "06". slots_ is left alone, so a larger mode brings the other rows back;
// the binding takes the new rows when it is next saved.
void CDecodeCardManageDlg::OnAreaMode() {
  ui::ReportListView* list = DecoderList();
  if (list) list->DeleteAllItems();
  const int regions = std::max(SelectedAreaCount(), 1);
  int rows = 0;
  for (const int slot : slots_) {
    if (slot < 0 || rows >= regions || !list) continue;
    const int row = list->InsertItem(rows, TwoDigits(rows + 1));
    list->SetItemText(row, 1, Tr(t::kDecoder) + TwoDigits(slot + 1));
    // The row keeps the channel index from 0, which the bindings are read from, while its text
    // counts from 1.
    list->SetItemData(row, slot);
    ++rows;
  }
  ShowModePicture();
}

void CDecodeCardManageDlg::ShowModePicture() {
  const int position = GetCurSel(kAreaMode);
  const bool known = position >= 0 && position < static_cast<int>(std::size(kAreaCounts));
  // Without a usable position the picture for one area is shown.
  const size_t index = known ? static_cast<size_t>(position) : 0;
  const std::string& path = config_.VdcOutPutModePic[index];
  auto* picture = Item<QLabel>(kModePicture);
  if (!picture) return;
  const QPixmap pixmap(QString::fromStdString(path));
  // An image that cannot be loaded clears the old picture, so a wrong mode is not left on show.
  if (pixmap.isNull()) {
    picture->clear();
    modePicture_.clear();
    return;
  }
  picture->setPixmap(pixmap);
  modePicture_ = path;
}

// Brings the binding in step with the check box: ticked, it takes the display channel and the
// decoder rows; unticked, it loses both. Without a window or a display channel the box is unticked
// again and the binding stays as it is.
void CDecodeCardManageDlg::OnAssociate() {
  const int dc = SelectedDisplayChannel();
  if (currentWindow_ < 0 || dc < 0) {
    CheckDlgButton(kAssociate, 0);
    EnableItem(kDisplayChannel, true);
    return;
  }
  SetItemText(kAssociate, Tr(t::kAssociate));
  VdcOutputEntry& binding = bindings_[currentWindow_];
  const bool checked = Associated();
  // A binding to a display channel this card lacks is kept until another one is chosen.
  if (!checked && binding.displayChannel >= 0 && displays_.count(binding.displayChannel) == 0) {
    EnableItem(kDisplayChannel, true);
    return;
  }
  binding.displayChannel = -1;
  if (checked) {
    binding.displayChannel = dc;
    ui::ReportListView* list = DecoderList();
    const int rows = list ? list->GetItemCount() : 0;
    for (int k = 0; k < static_cast<int>(binding.decodeChannel.size()); ++k) {
      binding.decodeChannel[static_cast<size_t>(k)] = k < rows ? static_cast<int32_t>(list->GetItemData(k)) : -1;
    }
  } else {
    binding.decodeChannel.fill(-1);
  }
  // While associated, the display channel cannot be changed; the box must be unticked first, so
  // the list and the binding keep naming the same one.
  EnableItem(kDisplayChannel, !checked);
}

// ---- live changes ----

int CDecodeCardManageDlg::Field(int id) const { return GetDlgItemInt(id); }

// Writes the four fields only; sending the margins to the card is left to StepMargin and
// ApplyState.
void CDecodeCardManageDlg::SetMargins(int left, int top, int right, int bottom) {
  SetDlgItemInt(kLeftField, left);
  SetDlgItemInt(kTopField, top);
  SetDlgItemInt(kRightField, right);
  SetDlgItemInt(kBottomField, bottom);
}

// Moves one margin by the step. A step past its limit changes neither the fields nor the card:
// with top already at bottom - kMinHeight, a step of 1 is over the limit and the method returns.
void CDecodeCardManageDlg::StepMargin(int field, int step) {
  int left = Field(kLeftField);
  int top = Field(kTopField);
  int right = Field(kRightField);
  int bottom = Field(kBottomField);
  const auto within = [](int value, int low, int high) { return value >= low && value <= high; };
  switch (field) {
    case kTopField:
      if (!within(top + step, 0, std::min(kMaxBottom, bottom - kMinHeight))) return;
      top += step;
      break;
    case kBottomField:
      if (!within(bottom + step, top + kMinHeight, kMaxBottom)) return;
      bottom += step;
      break;
    case kLeftField:
      if (!within(left + step, 0, std::min(kMaxRight, right - kMinWidth))) return;
      left += step;
      break;
    case kRightField:
      if (!within(right + step, left + kMinWidth, kMaxRight)) return;
      right += step;
      break;
    default:
      return;
  }
  const int dc = SelectedDisplayChannel();
  // Without an association the step changes just the fields.
  const bool apply = currentWindow_ >= 0 && dc >= 0 && Associated();
  // Must come before SetMargins, because the state to remember is read from the fields.
  if (apply) NoteLiveChange(dc);
  SetMargins(left, top, right, bottom);
  if (!apply) return;
  // A refusal is logged, and the fields keep the new values.
  if (const int result = core_.SetTvMargin(dc, left, top, right, bottom); result != 0) {
    TAVIX_LOG_WARN("decode card: display channel " + std::to_string(dc) + " refused its margins, result " +
                   std::to_string(result));
  }
}

void CDecodeCardManageDlg::OnMarginTop(int step) { StepMargin(kTopField, step); }
void CDecodeCardManageDlg::OnMarginBottom(int step) { StepMargin(kBottomField, step); }
void CDecodeCardManageDlg::OnMarginLeft(int step) { StepMargin(kLeftField, step); }
void CDecodeCardManageDlg::OnMarginRight(int step) { StepMargin(kRightField, step); }

void CDecodeCardManageDlg::OnBrightnessReleased() {
  const int dc = SelectedDisplayChannel();
  // For a window that is not associated the slider moves without effect on the card; its value is
  // picked up when the binding is saved.
  if (currentWindow_ < 0 || dc < 0 || !Associated()) return;
  auto* slider = Item<QSlider>(kBrightness);
  if (!slider) return;
  // Called before shownBrightness_ is replaced, so that the remembered state holds the brightness
  // from before the drag.
  NoteLiveChange(dc);
  shownBrightness_ = slider->value();
  if (const int result = core_.SetDisplayBrightness(dc, slider->value()); result != 0) {
    TAVIX_LOG_WARN("decode card: display channel " + std::to_string(dc) + " refused its brightness, result " +
                   std::to_string(result));
  }
}

// Sets the mode and both radio buttons without calling the card, for use when a binding or display
// channel is loaded. A click by the user goes through ChangeOutputMode instead.
void CDecodeCardManageDlg::SelectOutputMode(int mode) {
  outputMode_ = mode;
  CheckDlgButton(kVga, mode == kOutputVga ? 1 : 0);
  CheckDlgButton(kTv, mode == kOutputVga ? 0 : 1);
}

// Unlike margins and brightness, the mode goes to the card as soon as a display channel is chosen,
// ticked or not. Choosing the current mode again does nothing.
void CDecodeCardManageDlg::ChangeOutputMode(int mode) {
  if (mode == outputMode_) return;
  const int dc = SelectedDisplayChannel();
  // Taken while outputMode_ still holds the old mode, which is what OnCancel needs.
  if (dc >= 0) NoteLiveChange(dc);
  outputMode_ = mode;
  if (dc < 0) return;
  if (const int result = core_.SetDisplayMode(dc, mode); result != 0) {
    TAVIX_LOG_WARN("decode card: display channel " + std::to_string(dc) + " refused output mode " +
                   std::to_string(mode) + ", result " + std::to_string(result));
  }
}

void CDecodeCardManageDlg::OnVGA() { ChangeOutputMode(kOutputVga); }
void CDecodeCardManageDlg::OnTV() { ChangeOutputMode(kOutputTv); }

void CDecodeCardManageDlg::OnMinimize() { showMinimized(); }

// ---- OK and Cancel ----

void CDecodeCardManageDlg::OnOK() {
  // The window on show has not been saved yet, since that otherwise happens only on switching to
  // another one.
  if (SaveWindowBinding(currentWindow_)) {
    CVdcOutputConfig& store = core_.VdcOutputs();
    std::vector<VdcOutputEntry> before;
    // The old outputs are copied first so that they can be put back if the file cannot be written.
    store.GetOutputs(-1, before);
    store.Clear();
    for (const auto& [window, binding] : bindings_) store.AddOutput(binding);
    if (store.Save("") != 0) {
      // The file keeps the old outputs: so does the store, which the next login applies.
      store.Clear();
      for (const VdcOutputEntry& entry : before) store.AddOutput(entry);
      ShowMessage(Tr(t::kSaveFailed), platform::MB_ICONWARNING);
      // The dialog stays open with before_ intact, so the user can try again or cancel and have
      // the live changes undone.
      return;
    }
    // The live values are now the stored ones; a later cancel must not bring back older ones.
    before_.clear();
    const int64_t now = platform::WallTime();
    core_.WriteAppLog(0, 2, Tr(t::kSaveSucceed) + " " + title_, "", 0, 0, 0, 0, now, now, now);
    ShowMessage(Tr(t::kRestartNotice), platform::MB_ICONQUESTION);
  }
  hide();
}

void CDecodeCardManageDlg::OnCancel() {
  // What the store holds goes back on its display channels; a display channel changed live
  // that no stored output holds gets what it showed before.
  std::vector<VdcOutputEntry> stored;
  core_.VdcOutputs().GetOutputs(-1, stored);
  for (const VdcOutputEntry& entry : stored) {
    const int dc = entry.displayChannel;
    // Skips unbound outputs, whose display channel is -1, and those naming a display channel this
    // card lacks.
    if (displays_.count(dc) == 0) continue;
    ApplyState(dc, CardState{entry.left, entry.top, entry.right, entry.bottom, entry.brightness,
                             entry.vgaOutputPc == kOutputVga ? kOutputVga : kOutputTv});
    // Taken off the list so that the second loop does not overwrite the stored values with the
    // remembered ones.
    before_.erase(dc);
  }
  for (const auto& [dc, state] : before_) ApplyState(dc, state);
  before_.clear();
  hide();
}

// Only the first change to a display channel is noted. Stepping the top margin from 0 to 1 and
// then 2 keeps the 0, which is what a cancel restores. Call it before the controls or members
// change.
void CDecodeCardManageDlg::NoteLiveChange(int displayChannel) {
  if (before_.count(displayChannel) == 0) before_[displayChannel] = ShownState();
}

CDecodeCardManageDlg::CardState CDecodeCardManageDlg::ShownState() const {
  CardState state;
  state.left = Field(kLeftField);
  state.top = Field(kTopField);
  state.right = Field(kRightField);
  state.bottom = Field(kBottomField);
  state.brightness = shownBrightness_;  // the thumb may have moved already
  state.mode = outputMode_;
  return state;
}

// Sends all three settings to the card and leaves the controls as they are.
void CDecodeCardManageDlg::ApplyState(int displayChannel, const CardState& state) {
  core_.SetTvMargin(displayChannel, state.left, state.top, state.right, state.bottom);
  core_.SetDisplayBrightness(displayChannel, state.brightness);
  core_.SetDisplayMode(displayChannel, state.mode);
}

}  // namespace tavix
