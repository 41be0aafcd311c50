// The whole program with the real e-map viewer registered: the main window's E-Map button
// shows the operator's map (make run's demonstration map) with devsim's devices on it (names, a red cross while a device
// is gone, back after its re-login) and an alarm of a camera blinks on the map.
#include <QApplication>
#include <QMouseEvent>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/CBottomBar.h"
#include "platform/AppMessages.h"
#include "platform/Folders.h"
#include "platform/com/AtlasViewerContract.h"
#include "platform/com/ComRegistry.h"
#include "platform/com/ControlRegistration.h"
#include "sim/devsim/CommandLine.h"
#include "tests/BuildPaths.h"
#include "tests/support/ShellTestSupport.h"
#include "tests/system/ProgramFixture.h"
#include "ui/ControlIds.h"
#include "ui/kit/CDialogControls.h"

namespace tavix {
namespace {

namespace fs = std::filesystem;
using test::ArtefactDir;
using test::Await;

class AtlasViewerProgramTest : public test::ProgramFixture {
 protected:
  // The placed node line of a code ("<map> <kind> <code> <x> <y> <state> <name>").
  static std::string NodeLine(QWidget* viewer, const std::string& code) {
    const std::string dump = viewer->property("placedNodes").toString().toStdString();
    const std::string key = " " + code + " ";
    size_t at = dump.find(key);
    if (at == std::string::npos) return {};
    at = dump.rfind('\n', at);
    at = at == std::string::npos ? 0 : at + 1;
    return dump.substr(at, dump.find('\n', at) - at);
  }
  // The client point inside a placed node's icon, by the last paint's transform.
  static QPoint ClientPoint(QWidget* viewer, const std::string& code) {
    viewer->grab();  // a paint places the picture
    const QStringList transform = viewer->property("viewTransform").toString().split(' ');
    const QStringList fields = QString::fromStdString(NodeLine(viewer, code)).split(' ');
    if (transform.size() != 4 || fields.size() < 5) return {-1, -1};
    return QPoint(static_cast<int>(fields[3].toInt() * transform[0].toDouble() + transform[2].toInt()) + 10,
                  static_cast<int>(fields[4].toInt() * transform[1].toDouble() + transform[3].toInt()) + 10);
  }
  static void DoubleClick(QWidget* viewer, QPoint at) {
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                              QEvent::MouseButtonRelease}) {
      const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
      QMouseEvent event(type, QPointF(at), viewer->mapToGlobal(QPointF(at)), Qt::LeftButton, held, Qt::NoModifier);
      QApplication::sendEvent(viewer, &event);
    }
  }
  static int StateOf(QWidget* viewer, const std::string& code) {
    const std::string line = NodeLine(viewer, code);
    size_t field = 0;
    size_t at = 0;
    while (field < 5 && (at = line.find(' ', at)) != std::string::npos) {
      ++at;
      ++field;
    }
    return field == 5 ? std::atoi(line.c_str() + at) : -1;
  }
};

