/*
 * The fixture builds a fresh temporary folder for each test, fills it with drawn pictures and
 * copies of the two XML documents, and only then creates the control, so a test body starts with a
 * viewer that is shown but has no map loaded. LoadSite goes on from there through the dispatch
 * table. The mouse and wheel helpers send Qt events straight to the widget and return once they
 * are handled, while the control's own events collect as text in events_. Grab and GrabScreen turn
 * the result into images for pixel checks or for Save.
 */
#pragma once
// A test host for the viewer: the control made by its class object (the dispatch table and
// its checks, as the registry hands it out) in an 800 x 600 host, with its events logged
// as "name(args)"; floor-plan pictures drawn here (JPEG 1600 x 1200, BMP 800 x 600, GIF
// 640 x 480 through ffmpeg, broken files) and the hand-written e-map documents of data/.
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "controls/atlasviewer/CAtlasViewerCtrl.h"
#include "controls/atlasviewer/ViewerPanels.h"
#include "platform/Clock.h"
#include "tests/BuildPaths.h"
#include "tests/support/Artefacts.h"
#include "tests/support/TestEnvironment.h"

namespace tavix::atlasviewer::test {

namespace fs = std::filesystem;

// The path lies in the source tree, which is why SetUp copies the documents into dir_ and LoadSite
// loads the copy.
inline std::string Data(const std::string& name) {
  return std::string(TAVIX_SOURCE_DIR) + "/tests/controls/atlasviewer/data/" + name;
}

// A floor plan: rooms, walls and a caption, at 96 dpi.
inline QImage FloorPlan(int w, int h, const QString& caption, QColor tone) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(QColor(246, 244, 236));
  // 3780 dots per metre x 0.0254 metres per inch gives 96.01 dpi.
  image.setDotsPerMeterX(3780);
  image.setDotsPerMeterY(3780);
  QPainter p(&image);
  // The wall thickness follows the width: 8 pixels at 1600, 4 at 800, 3 at 640, and no less than 2
  // for small pictures.
  p.setPen(QPen(QColor(70, 70, 80), std::max(2, w / 200)));
  p.setBrush(tone);
  const int cols = 4, rows = 3;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      // Products are taken before the integer divisions. At 1600 x 1200 the rooms start at x = 80
      // + 360c and y = 120 + 320r and measure 354 x 314, so 6 pixels part them and the top 120
      // rows stay free for the caption.
      p.drawRect(w / 20 + c * (w * 9 / 10) / cols, h / 10 + r * (h * 8 / 10) / rows, (w * 9 / 10) / cols - 6,
                 (h * 8 / 10) / rows - 6);
    }
  }
  QFont font;
  font.setPixelSize(h / 16);
  p.setFont(font);
  p.setPen(QColor(40, 40, 60));
  p.drawText(QRect(0, 0, w, h / 10), Qt::AlignCenter, caption);
  return image;
}

inline bool WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  // A file that could not be opened leaves the stream failed, so that also returns false.
  return static_cast<bool>(out);
}

