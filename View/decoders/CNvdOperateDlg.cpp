/*
 * Drives a dialog that lists decoders and source devices in two trees, mirrors the shown decoder's
 * decode channels in four grids of four sub-windows, and assigns sources to them by double click,
 * drop or window menu. Tree selection, refreshes and login messages lead to ShowDecoder, which has
 * Redraw paint from a fresh core record. Calls to the decoder run on a worker with captured
 * values, and their completions compare the decoder id with current_ before they touch a grid.
 * single_ and currentOutput_ decide how a sub-window maps to a decode channel, while full_
 * remembers which grids are enlarged.
 */
#include "View/decoders/CNvdOperateDlg.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QCursor>
#include <QPixmap>
#include <QPushButton>
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "View/decoders/NvdOperateTexts.h"
#include "config/CClientConfig.h"
#include "config/OperatorRights.h"
#include "core/INvdOperateCore.h"
#include "platform/Folders.h"
#include "platform/Log.h"
#include "platform/MessageBox.h"
#include "platform/ObjectHandles.h"
#include "sdk/vistagrid/CVistagrid.h"
#include "ui/CMyTreeCtrl.h"
#include "ui/ControlIds.h"
#include "ui/DeviceTreeItemValues.h"
#include "ui/base/CInitLanguage.h"
#include "ui/kit/MenuModel.h"
#include "ui/kit/ModalService.h"

namespace tavix {
namespace {

using ui::CtrlKind;
using ui::CtrlStyle;
using D = CNvdOperateDlg;

constexpr int kStatic = 0xFFFF;
// Handed to each single read in ShowDecoder, and the reads run one after another. A decoder with
// two outputs takes 2 state reads and up to 8 channel reads, so a silent decoder can hold the
// worker for several of these waits.
constexpr int kWaitMs = 1000;
constexpr int kTreeIconSize = 16;
// BuildControls loads the pictures in this order and SetItemImage picks them by position, so the
// order must agree with the kImage constants.
constexpr std::array<int, 4> kIconIds = {151, 171, 141, 209};

// Output k's control in a 2 x 2 grid inside the page area (dialog units).
constexpr int kAreaX = 152, kAreaY = 38, kAreaW = 355, kAreaH = 310, kGap = 4;

// The trees and the four outputs are only placeholders here. BuildControls and SetUpOutputs read
// their geometry, delete them and put the real controls in the same place under the same id.
ui::DialogTemplate MakeTemplate() {
  // Sized to the skin's 900 x 620 window with the dialog font.
  ui::DialogTemplate t;
  t.caption = "Decoder Operation";
  t.cx = 515;
  t.cy = 356;
  auto& c = t.controls;
  c.push_back({kStatic, CtrlKind::GroupBox, "Nvd Device", 6, 20, 140, 112, 0});
  c.push_back({D::kDecoderTree, CtrlKind::Tree, "", 12, 32, 128, 78, 0});
  c.push_back({D::kLogin, CtrlKind::PushButton, "Login", 12, 113, 60, 14, 0});
  // Takes the same rectangle as Login. Redraw shows exactly one of the two, depending on whether
  // the decoder has a login handle.
  c.push_back({D::kLogout, CtrlKind::PushButton, "Logout", 12, 113, 60, 14, CtrlStyle::Hidden});
  c.push_back({D::kDeviceManage, CtrlKind::PushButton, "Device Manage", 76, 113, 64, 14, 0});
  c.push_back({kStatic, CtrlKind::GroupBox, "Device", 6, 136, 140, 212, 0});
  c.push_back({kStatic, CtrlKind::Static, "StreamType:", 12, 150, 50, 10, 0});
  c.push_back({D::kStreamType, CtrlKind::ComboDropList, "", 64, 148, 76, 60, 0});
  c.push_back({D::kSourceTree, CtrlKind::Tree, "", 12, 166, 128, 176, 0});
  c.push_back({D::kOperate, CtrlKind::PushButton, "Operate", kAreaX, 20, 62, 14, 0});
  c.push_back({D::kTour, CtrlKind::PushButton, "Tour", kAreaX + 66, 20, 62, 14, 0});
  c.push_back({D::kDecodeTour, CtrlKind::PushButton, "Decode Tour", kAreaX + 132, 20, 62, 14, 0});
  c.push_back({D::kTvAdjust, CtrlKind::PushButton, "TV Adjust", kAreaX + 198, 20, 62, 14, 0});
  // Never shown itself: it covers the whole grid area so that MakePages can read the rectangle for
  // the pages, which appear in place of the outputs.
  c.push_back({D::kPageArea, CtrlKind::GroupBox, "", kAreaX, kAreaY, kAreaW, kAreaH, CtrlStyle::Hidden});
  // The integer division gives w = (355 - 4) / 2 = 175 and h = (310 - 4) / 2 = 153. Output 3 then
  // starts at x = 152 + 179 = 331 and y = 38 + 157 = 195, and ends one unit short of the area's
  // right edge.
  const int w = (kAreaW - kGap) / 2, h = (kAreaH - kGap) / 2;
  for (size_t k = 0; k < D::kOutputIds.size(); ++k) {
    const int x = kAreaX + static_cast<int>(k % 2) * (w + kGap);
    const int y = kAreaY + static_cast<int>(k / 2) * (h + kGap);
    c.push_back({D::kOutputIds[k], CtrlKind::Static, "", x, y, w, h, CtrlStyle::NoTranslate});
  }
  return t;
}

// The length is bounded by the array size, so a field that is filled to its last byte without a
// terminator is still read correctly.
template <size_t N>
std::string FieldText(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

std::string Bracketed(const std::string& a, const std::string& b, const std::string& c) {
  return "[" + a + "]\n[" + b + "]\n[" + c + "]";
}

std::string StreamText(int32_t streamType) { return Tr(streamType != 0 ? "Accessory" : "Major"); }

// The count bounds loops and array indexes below, so a negative value from the record becomes 0
// and a too large one is cut to what the arrays hold.
int OutputCount(const NvdDeviceInfo& decoder) { return std::clamp(decoder.OutputCount(), 0, kMaxNvdDisplays); }

// The source channel's name on a known device, or the key's translation and number.
std::string ChannelName(const DeviceInfo& device, int32_t channel, const char* key) {
  std::string name;
  // Both limits are needed: channelCount may exceed the array, and entries past channelCount are
  // not filled channels. A channel that is out of range or has an empty name gets a number counted
  // from one, so channel 0 shows as the translated key followed by 1.
  if (channel >= 0 && channel < kMaxDeviceChannels && channel < device.channelCount) {
    name = FieldText(device.channels[channel].name);
  }
  return name.empty() ? Tr(key) + std::to_string(channel + 1) : name;
}

// The text of a source a decode channel is given, built from the device.
std::string AssignedText(const DeviceInfo& device, int32_t channel, int32_t streamType) {
  return Bracketed(FieldText(device.title), ChannelName(device, channel, "Channel"), StreamText(streamType));
}

}  // namespace

CNvdOperateDlg::CNvdOperateDlg(INvdOperateCore& core, CClientConfig& config, INvdOperateHost& host,
                               NvdOperatePageMakers pages, QWidget* parent)
    : CSkinDialog(MakeTemplate(), parent), core_(core), config_(config), host_(host), makers_(std::move(pages)) {
  setObjectName(QStringLiteral("CNvdOperateDlg"));
  // Taken before BindSkin, which may set another size. The resize afterwards keeps the larger
  // value in each direction, so a small skin cannot cut off the controls laid out by the template.
  const QSize wanted = size();
  BindSkin(skin_, config_.NvdOperate.MainSettings);
  resize(std::max(width(), wanted.width()), std::max(height(), wanted.height()));
  skin_.title.SetText(Tr(config_.NvdOperate.Title.Text.empty() ? "Decoder Operation" : config_.NvdOperate.Title.Text));
  SetDraggable(true);
  SetDragMargins(30, 10, 10, 10);
  router_.On(platform::WM_DEVICE_LOGIN_STATE,
             [this](platform::AppMessageEvent& m) { OnDeviceLoginState(static_cast<int>(m.wParam()), m.lParam()); })
      .On(platform::WM_DECODER_LOGIN_STATE,
          [this](platform::AppMessageEvent& m) { OnDecoderLoginState(static_cast<int>(m.wParam()), m.lParam()); })
      .On(platform::WM_DECODE_ABILITY,
          [this](platform::AppMessageEvent& m) { OnDecodeAbility(static_cast<int>(m.wParam()), m.lParam()); });
  // The order matters. Refresh ends in Redraw, which fills the grids, calls the pages and sets
  // their buttons, so trees, outputs and pages must all exist before it runs.
  BuildControls();
  SetUpOutputs();
  MakePages();
  SelectOutput(0);
  Refresh();
  ShowView(kViewOperate);
}

CNvdOperateDlg::~CNvdOperateDlg() {
  // Comes first because completions use the trees, grids and pages. The pages are then released
  // while the other members still exist.
  calls_.Close();
  if (sourceTree_) sourceTree_->EndDrag();
  for (auto& page : pages_) page.reset();
}

// ---- building ----

void CNvdOperateDlg::BuildControls() {
  // A picture that is not found leaves an empty icon in its slot. The other positions stay right
  // and the rows concerned just show no picture.
  for (size_t i = 0; i < kIconIds.size(); ++i) {
    const std::string path =
        platform::FindShippedFile("icon_" + std::to_string(kIconIds[i]) + ".png", config_.ProgramDir);
    QPixmap pixmap;
    if (!path.empty()) pixmap.load(QString::fromStdString(path));
    images_[i] = QIcon(pixmap);
  }
  // Puts a tree in the place of a template placeholder. The geometry has to be copied before the
  // placeholder is deleted, and the id goes to the new tree after that, so two controls never
  // share it.
  auto makeTree = [this](int id) {
    QWidget* old = GetDlgItem(id);
    auto* tree = new CMyTreeCtrl(this);
    if (old) tree->setGeometry(old->geometry());
    delete old;
    TagControl(tree, id);
    tree->setHeaderHidden(true);
    tree->setIconSize(QSize(kTreeIconSize, kTreeIconSize));
    ApplyControlColours(tree);
    tree->show();
    return tree;
  };
  decoderTree_ = makeTree(kDecoderTree);
  sourceTree_ = makeTree(kSourceTree);
  // Only the decoder tree's selection shows a decoder; its items are not dragged.
  decoderTree_->SetItemClassifier([](const QTreeWidgetItem*) { return CMyTreeCtrl::DragItem{}; });
  connect(decoderTree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item, QTreeWidgetItem*) {
    // While FillDecoderTree rebuilds the rows, filling_ mutes this handler, because deleting and
    // selecting rows would otherwise start a ShowDecoder for each change. The item is null when
    // the tree loses its current row.
    if (filling_ > 0 || item == nullptr) return;
    ShowDecoder(static_cast<int>(CMyTreeCtrl::GetItemData(item)));
  });
  connect(decoderTree_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem*, int) { OnLogin(); });
  // Channels are dragged; a drop on a window carries the channel's datum as a bare tag
  // (the device tree sends packed values), so the drop names an item of this tree.
  sourceTree_->SetItemClassifier([](const QTreeWidgetItem* item) {
    const auto datum = static_cast<int>(CMyTreeCtrl::GetItemData(item));
    CMyTreeCtrl::DragItem described;
    // The root carries 0 and a device row carries its plain id, so the threshold leaves just the
    // channel rows draggable, provided that device ids stay below it.
    described.rule.draggable = datum >= kFirstChannelDatum;
    described.dropValue = datum;
    return described;
  });
  connect(sourceTree_, &QTreeWidget::itemDoubleClicked, this,
          [this](QTreeWidgetItem* item, int) { OnSourceDoubleClick(item); });