TEST_F(AtlasViewerProgramTest, TheEmapPageShowsDevicesOnTheMapWithTheirStates) {
  ASSERT_TRUE(started_);
  ASSERT_TRUE(com::RegisterControlFile(platform::ModuleFolder() + "atlasviewer.dsx").Ok());
  SeedDemoMap();
  if (HasFatalFailure()) return;

  QWidget* page = OpenEmapPageAfterLogin();
  ASSERT_NE(page, nullptr);
  auto* viewer = page->findChild<QWidget*>("AtlasViewerCtrl");
  ASSERT_NE(viewer, nullptr) << "the page shows no viewer";
  EXPECT_TRUE(viewer->isVisible());
  EXPECT_EQ(viewer->property("mapPath").toString(), QStringLiteral("Site"));
  EXPECT_EQ(viewer->property("picState").toInt(), 1);

  // Every camera of the map carries its channel's name from devsim, online.
  const DeviceInfo recorder = Core().GetDevice(1001);
  for (int c = 0; c < 4; ++c) {
    const std::string code = std::to_string(recorder.channels[c].key);
    ASSERT_TRUE(Await([&] { return StateOf(viewer, code) == 1; }, 5000)) << code << ": " << NodeLine(viewer, code);
    EXPECT_NE(NodeLine(viewer, code).find(GetText(recorder.channels[c].name)), std::string::npos) << code;
  }
  EXPECT_NE(NodeLine(viewer, "1003").find(GetText(Core().GetDevice(1003).title)), std::string::npos);
  EXPECT_EQ(StateOf(viewer, "1001A0"), 1);
  EXPECT_TRUE(page->grab().save(QString::fromStdString(ArtefactDir() + "/emap_page_viewer.png")));

  // A double click on the network camera opens its video in the selected main window.
  auto windowsOf = [&](int deviceId) {
    int count = 0;
    for (int w = 0; w < kMainWindowTableSize; ++w) {
      VideoWndInfo info;
      if (Core().GetWindowInfo(w, info) == 0 && info.pictures[0].deviceId == deviceId &&
          info.pictures[0].realPlayHandle != 0) {
        ++count;
      }
    }
    return count;
  };
  const int before = windowsOf(1003);
  const QPoint camera = ClientPoint(viewer, "1003");
  ASSERT_GE(camera.x(), 0) << NodeLine(viewer, "1003");
  DoubleClick(viewer, camera);
  EXPECT_TRUE(Await([&] { return windowsOf(1003) > before; }, 10000)) << "1003 opened in no window (" << before << ")";
  // The video opened here closes again: the monitor state saved at exit stays as it was for
  // the tests after this one.
  for (int w = 0; w < kMainWindowTableSize; ++w) {
    VideoWndInfo info;
    if (Core().GetWindowInfo(w, info) == 0 && info.pictures[0].deviceId == 1003) Core().CloseVideo(w, 0, 0);
  }

  // 1001 dropped: its cameras and its alarm input carry the red cross until it is back.
  ASSERT_TRUE(devsim::RunCommand(*demo_, "refuse 1 @1").ok);  // kept away until accepted again
  ASSERT_TRUE(devsim::RunCommand(*demo_, "drop @1").ok);
  ASSERT_TRUE(Await([&] { return StateOf(viewer, "10010002") == 2; }, 20000))
      << viewer->property("placedNodes").toString().toStdString() << " logged in " << Core().GetDevice(1001).loggedIn;
  EXPECT_EQ(StateOf(viewer, "1001A0"), 2);
  EXPECT_EQ(StateOf(viewer, "1003"), 1);
  EXPECT_TRUE(page->grab().save(QString::fromStdString(ArtefactDir() + "/emap_page_offline.png")));
  // An offline camera opens nothing.
  const int offlineBefore = windowsOf(1001);
  DoubleClick(viewer, ClientPoint(viewer, "10010001"));
  QApplication::processEvents();
  EXPECT_EQ(windowsOf(1001), offlineBefore);
  ASSERT_TRUE(devsim::RunCommand(*demo_, "accept @1").ok);
  ASSERT_TRUE(Await([&] { return StateOf(viewer, "10010002") == 1; }, 60000)) << "no re-login";
  EXPECT_EQ(StateOf(viewer, "1001A0"), 1);

  // An alarm of the recorder's channel 2 reaches the page as the core posts it: the camera
  // blinks; one of the NVR's channel 1 lights Floor 2's icon on Site.
  platform::PostToMainWindow(platform::WM_EMAP_ALARM, 8449, 10010002);
  ASSERT_TRUE(Await([&] { return viewer->property("flashCodes").toStringList().contains("10010002"); }, 5000));
  EXPECT_EQ(StateOf(viewer, "10010002"), 3);
  platform::PostToMainWindow(platform::WM_EMAP_ALARM, 8449, 10020001);
  ASSERT_TRUE(Await([&] { return viewer->property("flashCodes").toStringList().contains("10020001"); }, 5000));
  EXPECT_NE(NodeLine(viewer, "2").find("submap 2 1280 760 1"), std::string::npos) << NodeLine(viewer, "2");
  EXPECT_TRUE(page->grab().save(QString::fromStdString(ArtefactDir() + "/emap_page_alarm.png")));
  dlg_.reset();
  QApplication::processEvents();
  EXPECT_EQ(TavixUnregisterClass(atlasviewer::kClassId), com::kS_OK);
}

}  // namespace
}  // namespace tavix
