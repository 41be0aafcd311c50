// The whole program with the real e-map editor registered: "EMap Config" shows the editor
// (not the "not installed" area) with the operator's map and devsim's devices, an
// unplaced camera dragged from the device tree lands on the map, and "Save" writes the
// map file, which the E-Map page shows at once; the demonstration map that make run seeds
// shows its site plan in the editor.
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "View/liveview/CEmapManageDlg.h"
#include "app/CBottomBar.h"
#include "platform/Folders.h"
#include "platform/com/AtlasEditorContract.h"
#include "platform/com/AtlasViewerContract.h"
#include "platform/com/ComRegistry.h"
#include "platform/com/ControlRegistration.h"
#include "tests/support/ShellTestSupport.h"
#include "tests/system/ProgramFixture.h"
#include "ui/base/CInitLanguage.h"

namespace tavix {
namespace {

namespace fs = std::filesystem;
using test::ArtefactDir;
using test::Await;

// Runs the complete program and checks the e-map editor from outside, through the text its panel
// publishes in Qt properties and the map file on disk. Both tests follow the same order: register
// the viewer and editor controls, seed a map, log in and open the E-Map page, then open the editor
// from the bottom bar. The map file is the state the two controls share: the editor's save
// rewrites it and the viewer on the open page picks it up. Each test ends by destroying the main
// dialog before it unregisters the control classes.
class AtlasEditorProgramTest : public test::ProgramFixture {
 protected:
  // A JPEG floor plan with one camera of the recorder placed on it.
  void SeedJpegMap() {
    // The map XML names only "plant.jpg" and leaves imgRoot empty, so the picture has to lie in
    // this subfolder of the image directory to be found.
    const fs::path pictures = fs::path(Config().EMapImageDir) / "LocalDomain";
    fs::create_directories(pictures);
    QImage plan(900, 600, QImage::Format_RGB32);
    plan.fill(QColor(240, 238, 228));
    QPainter p(&plan);
    p.setPen(QPen(QColor(60, 60, 70), 4));
    p.setBrush(QColor(210, 226, 240));
    // Three rooms start at x = 40, 320 and 600; the last ends at 860, inside the 900 pixel wide
    // plan.
    for (int c = 0; c < 3; ++c) p.drawRect(40 + c * 280, 80, 260, 460);
    p.end();
    // A failed ASSERT leaves only this helper, not the test that called it, which is why the
    // caller checks HasFatalFailure() afterwards.
    ASSERT_TRUE(plan.save(QString::fromStdString((pictures / "plant.jpg").string()), "JPEG", 90));
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the program reads it.
    std::ofstream(Config().EMapFile, std::ios::trunc)
        << "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<MapInfo>\n<Maps>\n"
           "<Map id=\"1\" linkPos=\"0:0\"><Camera id=\"10010000\" type=\"1\" direction=\"0\" pos=\"120:140\" /></Map>\n"
           "</Maps>\n<Images imgRoot=\"\" id=\"2\"><Image id=\"1\" name=\"Plant\" title=\"Plant\" image=\"plant.jpg\" />"
           "</Images>\n</MapInfo>\n";
  }
  static std::string Text(QWidget* widget, const char* name) { return widget->property(name).toString().toStdString(); }
  // Delivers one left-button event synchronously. The point is in the target's own coordinates,
  // and held is the button state after the event: the left button for press and move, none for a
  // release.
  static void Send(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(at), target->mapToGlobal(QPointF(at)), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
  }
};

TEST_F(AtlasEditorProgramTest, EmapConfigShowsTheEditorAndItsSaveReachesTheEmapPage) {
  ASSERT_TRUE(started_);
  // Registration comes before the page and the dialog are opened, since they can only host
  // controls whose classes are known by then.
  ASSERT_TRUE(com::RegisterControlFile(platform::ModuleFolder() + "atlasviewer.dsx").Ok());
  ASSERT_TRUE(com::RegisterControlFile(platform::ModuleFolder() + "atlaseditor.dsx").Ok());
  SeedJpegMap();
  if (HasFatalFailure()) return;
  QWidget* page = OpenEmapPageAfterLogin();
  ASSERT_NE(page, nullptr);
  auto* bottom = dynamic_cast<CBottomBar*>(dlg_->Panels().bottomBar.get());
  ASSERT_NE(bottom, nullptr);
  bottom->ShowEmapManageDlg();
  CEmapManageDlg* manage = bottom->EmapManageDialog();
  ASSERT_NE(manage, nullptr);
  ASSERT_TRUE(manage->isVisible());
  for (QLabel* label : manage->findChildren<QLabel*>()) {
    EXPECT_NE(label->text().toStdString(), Tr("Control not installed"));
  }
  QWidget* editor = manage->findChild<QWidget*>("AtlasEditorCtrl");
  ASSERT_NE(editor, nullptr) << "EMap Config shows no editor";
  QWidget* panel = editor->findChild<QWidget*>("EditMapDev");
  ASSERT_NE(panel, nullptr);
  QApplication::processEvents();
  // The first ten characters are exactly "Plant [0]" and its line break, so entries further down
  // the tree don't affect the check.
  EXPECT_EQ(Text(panel, "mapTree").substr(0, 10), "Plant [0]\n") << Text(panel, "mapTree");
  // The expected names are taken from the core's device data, so the test doesn't depend on what
  // devsim calls its channels.
  const DeviceInfo recorder = Core().GetDevice(1001);
  const std::string placed = GetText(recorder.channels[0].name);
  const std::string unplaced = GetText(recorder.channels[1].name);
  // Compares the whole text: the seeded camera at 120:140 must be the only icon on the canvas.
  EXPECT_EQ(Text(panel, "canvasIcons"), placed + " 120 140 1\n");
  // Placed cameras are drawn normally, the others bold (red).
  EXPECT_NE(Text(panel, "deviceTree").find("  " + placed + "\n"), std::string::npos) << Text(panel, "deviceTree");
  // The trailing " *" is how the property marks a camera that has no place on the map yet.
  EXPECT_NE(Text(panel, "deviceTree").find("  " + unplaced + " *\n"), std::string::npos);
  EXPECT_TRUE(manage->grab().save(QString::fromStdString(ArtefactDir() + "/emap_config_editor.png")));

  // The operator shows the devices, drags the unplaced camera onto the map and saves.
  QAbstractButton* devices = nullptr;
  QAbstractButton* save = nullptr;
  // Buttons are recognised by their text key, which doesn't depend on the language of the visible
  // caption.
  for (QAbstractButton* button : panel->findChildren<QAbstractButton*>()) {
    if (button->property("textKey").toString() == QStringLiteral("Dev.")) devices = button;
    if (button->property("textKey").toString() == QStringLiteral("Save")) save = button;
  }
  ASSERT_NE(devices, nullptr);
  ASSERT_NE(save, nullptr);
  devices->click();
  auto* tree = panel->findChild<QTreeWidget*>("tree203");
  ASSERT_NE(tree, nullptr);
  ASSERT_TRUE(tree->isVisible());
  const QList<QTreeWidgetItem*> found = tree->findItems(QString::fromStdString(unplaced), Qt::MatchExactly | Qt::MatchRecursive);
  QTreeWidgetItem* camera = nullptr;
  // Another device may have a channel of the same name, so the match must also sit directly under
  // this recorder's title.
  for (QTreeWidgetItem* item : found) {
    if (item->parent() && item->parent()->text(0).toStdString() == GetText(recorder.title)) camera = item;
  }
  ASSERT_NE(camera, nullptr) << unplaced;
  // visualItemRect gives viewport coordinates, so the press and the move go to the viewport and
  // not to the tree itself.
  const QPoint at = tree->visualItemRect(camera).center();
  Send(tree->viewport(), QEvent::MouseButtonPress, at, Qt::LeftButton);
  Send(tree->viewport(), QEvent::MouseMove, at + QPoint(40, 0), Qt::LeftButton);
  QWidget* list = panel->findChild<QWidget*>("MapIconList");
  ASSERT_NE(list, nullptr);
  // The release is sent to the panel, so the point 400,300 of the icon list is converted to panel
  // coordinates by way of the screen.
  const QPoint drop = panel->mapFromGlobal(list->mapToGlobal(QPoint(400, 300)));
  Send(panel, QEvent::MouseButtonRelease, drop, Qt::NoButton);
  // The icon is stored 20 to the left of and 30 above the drop point: 400 - 20 = 380 and 300 - 30
  // = 270.
  EXPECT_NE(Text(panel, "canvasIcons").find(unplaced + " 380 270 1\n"), std::string::npos) << Text(panel, "canvasIcons");
  // With the camera placed, its line ends right after the name; the " *" is gone.
  EXPECT_NE(Text(panel, "deviceTree").find("  " + unplaced + "\n"), std::string::npos);
  EXPECT_TRUE(manage->grab().save(QString::fromStdString(ArtefactDir() + "/emap_config_placed.png")));
  const std::string code = std::to_string(recorder.channels[1].key);
  save->click();
  // Read straight after the click without waiting, so the save has to be finished when click()
  // returns.
  std::ifstream in(Config().EMapFile);
  const std::string written((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(written.find("<Camera id=\"" + code + "\""), std::string::npos) << written;
  EXPECT_NE(written.find("pos=\"380:270\""), std::string::npos);

  // The E-Map page shows the saved map with the new camera.
  auto* viewer = page->findChild<QWidget*>("AtlasViewerCtrl");
  ASSERT_NE(viewer, nullptr);
  // The page was open all along and is not reopened; its viewer gets up to five seconds to take
  // over the saved file.
  ASSERT_TRUE(Await([&] {
    return viewer->property("placedNodes").toString().contains(QString::fromStdString(" camera " + code + " 380 270"));
  }, 5000)) << viewer->property("placedNodes").toString().toStdString();
  EXPECT_TRUE(page->grab().save(QString::fromStdString(ArtefactDir() + "/emap_page_after_save.png")));

  // "EMap Config" again: a new editor reads the saved file, and its "Save" writes the same bytes.
  const QPointer<QWidget> firstPanel(panel);
  bottom->ShowEmapManageDlg();
  manage = bottom->EmapManageDialog();
  ASSERT_NE(manage, nullptr);
  // Opening the dialog again destroys the first panel, so panel and the widgets found under it
  // must not be used from here on.
  EXPECT_TRUE(firstPanel.isNull());
  QWidget* reopened = manage->findChild<QWidget*>("EditMapDev");
  ASSERT_NE(reopened, nullptr);
  QApplication::processEvents();
  EXPECT_NE(Text(reopened, "canvasIcons").find(unplaced + " 380 270 1\n"), std::string::npos)
      << Text(reopened, "canvasIcons");
  QAbstractButton* saveAgain = nullptr;
  for (QAbstractButton* button : reopened->findChildren<QAbstractButton*>()) {
    if (button->property("textKey").toString() == QStringLiteral("Save")) saveAgain = button;
  }
  ASSERT_NE(saveAgain, nullptr);
  // Replacing the content first proves that the second save really writes; otherwise the
  // comparison would pass on the file left by the first one.
  std::ofstream(Config().EMapFile, std::ios::trunc) << "overwritten";
  saveAgain->click();
  std::ifstream again(Config().EMapFile);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), {}), written);
  manage->hide();
  // The main dialog goes before the classes are unregistered, so its controls are not left running
  // on a class that has been removed.
  dlg_.reset();
  QApplication::processEvents();
  EXPECT_EQ(TavixUnregisterClass(atlaseditor::kClassId), com::kS_OK);
  EXPECT_EQ(TavixUnregisterClass(atlasviewer::kClassId), com::kS_OK);
}

TEST_F(AtlasEditorProgramTest, EmapConfigShowsTheDemoSitePlan) {
  ASSERT_TRUE(started_);
  ASSERT_TRUE(com::RegisterControlFile(platform::ModuleFolder() + "atlasviewer.dsx").Ok());
  ASSERT_TRUE(com::RegisterControlFile(platform::ModuleFolder() + "atlaseditor.dsx").Ok());
  SeedDemoMap();
  if (HasFatalFailure()) return;
  QWidget* page = OpenEmapPageAfterLogin();
  ASSERT_NE(page, nullptr);
  auto* bottom = dynamic_cast<CBottomBar*>(dlg_->Panels().bottomBar.get());
  ASSERT_NE(bottom, nullptr);
  bottom->ShowEmapManageDlg();
  CEmapManageDlg* manage = bottom->EmapManageDialog();
  ASSERT_NE(manage, nullptr);
  QWidget* panel = manage->findChild<QWidget*>("EditMapDev");
  ASSERT_NE(panel, nullptr) << "EMap Config shows no editor";
  QApplication::processEvents();
  EXPECT_EQ(Text(panel, "mapTree").substr(0, 9), "Site [0]\n") << Text(panel, "mapTree");
  // The canvas is as large as the site plan and carries the map's icons.
  QWidget* list = panel->findChild<QWidget*>("MapIconList");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->size(), QSize(1600, 1200));
  // The name itself contains a number: "Floor 2" is the name, 1280 and 760 are the position.
  EXPECT_NE(Text(panel, "canvasIcons").find("Floor 2 1280 760 0\n"), std::string::npos) << Text(panel, "canvasIcons");
  // What shows of it is the plan, not an empty ground.
  QWidget* view = panel->findChild<QWidget*>("MapView");
  ASSERT_NE(view, nullptr);
  const QImage shot = view->grab().toImage();
  std::set<QRgb> colours;
  // Every seventh pixel in both directions is enough to tell a drawn plan from a plain ground,
  // which would give one colour or very few.
  for (int y = 0; y < shot.height(); y += 7) {
    for (int x = 0; x < shot.width(); x += 7) colours.insert(shot.pixel(x, y));
  }
  EXPECT_GT(colours.size(), 8u);
  EXPECT_TRUE(manage->grab().save(QString::fromStdString(ArtefactDir() + "/emap_config_demo_site.png")));
  manage->hide();
  dlg_.reset();
  QApplication::processEvents();
  EXPECT_EQ(TavixUnregisterClass(atlaseditor::kClassId), com::kS_OK);
  EXPECT_EQ(TavixUnregisterClass(atlasviewer::kClassId), com::kS_OK);
}

}  // namespace
}  // namespace tavix