  if (auto* combo = Item<QComboBox>(kStreamType)) {
    combo->clear();
    // The position in the list is the stream type: StreamType() turns index 0 into 0 and a higher
    // one into 1, and StreamText() uses the same two words. Keep this order.
    combo->addItem(QString::fromStdString(Tr("Major")));
    combo->addItem(QString::fromStdString(Tr("Accessory")));
    combo->setCurrentIndex(0);
  }
  for (int id : {kOperate, kTour, kDecodeTour, kTvAdjust}) {
    if (auto* button = Item<QAbstractButton>(id)) button->setCheckable(true);
  }
}

void CNvdOperateDlg::SetUpOutputs() {
  const std::string& back = config_.MainLayoutLook.VideoCtlBGColor;
  // These defaults also cover a partly readable setting, since sscanf leaves the unread values
  // alone: "64,0" gives 64, 0, 27.
  unsigned r = 27, g = 27, b = 27;
  if (!back.empty()) std::sscanf(back.c_str(), "%u,%u,%u", &r, &g, &b);
  // Red goes into the lowest byte, and each part is cut to eight bits so that it cannot spill into
  // its neighbour. The setting "10,20,30" gives 0x1E140A.
  const uint32_t colour = (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16);
  const int language = config_.DefaultLanguage;
  // The language number counts from one while the folder list counts from zero. Zero, a negative
  // number or one past the list's end falls back to the current skin folder.
  const std::string skinFolder = language >= 1 && static_cast<size_t>(language) <= config_.SkinFileDir.size()
                                     ? config_.SkinFileDir[static_cast<size_t>(language - 1)]
                                     : config_.CurSkinFileDir;
  for (size_t k = 0; k < outputs_.size(); ++k) {
    // The placeholder's rectangle is saved before it is deleted, as the new grid control has to
    // take over exactly that place.
    QWidget* old = GetDlgItem(kOutputIds[k]);
    const QRect rect = old ? old->geometry() : QRect();
    delete old;
    vistagrid::CVistagrid* control = outputs_[k].Create(this);
    control->setGeometry(rect);
    TagControl(control, kOutputIds[k]);
    control->show();
    vistagrid::CVistagridctrl1& grid = outputs_[k];
    grid.SetBackColor(colour);
    if (!config_.Tavix_WndPic.empty()) {
      int w = 0, h = 0;
      std::sscanf(config_.Tavix_WndPic_Size.c_str(), "%d,%d", &w, &h);
      grid.SetBackImage(config_.Tavix_WndPic, w, h);
    }
    grid.SetDisplayString(skinFolder);
    grid.SetShortOption(4);
    grid.SetSplitCount(4);
    for (int i = 0; i < 4; ++i) {
      grid.GetWindowOption(i, 0);
      grid.SetWindowOption(i, 47, 0);
    }
    // The handlers below capture this copy by value, because the loop variable no longer exists
    // when a signal arrives.
    const int output = static_cast<int>(k);
    control->Click.Connect([this, output] { SelectOutput(output); });
    control->DblClick.Connect([this, output] {
      SelectOutput(output);
      ToggleFullScreen(output);
    });
    control->RightClick.Connect([this, output](int32_t, int32_t, int32_t) {
      // Must come before the menu. ShowWindowMenu finds its channel through
      // GetSelectedDecodeChannel, which asks the grid named by currentOutput_, so without this the
      // menu could describe a channel of another output.
      SelectOutput(output);
      ShowWindowMenu(output);
    });
    // Windows dragged onto each other inside the control change places with their texts;
    // the decode channels stay where they were, and so do their texts.
    control->WindowDragged.Connect([this](int32_t, int32_t) { Redraw(current_, 0); });
    control->ToolButton.Connect([this, output](int32_t window, int32_t kind, int16_t) {
      SelectOutput(output);
      if (kind == vistagrid::kButtonHost) {
        ToggleFullScreen(output);
      } else if (kind == vistagrid::kButtonClose) {
        // The button reports its own window, so clearing works on that one and not on whichever
        // sub-window happens to be selected.
        ClearDecodeChannel(output, window);
      }
    });
  }
}

