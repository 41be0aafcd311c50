/*
 * Lays out and runs the property dialogs of the editor's items. Each constructor passes a template
 * built by the helpers here to CEditorDialog and binds its public members to control ids, before
 * the caller has filled them. The values reach the controls in OnInitDialog, which translates the
 * window texts, calls UpdateData(false) and, in some dialogs, hides what the item has no use for.
 * The camera dialog also takes input: a press goes from OnCommand to OnDirectionButton, which
 * updates selection and direction, and ShowSelection brings the controls back in line with them.
 */
#include "controls/atlaseditor/dialogs/ItemPropertyDialogs.h"

#include <QAbstractButton>
#include <QLabel>

#include "controls/atlaseditor/model/NodeIcons.h"
#include "ui/kit/TemplateRows.h"

namespace tavix::atlaseditor {
namespace {

using ui::CtrlKind;
using ui::CtrlStyle;
using ui::DialogTemplate;
using ui::Row;

constexpr int kLabelX = 7;
constexpr int kEditX = 72;
constexpr int kDialogCx = 205;
// Shared by labels that no code addresses; a label that must be hidden needs an id of its own.
constexpr int kStaticId = -1;
constexpr int kRowStep = 16;
// A label and its read-only field on each row.
constexpr ui::RowLayout kRow{kLabelX, 62, kEditX, 126, 9, 12, 2, CtrlStyle::ReadOnly};
constexpr ui::PositionGroup kPosition{.groupId = itemctl::kPosGroup,
                                      .xLabelId = itemctl::kXLabel,
                                      .xId = itemctl::kX,
                                      .yLabelId = itemctl::kYLabel,
                                      .yId = itemctl::kY,
                                      .x = kLabelX};

// The rows from the top, then the position group and the OK button under them.
DialogTemplate RowsPositionOk(const char* caption, int cy, const std::vector<Row>& rows) {
  DialogTemplate t{caption, kDialogCx, cy, {}};
  // The group and the button are placed from the result of AddRows, so they follow when a row is
  // added; cy has to be raised by hand.
  const int below = ui::AddRows(t, kRow, 7, kRowStep, rows) + 2;
  ui::AddPositionGroup(t, kPosition, below);
  ui::AddOkButton(t, itemctl::kOk, below + 38);
  return t;
}

// The rows a door and an alarm point share.
template <class D>
std::vector<Row> PointRows() {
  // D supplies the ids, which differ: Title is 214 for a door and 212 for an alarm point.
  // BindPointRows binds these same six fields, so a new row needs a binding there.
  return {{kStaticId, "ID:", itemctl::kId},   {kStaticId, "Title:", D::kTitle},     {kStaticId, "Device:", D::kDevice},
          {kStaticId, "Type:", D::kType},     {kStaticId, "Channel:", D::kChannel},
          {D::kPhysicalIdLabel, "PhysicalID:", D::kPhysicalId}};
}

DialogTemplate DeviceTemplate() {
  using D = CDevInfoDlg;
  DialogTemplate t{"Device Infomation", kDialogCx, 148, {}};
  // At 16 units a row the hidden description falls at y 7 + 7 * 16 = 119, where the OK button at
  // 127 overlaps it. Showing it would mean moving the button and raising the height.
  ui::AddRows(t, kRow, 7, kRowStep,
              {{kStaticId, "ID:", itemctl::kId},
               {kStaticId, "Title:", D::kTitle},
               {kStaticId, "Type:", D::kType},
               {kStaticId, "IP:", D::kAddress},
               {kStaticId, "Channel:", D::kChannel},
               {kStaticId, "Manufacturer:", D::kMaker},
               {kStaticId, "Model:", D::kModel},
               {D::kDescriptionLabel, "Description:", D::kDescription, CtrlStyle::Hidden}});
  ui::AddOkButton(t, itemctl::kOk, 127);
  return t;
}

// Camera: the direction row and the button grid take the 105 units from y 87 to 192.
constexpr int kCameraBlockTop = 87;
constexpr int kCameraLowerTop = 192;

DialogTemplate CameraTemplate() {
  using C = CCameraInfoDlg;
  DialogTemplate t{"Camera Infomation", kDialogCx, 248, {}};
  // Direction has to stay the last row: at 7 + 5 * 16 = 87 it starts the block that disappears for
  // camera types other than 1.
  ui::AddRows(t, kRow, 7, kRowStep,
              {{kStaticId, "ID:", itemctl::kId},
               {kStaticId, "Title:", C::kTitle},
               {kStaticId, "Device:", C::kDevice},
               {kStaticId, "Channel:", C::kChannel},
               {kStaticId, "Type:", C::kType},
               {C::kDirectionLabel, "Direction:", C::kDirection}});
  // Three by three without a centre, 28 x 24 units a button.
  for (const C::DirectionButton& button : C::Buttons()) {
    int column = 0;
    int row = 0;
    // Turns the clockwise direction into a grid cell. Direction 2 gives column 2, row 1, so x = 72
    // + 2 * 30 = 132 and y = 105 + 26 = 131. The default case is direction 3, at the bottom right.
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
  ui::AddPositionGroup(t, kPosition, kCameraLowerTop);
  // All five icon fields lie on the same spot; OnInitDialog leaves one visible, or none for type
  // 1.
  for (int i = 0; i < 5; ++i) {
    t.controls.push_back({C::kFirstIconField + i, CtrlKind::Picture, "", 150, kCameraLowerTop + 4, 24, 22, 0});
  }
  ui::AddOkButton(t, itemctl::kOk, 228);
  return t;
}

DialogTemplate DoorTemplate() { return RowsPositionOk("Door Information", 166, PointRows<CDoorInfoDlg>()); }

DialogTemplate AlarmPointTemplate() {
  using A = CAlarmPointInfoDlg;
  // One row more than a door, hence the height of 182 instead of 166.
  std::vector<Row> rows = PointRows<A>();
  rows.push_back({A::kLevelLabel, "Level:", A::kLevel});
  return RowsPositionOk("AlarmPoint Info", 182, rows);
}

// Spot: rows every 14 units; the input-only block takes the 68 units from y 91 to 159.
DialogTemplate SpotTemplate() {
  using S = CSpotInfoDlg;
  DialogTemplate t{"Spot Info", kDialogCx, 215, {}};
  // Change Rate, the first input-only row, is at 7 + 6 * 14 = 91. The labels from there on have
  // ids because OnInitDialog hides them through kInputOnly; the numbers here and that list must
  // change together.
  ui::AddRows(t, kRow, 7, 14,
              {{kStaticId, "ID:", itemctl::kId},
               {kStaticId, "Title:", S::kTitle},
               {kStaticId, "Device:", S::kDevice},
               {kStaticId, "Type:", S::kType},
               {kStaticId, "Channel:", S::kChannel},
               {S::kPhysicalIdLabel, "PhysicalID:", S::kPhysicalId},
               {263, "Change Rate:", S::kChangeRate},
               {254, "Store Span Time:", S::kStoreSpanTime},
               {256, "Level1:", S::kLevel1},
               {259, "Level2:", S::kLevel2},
               {262, "Level3:", S::kLevel3}});
  ui::AddPositionGroup(t, kPosition, 161);
  ui::AddOkButton(t, itemctl::kOk, 195);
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
  // The position in this table is the index used by selection and OnDirectionButton. It follows
  // the grid, not the direction or the id: LEFT has index 3, direction 6 and id 240.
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

// OnInitDialog matches the returned id to an index in its icon list: type 5 gives 247, index 1,
// icon resource 278. Unlisted types fall back to 246, so one icon is shown whatever the value.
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
  // 0 means selected, so the zeros the array starts with would mark all eight buttons.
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
    // A direction outside 0 to 7 matches no button and leaves them all unselected.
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
      // The tip and this name must be taken after the translation and before setText clears the
      // text.
      widget->setAccessibleName(widget->text());
      widget->setText(QString());
      widget->setIcon(EditorIcon(button.icon));
      widget->setIconSize(QSize(32, 32));
    }
    for (int i = 0; i < 5; ++i) ShowItem(kFirstIconField + i, false);
    return;
  }
  // Going through dialog units turns the classic pixel distance into pixels of the font in use.
  // One shift serves the lower controls, the icon and the window height, which keeps their
  // spacing.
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
  // When not editable, a press changes no data, but ShowSelection still has to run: a checkable
  // button toggles itself on a click and must be set back.
  if (editable == 1) {
    bool otherSelected = false;
    for (int i = 0; i < kDirectionButtons; ++i) {
      if (i != index && selection[i] == 0) otherSelected = true;
    }
    // A selection can be moved but not started: with no button selected, a press changes nothing.
    // With UP selected (index 1), a press on RIGHT (index 4) finds otherSelected true, leaves only
    // index 4 at 0 and sets direction to 2.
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

// The rows a door and an alarm point share: id, title, its controller, type, channel and
// physical id, each under the dialog's own control ids.
template <class Dialog>
void CEditorDialog::BindPointRows(Dialog& d) {
  // Works through the shared member names, so both dialogs must keep them alike. The type is bound
  // as an integer, the other fields as text.
  d.BindText(itemctl::kId, d.idText);
  d.BindText(Dialog::kTitle, d.title);
  d.BindText(Dialog::kDevice, d.device);
  d.BindInt(Dialog::kType, d.type);
  d.BindText(Dialog::kChannel, d.channel);
  d.BindText(Dialog::kPhysicalId, d.physicalId);
}

CDoorInfoDlg::CDoorInfoDlg(QWidget* parent) : CEditorDialog(DoorTemplate(), parent) {
  BindPointRows(*this);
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
  BindPointRows(*this);
  BindInt(kLevel, level);
  BindText(itemctl::kX, x);
  BindText(itemctl::kY, y);
}

void CAlarmPointInfoDlg::OnInitDialog() {
  TranslateWindowTexts(this);
  UpdateData(false);
  // Only the level row disappears here; the controls below it stay in place and the dialog keeps
  // its height.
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
  // The input-only values are bound for both kinds; for an output their controls are filled and
  // then hidden.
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
  // Closes the gap left by the hidden rows. A control added below them must join this list, or it
  // would stay behind while the window shrinks.
  for (const int field : {itemctl::kPosGroup, itemctl::kX, itemctl::kY, itemctl::kXLabel, itemctl::kYLabel, itemctl::kOk}) {
    MoveItemBy(field, -shift);
  }
  resize(width(), height() - shift);
}

}  // namespace tavix::atlaseditor
