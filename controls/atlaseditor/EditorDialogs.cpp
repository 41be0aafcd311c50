// The editor's dialogs joined to its panel: which dialog a node record opens, what it is
// filled with, what comes back; the picture manager over the panel and its control.
#include "controls/atlaseditor/EditorDialogs.h"

#include "controls/atlaseditor/CAtlasEditorCtrl.h"
#include "controls/atlaseditor/dialogs/CEditPicDlg.h"
#include "controls/atlaseditor/dialogs/CMapInfoDlg.h"
#include "controls/atlaseditor/dialogs/ItemPropertyDialogs.h"
#include "controls/atlaseditor/model/EditorTexts.h"
#include "controls/atlaseditor/model/NodeIcons.h"
#include "controls/atlaseditor/model/PictureNames.h"
#include "platform/Log.h"

namespace tavix::atlaseditor {
namespace {

// These stand in the camera dialog's cameraType where a camera would have its subType, because
// alarm devices and domains share that dialog.
constexpr int32_t kAlarmDeviceIcon = 5;
constexpr int32_t kDomainIcon = 11;

std::string Decimal(int32_t value) { return std::to_string(value); }
// Channels are stored from 0 and shown from 1.
std::string ShownChannel(int32_t channel) { return std::to_string(static_cast<int64_t>(channel) + 1); }

// Runs the dialog to its end, so fields filled in before the call are shown and those read after
// it hold the user's input. Any result other than IDOK counts as cancelled.
bool Confirmed(CEditorDialog& dialog) { return dialog.DoModal() == platform::IDOK; }

// Returns true only for a confirmed change. In every other case out is left as it was, so the
// caller must not read it after false.
bool ShowMap(QWidget* parent, const TREEDEVINFO& picture, bool change, PropertyChange* out) {
  CMapInfoDlg dialog(parent);
  dialog.id = picture.id;
  dialog.idText = picture.idText;
  dialog.name = picture.name;
  dialog.title = picture.title;
  // The folder follows where the picture's file was put: only the value 1 selects the module's own
  // maps folder.
  dialog.folder = GetMapsFolder(picture.inModuleMaps == 1);
  dialog.fileName = picture.fileName;
  // A name that is no plain file name opens no file outside the maps folder.
  dialog.picturePath = IsPlainPictureName(picture.fileName) ? dialog.folder + picture.fileName : std::string();
  dialog.inModuleMaps = picture.inModuleMaps;
  dialog.editable = change ? 1 : 0;
  if (!Confirmed(dialog) || !change) return false;
  out->pictureId = dialog.id;
  out->idText = dialog.idText;
  out->name = dialog.name;
  out->title = dialog.title;
  out->fileName = dialog.fileName;
  return true;
}

// Device data is for viewing only: the result of the dialog is ignored, and false tells the caller
// that there is nothing to apply.
bool ShowDevice(QWidget* parent, const TREEDEVINFO& device) {
  CDevInfoDlg dialog(parent);
  dialog.id = device.id;
  dialog.idText = device.idText;
  dialog.channel = static_cast<uint32_t>(device.cameraCount);
  dialog.description = device.description;
  dialog.address = device.address;
  dialog.maker = device.maker;
  dialog.model = device.model;
  dialog.title = device.title;
  dialog.typeText = device.typeText;
  Confirmed(dialog);
  return false;
}

// Cameras, alarm devices and domains share the camera dialog; only a camera's direction
// comes back.
bool ShowCamera(QWidget* parent, const TREEITEMINFO& record, const TREEDEVINFO& node, bool change,
                PropertyChange* out) {
  CCameraInfoDlg dialog(parent);
  dialog.idText = node.idText;
  dialog.x = Decimal(record.x);
  dialog.y = Decimal(record.y);
  // Stored channel 0 is shown as "1". ShownChannel adds in 64 bits, so the largest stored value,
  // 2147483647, shows as 2147483648 and does not overflow.
  dialog.channel = ShownChannel(node.channel);
  dialog.title = node.title;
  dialog.direction = node.direction;
  dialog.directionText = GetDirectionText(node.direction);
  dialog.device = node.ownerName;
  switch (record.kind) {
    case NODE_ALARMDEV:
      dialog.cameraType = kAlarmDeviceIcon;
      dialog.typeText = "AlarmDevice";
      break;
    case NODE_DOMAIN:
      dialog.cameraType = kDomainIcon;
      dialog.typeText = "Domain";
      // A domain has no direction to change. Clearing the flag here, before editable is set, makes
      // the dialog read-only and also makes the function return false.
      change = false;
      break;
    default:
      // For a real camera the subType selects both the icon and the type text.
      dialog.cameraType = node.subType;
      dialog.typeText = GetCameraTypeText(node.subType);
      break;
  }
  dialog.editable = change ? 1 : 0;
  if (!Confirmed(dialog) || !change) return false;
  out->direction = dialog.direction;
  return true;
}

// The position comes from the map record and the rest from the door's node, as one node does not
// know where it stands on a map. Nothing is returned for changing.
bool ShowDoor(QWidget* parent, const TREEITEMINFO& record, const TREEDOORTCTRLINFO& door) {
  CDoorInfoDlg dialog(parent);
  dialog.id = door.id;
  dialog.idText = door.idText;
  dialog.x = Decimal(record.x);
  dialog.y = Decimal(record.y);
  dialog.channel = ShownChannel(door.channel);
  dialog.type = door.doorType;
  dialog.physicalId = door.physicalId;
  dialog.title = door.title;
  dialog.device = door.ownerName;
  Confirmed(dialog);
  return false;
}

bool ShowAlarmPoint(QWidget* parent, const TREEITEMINFO& record, const TREEALARMCONTRLINFO& point) {
  // One dialog class serves both directions; the record's kind decides which form it takes and
  // which of the node's type fields is shown.
  const bool input = record.kind == NODE_ALARMIN;
  CAlarmPointInfoDlg dialog(input ? CAlarmPointInfoDlg::kInput : CAlarmPointInfoDlg::kOutput, parent);
  dialog.id = point.id;
  dialog.idText = point.idText;
  dialog.x = Decimal(record.x);
  dialog.y = Decimal(record.y);
  dialog.channel = ShownChannel(point.channel);
  dialog.type = input ? point.inputType : point.outputType;
  // Only inputs are given a level; for an output the dialog keeps its own default.
  if (input) dialog.level = point.level;
  dialog.physicalId = point.physicalId;
  dialog.title = point.title;
  dialog.device = point.ownerName;
  Confirmed(dialog);
  return false;
}

bool ShowSpot(QWidget* parent, const TREEITEMINFO& record, const TREEPEDEVICEINFO& spot) {
  const bool input = record.kind == NODE_SPOTIN;
  CSpotInfoDlg dialog(input ? 1 : CSpotInfoDlg::kOutput, parent);
  dialog.id = spot.id;
  dialog.idText = spot.idText;
  dialog.x = Decimal(record.x);
  dialog.y = Decimal(record.y);
  dialog.channel = ShownChannel(spot.channel);
  dialog.type = spot.spotType;
  dialog.physicalId = spot.physicalId;
  dialog.title = spot.title;
  // The change rate, the storing interval and the three levels are filled in for inputs only. An
  // output dialog keeps its defaults for them.
  if (input) {
    dialog.changeRate = spot.changeRate;
    dialog.storeSpanTime = spot.storeSpanTime;
    dialog.level1 = spot.level1;
    dialog.level2 = spot.level2;
    dialog.level3 = spot.level3;
  }
  dialog.device = spot.ownerName;
  Confirmed(dialog);
  return false;
}

}  // namespace

// ---- the picture manager's host ----

CPanelPictureHost::CPanelPictureHost(CEditMapDev& panel, CAtlasEditorCtrl& ctrl, int& pictureNumber)
    : panel_(panel), ctrl_(ctrl), pictureNumber_(pictureNumber) {}

// Hands out the control's own document and not a copy, so what the manager changes there is what
// the panel will save.
emap::XMLMapParser* CPanelPictureHost::MapDocument() { return &ctrl_.Document(); }
std::vector<PICITEM> CPanelPictureHost::FillPictureList() { return panel_.PictureEntries(); }
// The manager passes a reference and the panel takes a pointer, so the panel's null test cannot
// fail on this path.
bool CPanelPictureHost::EditPicture(const PICITEM& entry, int operation) { return panel_.EditPicture(&entry, operation); }
void CPanelPictureHost::FillPictureTree() { panel_.FillPictureTree(); }
void CPanelPictureHost::RefreshCurrentMap() { panel_.RefreshCurrentMap(); }
int32_t CPanelPictureHost::CurrentMapId() const { return panel_.CurrentMapId(); }
std::string CPanelPictureHost::UploadUrl() const { return ctrl_.httpUrl; }
std::string CPanelPictureHost::FileRootPath() const { return ctrl_.FileRoot(); }
// Counts up before returning, so a counter at 0 gives 1 first. The counter is a reference to the
// one in CEditorDialogs, so numbers go on from there when the manager is closed and opened again.
int CPanelPictureHost::NextPictureNumber() { return ++pictureNumber_; }

// ---- the dialogs ----

bool CEditorDialogs::ShowItemProperties(CEditMapDev& panel, const TREEITEMINFO& record, bool change,
                                        PropertyChange* out) {
  // A caller that wants no result may pass null; the helpers below write through out without
  // testing it.
  PropertyChange ignored;
  if (!out) out = &ignored;
  switch (record.kind) {
    case kPlaceMap:
      // Here and in the cases below the node is tested first, so a record without its node opens
      // no dialog and returns false.
      return record.deviceNode && ShowMap(&panel, *record.deviceNode, change, out);
    case NODE_DEVICE:
      return record.deviceNode && ShowDevice(&panel, *record.deviceNode);
    case NODE_CAMERA:
    case NODE_ALARMDEV:
    case NODE_DOMAIN:
      return record.deviceNode && ShowCamera(&panel, record, *record.deviceNode, change, out);
    case NODE_DOOR:
      return record.doorNode && ShowDoor(&panel, record, *record.doorNode);
    case NODE_ALARMIN:
    case NODE_ALARMOUT:
      return record.alarmNode && ShowAlarmPoint(&panel, record, *record.alarmNode);
    case NODE_SPOTIN:
    case NODE_SPOTOUT:
      return record.peNode && ShowSpot(&panel, record, *record.peNode);
    default:
      // A kind with no dialog is logged and treated like a cancelled one, so the caller applies
      // nothing.
      TAVIX_LOG_WARN("e-map editor: no property dialog for a record of kind " + std::to_string(record.kind));
      return false;
  }
}

QWidget* CEditorDialogs::OpenPictureManager(CEditMapDev& panel) {
  // The manager needs its host when it is constructed, so the host is created first and without a
  // parent; until setParent below, nothing owns it.
  auto* host = new CPanelPictureHost(panel, ctrl_, pictureNumber_);
  auto* manager = new CEditPicDlg(*host, &panel);
  // The host goes with the manager, after the manager's own members.
  host->setParent(manager);
  manager->Open();
  // The manager is a child of the panel and is not shown yet. The caller shows it and may delete
  // it earlier, and the host then goes too.
  return manager;
}

}  // namespace tavix::atlaseditor
