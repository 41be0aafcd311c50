// The editor panel with its real dialogs: the operator's way from "Picture Edit" through
// the picture manager to a new map on the canvas, a camera turned in its property dialog
// and saved; which dialog each node record opens, with which values; the running picture
// number of the control.
#include <QPushButton>
#include <QRadioButton>

#include <functional>

#include "controls/atlaseditor/dialogs/CEditPicDlg.h"
#include "controls/atlaseditor/dialogs/CListCtrlEx.h"
#include "controls/atlaseditor/dialogs/CMapInfoDlg.h"
#include "controls/atlaseditor/dialogs/CPicEditDlg.h"
#include "controls/atlaseditor/dialogs/ItemPropertyDialogs.h"
#include "controls/emap/XMLMapItem.h"
#include "controls/emap/XMLMapParser.h"
#include "controls/atlaseditor/model/NodeIcons.h"
#include "tests/controls/atlaseditor/EditorFixture.h"

namespace tavix::atlaseditor::test {
namespace {

// A null widget, or one that is no button, fails here, but the ASSERT leaves only this helper and
// the calling test carries on. click() runs the connected slots before it returns, so the effects
// can be checked on the next line.
void Press(QWidget* widget) {
  auto* button = qobject_cast<QAbstractButton*>(widget);
  ASSERT_NE(button, nullptr);
  button->click();
}

// Adds the operator's steps to the base fixture. They go through the real buttons and answer
// choosers, menus and property dialogs by queueing on modal_ beforehand.
class EditorDialogsTest : public EditorTest {
 protected:
  // "Picture Edit": the manager the panel opened.
  CEditPicDlg* OpenManager() {
    Press(Panel().GetDlgItem(CEditMapDev::kPictureEdit));
    QApplication::processEvents();
    CEditPicDlg* manager = nullptr;
    // Only a visible manager counts, so one closed earlier that is still a child of the panel is
    // passed over. If none is visible the result stays null, and callers assert on it.
    for (CEditPicDlg* found : Panel().findChildren<CEditPicDlg*>()) {
      if (found->isVisible()) manager = found;
    }
    return manager;
  }

  // Add, Browse (the chooser answered with the file), name and title, OK.
  void AddPicture(CEditPicDlg& manager, const std::string& file, const std::string& name, const std::string& title,
                  const std::string& shot = "") {
    // The add runs inside the manager's own picture editor. The ASSERTs below leave only this
    // helper, so a test that needs the new picture must check the row count or the file itself.
    Press(manager.GetDlgItem(CEditPicDlg::kAdd));
    CPicEditDlg* editor = manager.PictureEditor();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->isVisible());
    // The answer has to be queued before Browse is pressed, because the chooser is asked during
    // that click.
    modal_.QueueFile(file);
    Press(editor->GetDlgItem(CPicEditDlg::kBrowse));
    editor->SetItemText(CPicEditDlg::kName, name);
    editor->SetItemText(CPicEditDlg::kTitle, title);
    EXPECT_TRUE(editor->HasPreview());
    if (!shot.empty()) Save(editor->grab().toImage(), shot);
    Press(editor->GetDlgItem(platform::IDOK));
    // This holds for a failed copy as well: the editor closes on OK, and the failure shows only in
    // the message box and the unchanged row count.
    EXPECT_FALSE(editor->isVisible());
  }

  // The source goes into a folder of its own, neither the file root nor the control's folder, so a
  // file found in one of those was put there by the add.
  std::string Jpeg(const std::string& name, int w, int h, const QString& caption) {
    const fs::path path = dir_ / "chosen" / name;
    fs::create_directories(path.parent_path());
    EXPECT_TRUE(FloorPlan(w, h, caption, QColor(240, 222, 200)).save(QString::fromStdString(path.string()), "JPEG", 90));
    return path.string();
  }

  // Finds the first icon whose caption matches exactly, or -1. An index is good only until the
  // canvas is filled again, so the tests ask anew after each change.
  int IconOf(const std::string& caption) {
    for (int i = 0; i < Panel().Canvas()->GetItemCount(); ++i) {
      if (Panel().Canvas()->Item(i)->caption == caption) return i;
    }
    return -1;
  }

