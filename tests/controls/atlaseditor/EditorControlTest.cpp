// The editor control in a test host: registration and dispatch, the trees and the shown
// map, dropping cameras from the device tree in a row, moving, deleting, saving (the text
// read back by the e-map document), clearing all maps, item states and the dialog seam.
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <dlfcn.h>

#include <functional>
#include <optional>

#include "controls/emap/XMLMapParser.h"
#include "controls/emap/XMLMapItem.h"
#include "controls/atlaseditor/model/NodeIcons.h"
#include "platform/BlockHandles.h"
#include "platform/Folders.h"
#include "platform/com/ComRegistry.h"
#include "tests/controls/atlaseditor/EditorFixture.h"
#include "ui/kit/ControlFactory.h"
#include "ui/kit/MenuModel.h"

namespace tavix::atlaseditor::test {
namespace {

// The camera positions of a saved text as the viewer reads it: "id pos" lines per map.
std::string CamerasOf(const std::string& text) {
  emap::XMLMapParser doc;
  if (doc.LoadFromString(text.c_str()) != 0) return "unreadable: " + std::string(doc.GetErrorText());
  std::string out;
  const std::function<void(const emap::XMLMapItem&)> walk = [&](const emap::XMLMapItem& map) {
    for (const auto& [id, camera] : map.cameras().Entries()) {
      out += std::to_string(map.id) + " " + std::string(std::string_view(camera->id)) + " " +
             std::string(std::string_view(camera->pos)) + "\n";
    }
    for (const auto& [id, sub] : map.subMaps().Entries()) walk(*sub);
  };
  for (const auto& [id, map] : doc.maps().Entries()) walk(*map);
  return out;
}

TEST_F(EditorTest, RegistersItsClassesAndIsMadeThroughTheRegistry) {
  const std::string file = platform::ModuleFolder() + "atlaseditor.dsx";
  void* library = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << ::dlerror();
  auto reg = reinterpret_cast<int32_t (*)()>(::dlsym(library, "DllRegisterServer"));
  auto unreg = reinterpret_cast<int32_t (*)()>(::dlsym(library, "DllUnregisterServer"));
  ASSERT_NE(reg, nullptr);
  ASSERT_NE(unreg, nullptr);
  ASSERT_EQ(reg(), com::kS_OK);
  // Both classes are in the registry file, with the library that registered them.
  ASSERT_EQ(fs::path(com::RegistryFile()).filename(), "ComRegistry.ini");
  const std::string registry = ReadBytes(com::RegistryFile());
  EXPECT_NE(registry.find(std::string("[CLSID\\") + kClassId + "]"), std::string::npos) << registry;
  EXPECT_NE(registry.find(std::string("[CLSID\\") + kPropPageClassId + "]"), std::string::npos);
  EXPECT_NE(registry.find(std::string("[ProgID\\") + kProgId + "]"), std::string::npos);
  EXPECT_EQ(com::LookupClass(kClassId).library, fs::canonical(file).string());
  EXPECT_EQ(com::LookupClassOfProgId("ATLASEDITOR.AtlaseditorCtrl.Tavix"), "{A4FF7CCD-EF06-4258-A69D-E5A99C960F71}");
  const com::ClassDetails details = com::LookupClass(kClassId);
  EXPECT_EQ(details.miscStatus, 0x20191u);
  EXPECT_EQ(details.typeName, "AtlasEditor Control");
  EXPECT_NE(details.typeLib.find("102387EB"), std::string::npos);
  EXPECT_EQ(com::LookupProgId(kPropPageClassId), "ATLASEDITOR.AtlaseditorPropPage.1");
  {
    QWidget host;
    host.resize(900, 600);
    std::unique_ptr<ui::ControlHandle> handle = ui::CreateControlByClassId(kClassId, &host);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(handle->Widget()->objectName(), QStringLiteral("AtlasEditorCtrl"));
    EXPECT_NE(handle->Widget()->findChild<QWidget*>("EditMapDev"), nullptr);
    ui::ControlValue value;
    ASSERT_TRUE(handle->GetProperty(kReadOnly, &value));
    EXPECT_EQ(ui::ControlInt(value), 0);
    // Arguments are checked before the control sees them.
    EXPECT_FALSE(handle->Call(kClear, {int64_t{70000}}, &value));
    EXPECT_EQ(handle->LastResult(), com::kDISP_E_OVERFLOW);
    EXPECT_FALSE(handle->Call(kSetFileRootPath, {int64_t{1}}, &value));
    EXPECT_EQ(handle->LastResult(), com::kDISP_E_TYPEMISMATCH);
  }
  QApplication::processEvents();
  ASSERT_EQ(unreg(), com::kS_OK);
  const std::string left = ReadBytes(com::RegistryFile());
  EXPECT_EQ(left.find(kClassId), std::string::npos) << left;
  EXPECT_EQ(left.find(kPropPageClassId), std::string::npos);
  EXPECT_EQ(com::LookupClassOfProgId(kProgId), "");
  EXPECT_FALSE(com::LookupClass(kClassId).Found());
  EXPECT_FALSE(com::LookupClass(kPropPageClassId).Found());
}

TEST_F(EditorTest, DispatchMembersAnswerAsTheHostExpects) {
  struct Case {
    const char* what;
    int id;
    ui::ControlArgs args;
    int64_t result;
  };
  const std::vector<Case> cases = {
      {"CreateWndShow does nothing", kCreateWndShow, {int64_t{2}}, 0},
      {"SetImgUpLoadURL", kSetImgUpLoadURL, {std::string("http://127.0.0.1:1/up")}, 0},
      {"show type 0 refused", kSetShowType, {int64_t{0}}, 0},
      {"show type 6 refused", kSetShowType, {int64_t{6}}, 0},
      {"show type 4 taken", kSetShowType, {int64_t{4}}, 1},
      {"show type 1 taken", kSetShowType, {int64_t{1}}, 1},
      {"Clear of another kind", kClear, {int64_t{5}}, 1},
      {"LoadMapXML of a missing file", kLoadMapXML, {(dir_ / "missing.xml").string()}, 0},
      {"LoadDeviceXML of a folder", kLoadDeviceXML, {dir_.string()}, 0},
      {"AddDeviceDataXML of no organisation", kAddDeviceDataXML, {std::string("<x/>")}, -13},
  };
  for (const Case& c : cases) EXPECT_EQ(Call(c.id, c.args), c.result) << c.what;
  EXPECT_EQ(ctrl_->httpUrl, "http://127.0.0.1:1/up");
  EXPECT_EQ(Panel().ShowType(), 1);
  // The picture root gains its separator once.
  EXPECT_EQ(Call(kSetFileRootPath, {std::string("/maps")}), 0);
  EXPECT_EQ(ctrl_->imageRootPath, "/maps/");
  EXPECT_EQ(Call(kSetFileRootPath, {std::string("/maps/")}), 0);
  EXPECT_EQ(ctrl_->imageRootPath, "/maps/");
  // Inform: only command 1 with message 1 or 2 shows a box.
  Call(kInform, {int64_t{1}, int64_t{3}});
  Call(kInform, {int64_t{2}, int64_t{1}});
  EXPECT_EQ(modal_.CallCount(), 0u);
  Call(kInform, {int64_t{1}, int64_t{2}});
  ASSERT_EQ(modal_.CallCount(), 1u);
  EXPECT_EQ(modal_.Calls()[0].text, "Upload File Failed!");
  EXPECT_EQ(modal_.Calls()[0].caption, "Upload File");
  // SendInitData with a handle that names no block, or a wrong size, takes nothing.
  LoadSite();
  const std::string before = Panel().DumpDeviceTree();
  Call(kSendInitData, {int64_t{3}, int64_t{123456}, int64_t{2928}, int64_t{1}});
  Call(kSendInitData, {int64_t{0}, int64_t{1}, int64_t{571}, int64_t{1}});
  Call(kSendInitData, {int64_t{4}, int64_t{1}, int64_t{572}, int64_t{1}});
  EXPECT_EQ(Panel().DumpDeviceTree(), before);
}

// A host with records of its own hands them as blocks registered under block handles, as
// the host of another control would: through the dispatch interface, one type at a time.
TEST_F(EditorTest, TakesTheRecordsAHostHandsAsRegisteredBlocks) {
  // Without map XML the host names the pictures' folder itself.
  ASSERT_EQ(Call(kSetFileRootPath, {root_.string()}), 0);
  Call(kSetLoginFileName, {root_.string() + "/", int64_t{1}});
  auto send = [this](int32_t type, int32_t handle, int32_t size, int32_t count) {
    Call(kSendInitData, {int64_t{type}, int64_t{handle}, int64_t{size}, int64_t{count}});
    QApplication::processEvents();
  };
  auto pictureTree = [this] {
    std::string out;
    for (QTreeWidgetItemIterator it(Panel().PictureTreeCtrl()); *it; ++it) out += (*it)->text(0).toStdString() + "\n";
    return out;
  };

  // Organisation records: a recorder with two cameras and an alarm, entry arrays in blocks
  // of their own.
  CHNLINFO channels[2]{};
  const char* const cameraTitles[] = {"Door cam", "Hall cam"};
  for (int i = 0; i < 2; ++i) {
    channels[i].handle = 501 + static_cast<uint32_t>(i);
    channels[i].number = i;
    PutText(channels[i].id, "2001C" + std::to_string(i));
    channels[i].cameraCode = 1;
    PutText(channels[i].title, cameraTitles[i]);
    channels[i].direction = 2;
  }
  DEVALARMINFO alarm{};
  alarm.handle = 503;
  PutText(alarm.id, "2001A0");
  PutText(alarm.title, "Door alarm");
  const platform::RegisteredBlock channelBlock(channels, sizeof channels);
  const platform::RegisteredBlock alarmBlock(&alarm, sizeof alarm);
  ORGDEVINFO device{};
  device.handle = 500;
  PutText(device.id, "2001");
  PutText(device.typeText, "DVR");
  PutText(device.name, "Host recorder");
  PutText(device.manufacturer, "zenthe");
  device.channels = {2, static_cast<uint32_t>(channelBlock.Handle())};
  device.alarms = {1, static_cast<uint32_t>(alarmBlock.Handle())};
  const platform::RegisteredBlock deviceBlock(&device, sizeof device);
  send(3, deviceBlock.Handle(), 2928, 1);
  EXPECT_EQ(Panel().DumpDeviceTree(),
            "Host recorder *\n"
            "  Door cam *\n"
            "  Hall cam *\n"
            "  Door alarm *\n");

  // Picture records: the picture tree lists them, the last first.
  PICINFO pictures[2]{};
  pictures[0].imageId = 1;
  PutText(pictures[0].name, "Site");
  PutText(pictures[0].image, "site.jpg");
  pictures[1].imageId = 2;
  PutText(pictures[1].name, "Floor 2");
  PutText(pictures[1].image, "floor2.jpg");
  const platform::RegisteredBlock pictureBlock(pictures, sizeof pictures);
  send(1, pictureBlock.Handle(), 908, 2);
  EXPECT_EQ(pictureTree(), "Floor 2\nSite\n");

  // Placement records: the site map with the door camera and floor 2 on it.
  auto placement = [](uint32_t handle, const char* id, int32_t container, int32_t kind, int32_t x, int32_t y) {
    MAPITEMINFO rec{};
    rec.handle = handle;
    PutText(rec.id, id);
    rec.container = container;
    rec.kind = kind;
    rec.x = x;
    rec.y = y;
    return rec;
  };
  const MAPITEMINFO placements[] = {placement(1, "1", 0, kPlaceMap, 0, 0),
                                    placement(501, "2001C0", 1, kPlaceCamera, 120, 150),
                                    placement(2, "2", 1, kPlaceMap, 700, 500)};
  const platform::RegisteredBlock placementBlock(placements, sizeof placements);
  send(2, placementBlock.Handle(), 64, 3);
  EXPECT_EQ(Panel().DumpMapTree(),
            "Site [0]\n"
            "  Door cam [5]\n"
            "  Floor 2 [0]\n");
  EXPECT_EQ(Panel().CurrentMapId(), 1);
  EXPECT_EQ(Panel().Canvas()->GetPictureWidth(), 1000);
  EXPECT_EQ(Panel().DumpDeviceTree(),
            "Host recorder *\n"
            "  Door cam\n"
            "  Hall cam *\n"
            "  Door alarm *\n");

  // Device item records replace the device nodes (they have no tree items of their own);
  // a placement then shows one.
  DEVITEMINFO item{};
  item.handle = 600;
  item.nodeType = 2;
  item.iconCategory = 1;
  item.iconKind = 6;
  PutText(item.id, "600");
  PutText(item.name, "Lobby cam");
  PutText(item.secondName, "Lobby cam");
  const platform::RegisteredBlock itemBlock(&item, sizeof item);
  send(0, itemBlock.Handle(), 572, 1);
  EXPECT_EQ(Panel().DumpDeviceTree(), "");
  const MAPITEMINFO lobby[] = {placement(1, "1", 0, kPlaceMap, 0, 0), placement(600, "600", 1, kPlaceCamera, 40, 60)};
  const platform::RegisteredBlock lobbyBlock(lobby, sizeof lobby);
  send(2, lobbyBlock.Handle(), 64, 2);
  const std::string mapTree = Panel().DumpMapTree();
  EXPECT_EQ(mapTree,
            "Site [0]\n"
            "  Lobby cam [13]\n");

  // Anything else changes nothing.
  int32_t released = platform::RegisterBlock(&device, sizeof device);
  ASSERT_TRUE(platform::UnregisterBlock(released));
  const std::string canvas = Panel().DumpCanvas();
  const std::string pictureList = pictureTree();
  struct Case {
    const char* what;
    int32_t type, handle, size, count;
  } cases[] = {
      {"organisation records of 2927 bytes", 3, deviceBlock.Handle(), 2927, 1},
      {"device items of 571 bytes", 0, itemBlock.Handle(), 571, 1},
      {"pictures of the placement size", 1, placementBlock.Handle(), 64, 3},
      {"type 4", 4, itemBlock.Handle(), 572, 1},
      {"more pictures than the block holds", 1, pictureBlock.Handle(), 908, 3},
      {"no records", 2, placementBlock.Handle(), 64, 0},
      {"a handle never issued", 3, 123456789, 2928, 1},
      {"an unregistered handle", 3, released, 2928, 1},
      {"a null buffer", 2, 0, 64, 1},
      {"a negative handle", 2, -placementBlock.Handle(), 64, 1},
  };
  for (const Case& c : cases) {
    send(c.type, c.handle, c.size, c.count);
    EXPECT_EQ(Panel().DumpMapTree(), mapTree) << c.what;
    EXPECT_EQ(Panel().DumpCanvas(), canvas) << c.what;
    EXPECT_EQ(Panel().DumpDeviceTree(), "") << c.what;
    EXPECT_EQ(pictureTree(), pictureList) << c.what;
  }
}

TEST_F(EditorTest, ShowsTheTreesAndTheFirstMapWithUnplacedDevicesBoldRed) {
  LoadSite();
  EXPECT_EQ(Panel().DumpMapTree(),
            "Site [0]\n"
            "  Gate [7]\n"
            "  Floor 2 [0]\n"
            "    Hall [5]\n");
  EXPECT_EQ(Panel().CurrentMapId(), 1);
  EXPECT_EQ(Panel().Canvas()->GetPictureWidth(), 1000);
  EXPECT_EQ(Panel().Canvas()->GetPictureHeight(), 800);
  // Canvas icons go in at the front: the last child first.
  EXPECT_EQ(Panel().DumpCanvas(),
            "Floor 2 700 500 0\n"
            "Gate 120 150 7\n");
  EXPECT_EQ(Panel().DumpDeviceTree(),
            "Gate recorder *\n"
            "  Gate\n"
            "  Lane *\n"
            "  Dock *\n"
            "  Yard dome *\n"
            "Hall recorder *\n"
            "  Hall\n"
            "  Stairs *\n");
  CTreeCtrlEx* tree = Panel().DeviceTreeCtrl();
  QTreeWidgetItem* lane = DeviceItem("10010001");
  QTreeWidgetItem* gate = DeviceItem("10010000");
  ASSERT_NE(lane, nullptr);
  EXPECT_EQ(tree->ItemTextColor(lane), QColor(255, 0, 0));
  EXPECT_EQ(tree->ItemFont(lane).weight(), QFont::Black);
  EXPECT_NE(tree->ItemTextColor(gate), QColor(255, 0, 0));
  // A colour of its own wins over the red.
  tree->SetItemColor(lane, 0x0000FF);
  EXPECT_EQ(tree->ItemTextColor(lane), QColor(0, 0, 255));
  tree->SetItemColor(lane, -1);
  // The picture tree: the annex is on no map.
  std::string pictures;
  for (QTreeWidgetItemIterator it(Panel().PictureTreeCtrl()); *it; ++it) {
    pictures += (*it)->text(0).toStdString() + (CTreeCtrlEx::GetItemBold(*it) ? " *" : "") + "\n";
  }
  EXPECT_EQ(pictures, "Annex *\nFloor 2\nSite\n");

  // Edit layout: the radio buttons and the buttons, no "Edit" box; "Dev." shows the device tree.
  EXPECT_TRUE(Panel().MapTreeCtrl()->isVisible());
  EXPECT_FALSE(Panel().GetDlgItem(CEditMapDev::kEdit)->isVisible());
  for (int id : {CEditMapDev::kPictureEdit, CEditMapDev::kSave, CEditMapDev::kDelMap}) {
    EXPECT_TRUE(Panel().GetDlgItem(id)->isVisible()) << id;
  }
  Save(Grab(), "editor_map_tree.png");
  static_cast<QRadioButton*>(Panel().GetDlgItem(CEditMapDev::kViewDevice))->click();
  EXPECT_TRUE(Panel().DeviceTreeCtrl()->isVisible());
  EXPECT_FALSE(Panel().MapTreeCtrl()->isVisible());
  Save(Grab(), "editor_device_tree.png");
  // A larger host: the canvas and the trees grow, the buttons keep their distance from the
  // bottom (and "Save" and "DelMap" from the right); the overview stays.
  const QRect canvasBefore = Panel().Canvas()->geometry();
  const QRect saveBefore = Panel().GetDlgItem(CEditMapDev::kSave)->geometry();
  const QRect editBefore = Panel().GetDlgItem(CEditMapDev::kPictureEdit)->geometry();
  ctrl_->resize(1300, 860);
  QApplication::processEvents();
  EXPECT_EQ(Panel().size(), QSize(1300, 860));
  EXPECT_EQ(Panel().Canvas()->geometry(), canvasBefore.adjusted(0, 0, 200, 100));
  EXPECT_EQ(Panel().GetDlgItem(CEditMapDev::kSave)->geometry(), saveBefore.translated(200, 100));
  EXPECT_EQ(Panel().GetDlgItem(CEditMapDev::kPictureEdit)->geometry(), editBefore.translated(0, 100));
  EXPECT_EQ(Panel().GetDlgItem(CEditMapDev::kOverview)->geometry(), QRect(0, 0, 180, 180));
  EXPECT_EQ(Panel().DeviceTreeCtrl()->geometry().bottom(), Panel().Canvas()->geometry().bottom());
  Save(Grab(), "editor_larger.png");
  ctrl_->resize(1100, 760);
  QApplication::processEvents();
  EXPECT_EQ(Panel().Canvas()->geometry(), canvasBefore);
  // Read-only: nothing of the strip is left and the canvas reaches the bottom.
  ASSERT_TRUE(handle_->SetProperty(kReadOnly, int64_t{1}));
  for (int id : {CEditMapDev::kViewMap, CEditMapDev::kViewDevice, CEditMapDev::kViewPicture, CEditMapDev::kSave}) {
    EXPECT_FALSE(Panel().GetDlgItem(id)->isVisible()) << id;
  }
  EXPECT_EQ(Panel().Canvas()->geometry().bottom(), Panel().height() - 1);
}

TEST_F(EditorTest, CamerasSelectedWithCtrlAndShiftDropInARow) {
  LoadSite();
  static_cast<QRadioButton*>(Panel().GetDlgItem(CEditMapDev::kViewDevice))->click();
  CTreeCtrlEx* tree = Panel().DeviceTreeCtrl();
  // Lane, then Shift to Dock (Lane..Dock), then Ctrl adds the yard dome.
  ClickItem(tree, DeviceItem("10010001"));
  ClickItem(tree, DeviceItem("10010002"), Qt::ShiftModifier);
  ClickItem(tree, DeviceItem("10010003"), Qt::ControlModifier);
  std::vector<std::string> selected;
  for (QTreeWidgetItem* it = tree->GetFirstSelectedItem(); it; it = tree->GetNextSelectedItem(it)) {
    selected.push_back(it->text(0).toStdString());
  }
  EXPECT_EQ(selected, (std::vector<std::string>{"Lane", "Dock", "Yard dome"}));
  // A press on a selected item and a move beyond the drag distance start the drag.
  QTreeWidgetItem* dome = DeviceItem("10010003");
  const QPoint at = tree->visualItemRect(dome).center();
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), tree->viewport()->mapToGlobal(QPointF(at)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(tree->viewport(), &press);
  const QPoint away = at + QPoint(30, 0);
  QMouseEvent move(QEvent::MouseMove, QPointF(away), tree->viewport()->mapToGlobal(QPointF(away)), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(tree->viewport(), &move);
  ASSERT_TRUE(Panel().TreeDragging());
  auto dragImage = [] {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (top->objectName() == QStringLiteral("EditorDragImage") && top->isVisible()) return top;
    }
    return static_cast<QWidget*>(nullptr);
  };
  ASSERT_NE(dragImage(), nullptr);
  Save(dragImage()->grab().toImage(), "editor_drag_image.png");
  Panel().DropFromTree(ScreenOfMap(QPoint(300, 200)));
  EXPECT_FALSE(Panel().TreeDragging());
  EXPECT_EQ(dragImage(), nullptr);
  QApplication::processEvents();
  EXPECT_EQ(Panel().DumpMapTree(),
            "Site [0]\n"
            "  Gate [7]\n"
            "  Floor 2 [0]\n"
            "    Hall [5]\n"
            "  Lane [1]\n"
            "  Dock [1]\n"
            "  Yard dome [25]\n");
  EXPECT_NE(Panel().DumpCanvas().find("Lane 280 170 1\n"), std::string::npos) << Panel().DumpCanvas();
  EXPECT_NE(Panel().DumpCanvas().find("Dock 330 170 1\n"), std::string::npos);
  EXPECT_NE(Panel().DumpCanvas().find("Yard dome 380 170 25\n"), std::string::npos);
  EXPECT_FALSE(CTreeCtrlEx::GetItemBold(DeviceItem("10010001")));
  EXPECT_TRUE(CTreeCtrlEx::GetItemBold(DeviceItem("10020001")));
  // A drag whose button came up unseen ends without a drop.
  Panel().OnTreeBeginDrag(tree, DeviceItem("10020001"), QPoint());
  ASSERT_TRUE(Panel().TreeDragging());
  QMouseEvent loose(QEvent::MouseMove, QPointF(10, 10), Panel().mapToGlobal(QPointF(10, 10)), Qt::NoButton,
                    Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(&Panel(), &loose);
  EXPECT_FALSE(Panel().TreeDragging());
  EXPECT_TRUE(CTreeCtrlEx::GetItemBold(DeviceItem("10020001")));
  static_cast<QRadioButton*>(Panel().GetDlgItem(CEditMapDev::kViewMap))->click();
  Save(Grab(), "editor_placed_cameras.png");

  // A camera placed straight on the selected map.
  Panel().MapTreeCtrl()->SelectItem(Panel().MapTreeCtrl()->topLevelItem(0));
  Panel().PlaceNode(Panel().Nodes().FindDevice(reinterpret_cast<CTreeNodeInfo*>(
                                                   CTreeCtrlEx::GetItemData(DeviceItem("10020001")))->id),
                    930, 700);
  EXPECT_NE(Panel().DumpCanvas().find("Stairs 930 700 17\n"), std::string::npos);

  // Save: the viewer's reading finds every camera where it stands.
  static_cast<QPushButton*>(Panel().GetDlgItem(CEditMapDev::kSave))->click();
  ASSERT_EQ(SavedTexts().size(), 1u);
  EXPECT_EQ(CamerasOf(SavedTexts()[0]),
            "1 10010000 120:150\n"
            "1 10010001 280:170\n"
            "1 10010002 330:170\n"
            "1 10010003 380:170\n"
            "1 10020001 930:700\n"
            "2 10020000 140:180\n");
  EXPECT_NE(SavedTexts()[0].find("imgRoot=\"" + root_.string() + "/\""), std::string::npos);
}

TEST_F(EditorTest, IconsMoveByDragAndDropsElsewhereChangeNothing) {
  LoadSite();
  CMapView* canvas = Panel().Canvas();
  const int gate = 1;  // "Gate 120 150"
  ASSERT_EQ(canvas->Item(gate)->caption, "Gate");
  // Grabbed 10 pixels right of and 5 below its position, dropped at (400, 300).
  canvas->BeginIconDrag(gate, QPoint(130, 155));
  ASSERT_TRUE(canvas->Dragging());
  canvas->EndIconDrag(ScreenOfMap(QPoint(400, 300)));
  EXPECT_EQ(Panel().DumpCanvas(), "Floor 2 700 500 0\nGate 390 295 7\n");
  // Dropped outside the canvas and the overview: nothing moves.
  canvas->BeginIconDrag(gate, QPoint(390, 295));
  canvas->EndIconDrag(Panel().MapTreeCtrl()->mapToGlobal(QPoint(20, 20)));
  EXPECT_EQ(Panel().DumpCanvas(), "Floor 2 700 500 0\nGate 390 295 7\n");
  // A move without the button (released where the list did not see it) ends the drag
  // without a drop on the map.
  canvas->BeginIconDrag(gate, QPoint(390, 295));
  const QPoint inside(600, 400);
  QMouseEvent loose(QEvent::MouseMove, QPointF(inside), canvas->List()->mapToGlobal(QPointF(inside)), Qt::NoButton,
                    Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(canvas->List(), &loose);
  EXPECT_FALSE(canvas->Dragging());
  EXPECT_EQ(Panel().DumpCanvas(), "Floor 2 700 500 0\nGate 390 295 7\n");
  // Dropped on the overview: the scaled point, without the grab offset.
  CMapGuiderWnd* overview = canvas->GetGuiderWnd();
  canvas->BeginIconDrag(gate, QPoint(400, 300));
  canvas->EndIconDrag(overview->mapToGlobal(QPoint(90, 90)));
  EXPECT_EQ(Panel().DumpCanvas(), "Floor 2 700 500 0\nGate 500 400 7\n");
  // In view mode icons do not start a drag.
  handle_->SetProperty(kReadOnly, int64_t{1});
  canvas->BeginIconDrag(gate, QPoint(500, 400));
  EXPECT_FALSE(canvas->Dragging());
  handle_->SetProperty(kReadOnly, int64_t{0});

  static_cast<QPushButton*>(Panel().GetDlgItem(CEditMapDev::kSave))->click();
  ASSERT_EQ(SavedTexts().size(), 1u);
  EXPECT_EQ(CamerasOf(SavedTexts()[0]), "1 10010000 500:400\n2 10020000 140:180\n");

  // A camera standing on another map cannot be dropped here.
  Panel().PlaceNode(Panel().Nodes().FindDevice(reinterpret_cast<CTreeNodeInfo*>(
                                                   CTreeCtrlEx::GetItemData(DeviceItem("10020000")))->id),
                    50, 50);
  ASSERT_EQ(modal_.CallCount(), 1u);
  EXPECT_EQ(modal_.Calls()[0].text, "The node is located in another map!");
  EXPECT_EQ(modal_.Calls()[0].caption, "Hint");
}

TEST_F(EditorTest, TheCanvasScrollsOnlyWithinThePictureAndAtTheScreensEdge) {
  LoadSite();
  CMapView* canvas = Panel().Canvas();
  const QSize screen(1920, 1080);
  const int maxX = 1000 - canvas->width();
  const int maxY = 800 - canvas->height();
  ASSERT_GT(maxX, 0);
  ASSERT_GT(maxY, 0);
  canvas->ScrollTo(QPoint(5000, 5000));
  EXPECT_EQ(canvas->ScrollPosition(), QPoint(maxX, maxY));
  canvas->ScrollTo(QPoint(-20, 3));
  EXPECT_EQ(canvas->ScrollPosition(), QPoint(0, 3));
  // The overview centres the view on its point.
  canvas->GetGuiderWnd()->CenterOn(QPoint(90, 90));
  EXPECT_EQ(canvas->ScrollPosition(), QPoint(std::min(maxX, 500 - canvas->width() / 2), std::min(maxY, 400 - canvas->height() / 2)));
  canvas->ScrollTo(QPoint(0, 0));
  // Only the outermost pixels of the screen scroll, 10 pixels a step.
  EXPECT_FALSE(canvas->EdgeScroll(QPoint(1918, 500), screen));
  EXPECT_TRUE(canvas->EdgeScroll(QPoint(1919, 1079), screen));
  EXPECT_EQ(canvas->ScrollPosition(), QPoint(10, 10));
  EXPECT_TRUE(canvas->EdgeScroll(QPoint(0, 500), screen));
  EXPECT_EQ(canvas->ScrollPosition(), QPoint(0, 10));
  EXPECT_FALSE(canvas->EdgeScroll(QPoint(0, 500), screen));  // at the left edge already
  // A picture smaller than the canvas does not scroll.
  Panel().ShowMap(Panel().MapTree().TopItems().front()->children.back().get());  // Floor 2, 600 x 400
  ASSERT_EQ(canvas->GetPictureWidth(), 600);
  canvas->ScrollTo(QPoint(100, 100));
  EXPECT_EQ(canvas->ScrollPosition(), QPoint(0, 0));
  // Icons at negative places land on 0; beyond the picture they keep their place.
  const int index = canvas->InsertItem(0, "x", 1, -5, 700, 0);
  EXPECT_EQ(canvas->Item(index)->x, 0);
  EXPECT_EQ(canvas->Item(index)->y, 700);
}

TEST_F(EditorTest, TheContextMenuRemovesAnIconAfterTheQuestion) {
  LoadSite();
  const int gate = 1;
  // No: nothing changes. Yes: the camera leaves the map, the document and turns bold again.
  modal_.QueueMenuAnswer(4);
  modal_.QueueMessageBoxAnswer(platform::IDNO);
  Panel().ContextMenu(gate, QPoint(0, 0));
  EXPECT_NE(Panel().DumpCanvas().find("Gate"), std::string::npos);
  ASSERT_EQ(modal_.CallsOf(ui::ModalKind::Menu).size(), 1u);
  const ui::MenuModel& menu = *modal_.CallsOf(ui::ModalKind::Menu)[0].menu;
  std::vector<std::string> texts;
  for (int i = 0; i < menu.GetMenuItemCount(); ++i) texts.push_back(menu.GetItem(i)->text);
  EXPECT_EQ(texts, (std::vector<std::string>{"Change Property", "Property", "", "Remove"}));
  EXPECT_EQ(modal_.CallsOf(ui::ModalKind::MessageBox)[0].text, "Are you sure to delete it?");
  modal_.QueueMenuAnswer(4);
  modal_.QueueMessageBoxAnswer(platform::IDYES);
  Panel().ContextMenu(gate, QPoint(0, 0));
  EXPECT_EQ(Panel().DumpCanvas(), "Floor 2 700 500 0\n");
  EXPECT_TRUE(CTreeCtrlEx::GetItemBold(DeviceItem("10010000")));
  // Removing the sub map takes its camera with it.
  modal_.QueueMenuAnswer(4);
  modal_.QueueMessageBoxAnswer(platform::IDYES);
  Panel().ContextMenu(0, QPoint(0, 0));
  EXPECT_EQ(modal_.CallsOf(ui::ModalKind::MessageBox).back().text,
            "All subitems in this map will be deleted as well! Continue?");
  EXPECT_EQ(Panel().DumpMapTree(), "Site [0]\n");
  EXPECT_TRUE(CTreeCtrlEx::GetItemBold(DeviceItem("10020000")));
  // An empty place of the top map offers no "Go Parent"; "Remove" does nothing there.
  modal_.QueueMenuAnswer(4);
  Panel().ContextMenu(-1, QPoint(0, 0));
  const ui::MenuModel& top = *modal_.CallsOf(ui::ModalKind::Menu).back().menu;
  EXPECT_EQ(top.GetMenuItemCount(), 4);
  EXPECT_EQ(Panel().DumpMapTree(), "Site [0]\n");
  Panel().OnSave();
  ASSERT_EQ(SavedTexts().size(), 1u);
  EXPECT_EQ(CamerasOf(SavedTexts()[0]), "");
}

TEST_F(EditorTest, DelMapHandsTheEmptiedMapOverBeforeClearing) {
  LoadSite();
  modal_.QueueMessageBoxAnswer(platform::IDNO);
  Panel().OnDelMap();
  EXPECT_TRUE(SavedTexts().empty());
  EXPECT_EQ(Panel().DumpMapTree().substr(0, 9), "Site [0]\n");
  modal_.QueueMessageBoxAnswer(platform::IDYES);
  Panel().OnDelMap();
  ASSERT_EQ(SavedTexts().size(), 1u);
  emap::XMLMapParser saved;
  ASSERT_EQ(saved.LoadFromString(SavedTexts()[0].c_str()), 0);
  EXPECT_EQ(saved.maps().Entries().size(), 0u);
  EXPECT_EQ(saved.images().Entries().size(), 0u);
  EXPECT_EQ(Panel().DumpMapTree(), "");
  EXPECT_EQ(Panel().PictureTreeCtrl()->topLevelItemCount(), 0);
  EXPECT_FALSE(Panel().Canvas()->HasPicture());
  // The device tree is rebuilt with every device unplaced.
  EXPECT_NE(Panel().DumpDeviceTree().find("  Gate *\n"), std::string::npos) << Panel().DumpDeviceTree();
}

TEST_F(EditorTest, AJpegDraggedFromThePictureTreeBecomesAMap) {
  ASSERT_EQ(Call(kSetFileRootPath, {root_.string()}), 0);
  ASSERT_EQ(Call(kLoadDeviceXML, {Data("Devices.xml")}), 1);
  // A map file with pictures only.
  const std::string pictures =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<MapInfo><Maps /><Images imgRoot=\"\" id=\"2\">"
      "<Image id=\"1\" name=\"Site\" title=\"Site plan\" image=\"site.jpg\" /></Images></MapInfo>";
  ASSERT_TRUE(WriteBytes(dir_ / "pictures.xml", pictures));
  ASSERT_EQ(Call(kLoadMapXML, {(dir_ / "pictures.xml").string()}), 1);
  EXPECT_FALSE(Panel().Canvas()->HasPicture());
  // Nothing selected in the map tree: a camera cannot be placed, a picture becomes a top map.
  Panel().PlaceNode(Panel().Nodes().FindDevice(reinterpret_cast<CTreeNodeInfo*>(
                                                   CTreeCtrlEx::GetItemData(DeviceItem("10010000")))->id),
                    10, 10);
  EXPECT_EQ(Panel().DumpMapTree(), "");
  Panel().PlaceNode(Panel().Nodes().FindPicture(1), 0, 0);
  EXPECT_EQ(Panel().DumpMapTree(), "Site [0]\n");
  EXPECT_TRUE(Panel().Canvas()->HasPicture());
  EXPECT_EQ(Panel().CurrentMapId(), 1);
  Panel().PlaceNode(Panel().Nodes().FindDevice(reinterpret_cast<CTreeNodeInfo*>(
                                                   CTreeCtrlEx::GetItemData(DeviceItem("10010000")))->id),
                    60, 70);
  EXPECT_EQ(Panel().DumpCanvas(), "Gate 60 70 1\n");
  Panel().OnSave();
  ASSERT_EQ(SavedTexts().size(), 1u);
  EXPECT_EQ(CamerasOf(SavedTexts()[0]), "1 10010000 60:70\n");
}

TEST_F(EditorTest, APictureDroppedOnTheShownMapBecomesItsChildMap) {
  LoadSite();
  TREEDEVINFO* annex = Panel().Nodes().FindPicture(3);
  ASSERT_NE(annex, nullptr);
  Panel().PlaceNode(annex, 500, 120);
  EXPECT_EQ(Panel().DumpMapTree(),
            "Site [0]\n"
            "  Gate [7]\n"
            "  Floor 2 [0]\n"
            "    Hall [5]\n"
            "  Annex [0]\n");
  EXPECT_EQ(Panel().DumpCanvas().rfind("Annex 500 120 0\n", 0), 0u) << Panel().DumpCanvas();
  EXPECT_EQ(annex->useCount, 1);
  // Its icon leads to it; the saved document holds it inside the site map.
  Panel().OnItemDblClick(0);  // edit mode: the property dialog (none here), no map change
  EXPECT_EQ(Panel().CurrentMapId(), 1);
  modal_.QueueMenuAnswer(3);  // "GoTo ChildMap"
  Panel().ContextMenu(0, QPoint());
  EXPECT_EQ(Panel().CurrentMapId(), 3);
  EXPECT_EQ(Panel().Canvas()->GetPictureWidth(), 400);
  Panel().OnSave();
  ASSERT_EQ(SavedTexts().size(), 1u);
  emap::XMLMapParser saved;
  ASSERT_EQ(saved.LoadFromString(SavedTexts()[0].c_str()), 0);
  ASSERT_NE(saved.FindMap(1), nullptr);
  const emap::XMLMapItem* child = saved.FindMap(1)->FindSubMap(3);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(std::string(std::string_view(child->linkPos)), "500:120");
}

TEST_F(EditorTest, AlarmStatesFlashTheCameraIcon) {
  LoadSite();
  const int32_t laneId = reinterpret_cast<CTreeNodeInfo*>(CTreeCtrlEx::GetItemData(DeviceItem("10010001")))->id;
  Panel().PlaceNode(Panel().Nodes().FindDevice(laneId), 200, 200);
  ASSERT_EQ(Panel().Canvas()->Item(0)->caption, "Lane");
  auto laneImage = [this] { return Panel().Canvas()->Item(0)->image; };
  EXPECT_EQ(laneImage(), 1);  // facing up
  Panel().SetItemState(laneId, 0x00010001);  // alarm bit 1 on
  EXPECT_TRUE(Panel().FlashTimerRunning());
  Panel().FlashTick();
  EXPECT_EQ(laneImage(), 21);  // the alarm light
  Panel().FlashTick();
  EXPECT_EQ(laneImage(), 1);
  Panel().FlashTick();
  Panel().SetItemState(laneId, 0x00010000);  // bit 1 off: the camera comes back
  EXPECT_EQ(laneImage(), 1);
  EXPECT_TRUE(Panel().AlarmFlags().empty());
  Panel().FlashTick();
  EXPECT_FALSE(Panel().FlashTimerRunning());
  // State 1: the crossed-out partner; an unknown id changes nothing.
  Panel().SetItemState(laneId, 1);
  EXPECT_EQ(laneImage(), 2);
  Panel().SetItemState(999999, 0);
  EXPECT_EQ(laneImage(), 2);
  // Map icons take no device states, also where a picture id equals a device's id.
  const int floor = Panel().Canvas()->Item(1)->caption == "Floor 2" ? 1 : 2;
  ASSERT_EQ(Panel().Canvas()->Item(floor)->caption, "Floor 2");
  for (int32_t id = 1; id <= 40; ++id) {
    if (Panel().Nodes().FindDevice(id) && id != laneId) Panel().SetItemState(id, 1);
  }
  EXPECT_EQ(Panel().Canvas()->Item(floor)->image, 0);
}

// A dialog seam that answers property dialogs from the test.
class FakeDialogs : public IEditorDialogs {
 public:
  bool ShowItemProperties(CEditMapDev&, const TREEITEMINFO& record, bool change, PropertyChange* out) override {
    shown.push_back(std::to_string(record.kind) + (change ? " change" : " view"));
    if (!answer) return false;
    *out = *answer;
    return true;
  }
  std::vector<std::string> shown;
  std::optional<PropertyChange> answer;
};

TEST_F(EditorTest, PropertyDialogsGoThroughTheSeamAndTheirChangesApply) {
  LoadSite();
  FakeDialogs dialogs;
  Panel().SetDialogs(&dialogs);
  // Without the real dialogs the default answers cancel and nothing changes.
  Panel().SetDialogs(nullptr);
  Panel().OnItemDblClick(1);
  EXPECT_EQ(Panel().DumpCanvas(), "Floor 2 700 500 0\nGate 120 150 7\n");
  Panel().SetDialogs(&dialogs);
  PropertyChange turn;
  turn.direction = 6;  // left
  dialogs.answer = turn;
  Panel().OnItemDblClick(1);
  EXPECT_EQ(dialogs.shown, (std::vector<std::string>{"2 change"}));
  EXPECT_EQ(Panel().Canvas()->Item(1)->image, GetNodeIcon(1, 6, 0));
  EXPECT_EQ(CTreeCtrlEx::GetItemImage(DeviceItem("10010000")), GetNodeIcon(1, 6, 0));
  // A map renamed through its dialog; a file name that leaves the folder is refused.
  PropertyChange rename;
  rename.pictureId = 2;
  rename.idText = "2";
  rename.name = "Second floor";
  rename.title = "Floor 2 plan";
  rename.fileName = "../../etc/passwd.jpg";
  dialogs.answer = rename;
  Panel().OnItemDblClick(0);
  EXPECT_EQ(Panel().Canvas()->Item(0)->caption, "Second floor");
  EXPECT_EQ(Panel().Nodes().FindPicture(2)->fileName, "floor2.jpg");
  Panel().SetDialogs(nullptr);
  Panel().OnSave();
  ASSERT_EQ(SavedTexts().size(), 1u);
  EXPECT_NE(SavedTexts()[0].find("name=\"Second floor\""), std::string::npos);
  EXPECT_NE(SavedTexts()[0].find("direction=\"6\""), std::string::npos);
}

TEST_F(EditorTest, APictureInUseIsNotRemoved) {
  LoadSite();
  std::vector<PICITEM> entries = Panel().PictureEntries();
  ASSERT_EQ(entries.size(), 3u);
  const PICITEM site = entries[2];
  EXPECT_EQ(site.name, "Site");
  EXPECT_FALSE(Panel().EditPicture(&site, 1));
  EXPECT_EQ(modal_.Calls().back().text, "The picture is being used!");
  const PICITEM annex = entries[0];
  EXPECT_TRUE(Panel().EditPicture(&annex, 1));
  EXPECT_EQ(Panel().Nodes().FindPicture(annex.id), nullptr);
  EXPECT_EQ(Panel().PictureTreeCtrl()->topLevelItemCount(), 2);
  PICITEM bad{9, "Bad", "Bad", "../x.jpg", "", 1, "/tmp/x.jpg"};
  EXPECT_FALSE(Panel().EditPicture(&bad, 0));
  EXPECT_FALSE(Panel().EditPicture(nullptr, 0));
}

TEST_F(EditorTest, InViewModeClicksBecomeEventsForTheHost) {
  LoadSite();
  ASSERT_TRUE(handle_->SetProperty(kReadOnly, int64_t{1}));
  auto clicks = [this](int event) {
    std::vector<std::string> ids;
    for (const auto& [id, text] : clicks_) {
      if (id == event) ids.push_back(text);
    }
    return ids;
  };
  Panel().OnItemClick(1);  // the camera
  Panel().OnItemClick(0);  // a map fires nothing
  EXPECT_EQ(clicks(kLClickViewItem), (std::vector<std::string>{"10010000/2/44"}));
  Panel().OnItemDblClick(1);
  EXPECT_EQ(clicks(kLDbClickViewItem), (std::vector<std::string>{"10010000/2/44"}));
  // Double-clicking the sub map shows it and selects it in the map tree.
  Panel().OnItemDblClick(0);
  EXPECT_EQ(Panel().CurrentMapId(), 2);
  EXPECT_EQ(Panel().DumpCanvas(), "Hall 140 180 5\n");
  EXPECT_EQ(Panel().MapTreeCtrl()->currentItem()->text(0), QStringLiteral("Floor 2"));
  // A right click on an empty place goes back to the parent map.
  Panel().OnItemRClick(-1);
  EXPECT_EQ(Panel().CurrentMapId(), 1);
  // The tree: selecting a camera fires; the camera's id text is unchanged afterwards.
  QTreeWidgetItem* gate = Panel().MapTreeCtrl()->topLevelItem(0)->child(0);
  Panel().MapTreeCtrl()->SelectItem(gate);
  EXPECT_EQ(clicks(kLClickTreeItem), (std::vector<std::string>{"10010000/2/44"}));
  EXPECT_EQ(Panel().Nodes().FindDevice(reinterpret_cast<MapTreeItem*>(CTreeCtrlEx::GetItemData(gate))->record.id)->idText,
            "10010000");
  // The tooltip of an icon is its device's description, in view mode only.
  std::string tip;
  Panel().OnGetInfoTip(1, tip);
  EXPECT_EQ(tip, Panel().Nodes().FindDevice(reinterpret_cast<MapTreeItem*>(CTreeCtrlEx::GetItemData(gate))->record.id)->description);
  Save(Grab(), "editor_read_only.png");
}

TEST_F(EditorTest, SaveHandsNothingOverThatDoesNotFitOrWasNotReadWhole) {
  LoadSite();
  // Over 1 MiB of text: "Fail to save!" and no event.
  const std::string name(60, 'n');
  for (int i = 0; i < 6000; ++i) ctrl_->Document().AddImage(name.c_str(), name.c_str(), "x.jpg");
  Panel().OnSave();
  EXPECT_TRUE(SavedTexts().empty());
  ASSERT_EQ(modal_.CallCount(), 1u);
  EXPECT_EQ(modal_.Calls()[0].text, "Fail to save!");
  EXPECT_EQ(modal_.Calls()[0].caption, "Save Data");

  // A map file read only in part: the operator is asked before it is saved over.
  const std::string partial =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<MapInfo><Maps><Map id=\"1\" linkPos=\"0:0\">"
      "<Camera id=\"10010000\" pos=\"10:10\" /></Map></Maps><Images imgRoot=\"\" id=\"2\">"
      "<Image id=\"1\" name=\"Site\" title=\"Site\" image=\"site.jpg\" /></Images></MapInfo>";
  ASSERT_TRUE(WriteBytes(dir_ / "partial.xml", partial));
  ASSERT_EQ(Call(kLoadMapXML, {(dir_ / "partial.xml").string()}), 1);
  ASSERT_TRUE(ctrl_->Document().IsPartialLoad());
  modal_.ClearCalls();
  modal_.QueueMessageBoxAnswer(platform::IDNO);
  Panel().OnSave();
  EXPECT_TRUE(SavedTexts().empty());
  ASSERT_EQ(modal_.CallCount(), 1u);
  EXPECT_EQ(modal_.Calls()[0].text, "The map file was not read completely. Save it anyway?");
  modal_.QueueMessageBoxAnswer(platform::IDYES);
  Panel().OnSave();
  EXPECT_EQ(SavedTexts().size(), 1u);
}

TEST_F(EditorTest, EveryMemberAnswersToItsNameAndRefusesArgumentsOfAnotherKind) {
  enum Kind { kProperty, kMethod };
  struct Member {
    int id;
    const char* name;
    Kind kind;
    ui::ControlArgs wrong;  // arguments of another kind, refused before the control sees them
  };
  const std::string text = "x";
  const std::vector<Member> members = {
      {kReadOnly, "ReadOnly", kProperty, {}},
      {kCreateWndShow, "CreateWndShow", kMethod, {text}},
      {kInsertMapItem, "InsertMapItem", kMethod, {int64_t{1}, text, int64_t{1}, int64_t{1}}},
      {kSendInitData, "SendInitData", kMethod, {int64_t{1}, int64_t{1}, text, int64_t{1}}},
      {kSetItemState, "SetItemState", kMethod, {text, int64_t{1}}},
      {kUpdateItemInfo, "UpdateItemInfo", kMethod, {int64_t{1}, text, int64_t{1}}},
      {kSetLoginFileName, "SetLoginFileName", kMethod, {int64_t{1}, int64_t{0}}},
      {kSetImgUpLoadURL, "SetImgUpLoadURL", kMethod, {int64_t{1}}},
      {kAddDeviceDataXML, "AddDeviceDataXML", kMethod, {int64_t{1}}},
      {kAddMapDataXML, "AddMapDataXML", kMethod, {int64_t{1}}},
      {kHttpUrl, "HttpUrl", kProperty, {}},
      {kDeviceXMLPath, "DeviceXMLPath", kProperty, {}},
      {kMapXMLPath, "MapXMLPath", kProperty, {}},
      {kLoadMapXML, "LoadMapXML", kMethod, {int64_t{1}}},
      {kImageRootPath, "ImageRootPath", kProperty, {}},
      {kLoadDeviceXML, "LoadDeviceXML", kMethod, {int64_t{1}}},
      {kSetGroupID, "SetGroupID", kMethod, {text}},
      {kInform, "Inform", kMethod, {text, int64_t{1}}},
      {kSetFileRootPath, "SetFileRootPath", kMethod, {int64_t{1}}},
      {kClear, "Clear", kMethod, {text}},
      {kSetShowType, "SetShowType", kMethod, {text}},
      {-552, "AboutBox", kMethod, {text}},
  };
  ui::ControlValue value;
  for (const Member& m : members) {
    SCOPED_TRACE(m.name);
    EXPECT_EQ(handle_->DispatchIdOf(m.name), m.id);
    if (m.kind == kProperty) {
      EXPECT_TRUE(handle_->GetProperty(m.id, &value));
      continue;
    }
    EXPECT_FALSE(handle_->GetProperty(m.id, &value));
    EXPECT_FALSE(handle_->Call(m.id, m.wrong, &value));
    EXPECT_EQ(handle_->LastResult(), m.id == -552 ? com::kDISP_E_BADPARAMCOUNT : com::kDISP_E_TYPEMISMATCH)
        << com::HexResult(handle_->LastResult());
  }
  EXPECT_EQ(handle_->DispatchIdOf("NoSuchMember"), com::kDISPID_UNKNOWN);
  // The text properties keep texts; the flag takes a number only.
  for (int id : {kHttpUrl, kDeviceXMLPath, kMapXMLPath}) {
    ASSERT_TRUE(handle_->SetProperty(id, std::string("/srv/x"))) << id;
    ASSERT_TRUE(handle_->GetProperty(id, &value));
    EXPECT_EQ(ui::ControlText(value), "/srv/x") << id;
    EXPECT_FALSE(handle_->SetProperty(id, int64_t{7})) << id;
    EXPECT_EQ(handle_->LastResult(), com::kDISP_E_TYPEMISMATCH) << id;
  }
  EXPECT_FALSE(handle_->SetProperty(kReadOnly, std::string("yes")));
  EXPECT_EQ(handle_->LastResult(), com::kDISP_E_TYPEMISMATCH);
  EXPECT_EQ(modal_.CallCount(), 0u);
  // The about box goes through the modal seam.
  ASSERT_TRUE(handle_->Call(-552, {}, &value));
  ASSERT_EQ(modal_.CallCount(), 1u);
  EXPECT_EQ(modal_.Calls()[0].text, "AtlasEditor Control, Version 1.0");
  EXPECT_EQ(modal_.Calls()[0].caption, "About AtlasEditor Control");
}

TEST_F(EditorTest, UpdateItemInfoRenamesTheIconAndTheMapItemsButNotTheDeviceTree) {
  LoadSite();
  const int32_t gateId = reinterpret_cast<CTreeNodeInfo*>(CTreeCtrlEx::GetItemData(DeviceItem("10010000")))->id;
  DEVITEMINFO info{};
  std::snprintf(info.name, sizeof info.name, "%s", "North gate");
  std::snprintf(info.secondName, sizeof info.secondName, "%s", "Gate 1");
  // A buffer shorter than the record, or a wrong size, changes nothing.
  Call(kUpdateItemInfo, {int64_t{gateId}, ui::ControlBuffer{&info, sizeof info - 1}, int64_t{sizeof info}});
  Call(kUpdateItemInfo, {int64_t{gateId}, ui::ControlBuffer{&info, sizeof info}, int64_t{sizeof info - 1}});
  EXPECT_EQ(Panel().DumpCanvas(), "Floor 2 700 500 0\nGate 120 150 7\n");
  Call(kUpdateItemInfo, {int64_t{gateId}, ui::ControlBuffer{&info, sizeof info}, int64_t{sizeof info}});
  EXPECT_EQ(Panel().DumpCanvas(), "Floor 2 700 500 0\nNorth gate 120 150 7\n");
  EXPECT_EQ(Panel().DumpMapTree(),
            "Site [0]\n"
            "  North gate [7]\n"
            "  Floor 2 [0]\n"
            "    Hall [5]\n");
  EXPECT_EQ(DeviceItem("10010000")->text(0), QStringLiteral("Gate"));
  // An id no device has renames nothing.
  Call(kUpdateItemInfo, {int64_t{999999}, ui::ControlBuffer{&info, sizeof info}, int64_t{sizeof info}});
  EXPECT_EQ(Panel().DumpCanvas(), "Floor 2 700 500 0\nNorth gate 120 150 7\n");
}

TEST_F(EditorTest, ItemStatesChangeTheCameraImageStepByStep) {
  LoadSite();
  const int32_t laneId = reinterpret_cast<CTreeNodeInfo*>(CTreeCtrlEx::GetItemData(DeviceItem("10010001")))->id;
  Panel().PlaceNode(Panel().Nodes().FindDevice(laneId), 200, 200);
  ASSERT_EQ(Panel().Canvas()->Item(0)->caption, "Lane");
  struct Step {
    const char* what;
    int32_t state;  // -2: a flash tick
    int image;      // on the canvas afterwards
  };
  const std::vector<Step> steps = {
      {"placed facing up", -2, 1},
      {"state 1: crossed out", 1, 2},
      {"0x40001 after state 1", 0x40001, 31},
      {"0x40000: back", 0x40000, 2},
      {"state 0", 0, 1},
      {"alarm bit 1 on", 0x10001, 1},
      {"tick", -2, 21},
      {"tick", -2, 1},
      {"tick", -2, 21},
      {"alarm bit 1 off", 0x10000, 1},
      {"tick after the alarm", -2, 1},
  };
  for (const Step& step : steps) {
    if (step.state == -2) Panel().FlashTick();
    else Call(kSetItemState, {int64_t{laneId}, int64_t{step.state}});
    EXPECT_EQ(Panel().Canvas()->Item(0)->image, step.image) << step.what;
    if (step.state == 0x40001) Save(Grab(), "editor_state_31.png");
  }
}

TEST_F(EditorTest, SaveFiresTheDocumentAsWrittenByHand) {
  LoadSite();
  Panel().OnSave();
  ASSERT_EQ(SavedTexts().size(), 1u);
  const std::string expected =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
      "<MapInfo>\n"
      "    <Maps>\n"
      "        <Map id=\"1\" linkPos=\"0:0\">\n"
      "            <Camera id=\"10010000\" type=\"1\" direction=\"3\" pos=\"120:150\" />\n"
      "            <Map id=\"2\" linkPos=\"700:500\">\n"
      "                <Camera id=\"10020000\" type=\"1\" direction=\"2\" pos=\"140:180\" />\n"
      "            </Map>\n"
      "        </Map>\n"
      "    </Maps>\n"
      "    <Images imgRoot=\"" + root_.string() + "/\" id=\"4\">\n"
      "        <Image id=\"1\" name=\"Site\" title=\"Site plan\" image=\"site.jpg\" />\n"
      "        <Image id=\"2\" name=\"Floor 2\" title=\"Second floor\" image=\"floor2.jpg\" />\n"
      "        <Image id=\"3\" name=\"Annex\" title=\"Annex plan\" image=\"annex.jpg\" />\n"
      "    </Images>\n"
      "</MapInfo>\n";
  EXPECT_EQ(SavedTexts()[0], expected);
  if (std::system("command -v xmllint > /dev/null 2>&1") == 0) {
    ASSERT_TRUE(WriteBytes(dir_ / "saved.xml", SavedTexts()[0]));
    EXPECT_EQ(std::system(("xmllint --noout '" + (dir_ / "saved.xml").string() + "'").c_str()), 0);
  }
}

TEST_F(EditorTest, TheContextMenuOffersWhatTheClickedPlaceAllows) {
  LoadSite();
  const int32_t domeId = reinterpret_cast<CTreeNodeInfo*>(CTreeCtrlEx::GetItemData(DeviceItem("10010003")))->id;
  Panel().PlaceNode(Panel().Nodes().FindDevice(domeId), 400, 300);  // a speed dome: no direction to change
  auto icon = [this](const std::string& caption) {
    for (int i = 0; i < Panel().Canvas()->GetItemCount(); ++i) {
      if (Panel().Canvas()->Item(i)->caption == caption) return i;
    }
    return -2;
  };
  auto childMap = [this]() -> MapTreeItem* {
    for (const auto& child : Panel().MapTree().TopItems().front()->children) {
      if (child->record.kind == kPlaceMap) return child.get();
    }
    return nullptr;
  };
  ASSERT_NE(childMap(), nullptr);
  struct Case {
    const char* what;
    int32_t map;          // the shown map
    std::string caption;  // the clicked icon; "" for an empty place
    std::string menu;     // command ids in order, "-" for a separator
  };
  const std::vector<Case> cases = {
      {"a camera", 1, "Gate", "2 1 - 4"},
      {"a speed dome", 1, "Yard dome", "1 - 4"},
      {"a child map", 1, "Floor 2", "2 1 - 3 - 4"},
      {"an empty place of the top map", 1, "", "2 1 - 4"},
      {"a camera of the child map", 2, "Hall", "2 1 - 4"},
      {"an empty place of the child map", 2, "", "2 1 - 5 - 4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MapTreeItem* shown = c.map == 1 ? Panel().MapTree().TopItems().front().get() : childMap();
    Panel().ShowMap(shown);
    ASSERT_EQ(Panel().CurrentMapId(), c.map);
    const int item = c.caption.empty() ? -1 : icon(c.caption);
    ASSERT_NE(item, -2);
    modal_.QueueMenuAnswer(0);
    Panel().ContextMenu(item, QPoint());
    const ui::MenuModel& menu = *modal_.CallsOf(ui::ModalKind::Menu).back().menu;
    std::string ids;
    for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
      ids += (i ? " " : "") + (menu.IsSeparator(i) ? std::string("-") : std::to_string(menu.GetItem(i)->id));
    }
    EXPECT_EQ(ids, c.menu);
  }
  // "Go Parent" shows the parent map.
  Panel().ShowMap(childMap());
  modal_.QueueMenuAnswer(5);
  Panel().ContextMenu(-1, QPoint());
  EXPECT_EQ(Panel().CurrentMapId(), 1);
}

}  // namespace
}  // namespace tavix::atlaseditor::test
