// A play port drawing into a window's handle: the window shows the pictures, keeps showing
// them after it moved, and the screenshots of the layouts for review.
#include <gtest/gtest.h>

#include <QPainter>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <string>

#include "sdk/playsdk/PlaySdk.h"
#include "sdk/vistagrid/CVistagrid.h"
#include "sim/devsim/SyntheticVideo.h"
#include "tests/sdk/vistagrid/GridTestSupport.h"

namespace tavix::vistagrid::test {
namespace vistagrid_video_test {
namespace {

constexpr int64_t kDeviceTimeMs = 1781518830000;  // 2026-06-15 10:20:30 UTC

class VistagridVideoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    devsim::SyntheticVideoOptions options;
    options.deviceName = "Grid Camera";
    options.channel = 2;
    options.streamType = 1;
    options.gop = 10;
    std::string error;
    video_ = devsim::SyntheticVideo::Create(options, &error);
    ASSERT_NE(video_, nullptr) << error;
  }
  void TearDown() override {
    PlaySdk_Stop(kPort);
    PlaySdk_CloseStream(kPort);
  }
  void Feed(int frames) {
    for (int i = 0; i < frames; ++i) {
      devsim::SyntheticFrame frame;
      ASSERT_TRUE(video_->Encode(kDeviceTimeMs + sent_ * 40, &frame));
      ++sent_;
      ASSERT_EQ(PlaySdk_InputData(kPort, frame.bytes.data(), static_cast<uint32_t>(frame.bytes.size())), 1);
    }
  }
  // Waits, handling events, until the window painted more pictures than `before`.
  static bool WaitForPictures(CVistagridWindow* window, uint64_t before) {
    // Repaints are posted by the decode worker; each wakes this loop.
    QDeadlineTimer deadline(20000);
    while (window->PicturesShown() <= before && !deadline.hasExpired()) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    }
    return window->PicturesShown() > before;
  }

  static constexpr int32_t kPort = 310;
  std::unique_ptr<devsim::SyntheticVideo> video_;
  int sent_ = 0;
};

TEST_F(VistagridVideoTest, PortPlayingIntoAWindowsHandleShowsItsPicturesWhereverItMoves) {
  CVistagrid grid;
  grid.resize(800, 600);
  grid.SetSplitCount(4);
  grid.show();
  CVistagridWindow* target = grid.Window(2);
  ASSERT_EQ(PlaySdk_OpenStream(kPort, nullptr, 0, 2 * 1024 * 1024), 1);
  ASSERT_EQ(PlaySdk_Play(kPort, grid.GetWindowHandle(2)), 1);
  Feed(12);
  ASSERT_TRUE(WaitForPictures(target, 0)) << "no picture reached window 2";
  EXPECT_TRUE(target->HasPicture());
  for (int i = 0; i < grid.WindowCount(); ++i) {
    if (i != 2) {
      EXPECT_EQ(grid.Window(i)->PicturesShown(), 0u) << "window " << i;
    }
  }
  // The picture is drawn: the picture area is no longer the flat idle colour.
  const QImage shot = target->grab().toImage();
  const QRgb corner = QColor(27, 27, 27).rgb();
  int differing = 0;
  for (int y = 0; y < shot.height(); y += 8) {
    for (int x = 0; x < shot.width(); x += 8) differing += shot.pixel(x, y) != corner ? 1 : 0;
  }
  EXPECT_GT(differing, 100);
  SaveArtefact(grid.grab().toImage(), "video_window2");

  // Dragged to window 1, the same port keeps drawing there.
  ClickAt(grid, grid.Window(2)->geometry().center());
  DragFromTo(grid, grid.Window(2)->geometry().center(), grid.Window(1)->geometry().center());
  ASSERT_EQ(grid.Window(1), target);
  const uint64_t before = target->PicturesShown();
  Feed(6);
  EXPECT_TRUE(WaitForPictures(target, before));
  EXPECT_EQ(grid.Window(2)->PicturesShown(), 0u);

  // ResetWindow returns to the idle look.
  grid.ResetWindow(1);
  EXPECT_FALSE(target->HasPicture());
}