  // Compares the first column only and returns null when nothing matches. The pointer belongs to
  // the tree, so it is fetched again after a step that may refill it.
  QTreeWidgetItem* PictureItem(const std::string& name) {
    for (QTreeWidgetItemIterator it(Panel().PictureTreeCtrl()); *it; ++it) {
      if ((*it)->text(0).toStdString() == name) return *it;
    }
    return nullptr;
  }

  // Collects message boxes only, not choosers, menus or dialogs. They add up over the whole test
  // unless modal_.ClearCalls() is called in between.
  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> texts;
    for (const ui::ModalCall& call : modal_.CallsOf(ui::ModalKind::MessageBox)) texts.push_back(call.text);
    return texts;
  }
};

// One continuous session in which each stage builds on the state left by the one before: the
// picture's file name, its place in the tree, the child map, the turned camera and the saved text.
// The stages cannot be reordered or run alone.
TEST_F(EditorDialogsTest, APictureAddedInTheManagerBecomesAMapAndACameraTurnedInItsDialogIsSaved) {
  LoadSite();
  CEditPicDlg* manager = OpenManager();
  ASSERT_NE(manager, nullptr) << "Picture Edit opened no manager";
  // The panel's pictures, in its order.
  ASSERT_EQ(manager->RowCount(), 3);
  EXPECT_EQ(manager->List()->GetItemText(0, 0), "Annex");
  EXPECT_EQ(manager->List()->GetItemText(2, 0), "Site");
  EXPECT_EQ(manager->List()->GetItemText(2, 2), "site.jpg");
  Save(manager->grab().toImage(), "editor_picture_manager.png");

  AddPicture(*manager, Jpeg("yard.jpg", 700, 500, "Yard"), "Yard", "Yard plan", "editor_picture_editor.png");
  // The streamed front() is evaluated only if the expectation fails, which means the list is not
  // empty, so it is never called on an empty vector.
  EXPECT_TRUE(BoxTexts().empty()) << BoxTexts().front();
  // Shown map 1, the document's next image id 4, the control's first added picture.
  const std::string file = "1_4_1.JPG";
  // The add puts the picture in two places: the file root and the maps folder below the control's
  // own folder.
  EXPECT_TRUE(fs::exists(root_ / file));
  EXPECT_TRUE(fs::exists(dir_ / "control" / "maps" / file));
  ASSERT_EQ(manager->RowCount(), 4);
  EXPECT_EQ(manager->List()->GetItemText(3, 2), file);
  Save(manager->grab().toImage(), "editor_picture_manager_added.png");

  // OK: the picture tree lists it, bold while no map uses it.
  Press(manager->GetDlgItem(platform::IDOK));
  EXPECT_FALSE(manager->isVisible());
  // The picture tree has to be the view in use before its items are clicked, since the mouse
  // positions below come from the items' laid out rectangles.
  static_cast<QRadioButton*>(Panel().GetDlgItem(CEditMapDev::kViewPicture))->click();
  QTreeWidgetItem* yard = PictureItem("Yard");
  ASSERT_NE(yard, nullptr) << "the picture tree does not list the new picture";
  EXPECT_TRUE(CTreeCtrlEx::GetItemBold(yard));

  // Dragged onto the shown map it becomes its child map.
  CTreeCtrlEx* tree = Panel().PictureTreeCtrl();
  // A whole click selects the item first. The press and move that follow carry no release, so the
  // panel is left in the middle of a drag.
  ClickItem(tree, yard);
  const QPoint at = tree->visualItemRect(yard).center();
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), tree->viewport()->mapToGlobal(QPointF(at)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(tree->viewport(), &press);
  // 30 pixels is well beyond Qt's default start distance of 10, so the move counts as a drag and
  // not as a shaky click.
  const QPoint away = at + QPoint(30, 0);
  // By Qt's convention a move names no button as its cause but lists the left one as held. Without
  // the held button it would be mere hovering.
  QMouseEvent move(QEvent::MouseMove, QPointF(away), tree->viewport()->mapToGlobal(QPointF(away)), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(tree->viewport(), &move);
  ASSERT_TRUE(Panel().TreeDragging());
  // The drop is handed to the panel directly, with a screen point, instead of through a release
  // event.
  Panel().DropFromTree(ScreenOfMap(QPoint(500, 400)));
  QApplication::processEvents();
  // The icon's stored position lies 20 left of and 30 above the drop point: 500,400 becomes
  // 480,370. The same pair returns as the child's linkPos in the saved text.
  EXPECT_NE(Panel().DumpCanvas().find("Yard 480 370 0\n"), std::string::npos) << Panel().DumpCanvas();
  EXPECT_NE(Panel().DumpMapTree().find("  Yard [0]\n"), std::string::npos) << Panel().DumpMapTree();
  // The item is looked up again and not taken from yard, which may not survive a refill of the
  // tree. A map now uses the picture, so the bold is gone.
  EXPECT_FALSE(CTreeCtrlEx::GetItemBold(PictureItem("Yard")));

  // Its own map shows the new picture.
  modal_.QueueMenuAnswer(3);  // "GoTo ChildMap"
  Panel().ContextMenu(IconOf("Yard"), QPoint());
  // The child map carries the number 4, the same as its image id, and both are looked up under 4
  // in the saved text. The width of 700 is that of the chosen yard.jpg.
  EXPECT_EQ(Panel().CurrentMapId(), 4);
  EXPECT_EQ(Panel().Canvas()->GetPictureWidth(), 700);
  // Back to the top map: the camera's icon stands there, and IconOf searches only the canvas now
  // shown.
  Panel().SelectMapItem(Panel().MapTree().TopItems().front().get());
  Panel().ShowMap(Panel().MapTree().TopItems().front().get());

  // The camera's dialog shows the device's values; "LEFT" and OK turn it.
  const int gate = IconOf("Gate");
  ASSERT_GE(gate, 0) << Panel().DumpCanvas();
  // The icon depends on camera type and direction, here type 1 and direction 3, so comparing icons
  // is enough to notice a turn.
  EXPECT_EQ(Panel().Canvas()->Item(gate)->image, GetNodeIcon(1, 3, 0));
  bool shown = false;
  // The driver runs inside OnItemDblClick while the dialog is open, so capturing locals by
  // reference is fine. It returns the dialog's result as an int, which rules out ASSERT macros;
  // hence EXPECT followed by an early return.
  modal_.QueueDialogDriver([&](QDialog* dialog) {
    shown = true;
    auto* camera = dynamic_cast<CCameraInfoDlg*>(dialog);
    EXPECT_NE(camera, nullptr) << dialog->windowTitle().toStdString();
    if (!camera) return static_cast<int>(QDialog::Rejected);
    EXPECT_EQ(camera->windowTitle().toStdString(), "Camera Infomation");
    EXPECT_EQ(camera->GetItemText(itemctl::kId), "10010000");
    EXPECT_EQ(camera->GetItemText(CCameraInfoDlg::kTitle), "Gate");
    EXPECT_EQ(camera->GetItemText(CCameraInfoDlg::kDevice), "Gate recorder");
    EXPECT_EQ(camera->GetItemText(CCameraInfoDlg::kChannel), "1");
    EXPECT_EQ(camera->GetItemText(itemctl::kX), "120");
    EXPECT_EQ(camera->GetItemText(itemctl::kY), "150");
    EXPECT_EQ(camera->GetItemText(CCameraInfoDlg::kDirection), GetDirectionText(3));
    EXPECT_EQ(camera->GetItemText(CCameraInfoDlg::kType), GetCameraTypeText(1));
    Save(camera->grab().toImage(), "editor_camera_dialog.png");
    // The button changes the direction shown in the dialog from 3 to 6 at once. The canvas and the
    // device tree are compared only after OK.
    Press(camera->GetDlgItem(240));  // "LEFT"
    EXPECT_EQ(camera->GetItemText(CCameraInfoDlg::kDirection), GetDirectionText(6));
    Press(camera->GetDlgItem(itemctl::kOk));
    return dialog->result();
  });
  Panel().OnItemDblClick(gate);
  // Without this flag the test would pass over a dialog that never opened, because every check on
  // it sits in the driver.
  EXPECT_TRUE(shown);
  // The turn has to reach both views of the same camera, its icon on the canvas and its item in
  // the device tree.
  EXPECT_EQ(Panel().Canvas()->Item(IconOf("Gate"))->image, GetNodeIcon(1, 6, 0));
  EXPECT_EQ(CTreeCtrlEx::GetItemImage(DeviceItem("10010000")), GetNodeIcon(1, 6, 0));
  Save(Grab(), "editor_after_dialogs.png");

  // "Save": the text holds the turned camera, the new picture and its map.
  Press(Panel().GetDlgItem(CEditMapDev::kSave));
  // LoadSite cleared the event log, so this one text comes from the Save button. The ASSERT also
  // guards the index below.
  ASSERT_EQ(SavedTexts().size(), 1u);
  emap::XMLMapParser saved;
  // The text is read back by the map parser, so the checks go by what a later load would see and
  // not by how it is formatted. Zero means it was parsed.
  ASSERT_EQ(saved.LoadFromString(SavedTexts()[0].c_str()), 0);
  const emap::XMLMapItem* site = saved.FindMap(1);
  ASSERT_NE(site, nullptr);
  const emap::XMLCamera* camera = site->FindCamera("10010000");
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(camera->direction, 6);
  // Turning the camera leaves its position alone: still the 120 and 150 that the dialog showed.
  EXPECT_EQ(std::string(std::string_view(camera->pos)), "120:150");
  const emap::XMLMapItem* child = site->FindSubMap(4);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(std::string(std::string_view(child->linkPos)), "480:370");
  const emap::XMLImage* image = saved.FindImage(4);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->name.str(), "Yard");
  EXPECT_EQ(image->title.str(), "Yard plan");
  EXPECT_EQ(image->image.str(), file);

  // The next manager takes the control's next running number.
  CEditPicDlg* next = OpenManager();
  ASSERT_NE(next, nullptr);
  // The three pictures of the site and the yard added before: a newly opened manager starts from
  // the panel's current list.
  EXPECT_EQ(next->RowCount(), 4);
  AddPicture(*next, Jpeg("shed.jpg", 300, 200, "Shed"), "Shed", "");
  // Read like the first name: map 1, image id 5, running number 2. The last part goes on counting
  // although this is another manager, because the control holds the number.
  EXPECT_TRUE(fs::exists(root_ / "1_5_2.JPG"));
  EXPECT_EQ(ctrl_->Dialogs().PictureNumber(), 2);
}