// The slots are fixed: 0 is the tour, 1 the decode tour and 2 the TV page, and Page() and
// UpdatePageButtons rely on these positions. A maker that is not set, or a page without a widget,
// leaves its slot null, so the other methods call Widget() on a non-null page without testing the
// result.
void CNvdOperateDlg::MakePages() {
  QWidget* area = GetDlgItem(kPageArea);
  const QRect rect = area ? area->geometry() : QRect();
  const std::array<const std::function<INvdOperatePage*(QWidget*)>*, 3> makers = {&makers_.tour, &makers_.decodeTour,
                                                                                   &makers_.tvOut};
  const std::array<int, 3> buttons = {kTour, kDecodeTour, kTvAdjust};
  for (size_t i = 0; i < makers.size(); ++i) {
    if (*makers[i]) pages_[i].reset((*makers[i])(this));
    if (pages_[i] && pages_[i]->Widget()) {
      pages_[i]->Widget()->setGeometry(rect);
      pages_[i]->Widget()->hide();
    } else {
      pages_[i].reset();
    }
    EnableItem(buttons[i], pages_[i] != nullptr);
  }
}

INvdOperatePage* CNvdOperateDlg::Page(View view) const {
  switch (view) {
    case kViewTour: return pages_[0].get();
    case kViewDecodeTour: return pages_[1].get();
    case kViewTvAdjust: return pages_[2].get();
    default: return nullptr;
  }
}

void CNvdOperateDlg::ShowView(View view) {
  // A view whose page could not be made falls back to the outputs, so the area is not left empty.
  if (view != kViewOperate && Page(view) == nullptr) view = kViewOperate;
  view_ = view;
  for (size_t k = 0; k < outputs_.size(); ++k) {
    if (QWidget* control = outputs_[k].Control()) control->setVisible(view == kViewOperate);
  }
  for (View v : {kViewTour, kViewDecodeTour, kViewTvAdjust}) {
    if (INvdOperatePage* page = Page(v)) page->Widget()->setVisible(v == view);
  }
  const std::array<std::pair<int, View>, 4> buttons = {
      {{kOperate, kViewOperate}, {kTour, kViewTour}, {kDecodeTour, kViewDecodeTour}, {kTvAdjust, kViewTvAdjust}}};
  // All four are set each time, since a checkable button toggles on its own when clicked. Clicking
  // the button of the view already shown would otherwise leave it unchecked.
  for (const auto& [id, v] : buttons) CheckDlgButton(id, v == view ? 1 : 0);
}

// ---- trees ----

void CNvdOperateDlg::SetItemImage(QTreeWidgetItem* item, int image) const {
  if (item && image >= 0 && image < static_cast<int>(images_.size())) item->setIcon(0, images_[static_cast<size_t>(image)]);
}

QTreeWidgetItem* CNvdOperateDlg::DecoderItem(int decoderId) const {
  for (int i = 0; decoderTree_ && i < decoderTree_->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = decoderTree_->topLevelItem(i);
    if (static_cast<int>(CMyTreeCtrl::GetItemData(item)) == decoderId) return item;
  }
  return nullptr;
}

// Returns 0 when no row is selected. The class uses 0 for "no decoder" throughout, for instance in
// ShowDecoder and Redraw.
int CNvdOperateDlg::SelectedDecoderId() const {
  QTreeWidgetItem* item = decoderTree_ ? decoderTree_->currentItem() : nullptr;
  return item ? static_cast<int>(CMyTreeCtrl::GetItemData(item)) : 0;
}

// Rebuilds the rows and returns the id that ends up selected, or 0 for an empty list. The
// selection handler is muted meanwhile, so the caller has to call ShowDecoder with the returned id
// itself, as Refresh does.
int CNvdOperateDlg::FillDecoderTree(int decoderId) {
  ++filling_;
  decoderTree_->DeleteAllItems();
  std::vector<NvdDeviceInfo> decoders;
  core_.ListDecoders(decoders);
  for (const NvdDeviceInfo& decoder : decoders) {
    auto* item = new QTreeWidgetItem(decoderTree_, QStringList(QString::fromStdString(FieldText(decoder.title))));
    CMyTreeCtrl::SetItemData(item, static_cast<uint32_t>(decoder.id));
    SetItemImage(item, decoder.loggedIn == 1 ? kImageOnline : kImageOffline);
  }
  QTreeWidgetItem* selected = DecoderItem(decoderId);
  // When the wanted decoder is no longer in the list, the first row takes its place.
  if (!selected && decoderTree_->topLevelItemCount() > 0) selected = decoderTree_->topLevelItem(0);
  if (selected) decoderTree_->setCurrentItem(selected);
  --filling_;
  return selected ? static_cast<int>(CMyTreeCtrl::GetItemData(selected)) : 0;
}