// A picture pushed by a source that is not a port (the decode card's PC preview) is shown
// by the window whose handle it was pushed to, and by no other.
TEST(VistagridPushedPictureTest, APushedPictureShowsInItsWindow) {
  CVistagrid grid;
  grid.resize(800, 600);
  grid.SetSplitCount(4);
  grid.show();
  CVistagridWindow* target = grid.Window(0);
  auto picture = std::make_shared<playsdk::VideoFrame>();
  picture->width = 176;
  picture->height = 144;
  picture->stride = 176 * 4;
  QImage drawn(picture->width, picture->height, QImage::Format_RGB32);
  drawn.fill(QColor(20, 90, 200));
  QPainter painter(&drawn);
  painter.fillRect(0, 0, 88, 72, QColor(230, 200, 40));  // the upper-left quarter marked
  painter.end();
  picture->pixels.assign(drawn.constBits(), drawn.constBits() + drawn.sizeInBytes());
  ASSERT_TRUE(playsdk::PushPicture(grid.GetWindowHandle(0), picture));
  QDeadlineTimer deadline(20000);
  while (target->PicturesShown() == 0 && !deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
  }
  ASSERT_TRUE(target->HasPicture());
  for (int i = 1; i < grid.WindowCount(); ++i) EXPECT_FALSE(grid.Window(i)->HasPicture()) << "window " << i;
  const QImage shot = target->grab().toImage();
  const QColor upperLeft = shot.pixelColor(shot.width() / 8, shot.height() / 8);
  const QColor lowerRight = shot.pixelColor(shot.width() * 7 / 8, shot.height() * 7 / 8);
  EXPECT_GT(upperLeft.red(), 200);
  EXPECT_GT(lowerRight.blue(), 180);
  EXPECT_LT(lowerRight.red(), 60);
  SaveArtefact(grid.grab().toImage(), "pushed_picture_window0");
}

// A small idle picture drawn here, as the generated skin's idle picture looks.
QImage IdlePicture() {
  QImage image(192, 144, QImage::Format_RGB32);
  image.fill(QColor(27, 27, 27));
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(64, 70, 78), 6));
  p.drawRoundedRect(QRectF(56, 40, 64, 48), 8, 8);
  p.setBrush(QColor(64, 70, 78));
  p.drawPolygon(QPolygonF({QPointF(124, 54), QPointF(144, 44), QPointF(144, 84), QPointF(124, 74)}));
  return image;
}

TEST(VistagridArtefactTest, LayoutsIdleAndWithInfoText) {
  const auto idlePath = ArtefactDir() / "fixture_idle.png";
  ASSERT_TRUE(IdlePicture().save(QString::fromStdString(idlePath.string()), "PNG"));
  for (int count : {1, 6, 13, 121}) {
    CVistagrid grid;
    grid.resize(1024, 753);
    grid.SetMaxWindowCount(121);
    ASSERT_EQ(grid.SetBackImage(idlePath.string(), 192, 144), 1);
    grid.SetSplitCount(count);
    grid.SelectWindow(0);
    const QImage idle = grid.grab().toImage();
    EXPECT_TRUE(SaveArtefact(idle, "layout_" + std::to_string(count) + "_idle"));
    for (int i = 0; i < count; ++i) {
      grid.SetWindowTitle(i, "Recorder " + std::to_string(1001 + i % 3) + " [Channel " + std::to_string(i + 1) + "]");
      if (i % 3 == 1) {
        grid.SetWindowInfoText(i, "Connect Device Failed!");
      } else if (i % 3 == 2) {
        grid.SetWindowInfoText(i, "No Video\nRecorder " + std::to_string(1002) + "\nStream: Sub");
      }
    }
    grid.SetWindowState(0, kButtonSound, 1);
    grid.SetWindowState(0, kButtonRecord, 1);
    const QImage info = grid.grab().toImage();
    EXPECT_TRUE(SaveArtefact(info, "layout_" + std::to_string(count) + "_info"));
    EXPECT_NE(idle, info) << "titles and texts are drawn";
  }
}

}  // namespace
}  // namespace vistagrid_video_test
}  // namespace tavix::vistagrid::test