// One node record of each kind: the dialog it opens and what that dialog shows.
TEST_F(EditorDialogsTest, EachRecordKindOpensItsDialogWithTheNodesValues) {
  // Loads the site only to have a working panel and file root. The nodes below are built by hand
  // and belong to neither tree.
  LoadSite();
  TREEDEVINFO picture;
  picture.type = NODE_PICTURE;
  picture.id = 2;
  picture.idText = "2";
  picture.name = "Floor 2";
  picture.title = "Second floor";
  picture.fileName = "floor2.jpg";
  TREEDEVINFO device;
  device.type = NODE_DEVICE;
  device.id = 77;
  device.idText = "1001";
  device.cameraCount = 4;
  device.address = "127.0.0.1";
  device.maker = "Tavix";
  device.model = "D-4";
  device.title = "Gate recorder";
  device.typeText = "DVR";
  TREEDEVINFO camera;
  camera.type = NODE_CAMERA;
  camera.idText = "10010003";
  camera.title = "Yard dome";
  camera.ownerName = "Gate recorder";
  // Channels are stored from 0 and shown from 1: this 3 appears as "4", the door's 1 as "2" and
  // the spot's 0 as "1".
  camera.channel = 3;
  camera.subType = 2;
  // The copy keeps the camera's subType 2, yet the dialog must show "AlarmDevice": for this kind
  // the type text follows the node's type, not its subType.
  TREEDEVINFO alarmDev = camera;
  alarmDev.type = NODE_ALARMDEV;
  alarmDev.idText = "1001A0";
  alarmDev.title = "Fence";
  alarmDev.channel = 0;
  TREEDEVINFO domain;
  domain.type = NODE_DOMAIN;
  domain.idText = "9";
  domain.title = "North site";
  domain.ownerName = "North site";
  TREEDOORTCTRLINFO door;
  door.type = NODE_DOOR;
  door.idText = "5001";
  door.title = "Back door";
  door.ownerName = "Door box";
  door.channel = 1;
  door.doorType = 3;
  door.physicalId = "D-17";
  TREEALARMCONTRLINFO input;
  input.type = NODE_ALARMIN;
  input.idText = "6001";
  input.title = "Window";
  input.ownerName = "Alarm box";
  input.channel = 2;
  input.inputType = 4;
  input.level = 7;
  input.physicalId = "I-3";
  // The copy still holds inputType 4. With outputType set to 5, the expected "5" proves that an
  // output shows its own type and not the input's.
  TREEALARMCONTRLINFO output = input;
  output.type = NODE_ALARMOUT;
  output.idText = "6101";
  output.title = "Siren";
  output.outputType = 5;
  TREEPEDEVICEINFO spot;
  spot.type = NODE_SPOTIN;
  spot.idText = "7001";
  spot.title = "Tank";
  spot.ownerName = "PE box";
  spot.channel = 0;
  spot.spotType = 2;
  spot.physicalId = "S-1";
  spot.storeSpanTime = 30;
  spot.changeRate = 0.5;
  spot.level1 = 1.25;
  // Only type, id and title differ from the input spot, so the physical id "S-1" expected below is
  // the copied one.
  TREEPEDEVICEINFO spotOut = spot;
  spotOut.type = NODE_SPOTOUT;
  spotOut.idText = "7101";
  spotOut.title = "Valve";

  struct Case {
    const char* what;
    int32_t kind;
    // Puts the node into the pointer of the record that its kind uses: deviceNode, doorNode,
    // alarmNode or peNode. The other pointers are left as the record was made.
    std::function<void(TREEITEMINFO&)> node;
    std::string caption;
    std::vector<std::pair<int, std::string>> fields;
  };
  // The lambdas hold references to the nodes above, so those have to outlive this table. The
  // control ids are read per dialog, and fields left out of a row are not checked.
  const std::vector<Case> cases = {
      {"map", kPlaceMap, [&](TREEITEMINFO& r) { r.deviceNode = &picture; }, "Map Information",
       {{CMapInfoDlg::kId, "2"}, {CMapInfoDlg::kName, "Floor 2"}, {CMapInfoDlg::kTitle, "Second floor"},
        {CMapInfoDlg::kPath, root_.string() + "/floor2.jpg"}}},
      {"device", NODE_DEVICE, [&](TREEITEMINFO& r) { r.deviceNode = &device; }, "Device Infomation",
       {{itemctl::kId, "1001"}, {CDevInfoDlg::kChannel, "4"}, {CDevInfoDlg::kAddress, "127.0.0.1"},
        {CDevInfoDlg::kMaker, "Tavix"}, {CDevInfoDlg::kModel, "D-4"}, {CDevInfoDlg::kTitle, "Gate recorder"},
        {CDevInfoDlg::kType, "DVR"}}},
      {"camera", NODE_CAMERA, [&](TREEITEMINFO& r) { r.deviceNode = &camera; }, "Camera Infomation",
       {{itemctl::kId, "10010003"}, {CCameraInfoDlg::kTitle, "Yard dome"}, {CCameraInfoDlg::kDevice, "Gate recorder"},
        {CCameraInfoDlg::kChannel, "4"}, {CCameraInfoDlg::kType, GetCameraTypeText(2)}, {itemctl::kX, "310"},
        {itemctl::kY, "-5"}}},
      {"alarm device", NODE_ALARMDEV, [&](TREEITEMINFO& r) { r.deviceNode = &alarmDev; }, "Camera Infomation",
       {{itemctl::kId, "1001A0"}, {CCameraInfoDlg::kType, "AlarmDevice"}, {CCameraInfoDlg::kChannel, "1"}}},
      {"domain", NODE_DOMAIN, [&](TREEITEMINFO& r) { r.deviceNode = &domain; }, "Camera Infomation",
       {{itemctl::kId, "9"}, {CCameraInfoDlg::kType, "Domain"}, {CCameraInfoDlg::kTitle, "North site"}}},
      {"door", NODE_DOOR, [&](TREEITEMINFO& r) { r.doorNode = &door; }, "Door Information",
       {{itemctl::kId, "5001"}, {CDoorInfoDlg::kTitle, "Back door"}, {CDoorInfoDlg::kDevice, "Door box"},
        {CDoorInfoDlg::kType, "3"}, {CDoorInfoDlg::kChannel, "2"}, {CDoorInfoDlg::kPhysicalId, "D-17"},
        {itemctl::kX, "310"}}},
      {"alarm input", NODE_ALARMIN, [&](TREEITEMINFO& r) { r.alarmNode = &input; }, "AlarmPoint Info",
       {{itemctl::kId, "6001"}, {CAlarmPointInfoDlg::kType, "4"}, {CAlarmPointInfoDlg::kLevel, "7"},
        {CAlarmPointInfoDlg::kChannel, "3"}, {CAlarmPointInfoDlg::kDevice, "Alarm box"},
        {CAlarmPointInfoDlg::kPhysicalId, "I-3"}}},
      {"alarm output", NODE_ALARMOUT, [&](TREEITEMINFO& r) { r.alarmNode = &output; }, "AlarmPoint Info",
       {{itemctl::kId, "6101"}, {CAlarmPointInfoDlg::kType, "5"}, {CAlarmPointInfoDlg::kTitle, "Siren"}}},
      {"spot input", NODE_SPOTIN, [&](TREEITEMINFO& r) { r.peNode = &spot; }, "Spot Info",
       {{itemctl::kId, "7001"}, {CSpotInfoDlg::kType, "2"}, {CSpotInfoDlg::kStoreSpanTime, "30"},
        {CSpotInfoDlg::kChangeRate, "0.5"}, {CSpotInfoDlg::kLevel1, "1.25"}, {CSpotInfoDlg::kDevice, "PE box"},
        {CSpotInfoDlg::kChannel, "1"}}},
      {"spot output", NODE_SPOTOUT, [&](TREEITEMINFO& r) { r.peNode = &spotOut; }, "Spot Info",
       {{itemctl::kId, "7101"}, {CSpotInfoDlg::kTitle, "Valve"}, {CSpotInfoDlg::kPhysicalId, "S-1"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TREEITEMINFO record;
    record.kind = c.kind;
    record.x = 310;
    // A negative coordinate is allowed and has to appear with its sign, as the camera row's "-5"
    // demands.
    record.y = -5;
    c.node(record);
    bool driven = false;
    modal_.QueueDialogDriver([&](QDialog* dialog) {
      driven = true;
      EXPECT_EQ(dialog->windowTitle().toStdString(), c.caption);
      // All these dialogs share this interface, so one driver can read any of them by control id
      // without knowing its class.
      auto* controls = dynamic_cast<ui::CDialogControls*>(dialog);
      EXPECT_NE(controls, nullptr);
      if (!controls) return static_cast<int>(QDialog::Rejected);
      for (const auto& [id, text] : c.fields) EXPECT_EQ(controls->GetItemText(id), text) << "control " << id;
      Press(controls->GetDlgItem(itemctl::kOk));
      return dialog->result();
    });
    PropertyChange out;
    // Only a map and a camera hand a change back, and only in change mode.
    EXPECT_EQ(ctrl_->Dialogs().ShowItemProperties(Panel(), record, true, &out),
              c.kind == kPlaceMap || c.kind == NODE_CAMERA || c.kind == NODE_ALARMDEV);
    // Separates a dialog that passed its checks from one that never opened, whose checks would be
    // skipped silently.
    EXPECT_TRUE(driven);
  }
  // Closed otherwise, or shown only to look: nothing comes back.
  TREEITEMINFO map;
  map.kind = kPlaceMap;
  map.deviceNode = &picture;
  PropertyChange out;
  // Answers the dialog with Cancel without driving it. Even in change mode the call must then
  // report no change.
  modal_.QueueDialogResult(QDialog::Rejected);
  EXPECT_FALSE(ctrl_->Dialogs().ShowItemProperties(Panel(), map, true, &out));
  // The opposite case: OK is pressed, but the call below passes false for change mode, so still
  // nothing is handed back.
  modal_.QueueDialogDriver([](QDialog* dialog) {
    auto* controls = dynamic_cast<ui::CDialogControls*>(dialog);
    Press(controls->GetDlgItem(itemctl::kOk));
    return dialog->result();
  });
  EXPECT_FALSE(ctrl_->Dialogs().ShowItemProperties(Panel(), map, false, &out));
  // A file name that is no plain name opens no file outside the maps folder.
  picture.fileName = "../../secret.jpg";
  // The record points at picture, so the name changed above is what this dialog gets. Both the
  // path field and the preview must stay empty.
  modal_.QueueDialogDriver([](QDialog* dialog) {
    auto* controls = dynamic_cast<ui::CDialogControls*>(dialog);
    EXPECT_EQ(controls->GetItemText(CMapInfoDlg::kPath), "");
    EXPECT_FALSE(dynamic_cast<CMapInfoDlg*>(dialog)->HasPreview());
    return static_cast<int>(QDialog::Rejected);
  });
  ctrl_->Dialogs().ShowItemProperties(Panel(), map, true, &out);
  // Each queued answer was used up, so the dialogs of the last steps, which have no flag of their
  // own, really were asked for.
  EXPECT_EQ(modal_.Pending(), 0u);
}

// A picture the manager could not copy into the control's own maps folder is looked for
// where it was put, the file root.
TEST_F(EditorDialogsTest, APictureKeptOnlyInTheFileRootShowsFromThere) {
  // These are LoadSite's calls with a map text of this test's own, which has one picture and no
  // maps.
  ASSERT_EQ(Call(kSetFileRootPath, {root_.string()}), 0);
  handle_->SetProperty(kImageRootPath, root_.string() + "/");
  ASSERT_EQ(Call(kLoadDeviceXML, {Data("Devices.xml")}), 1);
  const std::string pictures =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<MapInfo><Maps /><Images imgRoot=\"\" id=\"2\">"
      "<Image id=\"1\" name=\"Site\" title=\"Site plan\" image=\"site.jpg\" /></Images></MapInfo>";
  ASSERT_TRUE(WriteBytes(dir_ / "pictures.xml", pictures));
  ASSERT_EQ(Call(kLoadMapXML, {(dir_ / "pictures.xml").string()}), 1);
  // The picture is written to the file root alone, under the very name the record below uses.
  ASSERT_TRUE(FloorPlan(500, 300, "Kept", QColor(230, 230, 200)).save(QString::fromStdString((root_ / "0_7_1.JPG").string()), "JPEG"));
  // The last member names a source, kept.jpg, that is never created, so there is nothing to copy
  // into the control's maps folder.
  PICITEM kept{7, "Kept", "Kept", "0_7_1.JPG", "", 0, (dir_ / "kept.jpg").string()};
  ASSERT_TRUE(Panel().EditPicture(&kept, kPictureAdd));
  // The zero marks a picture that is missing from the control's maps folder. The checks below then
  // show that it is still found and displayed.
  EXPECT_EQ(Panel().Nodes().FindPicture(7)->inModuleMaps, 0);
  Panel().FillPictureTree();
  Panel().PlaceNode(Panel().Nodes().FindPicture(7), 0, 0);
  EXPECT_TRUE(Panel().Canvas()->HasPicture());
  // 500 is the width of the file written above, while site.jpg is 1000 wide, so the number tells
  // which picture was loaded.
  EXPECT_EQ(Panel().Canvas()->GetPictureWidth(), 500);
}

// The host feeds the map again while a camera's dialog is open (the dialog runs its own
// event loop): the records the dialog was opened for are gone, its change is dropped.
TEST_F(EditorDialogsTest, AChangeToAnItemReplacedWhileItsDialogWasOpenIsDropped) {
  LoadSite();
  const int gate = IconOf("Gate");
  ASSERT_GE(gate, 0);
  // The driver plays the host: it loads the map again while OnItemDblClick is still waiting for
  // the dialog to return.
  modal_.QueueDialogDriver([&](QDialog* dialog) {
    auto* camera = dynamic_cast<CCameraInfoDlg*>(dialog);
    EXPECT_NE(camera, nullptr);
    if (!camera) return static_cast<int>(QDialog::Rejected);
    // The reload must come before OK. Afterwards the turn would already have been applied, and
    // nothing would test the dropped change.
    EXPECT_EQ(Call(kLoadMapXML, {Data("EMap.XML")}), 1);
    Press(camera->GetDlgItem(240));  // "LEFT"
    Press(camera->GetDlgItem(itemctl::kOk));
    return dialog->result();
  });
  Panel().OnItemDblClick(gate);
  EXPECT_EQ(modal_.Pending(), 0u);
  // The index is taken afresh because the reload rebuilt the canvas. Direction 3 is the loaded
  // value; a leaked change would show 6.
  EXPECT_EQ(Panel().Canvas()->Item(IconOf("Gate"))->image, GetNodeIcon(1, 3, 0));
  EXPECT_EQ(CTreeCtrlEx::GetItemImage(DeviceItem("10010000")), GetNodeIcon(1, 3, 0));
  Press(Panel().GetDlgItem(CEditMapDev::kSave));
  ASSERT_EQ(SavedTexts().size(), 1u);
  // Both searches run over the whole text, so the data file must hold no other item with direction
  // 6, or the second one would fail.
  EXPECT_NE(SavedTexts()[0].find("direction=\"3\""), std::string::npos) << SavedTexts()[0];
  EXPECT_EQ(SavedTexts()[0].find("direction=\"6\""), std::string::npos);
}

// Covers the order of copying and telling first, then the failing copy, with the same manager open
// throughout.
TEST_F(EditorDialogsTest, ALocalAddTellsTheHostOnceItsFilesAreInPlace) {
  LoadSite();
  CEditPicDlg* manager = OpenManager();
  ASSERT_NE(manager, nullptr);
  const std::string chosen = Jpeg("yard.jpg", 300, 200, "Yard");
  // The host hears of the picture while its copies already stand in both folders.
  std::vector<std::string> heard;
  // This sink writes to heard alone and not to events_, so SavedTexts is of no use from here on.
  handle_->SetEventSink([&](int id, const ui::ControlArgs& args) {
    if (id != kOnEditImages || args.size() != 3) return;
    // The files are looked for inside the sink, at the moment of the event. A look after
    // AddPicture could not tell whether they were there in time.
    heard.push_back(std::to_string(ui::ControlInt(args[0])) + " " + ui::ControlText(args[2]) + " " +
                    (fs::exists(root_ / "1_4_1.JPG") && fs::exists(dir_ / "control" / "maps" / "1_4_1.JPG") ? "in place"
                                                                                                           : "missing"));
  });
  AddPicture(*manager, chosen, "Yard", "Yard plan");
  // Comparing the whole list also proves that the host is told once, not once per folder.
  EXPECT_EQ(heard, std::vector<std::string>{"0 1_4_1.JPG in place"});
  // Equal bytes mean that the file was copied as it is; a JPEG decoded and saved again would
  // normally differ.
  EXPECT_EQ(ReadBytes(root_ / "1_4_1.JPG"), ReadBytes(chosen));
  // A file standing where the file root should be: nothing is added and the host hears nothing.
  const fs::path blocked = dir_ / "blocked";
  // An ordinary file under this name keeps a folder from existing there, so no picture can be put
  // below it.
  ASSERT_TRUE(WriteBytes(blocked, "x"));
  // Setting the root still answers 0, so the trouble shows only when a picture is added.
  ASSERT_EQ(Call(kSetFileRootPath, {blocked.string()}), 0);
  // Drops the calls recorded so far, so that the list below holds only the boxes of the failing
  // add.
  modal_.ClearCalls();
  AddPicture(*manager, Jpeg("dock.jpg", 300, 200, "Dock"), "Dock", "");
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Error to copy the picture!"});
  // The one entry is from the first add, and the 4 rows are the site's three pictures and the
  // yard. The failed picture left neither an event nor a row.
  EXPECT_EQ(heard.size(), 1u);
  EXPECT_EQ(manager->RowCount(), 4);
}

}  // namespace
}  // namespace tavix::atlaseditor::test