void CNvdOperateDlg::SelectDecoder(int decoderId) {
  if (QTreeWidgetItem* item = DecoderItem(decoderId)) {
    // Selecting the row that is already current emits no change signal, so the decoder has to be
    // shown directly in that case. An id without a row does nothing.
    if (decoderTree_->currentItem() == item) {
      ShowDecoder(decoderId);
    } else {
      decoderTree_->setCurrentItem(item);  // shows it
    }
  }
}

QTreeWidgetItem* CNvdOperateDlg::AddSourceItem(QTreeWidgetItem* parent, const QString& text, int datum, int image) {
  auto* item = parent ? new QTreeWidgetItem(parent, QStringList(text)) : new QTreeWidgetItem(sourceTree_, QStringList(text));
  CMyTreeCtrl::SetItemData(item, static_cast<uint32_t>(datum));
  SetItemImage(item, image);
  return item;
}

void CNvdOperateDlg::FillChannels(QTreeWidgetItem* deviceItem, const DeviceInfo& device) {
  const int count = std::clamp(device.channelCount, 0, kMaxDeviceChannels);
  for (int ch = 0; ch < count; ++ch) {
    // A key of 0 counts as not set, and one is then built from the device id and the channel
    // index. The row's datum must be such a key, because double clicks and drops split it again
    // into device and channel.
    const int32_t key = device.channels[ch].key != 0 ? device.channels[ch].key : MakeChannelKey(device.id, 0, ch);
    AddSourceItem(deviceItem, QString::fromStdString(FieldText(device.channels[ch].name)), key, kImageChannel);
  }
}

void CNvdOperateDlg::FillDeviceTree() {
  // A drag started here refers to a row by its datum, so it is ended before the rows are deleted.
  sourceTree_->EndDrag();
  sourceTree_->DeleteAllItems();
  QTreeWidgetItem* root = AddSourceItem(nullptr, QString::fromStdString(Tr("All Device")), 0, kImageRoot);
  std::vector<DeviceInfo> devices;
  core_.ListDevices(devices);
  for (const DeviceInfo& device : devices) {
    const std::string type = FieldText(device.type);
    // Types excluded by the configuration or not shown by the core get no row, which also means
    // that SourceDatum will not accept a drop of their channels.
    if (config_.SpecialSettings.IsDonotRealMonitorDevType(type) || core_.IsDeviceTypeShown(type) == 0) continue;
    QTreeWidgetItem* item = AddSourceItem(root, QString::fromStdString(FieldText(device.title)), device.id, kImageOnline);
    FillChannels(item, device);
  }
  root->setExpanded(true);
}

int CNvdOperateDlg::SourceDatum(intptr_t item) const {
  // The device tree's drops carry packed values: not an item of this tree.
  if (devtree::IsPackedItem(item) || item <= 0 || item > static_cast<intptr_t>(INT32_MAX)) return 0;
  // The value is accepted only if a row of the present tree carries it, so a drop that outlives a
  // refill of the tree yields 0 when its row is gone. Device rows match too, which is why
  // DropSource still compares the result with kFirstChannelDatum.
  const auto wanted = static_cast<uint32_t>(item);
  QTreeWidgetItem* root = sourceTree_ ? sourceTree_->topLevelItem(0) : nullptr;
  for (int d = 0; root && d < root->childCount(); ++d) {
    QTreeWidgetItem* device = root->child(d);
    if (CMyTreeCtrl::GetItemData(device) == wanted) return static_cast<int>(wanted);
    for (int c = 0; c < device->childCount(); ++c) {
      if (CMyTreeCtrl::GetItemData(device->child(c)) == wanted) return static_cast<int>(wanted);
    }
  }
  return 0;
}

// ---- refresh and showing ----

void CNvdOperateDlg::Refresh() {
  // Has to be read before FillDecoderTree, which deletes the rows. With no row selected, the
  // decoder shown last is used.
  const int selected = SelectedDecoderId() != 0 ? SelectedDecoderId() : current_;
  const int id = FillDecoderTree(selected);
  FillDeviceTree();
  for (size_t k = 0; k < outputs_.size(); ++k) {
    for (int l = 0; l < 4; ++l) outputs_[k].SetWindowInfoText(l, std::string());
    // The grid's flag and full_ are reset together. If they drifted apart, DrawOutput would skip
    // its step back to four windows and ToggleFullScreen would send the wrong list of channels.
    if (full_[k] != 0) outputs_[k].SetAllWindowsFlag(0);
    full_[k] = 0;
  }
  ShowDecoder(id);
  EnableItem(kDeviceManage, HasRight(RIGHT_NVD));
}

void CNvdOperateDlg::ShowNoDecoder() {
  ++generation_;
  ShowDecoder(0);
}

void CNvdOperateDlg::ShowDecoder(int decoderId) {
  current_ = decoderId;
  // Marks this call as the newest one, so that slower reads of an earlier call are dropped.
  // Comparing ids alone is not enough: after selecting A, then B, then A again, the first read of
  // A would match current_ although a later read of A is still running.
  const uint64_t generation = ++generation_;
  const NvdDeviceInfo decoder = decoderId != 0 ? core_.GetDecoder(decoderId) : NvdDeviceInfo{};
  // An unknown or logged-out decoder cannot be read, so the pages are told at once instead of
  // after the worker's reads.
  if (decoder.id == 0 || decoder.loggedIn != 1) {
    Redraw(decoderId, kRedrawFirst | kRedrawPages);
    return;
  }
  // Drawn at once from the record, and again with the decoder's output states and decode
  // channels read again off the UI thread; the pages hear of the decoder then.
  Redraw(decoderId, kRedrawFirst);
  const int outputs = OutputCount(decoder);
  // The worker gets the manager and plain numbers, not the dialog, whose members belong to the UI
  // thread.
  CNvdManager* manager = &core_.Decoders();
  calls_.Post(
      [manager, decoderId, outputs] {
        for (int k = 0; k < outputs; ++k) manager->ReadOutputState(decoderId, k, kWaitMs);
        // Four channels per output, capped at the size of the channel table: two outputs read
        // channels 0 to 7.
        for (int c = 0; c < std::min(4 * outputs, kNvdDecodeChannels); ++c) {
          manager->ReadDecodeChannel(decoderId, c, kWaitMs);
        }
        return 0;
      },
      this,
      [this, decoderId, generation](int) {
        if (generation == generation_ && current_ == decoderId) Redraw(decoderId, kRedrawPages);
      });
}

