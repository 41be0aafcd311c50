#include "controls/atlaseditor/dialogs/ItemPropertyDialogs.h"

#include <QAbstractButton>
#include <QLabel>

#include "controls/atlaseditor/model/NodeIcons.h"

namespace tavix::atlaseditor {
namespace {

using ui::ControlSpec;
using ui::CtrlKind;
using ui::CtrlStyle;
using ui::DialogTemplate;

constexpr int kLabelX = 7;
constexpr int kLabelCx = 62;
constexpr int kEditX = 72;
constexpr int kEditCx = 126;
constexpr int kDialogCx = 205;
constexpr int kStaticId = -1;

// A label and its read-only field on one row.
void Row(DialogTemplate& t, int labelId, const char* label, int editId, int y, uint32_t style = 0) {
  t.controls.push_back({labelId, CtrlKind::Static, label, kLabelX, y + 2, kLabelCx, 9, style});
  t.controls.push_back({editId, CtrlKind::Edit, "", kEditX, y, kEditCx, 12, CtrlStyle::ReadOnly | style});
}

// The "Pos:" group with the X and Y fields, from y on (30 units high).
void PositionGroup(DialogTemplate& t, int y) {
  t.controls.push_back({itemctl::kPosGroup, CtrlKind::GroupBox, "Pos:", kLabelX, y, 130, 30, 0});
  t.controls.push_back({itemctl::kXLabel, CtrlKind::Static, "X:", 15, y + 14, 10, 9, 0});
  t.controls.push_back({itemctl::kX, CtrlKind::Edit, "", 27, y + 12, 40, 12, CtrlStyle::ReadOnly});
  t.controls.push_back({itemctl::kYLabel, CtrlKind::Static, "Y:", 77, y + 14, 10, 9, 0});
  t.controls.push_back({itemctl::kY, CtrlKind::Edit, "", 89, y + 12, 40, 12, CtrlStyle::ReadOnly});
}

void OkButton(DialogTemplate& t, int y) {
  t.controls.push_back({itemctl::kOk, CtrlKind::DefPushButton, "OK", kDialogCx - 57, y, 50, 14, 0});
}

DialogTemplate DeviceTemplate() {
  using D = CDevInfoDlg;
  DialogTemplate t{"Device Infomation", kDialogCx, 148, {}};
  Row(t, kStaticId, "ID:", itemctl::kId, 7);
  Row(t, kStaticId, "Title:", D::kTitle, 23);
  Row(t, kStaticId, "Type:", D::kType, 39);
  Row(t, kStaticId, "IP:", D::kAddress, 55);
  Row(t, kStaticId, "Channel:", D::kChannel, 71);
  Row(t, kStaticId, "Manufacturer:", D::kMaker, 87);
  Row(t, kStaticId, "Model:", D::kModel, 103);
  Row(t, D::kDescriptionLabel, "Description:", D::kDescription, 119, CtrlStyle::Hidden);
  OkButton(t, 127);
  return t;
}

// Camera: the direction row and the button grid take the 105 units from y 87 to 192.
constexpr int kCameraBlockTop = 87;
constexpr int kCameraLowerTop = 192;

DialogTemplate CameraTemplate() {
  using C = CCameraInfoDlg;
  DialogTemplate t{"Camera Infomation", kDialogCx, 248, {}};
  Row(t, kStaticId, "ID:", itemctl::kId, 7);
  Row(t, kStaticId, "Title:", C::kTitle, 23);
  Row(t, kStaticId, "Device:", C::kDevice, 39);
  Row(t, kStaticId, "Channel:", C::kChannel, 55);
  Row(t, kStaticId, "Type:", C::kType, 71);
  Row(t, C::kDirectionLabel, "Direction:", C::kDirection, kCameraBlockTop);
  // Three by three without a centre, 28 x 24 units a button.
  for (const C::DirectionButton& button : C::Buttons()) {
    int column = 0;
    int row = 0;
    switch (button.direction) {
      case 7: column = 0; row = 0; break;
      case 0: column = 1; row = 0; break;
      case 1: column = 2; row = 0; break;
      case 6: column = 0; row = 1; break;
      case 2: column = 2; row = 1; break;
      case 5: column = 0; row = 2; break;
      case 4: column = 1; row = 2; break;
      default: column = 2; row = 2; break;
    }
    t.controls.push_back({button.id, CtrlKind::PushButton, button.text, kEditX + column * 30, 105 + row * 26, 28, 24,
                          CtrlStyle::GroupStart});
  }
  PositionGroup(t, kCameraLowerTop);
  for (int i = 0; i < 5; ++i) {
    t.controls.push_back({C::kFirstIconField + i, CtrlKind::Picture, "", 150, kCameraLowerTop + 4, 24, 22, 0});
  }
  OkButton(t, 228);
  return t;
}

DialogTemplate DoorTemplate() {
  using D = CDoorInfoDlg;
  DialogTemplate t{"Door Information", kDialogCx, 166, {}};
  Row(t, kStaticId, "ID:", itemctl::kId, 7);
  Row(t, kStaticId, "Title:", D::kTitle, 23);
  Row(t, kStaticId, "Device:", D::kDevice, 39);
  Row(t, kStaticId, "Type:", D::kType, 55);
  Row(t, kStaticId, "Channel:", D::kChannel, 71);
  Row(t, D::kPhysicalIdLabel, "PhysicalID:", D::kPhysicalId, 87);
  PositionGroup(t, 105);
  OkButton(t, 143);
  return t;
}

DialogTemplate AlarmPointTemplate() {
  using A = CAlarmPointInfoDlg;
  DialogTemplate t{"AlarmPoint Info", kDialogCx, 182, {}};
  Row(t, kStaticId, "ID:", itemctl::kId, 7);
  Row(t, kStaticId, "Title:", A::kTitle, 23);
  Row(t, kStaticId, "Device:", A::kDevice, 39);
  Row(t, kStaticId, "Type:", A::kType, 55);
  Row(t, kStaticId, "Channel:", A::kChannel, 71);
  Row(t, A::kPhysicalIdLabel, "PhysicalID:", A::kPhysicalId, 87);
  Row(t, A::kLevelLabel, "Level:", A::kLevel, 103);
  PositionGroup(t, 121);
  OkButton(t, 159);
  return t;
}

// Spot: rows every 14 units; the input-only block takes the 68 units from y 91 to 159.
DialogTemplate SpotTemplate() {
  using S = CSpotInfoDlg;
  DialogTemplate t{"Spot Info", kDialogCx, 215, {}};
  Row(t, kStaticId, "ID:", itemctl::kId, 7);
  Row(t, kStaticId, "Title:", S::kTitle, 21);
  Row(t, kStaticId, "Device:", S::kDevice, 35);
  Row(t, kStaticId, "Type:", S::kType, 49);
  Row(t, kStaticId, "Channel:", S::kChannel, 63);
  Row(t, S::kPhysicalIdLabel, "PhysicalID:", S::kPhysicalId, 77);
  Row(t, 263, "Change Rate:", S::kChangeRate, 91);
  Row(t, 254, "Store Span Time:", S::kStoreSpanTime, 105);
  Row(t, 256, "Level1:", S::kLevel1, 119);
  Row(t, 259, "Level2:", S::kLevel2, 133);
  Row(t, 262, "Level3:", S::kLevel3, 147);
  PositionGroup(t, 161);
  OkButton(t, 195);
  return t;
}

}  // namespace

// --- CDevInfoDlg ---

CDevInfoDlg::CDevInfoDlg(QWidget* parent) : CEditorDialog(DeviceTemplate(), parent) {
  BindText(itemctl::kId, idText);
  BindUInt(kChannel, channel);
  BindText(kAddress, address);
  BindText(kMaker, maker);
  BindText(kModel, model);
  BindText(kTitle, title);
  BindText(kType, typeText);
  BindText(kDescription, description);
}

void CDevInfoDlg::OnInitDialog() {
  TranslateWindowTexts(this);
  UpdateData(false);
}

// --- CCameraInfoDlg ---

const std::array<CCameraInfoDlg::DirectionButton, CCameraInfoDlg::kDirectionButtons>& CCameraInfoDlg::Buttons() {
  static const std::array<DirectionButton, kDirectionButtons> buttons = {{
      {234, "LEFT UP", 7, 237},
      {235, "UP", 0, 233},
      {236, "RIGHT UP", 1, 231},
      {240, "LEFT", 6, 236},
      {237, "RIGHT", 2, 235},
      {239, "LEFT DOWN", 5, 238},
      {238, "DOWN", 4, 234},
      {241, "RIGHT DOWN", 3, 232},
  }};
  return buttons;
}

int CCameraInfoDlg::IconFieldFor(int type) {
  switch (type) {
    case 5: return 247;   // alarm light
    case 10: return 248;  // network camera
    case 11: return 249;  // globe
    case 2: return 250;   // half sphere
    default: return 246;  // speed dome
  }
}

CCameraInfoDlg::CCameraInfoDlg(QWidget* parent) : CEditorDialog(CameraTemplate(), parent) {
  selection.fill(1);
  BindText(itemctl::kId, idText);
  BindText(itemctl::kX, x);
  BindText(itemctl::kY, y);
  BindText(kType, typeText);
  BindText(kDirection, directionText);
  BindText(kTitle, title);
  BindText(kChannel, channel);
  BindText(kDevice, device);
  for (const DirectionButton& button : Buttons()) {
    if (auto* widget = Item<QAbstractButton>(button.id)) widget->setCheckable(true);
  }
}

void CCameraInfoDlg::OnInitDialog() {
  TranslateWindowTexts(this);
  if (cameraType == 1) {
    for (size_t i = 0; i < Buttons().size(); ++i) {
      if (Buttons()[i].direction == direction) selection[i] = 0;
    }
  }
  ShowSelection();
  static constexpr int kIconResources[] = {268, 278, 279, 281, 285};
  if (cameraType == 1) {
    for (const DirectionButton& button : Buttons()) {
      auto* widget = Item<QAbstractButton>(button.id);
      if (!widget) continue;
      // The button shows its icon; its (translated) text becomes its tip.
      widget->setToolTip(widget->text());
      widget->setAccessibleName(widget->text());
      widget->setText(QString());
      widget->setIcon(EditorIcon(button.icon));
      widget->setIconSize(QSize(32, 32));
    }
    for (int i = 0; i < 5; ++i) ShowItem(kFirstIconField + i, false);
    return;
  }
  const int shift = DluToPixelsY(ClassicPixelsToDluY(kCompactShiftPixels));
  ShowItem(kDirection, false);
  ShowItem(kDirectionLabel, false);
  for (const DirectionButton& button : Buttons()) ShowItem(button.id, false);
  for (const int field : {itemctl::kPosGroup, itemctl::kX, itemctl::kY, itemctl::kXLabel, itemctl::kYLabel, itemctl::kOk}) {
    MoveItemBy(field, -shift);
  }
  const int shown = IconFieldFor(cameraType);
  for (int i = 0; i < 5; ++i) {
    const int field = kFirstIconField + i;
    if (field != shown) {
      ShowItem(field, false);
      continue;
    }
    if (auto* label = Item<QLabel>(field)) {
      label->setScaledContents(false);
      label->setAlignment(Qt::AlignCenter);
      label->setPixmap(EditorIcon(kIconResources[i]));
    }
    ShowItem(field, true);
    MoveItemBy(field, -shift);
  }
  resize(width(), height() - shift);
}

void CCameraInfoDlg::OnCommand(int id, int code) {
  if (code == kClicked) {
    for (size_t i = 0; i < Buttons().size(); ++i) {
      if (Buttons()[i].id == id) {
        OnDirectionButton(static_cast<int>(i));
        return;
      }
    }
  }
  CEditorDialog::OnCommand(id, code);
}

void CCameraInfoDlg::OnDirectionButton(int index) {
  if (index < 0 || index >= kDirectionButtons) return;
  if (editable == 1) {
    bool otherSelected = false;
    for (int i = 0; i < kDirectionButtons; ++i) {
      if (i != index && selection[i] == 0) otherSelected = true;
    }
    if (otherSelected || selection[index] == 0) {
      selection.fill(1);
      selection[index] = 0;
      direction = Buttons()[index].direction;
      directionText = GetDirectionText(direction);
    }
  }
  ShowSelection();
}

void CCameraInfoDlg::ShowSelection() {
  UpdateData(false);
  for (size_t i = 0; i < Buttons().size(); ++i) {
    if (auto* widget = Item<QAbstractButton>(Buttons()[i].id)) widget->setChecked(selection[i] == 0);
  }
}

// --- CDoorInfoDlg ---

CDoorInfoDlg::CDoorInfoDlg(QWidget* parent) : CEditorDialog(DoorTemplate(), parent) {
  BindText(itemctl::kId, idText);
  BindText(kTitle, title);
  BindText(kDevice, device);
  BindInt(kType, type);
  BindText(kChannel, channel);
  BindText(kPhysicalId, physicalId);
  BindText(itemctl::kX, x);
  BindText(itemctl::kY, y);
}

void CDoorInfoDlg::OnInitDialog() {
  TranslateWindowTexts(this);
  UpdateData(false);
}

// --- CAlarmPointInfoDlg ---

CAlarmPointInfoDlg::CAlarmPointInfoDlg(int kind, QWidget* parent)
    : CEditorDialog(AlarmPointTemplate(), parent), kind_(kind) {
  BindText(itemctl::kId, idText);
  BindText(kTitle, title);
  BindText(kDevice, device);
  BindInt(kType, type);
  BindText(kChannel, channel);
  BindText(kPhysicalId, physicalId);
  BindInt(kLevel, level);
  BindText(itemctl::kX, x);
  BindText(itemctl::kY, y);
}

void CAlarmPointInfoDlg::OnInitDialog() {
  TranslateWindowTexts(this);
  UpdateData(false);
  if (kind_ == kOutput) {
    ShowItem(kLevel, false);
    ShowItem(kLevelLabel, false);
  }
}

// --- CSpotInfoDlg ---

CSpotInfoDlg::CSpotInfoDlg(int kind, QWidget* parent) : CEditorDialog(SpotTemplate(), parent), kind_(kind) {
  BindText(itemctl::kId, idText);
  BindText(kTitle, title);
  BindInt(kType, type);
  BindText(kChannel, channel);
  BindText(kPhysicalId, physicalId);
  BindInt(kStoreSpanTime, storeSpanTime);
  BindDouble(kChangeRate, changeRate);
  BindDouble(kLevel1, level1);
  BindDouble(kLevel2, level2);
  BindDouble(kLevel3, level3);
  BindText(itemctl::kX, x);
  BindText(itemctl::kY, y);
  BindText(kDevice, device);
}

void CSpotInfoDlg::OnInitDialog() {
  TranslateWindowTexts(this);
  UpdateData(false);
  if (kind_ != kOutput) return;
  const int shift = DluToPixelsY(ClassicPixelsToDluY(kCompactShiftPixels));
  for (const int field : kInputOnly) ShowItem(field, false);
  for (const int field : {itemctl::kPosGroup, itemctl::kX, itemctl::kY, itemctl::kXLabel, itemctl::kYLabel, itemctl::kOk}) {
    MoveItemBy(field, -shift);
  }
  resize(width(), height() - shift);
}

}  // namespace tavix::atlaseditor