inline std::string ReadBytes(const fs::path& path) {
  // Stream buffer iterators keep white space and line ends as they are; a file that cannot be
  // opened reads as an empty string.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The pictures of the documents under root/LocalDomain and root/007.
inline void WritePictures(const fs::path& root) {
  fs::create_directories(root / "LocalDomain");
  fs::create_directories(root / "007");
  ASSERT_TRUE(FloorPlan(1600, 1200, "Site", QColor(214, 228, 240)).save(QString::fromStdString((root / "LocalDomain" / "site.jpg").string()), "JPEG", 90));
  ASSERT_TRUE(FloorPlan(800, 600, "Floor 2", QColor(226, 236, 214)).save(QString::fromStdString((root / "LocalDomain" / "floor2.bmp").string()), "BMP"));
  // Qt has no GIF writer, so the picture is saved as PNG first and ffmpeg converts it.
  const fs::path png = root / "branch.png";
  ASSERT_TRUE(FloorPlan(640, 480, "Branch", QColor(240, 226, 214)).save(QString::fromStdString(png.string()), "PNG"));
  // The -y option lets ffmpeg replace an existing file without asking, and the redirected input
  // keeps it from reading the test's own stdin.
  const std::string command = "ffmpeg -loglevel error -y -i '" + png.string() + "' '" + (root / "007" / "branch.gif").string() + "' </dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  fs::remove(png);
}

class ViewerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = tavix::test::MakeTempDir("viewer");
    images_ = dir_ / "EMapImages";
    WritePictures(images_);
    // A failed ASSERT leaves only the function it stands in, so a failure inside WritePictures has
    // to be asked for here or SetUp would carry on without the pictures.
    if (HasFatalFailure()) return;
    fs::copy_file(Data("EMap.XML"), dir_ / "EMap.XML");
    fs::copy_file(Data("Domain7.XML"), dir_ / "Domain7.XML");
    host_ = std::make_unique<QWidget>();
    host_->resize(800, 600);
    handle_.reset(ui::DispatchControlClass<CAtlasViewerCtrl>::Instance()->CreateControl(host_.get()));
    ASSERT_NE(handle_, nullptr);
    // The downcast relies on the handle having come from the class object of CAtlasViewerCtrl just
    // above.
    ctrl_ = static_cast<CAtlasViewerCtrl*>(handle_->Widget());
    ctrl_->setGeometry(0, 0, 800, 600);
    // The sink is attached after creation and sizing, so events_ holds nothing from those steps,
    // though events raised by the first show are logged.
    handle_->SetEventSink([this](int id, const ui::ControlArgs& args) { events_.push_back(EventText(id, args)); });
    host_->show();
    QApplication::processEvents();
  }
  void TearDown() override {
    // The handle is released while the host it was created in still exists. After a SetUp that
    // stopped early both pointers may be null, and resetting them then does nothing.
    handle_.reset();
    host_.reset();
    // The clock source is not a member of the fixture, so one set by a test is cleared here before
    // the next test starts.
    platform::SetClockSource(nullptr);
  }

  // The id is the index into kNames, with slot 0 unused and ids outside 1 to 10 written as "?". Id
  // 2 with the integer 5 and the string "a" gives "onMapChanged(5,a)". An argument of another type
  // adds no text but keeps its comma.
  static std::string EventText(int id, const ui::ControlArgs& args) {
    static const char* const kNames[] = {"",          "onCameraSelected", "onMapChanged",     "onCameraDoubleClicked",
                                         "onImageNotFound", "onSubMapSelected", "onSystemBtnClicked",
                                         "onLBtnDownOnSystemPanel", "onDomainXmlNotFound", "onRBtnDownOnCtrl",
                                         "OnTrackFrame"};
    std::string text = (id > 0 && id <= 10 ? kNames[id] : "?") + std::string("(");
    for (size_t i = 0; i < args.size(); ++i) {
      if (i > 0) text += ",";
      if (const auto* n = std::get_if<int64_t>(&args[i])) text += std::to_string(*n);
      if (const auto* s = std::get_if<std::string>(&args[i])) text += *s;
    }
    return text + ")";
  }

  // Calls through the dispatch table; the result as an integer (-99999 when refused).
  int64_t Call(int id, const ui::ControlArgs& args) {
    ui::ControlValue result;
    // The special value tells a refused call from one that ran and returned 0.
    if (!handle_->Call(id, args, &result)) return -99999;
    return ui::ControlInt(result, 0);
  }

  // The host's usual start: pictures, the map, every node enabled and described.
  void LoadSite(int offlineState = 1) {
    handle_->SetProperty(atlasviewer::kImgPath, images_.string());
    ASSERT_EQ(Call(atlasviewer::kLoadXMLFile, {(dir_ / "EMap.XML").string()}), 0);
    for (const char* camera : {"10010000", "10010001", "10010002", "10010003", "10020001", "1003"}) {
      // The name takes the last two characters of the code, so names repeat: 10010003 and 1003
      // both become "Cam 03". Tell these nodes apart by code.
      Enable(camera, "Cam " + std::string(camera).substr(std::string(camera).size() - 2), offlineState);
    }
    ASSERT_EQ(Call(atlasviewer::kEnableAlarmDevNode, {std::string("1001A0"), int64_t{1}, int64_t{0}}), 0);
    const EmapNodeInfo input{"Input 0", -1, 1, {}};
    ASSERT_EQ(Call(atlasviewer::kSetNodeInfo, {std::string("1001A0"), ui::RecordOf(input)}), 0);
    ASSERT_EQ(Call(atlasviewer::kRefreshCurrentMap, {}), 0);
    // What loading and enabling raised is dropped, so a test sees just the events it causes
    // itself; a test about load events must make the calls on its own.
    events_.clear();
  }
  void Enable(const std::string& code, const std::string& name, int state) {
    ASSERT_EQ(Call(atlasviewer::kEnableCameraNode, {code, int64_t{1}, int64_t{0}}), 0);
    const EmapNodeInfo info{name, -1, state, {}};
    ASSERT_EQ(Call(atlasviewer::kSetNodeInfo, {code, ui::RecordOf(info)}), 0);
  }

  // The origin of the picture is the last paint's, as on screen: a paint comes first.
  void Mouse(QEvent::Type type, Qt::MouseButton button, QPoint at, Qt::KeyboardModifiers keys = Qt::NoModifier) {
    // A release does not paint again, so in Click it meets the same picture position as its press.
    if (type != QEvent::MouseButtonRelease) ctrl_->grab();
    // Qt reports the buttons still down after the event: a press includes its own button, a
    // release no longer does.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, QPointF(at), ctrl_->mapToGlobal(QPointF(at)), button, held, keys);
    QApplication::sendEvent(ctrl_, &event);
  }
  void Click(Qt::MouseButton button, QPoint at, Qt::KeyboardModifiers keys = Qt::NoModifier) {
    Mouse(QEvent::MouseButtonPress, button, at, keys);
    Mouse(QEvent::MouseButtonRelease, button, at, keys);
  }
  // This is Qt's order for a double click: the second press arrives as the double-click event
  // itself, followed by its own release.
  void DoubleClick(QPoint at) {
    Click(Qt::LeftButton, at);
    Mouse(QEvent::MouseButtonDblClick, Qt::LeftButton, at);
    Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, at);
  }
  void Move(QPoint at, Qt::MouseButtons held) {
    // A move has no button of its own; a drag shows only in the held buttons.
    QMouseEvent event(QEvent::MouseMove, QPointF(at), ctrl_->mapToGlobal(QPointF(at)), Qt::NoButton, held,
                      Qt::NoModifier);
    QApplication::sendEvent(ctrl_, &event);
  }
  void Wheel(int delta) {
    // The pointer sits at the centre of the 800 x 600 control. The delta is an angle in eighths of
    // a degree, so 120 is one notch of a usual wheel.
    QWheelEvent event(QPointF(400, 300), ctrl_->mapToGlobal(QPointF(400, 300)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(ctrl_, &event);
  }

  QImage Grab() {
    QApplication::processEvents();
    // The fixed format lets pixels be compared whatever format the pixmap had.
    return ctrl_->grab().toImage().convertToFormat(QImage::Format_RGB32);
  }
  // The screen as the operator sees it: the host window and the viewer's node list window
  // at their places, on a dark desk.
  QImage GrabScreen() {
    QApplication::processEvents();
    const QRect screen = host_->screen()->geometry();
    QImage image(screen.size(), QImage::Format_RGB32);
    image.fill(QColor(40, 44, 52));
    QPainter painter(&image);
    for (QWidget* window : {host_.get(), static_cast<QWidget*>(ctrl_->NodeListPanel())}) {
      // The node list panel may be null or hidden, and is then left out. When shown it is drawn
      // after the host and so covers it.
      if (window && window->isVisible()) {
        // Global positions are made relative to the screen: on a screen starting at (1920, 0), a
        // window at (2000, 50) is drawn at (80, 50).
        painter.drawPixmap(window->mapToGlobal(QPoint(0, 0)) - screen.topLeft(), window->grab());
      }
    }
    return image;
  }
  void Save(const QImage& image, const std::string& name) {
    const fs::path dir = tavix::test::ArtefactFolder("atlasviewer", "TAVIX_VIEWER_ARTEFACTS");
    EXPECT_TRUE(image.save(QString::fromStdString((dir / name).string())));
  }

  fs::path dir_;
  fs::path images_;
  std::unique_ptr<QWidget> host_;
  std::unique_ptr<ui::ControlHandle> handle_;
  // A plain pointer to the widget behind handle_, not to be used once TearDown has reset the
  // handle.
  CAtlasViewerCtrl* ctrl_ = nullptr;
  std::vector<std::string> events_;
};

}  // namespace tavix::atlasviewer::test