// Paints from a record fetched here, so callers need not pass one. With neither flag in what, only
// the drawing and the buttons are renewed, and the selection and the pages are left as they are.
void CNvdOperateDlg::Redraw(int decoderId, int what) {
  const NvdDeviceInfo decoder = decoderId != 0 ? core_.GetDecoder(decoderId) : NvdDeviceInfo{};
  const int outputs = OutputCount(decoder);
  // As many outputs as decode channels means one channel for each output, so output 2 is channel
  // 2. With 4 outputs and 16 channels, output 2 has channels 8 to 11 instead. Zero outputs are
  // excluded, because an empty record would otherwise count as a match.
  single_ = outputs == decoder.DecodeChannelCount() && outputs != 0 ? 1 : 0;
  ShowItem(kLogout, decoder.loginHandle != 0);
  ShowItem(kLogin, decoder.loginHandle == 0);
  for (int k = 0; k < 4; ++k) DrawOutput(k, decoder, outputs);
  // Done only for the first drawing of a decoder. The redraw after the worker's reads leaves the
  // flag out, so a selection the user has made meanwhile stays.
  if ((what & kRedrawFirst) != 0) SelectOutput(0);
  for (auto& page : pages_) {
    if (page && (what & kRedrawPages) != 0) page->ShowDecoder(decoderId);
  }
  // Comes last because it may leave the current view when the new decoder lacks what that page
  // needs.
  UpdatePageButtons(decoder, decoderId);
}

void CNvdOperateDlg::DrawOutput(int k, const NvdDeviceInfo& decoder, int outputs) {
  vistagrid::CVistagridctrl1& grid = outputs_[static_cast<size_t>(k)];
  int& full = full_[static_cast<size_t>(k)];
  if (QWidget* control = grid.Control()) control->setEnabled(k < outputs);
  // An enlarged grid goes back to four windows before anything else, so that the texts and the
  // state of this record do not mix with those of the last drawing.
  if (full != 0) {
    grid.SetAllWindowsFlag(0);
    const int selected = grid.GetSelectedWindow();
    if (selected >= 0) grid.SelectWindow(selected);
    full = 0;
  }
  const bool logged = decoder.loggedIn == 1;
  auto text = [&](int channel) {
    const NvdDecodeChannelEntry& entry = decoder.decodeChannels[channel];
    return logged && entry.enable == 1 ? ChannelText(entry, "channel") : std::string();
  };
  // Here the output is one channel, shown in sub-window 0 and enlarged for good. The other three
  // texts are cleared, as they may still hold those of a decoder with four channels per output.
  if (single_ != 0) {
    grid.SetWindowInfoText(0, text(k));
    for (int l = 1; l < 4; ++l) grid.SetWindowInfoText(l, std::string());
    grid.SelectWindow(0);
    grid.SetAllWindowsFlag(1);
    full = 1;
    return;
  }
  for (int l = 0; l < 4; ++l) grid.SetWindowInfoText(l, k < outputs ? text(4 * k + l) : std::string());
  const NvdOutputState& state = decoder.outputStates[k];
  const int shown = state.FullScreenChannel();
  // The decoder names the enlarged channel by its number across all outputs, so it must lie in
  // this output's own four. For output 2 these are 8 to 11: channel 10 enlarges sub-window 2,
  // while channel 3 leaves the grid split.
  if (k < outputs && state.FullScreen() == 1 && shown >= 4 * k && shown < 4 * k + 4) {
    grid.SelectWindow(shown % 4);
    grid.SetAllWindowsFlag(1);
    full = 1;
  }
}

void CNvdOperateDlg::UpdatePageButtons(const NvdDeviceInfo& decoder, int decoderId) {
  const bool logged = decoderId != 0 && decoder.id != 0 && decoder.loggedIn == 1;
  const bool decodeTour = logged && decoder.TourCapacity() > 0 && pages_[1] != nullptr;
  const bool tvAdjust = logged && decoder.decoderConfig.SupportsTvAdjust() && pages_[2] != nullptr;
  // The tour page only has to exist, while the other two also need a logged-in decoder that
  // reports the ability.
  EnableItem(kTour, pages_[0] != nullptr);
  EnableItem(kDecodeTour, decodeTour);
  EnableItem(kTvAdjust, tvAdjust);
  // Without this, switching to a decoder that lacks the ability would leave its page on screen
  // behind a disabled button.
  if ((view_ == kViewDecodeTour && !decodeTour) || (view_ == kViewTvAdjust && !tvAdjust)) ShowView(kViewOperate);
}

// The decoder's entry holds only an address and a port, so the device is looked up by them to show
// its title and channel name. If none matches, the raw address and the channel number counted from
// one are shown.
std::string CNvdOperateDlg::ChannelText(const NvdDecodeChannelEntry& entry, const char* channelKey) {
  const std::string address = FieldText(entry.address);
  const DeviceInfo device = core_.FindDeviceByAddress(address, entry.port);
  if (device.id != 0) {
    return Bracketed(FieldText(device.title), ChannelName(device, entry.channel, channelKey),
                     StreamText(entry.streamType));
  }
  return Bracketed(address, Tr("Channel") + std::to_string(entry.channel + 1), StreamText(entry.streamType));
}

std::string CNvdOperateDlg::WindowText(int output, int subWindow) const {
  if (output < 0 || output >= 4) return {};
  vistagrid::CVistagrid* control = outputs_[static_cast<size_t>(output)].Control();
  vistagrid::CVistagridWindow* window = control ? control->Window(subWindow) : nullptr;
  return window ? window->infoText : std::string();
}

// ---- outputs ----

void CNvdOperateDlg::SelectOutput(int output) {
  if (output < 0 || output > 3) return;
  // From here on GetSelectedDecodeChannel asks this grid alone. The loop then passes over the
  // other three grids, and those without a selected window are left alone.
  currentOutput_ = output;
  for (int k = 0; k < 4; ++k) {
    if (k == output) continue;
    vistagrid::CVistagridctrl1& grid = outputs_[static_cast<size_t>(k)];
    const int selected = grid.GetSelectedWindow();
    if (selected >= 0) grid.SelectWindow(selected);
  }
}

// Gives the decoder-wide channel number, or -1 when the current grid has no selected window.
// Output 2 with sub-window 1 is channel 4 * 2 + 1 = 9, or simply channel 2 when single_ is set.
int CNvdOperateDlg::GetSelectedDecodeChannel() const {
  const int selected = outputs_[static_cast<size_t>(currentOutput_)].GetSelectedWindow();
  if (selected < 0) return -1;
  return single_ != 0 ? currentOutput_ : 4 * currentOutput_ + selected;
}

// A combo box without a selection reports a negative index, which counts as the major stream here.
int CNvdOperateDlg::StreamType() const { return GetCurSel(kStreamType) > 0 ? 1 : 0; }

void CNvdOperateDlg::ToggleFullScreen(int output) {
  if (output < 0 || output > 3) return;
  vistagrid::CVistagridctrl1& grid = outputs_[static_cast<size_t>(output)];
  // With one channel per output there is no split view to return to, so the grid stays enlarged
  // and the decoder is not asked.
  if (single_ != 0) {
    full_[static_cast<size_t>(output)] = 1;
    grid.SelectWindow(0);
    grid.SetAllWindowsFlag(1);
    return;
  }
  std::vector<uint8_t> channels;
  // Enlarging sends the one selected channel and shrinking sends all four of the output. On output
  // 1 with sub-window 2 that is {6}, and {4, 5, 6, 7} on the way back. The grid and full_ change
  // only when the answer reaches OnOutputSetDone.
  if (full_[static_cast<size_t>(output)] == 0) {
    const int selected = grid.GetSelectedWindow();
    if (selected < 0) return;
    channels.push_back(static_cast<uint8_t>(4 * output + selected));
  } else {
    for (int l = 0; l < 4; ++l) channels.push_back(static_cast<uint8_t>(4 * output + l));
  }
  const int decoderId = current_;
  CNvdManager* manager = &core_.Decoders();
  calls_.Post(
      [manager, decoderId, output, channels] {
        return manager->SetOutputDisplay(decoderId, output, 1, static_cast<int>(channels.size()), channels.data(),
                                         static_cast<int>(channels.size()), 0);
      },
      this, [this, decoderId, output](int result) { OnOutputSetDone(decoderId, output, result); });
}

void CNvdOperateDlg::OnOutputSetDone(int decoderId, int output, int result) {
  // Another decoder is shown by now, and its own drawing has set full_ for these grids.
  if (decoderId != current_) return;
  int& full = full_[static_cast<size_t>(output)];
  // Success flips the state, whereas a failure goes to four windows whichever way the request
  // went.
  full = result >= 0 ? (full == 0 ? 1 : 0) : 0;
  outputs_[static_cast<size_t>(output)].SetAllWindowsFlag(full);
}

void CNvdOperateDlg::ClearDecodeChannel(int output, int subWindow) {
  if (output < 0 || output > 3 || subWindow < 0 || subWindow > 3) return;
  const NvdDeviceInfo decoder = core_.GetDecoder(current_);
  if (decoder.id == 0) return;
  // The text disappears at once, without waiting for the decoder. The completion puts it back if
  // the decoder refuses.
  outputs_[static_cast<size_t>(output)].SetWindowInfoText(subWindow, std::string());
  const int channel = single_ != 0 ? output : 4 * output + subWindow;
  const int decoderId = decoder.id;
  CNvdManager* manager = &core_.Decoders();
  calls_.Post([manager, decoderId, channel] { return manager->ClearDecodeChannel(decoderId, channel, 0); }, this,
              [this, decoderId, output, subWindow, channel](int result) {
                // Refused: the decoder still decodes the old source, and the text says so again.
                if (result == 0 || decoderId != current_) return;
                // Read again because the entry may have changed since the request. Only an entry
                // that is still enabled gets its text back.
                const NvdDeviceInfo now = core_.GetDecoder(decoderId);
                const NvdDecodeChannelEntry& entry = now.decodeChannels[channel];
                if (now.loggedIn == 1 && entry.enable == 1) {
                  outputs_[static_cast<size_t>(output)].SetWindowInfoText(subWindow, ChannelText(entry, "channel"));
                }
              });
}

// ---- assigning sources ----

void CNvdOperateDlg::AssignSource(int deviceId, int channel, int output, int subWindow, int decodeChannel,
                                  int streamType) {
  // The target is the decoder selected in the tree. The checks run from the missing selection to
  // the missing login, so the user is told the first thing to put right, while an unknown device
  // or a channel out of range ends silently.
  if (decoderTree_->currentItem() == nullptr) return ShowBox(kNotSelectNvd);
  const NvdDeviceInfo decoder = core_.GetDecoder(SelectedDecoderId());
  if (decoder.id == 0) return ShowBox(kNotSelectNvd);
  if (decoder.loggedIn == 0) return ShowBox(kNvdNotLoggedIn);
  const DeviceInfo device = core_.GetDevice(deviceId);
  if (device.id == 0) return;
  if (output < 0 || output > 3 || decodeChannel < 0 || decodeChannel >= kNvdDecodeChannels) return;
  NvdSource source;
  // An auto-registered device is reached through this computer's address.
  source.address = device.loginType == 2 ? FieldText(decoder.localIp) : FieldText(device.ip);
  source.port = device.port;
  source.user = FieldText(device.user);
  source.password = FieldText(device.password);
  source.channel = channel;
  source.streamType = streamType;
  const int decoderId = decoder.id;
  CNvdManager* manager = &core_.Decoders();
  // Source and device are captured by copy, so the request and the text shown later describe the
  // device as it was when the user chose it, even if the trees are refilled in between.
  calls_.Post(
      [manager, decoderId, decodeChannel, source] {
        return manager->AssignDecodeChannel(decoderId, decodeChannel, source, 0);
      },
      this,
      [this, decoderId, device, channel, streamType, output, subWindow](int result) {
        // Nothing was written: an address that gives no IPv4 address or does not fit the
        // entry, credentials that do not fit; or the decoder refused (the old entry stays).
        if (result == CNvdManager::kSourceTooLong || result == CNvdManager::kSourceUnresolved) {
          return ShowBox(kSourceDoesNotFit);
        }
        // The user hears of a failure even after moving to another decoder. Only the window text
        // below depends on the decoder still being shown.
        if (result < 0) return ShowBox(kOperationFail);
        if (decoderId != current_) return;
        outputs_[static_cast<size_t>(output)].SetWindowInfoText(subWindow, AssignedText(device, channel, streamType));
      });
}

void CNvdOperateDlg::OnSourceDoubleClick(QTreeWidgetItem* item) {
  QWidget* first = outputs_[0].Control();
  if (item == nullptr || view_ != kViewOperate || first == nullptr || !first->isVisibleTo(this)) return;
  const int decodeChannel = GetSelectedDecodeChannel();
  if (decodeChannel < 0) return ShowBox(kSelectAWindow);
  // With single_ set, decodeChannel is the output number, so taking it modulo 4 would name
  // sub-window 2 for output 2, although the picture is in sub-window 0.
  const int subWindow = single_ != 0 ? 0 : decodeChannel % 4;
  const auto datum = static_cast<int>(CMyTreeCtrl::GetItemData(item));
  if (datum < kFirstChannelDatum) return;
  // The datum packs the device and the channel: 120003 splits into device 12 and channel 3. The
  // thousands digit takes no part in either value.
  AssignSource(datum / 10000, datum % 1000, currentOutput_, subWindow, decodeChannel, StreamType());
}

// Finds out what the handle points at, first among the sub-windows and then among the pages.
// Returns 0 when the drop landed on one of them, even if nothing could be assigned, and -1 when it
// belongs elsewhere.
int CNvdOperateDlg::DropSource(intptr_t item, intptr_t handle) {
  // The range is checked before the cast, since a larger value cut to 32 bits could name an
  // unrelated object.
  QObject* named = handle > 0 && handle <= INT32_MAX ? platform::ObjectFromHandle(static_cast<int32_t>(handle)) : nullptr;
  auto inside = [named](QObject* container) {
    // Climbs the parent chain, so a drop on something nested in a sub-window or page counts as a
    // drop on its container. A null container never matches.
    for (QObject* o = named; o != nullptr && container != nullptr; o = o->parent()) {
      if (o == container) return true;
    }
    return false;
  };
  int output = -1, subWindow = -1;
  for (int i = 0; i < 4 && output < 0; ++i) {
    vistagrid::CVistagrid* control = outputs_[static_cast<size_t>(i)].Control();
    for (int j = 0; j < 4 && control; ++j) {
      const intptr_t window = outputs_[static_cast<size_t>(i)].GetWindowHandle(j);
      if (window == handle || inside(control->Window(j))) {
        output = i;
        subWindow = j;
        break;
      }
    }
  }
  const int datum = SourceDatum(item);
  if (output < 0) {
    // A page that takes sources (the decode tour) gets the channel.
    for (auto& page : pages_) {
      if (page && page->Widget()->isVisible() && inside(page->Widget())) {
        // The page receives the whole key, not the split device and channel.
        if (datum >= kFirstChannelDatum) page->OnSourceChannel(datum);
        return 0;
      }
    }
    return -1;
  }
  if (datum < kFirstChannelDatum) return 0;
  const DeviceInfo device = core_.GetDevice(datum / 10000);
  const std::string type = FieldText(device.type);
  if (device.id == 0 || type == "SVR_BS" || core_.IsDeviceTypeShown(type) == 0) return 0;
  // The same mapping as in GetSelectedDecodeChannel, but for the window under the drop, so the
  // current selection plays no part.
  const int decodeChannel = single_ != 0 ? output : 4 * output + subWindow;
  AssignSource(device.id, datum % 1000, output, single_ != 0 ? 0 : subWindow, decodeChannel, StreamType());
  return 0;
}

// ---- window menu ----

bool CNvdOperateDlg::SameTalkFormat(const NvdAudioFormat& a, const TalkFormat& b) {
  NvdAudioFormat other;
  // Copied into the decoder's struct instead of cast, as raw bytes need not be aligned for it. The
  // device's entry must therefore hold at least sizeof(NvdAudioFormat) bytes in the same layout.
  std::memcpy(&other, b.bytes, sizeof other);
  return a.encodeType == other.encodeType && a.param1 == other.param1 && a.param2 == other.param2 &&
         std::memcmp(a.name, other.name, sizeof a.name) == 0;
}

void CNvdOperateDlg::ShowWindowMenu(int output) {
  if (output < 0 || output > 3) return;
  const NvdDeviceInfo decoder = core_.GetDecoder(current_);
  if (decoder.id == 0 || decoder.loggedIn != 1) return;
  const int channel = GetSelectedDecodeChannel();
  if (channel < 0) return;  // no sub-window: nothing to copy to or from
  const NvdDecodeChannelEntry& entry = decoder.decodeChannels[channel];
  // An entry that is not enabled gives an empty device, and copying and talking are then not
  // offered. Pasting does not need a device here and remains possible.
  DeviceInfo device = entry.enable == 1 ? core_.FindDeviceByAddress(FieldText(entry.address), entry.port) : DeviceInfo{};
  const int32_t sourceChannel = entry.channel;

  ui::MenuModel menu;
  if (device.id != 0) menu.AppendMenu(ui::MF_STRING, kCopyVideoInfo, Tr("Copy Video Info"));
  // Pasting takes the copied head: offered only when the head itself names a source.
  const CopiedVideoEntry head = core_.GetCopiedVideoHead();
  // The upper limit of 999 fits the three digits that the channel takes up in a source datum.
  if (core_.CopiedVideoHasDevice(0) == 1 && head.deviceId >= 1 && head.channel >= 0 && head.channel <= 999) {
    menu.AppendMenu(ui::MF_STRING, kPasteVideoInfo, Tr("Past Video Info"));
  }

  // The talk bridge: the decoder's formats that the source device also offers.
  std::vector<int> decoderFormat;  // per menu item n: the decoder's format m
  // The lowest bit of the setting switches the talk items on. They also need a source device that
  // is known here.
  if ((config_.Tavix_SpecialEnable & 1) != 0 && device.id != 0) {
    if (device.loggedIn != 1) {
      // The device logs in on the worker; the menu opens again once it has.
      const int deviceId = device.id;
      INvdOperateCore* core = &core_;
      calls_.Post([core, deviceId] { return core->LoginDevice(deviceId); }, this,
                  [this, deviceId, output, decoderId = decoder.id](int result) {
                    if (result != 0) {
                      Notice(Tr("Device Login:"), Tr("Login Faild!") + "\r\n" + core_.GetDeviceLoginErrorText(deviceId));
                      return;
                    }
                    if (decoderId == current_) ShowWindowMenu(output);
                  });
      // No menu appears in this pass. The login's completion either reports the failure or calls
      // this method again if the same decoder is still shown.
      return;
    }
    // The counts come from records and index fixed arrays, so they are limited to the arrays'
    // sizes first.
    const int decoderCount = std::clamp(decoder.talkFormats.count, 0, kNvdTalkFormats);
    const int deviceCount = std::clamp(device.talkFormats.count, 0, static_cast<int>(kMaxTalkFormats));
    std::vector<const TalkFormat*> collected;
    for (int m = 0; m < decoderCount; ++m) {
      for (int n = 0; n < deviceCount; ++n) {
        if (SameTalkFormat(decoder.talkFormats.formats[m], device.talkFormats.entries[n])) {
          collected.push_back(&device.talkFormats.entries[n]);
        }
      }
    }
    // Without a common format the method ends with the message, and the items gathered so far are
    // not shown.
    if (collected.empty()) return ShowBox(kCannotTalk);
    for (size_t n = 0; n < collected.size(); ++n) {
      int m = 0;
      while (m < decoderCount && !SameTalkFormat(decoder.talkFormats.formats[m], *collected[n])) ++m;
      decoderFormat.push_back(m);
      const bool ticked = decoder.talking == 1 && decoder.talkFormatSelected[m] == 1;
      menu.AppendMenu(ui::MF_STRING | (ticked ? ui::MF_CHECKED : 0), kFirstTalkItem + static_cast<uint32_t>(n),
                      core_.GetTalkFormatName(collected[n]->Encoding()));
    }
  }
  if (menu.GetMenuItemCount() == 0) return;

  const uint32_t chosen = ui::ModalTrackMenu(menu, QCursor::pos(), this);
  if (chosen == kCopyVideoInfo) {
    core_.SetCopiedVideoHead(device.id, sourceChannel);
  } else if (chosen == kPasteVideoInfo) {
    // Read again, since the selection may have changed while the menu was open.
    const int selected = outputs_[static_cast<size_t>(output)].GetSelectedWindow();
    if (selected < 0) return;
    const int target = single_ != 0 ? output : 4 * output + selected;
    AssignSource(head.deviceId, head.channel, output, single_ != 0 ? 0 : selected, target, StreamType());
  } else if (chosen >= kFirstTalkItem && chosen < kFirstTalkItem + decoderFormat.size()) {
    // The item ids run on from kFirstTalkItem in the order in which decoderFormat was filled, so
    // the difference is the index: the second talk item gives entry 1.
    const int format = decoderFormat[chosen - kFirstTalkItem];
    const int operation = decoder.talking == 1 ? 3 : 2;
    const int decoderId = decoder.id, peer = device.loginHandle;
    CNvdManager* manager = &core_.Decoders();
    // Posted without a completion, so no grid or text changes as a result. A new tick shows when
    // the menu is next built from a fresh record.
    calls_.Post([manager, decoderId, operation, peer, format] {
      manager->TalkControl(decoderId, operation, peer, format);
    });
  }
}

// ---- logins and messages ----

void CNvdOperateDlg::OnLogin() {
  const int id = SelectedDecoderId();
  if (id == 0) return ShowBox(kNotSelectNvd);
  const NvdDeviceInfo decoder = core_.GetDecoder(id);
  // Only queues the login with the host. The outcome arrives later as a message in
  // OnDecoderLoginState, and until then ShowDecoder draws the decoder as the record has it.
  if (decoder.id != 0 && decoder.loggedIn == 0) host_.QueueDecoderLogin(decoder);
  ShowDecoder(id);
}

void CNvdOperateDlg::OnLogout() {
  const int id = SelectedDecoderId();
  if (id == 0) return;
  const NvdDeviceInfo decoder = core_.GetDecoder(id);
  // The row changes at once, before the worker has logged out. The decoder is drawn right away
  // below, and once more when the logout has returned.
  SetItemImage(DecoderItem(id), kImageOffline);
  if (decoder.loggedIn == 1) {
    INvdOperateCore* core = &core_;
    calls_.Post([core, id] { return core->LogoutDecoder(id); }, this, [this, id](int) {
      if (id == current_) ShowDecoder(id);
    });
  }
  ShowDecoder(id);
}

// Refills the channels of a device that has just logged in, since its list may differ from the one
// known before. Other states change nothing.
void CNvdOperateDlg::OnDeviceLoginState(int deviceId, intptr_t state) {
  if (state != 1 || !sourceTree_) return;
  QTreeWidgetItem* root = sourceTree_->topLevelItem(0);
  if (!root) return;
  // Runs backwards because rows of devices the core no longer knows are deleted on the way, which
  // would shift the indexes of a forward loop. It stops at the device itself, so rows above that
  // one are not checked.
  for (int d = root->childCount() - 1; d >= 0; --d) {
    QTreeWidgetItem* item = root->child(d);
    const auto id = static_cast<int>(CMyTreeCtrl::GetItemData(item));
    const DeviceInfo device = core_.GetDevice(id);
    if (device.id == 0) {
      delete item;
      continue;
    }
    if (id != deviceId) continue;
    // takeChildren only detaches the rows from the item, so they have to be deleted here.
    qDeleteAll(item->takeChildren());
    FillChannels(item, device);
    item->setExpanded(true);
    break;
  }
}

void CNvdOperateDlg::OnDecoderLoginState(int decoderId, intptr_t state) {
  QTreeWidgetItem* item = DecoderItem(decoderId);
  // The buttons follow the row selected in the tree, while the grids follow current_. The two can
  // differ, so they are tested separately.
  const bool selected = SelectedDecoderId() == decoderId;
  if (state == 0) {
    if (decoderId == current_) ShowDecoder(0);  // the pages show no decoder either
    if (selected) {
      ShowItem(kLogin, true);
      ShowItem(kLogout, false);
    }
    SetItemImage(item, kImageOffline);
    const NvdDeviceInfo decoder = core_.GetDecoder(decoderId);
    char text[512];
    // A long title is cut to fit the buffer, terminator included. The temporary strings behind
    // c_str() live until the call has ended.
    std::snprintf(text, sizeof text, "%s\r\n%s(ID:%ld;IP:%s)", Tr("Device offline!").c_str(),
                  FieldText(decoder.title).c_str(), static_cast<long>(decoderId), FieldText(decoder.ip).c_str());
    Notice(Tr("Prompt:"), text);
    return;
  }
  if (state != 1) return;
  if (selected) {
    ShowItem(kLogout, true);
    ShowItem(kLogin, false);
  }
  SetItemImage(item, kImageOnline);
  if (decoderId == current_) ShowDecoder(decoderId);
}

void CNvdOperateDlg::OnDecodeAbility(int decoderId, intptr_t state) {
  const NvdDeviceInfo decoder = core_.GetDecoder(decoderId);
  if (decoder.id == 0) return;
  // State 1 reports the shortage and any other value the recovery. A decoder the core does not
  // know gives no notice.
  const std::string text =
      "[" + FieldText(decoder.title) + "]" + Tr(state == 1 ? "decode ability is pool" : "decode ability is restored");
  Notice(Tr("Prompt:"), text);
}

void CNvdOperateDlg::Notice(const std::string& title, const std::string& text) { host_.PopupNotice(title, text); }

void CNvdOperateDlg::ShowBox(const std::string& key) {
  ShowMessage(Tr(key), platform::MB_OK | platform::MB_ICONINFORMATION);
}

void CNvdOperateDlg::WaitIdle() {
  // Waits for the posted calls first and then lets pending events run, so that completions already
  // queued for the UI thread are carried out before this returns.
  calls_.WaitIdle();
  QCoreApplication::processEvents();
}

// ---- events ----

void CNvdOperateDlg::OnCommand(int id, int code) {
  if (code != kClicked) return;
  switch (id) {
    case kOperate: ShowView(kViewOperate); break;
    case kTour: ShowView(kViewTour); break;
    case kDecodeTour: ShowView(kViewDecodeTour); break;
    case kTvAdjust: ShowView(kViewTvAdjust); break;
    case kLogin: OnLogin(); break;
    case kLogout: OnLogout(); break;
    case kDeviceManage: host_.ShowNvdManageDlg(); break;
    case ids::nvdoperate::kClose: hide(); break;
    case kMinimize: showMinimized(); break;
    default: break;
  }
}

// Application messages go to the handlers registered in the constructor. Whatever the router does
// not take is passed on to the base class.
bool CNvdOperateDlg::event(QEvent* event) { return router_.Dispatch(event) || CSkinDialog::event(event); }

void CNvdOperateDlg::closeEvent(QCloseEvent* event) {
  // Closing only hides the dialog. The trees, the grids and running worker calls live on, and the
  // next showing finds them as they are.
  event->ignore();
  hide();
}

}  // namespace tavix
