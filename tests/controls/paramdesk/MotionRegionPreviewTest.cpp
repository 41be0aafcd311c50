// The motion region and cover-area dialogs over devsim's live picture: the test plays the
// host's part, playing the channel the preview request names into a surface registered
// under the picture area's handle, the way the configuration window does.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <gtest/gtest.h>

#include <mutex>

#include "controls/configkit/CRegionGridWnd.h"
#include "controls/paramdesk/pages/CCellGridWnd.h"
#include "controls/paramdesk/pages/CCoverAreaDlg.h"
#include "controls/paramdesk/pages/CMotionRegionDlg.h"
#include "platform/ObjectHandles.h"
#include "sdk/netsdk/NetSdk.h"
#include "sdk/playsdk/PlaySdk.h"
#include "sdk/playsdk/VideoSurface.h"
#include "tests/controls/paramdesk/DeviceControlFixture.h"
#include "tests/support/Artefacts.h"
#include "tests/support/PageDriving.h"

namespace tavix::paramdesk::test {
namespace motion_region_preview_test {
namespace {

// Plays a live channel under two dialogs and checks that their grids let the moving picture
// through. A dialog's preview request reaches HostPreview through the control's event sink; it
// puts a PictureSurface into the dialog's picture area, opens the player port and starts the
// device stream. Stream data then goes through OnRealData into that port, and the surface fetches
// each decoded frame and repaints. A test drives its dialog from a queued driver, waits for
// frames, and afterwards checks that there was one start and one stop request.
constexpr int32_t kPort = 61;

// Paints the newest picture of the port under the picture area's other children.
class PictureSurface final : public QWidget, public playsdk::VideoSurface {
 public:
  // Fills the area but lies beneath its other children, so the grid is drawn over the picture.
  // show() is needed because a child added to a visible widget starts hidden.
  explicit PictureSurface(QWidget* area) : QWidget(area) {
    setGeometry(area->rect());
    lower();
    show();
  }
  // Written so that it may be called outside the GUI thread: the shared picture changes under the
  // mutex, and the repaint is posted, not done here.
  void FrameReady(int32_t port) override {
    auto frame = playsdk::TakeFrame(port);
    if (!frame) return;
    // This image merely wraps the frame's memory, so the deep copy below is needed for the picture
    // to outlive the frame.
    QImage image(frame->pixels.data(), frame->width, frame->height, frame->stride, QImage::Format_ARGB32);
    {
      std::lock_guard lock(mutex_);
      last_ = image.copy();
      ++frames_;
    }
    // The repaint runs later in the GUI thread, when the dialog may already have deleted this
    // widget; the guarded pointer is null by then and the call does nothing.
    QPointer<PictureSurface> self(this);
    QMetaObject::invokeMethod(this, [self] { if (self) self->update(); }, Qt::QueuedConnection);
  }
  size_t Frames() {
    std::lock_guard lock(mutex_);
    return frames_;
  }
  QImage Last() {
    std::lock_guard lock(mutex_);
    return last_;
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    // Works on its own copy of the image, so the mutex isn't held while drawing and a new frame
    // needn't wait for the paint.
    const QImage image = Last();
    if (image.isNull()) {
      painter.fillRect(rect(), Qt::black);
      return;
    }
    painter.drawImage(rect(), image);
  }

 private:
  std::mutex mutex_;
  QImage last_;
  size_t frames_ = 0;
};

void OnRealData(int32_t, int32_t, const uint8_t* data, uint32_t length, intptr_t) {
  // A callback without data is skipped, so the player port gets non-empty blocks only.
  if (data && length > 0) PlaySdk_InputData(kPort, data, length);
}

// The host side of the preview: start plays the channel into the handle's surface, stop
// ends it.
struct HostPreview {
  // Taken over from the test's device once it has started; the live stream is opened on it.
  int32_t login = 0;
  int32_t realPlay = 0;
  int32_t window = 0;
  PictureSurface* surface = nullptr;
  // One entry per request: handle, channel counted from 0, and 1 for start or 0 for stop. It is
  // recorded even when the handle leads to no widget.
  std::vector<std::vector<int64_t>> requests;

  void Request(int32_t handle, int channel, bool start) {
    requests.push_back({handle, channel, start ? 1 : 0});
    if (!start) {
      Stop();
      return;
    }
    auto* area = qobject_cast<QWidget*>(platform::ObjectFromHandle(handle));
    if (!area) return;
    window = handle;
    surface = new PictureSurface(area);
    // The surface and the port are ready before the device stream starts, so the first data
    // already has somewhere to go. A failed ASSERT leaves this method alone, not the test.
    ASSERT_TRUE(playsdk::RegisterSurface(window, surface));
    PlaySdk_SetStreamMode(kPort, 0);
    ASSERT_EQ(PlaySdk_OpenStream(kPort, nullptr, 0, 921600), 1);
    ASSERT_EQ(PlaySdk_Play(kPort, window), 1);
    realPlay = NetSdk_StartRealPlay(login, channel, 0, 0);
    ASSERT_GT(realPlay, 0);
    NetSdk_SetRealDataCallback(realPlay, &OnRealData, 0);
  }
  void Stop() {
    // Ends the source before the port it feeds, and the port before its surface is taken away.
    // Clearing realPlay and window keeps a second stop from releasing them twice.
    if (realPlay) NetSdk_StopRealPlay(realPlay);
    realPlay = 0;
    PlaySdk_Stop(kPort);
    PlaySdk_CloseStream(kPort);
    if (window) playsdk::UnregisterSurface(window);
    window = 0;
    surface = nullptr;  // the picture area's child, gone with the dialog
  }
};

class MotionRegionPreviewTest : public DeviceControlTest {
 protected:
  // The device and the control, whose preview requests the host plays.
  void StartWithHost(HostPreview& host) {
    StartDevice();
    if (HasFatalFailure()) return;
    MakeControl();
    if (HasFatalFailure()) return;
    // The login exists only after the device has started, and the host needs it before the first
    // preview request arrives.
    host.login = device_->login();
    // The sink holds a reference, so host has to outlive the preview requests that the control
    // sends.
    handle_->SetEventSink([&host](int id, const ui::ControlArgs& args) {
      if (id != kPreviewVideo || args.size() != 4) return;
      host.Request(static_cast<int32_t>(ui::ControlInt(args[0])), static_cast<int>(ui::ControlInt(args[2])),
                   ui::ControlInt(args[3]) != 0);
    });
  }
};

TEST_F(MotionRegionPreviewTest, TheGridLiesOverTheChannelsMovingPictureAndOnlyOkWritesTheRegion) {
  HostPreview host;
  StartWithHost(host);
  if (HasFatalFailure()) return;
  PageContext context;
  context.manager = ctrl_->Manager();

  // The region is stored with 32 bytes a row although the dialog shows 16 columns. Row 5 therefore
  // starts at byte 160, and the loop sets bytes 160 to 175.
  std::vector<uint8_t> region(1024, 0);
  for (int j = 0; j < 16; ++j) region[static_cast<size_t>(5 * 32 + j)] = 1;
  const std::vector<uint8_t> original = region;
  // Cancel comes first and works on the same buffer as OK, so anything it wrote would also spoil
  // the second pass.
  for (bool ok : {false, true}) {
    QImage first, later;
    modal_.QueueDialogDriver([&](QDialog* d) {
      auto* dialog = dynamic_cast<CMotionRegionDlg*>(d);
      if (!dialog) return int(QDialog::Rejected);
      dialog->resize(700, 560);
      dialog->show();
      QApplication::processEvents();
      EXPECT_TRUE(device_->device().live().WaitForViewers(1, 0, 1, 20000)) << "devsim streams channel 2";
      EXPECT_TRUE(tavix::test::Await([&] { return host.surface && host.surface->Frames() >= 2; }));
      if (host.surface) first = host.surface->Last();
      // Waits for three frames beyond those already seen, so that the two pictures compared later
      // come from different moments.
      const size_t seen = host.surface ? host.surface->Frames() : 0;
      EXPECT_TRUE(tavix::test::Await([&] { return host.surface && host.surface->Frames() >= seen + 3; }));
      if (host.surface) later = host.surface->Last();
      dialog->Grid()->SetCell(0, 0, 1);
      // Row 11, column 15 is the last cell of the 12 by 16 grid; together with cell 0, 0 it checks
      // both corners.
      dialog->Grid()->SetCell(11, 15, 1);
      if (!ok) {
        dialog->reject();
        return dialog->result();
      }
      QApplication::processEvents();
      tavix::test::SavePicture(dialog, "paramdesk", "motion-region-live");
      dialog->OnOk();
      return dialog->result();
    });
    // Cleared on each pass, as the count of two requests below applies to one dialog.
    host.requests.clear();
    {
      // The inner block destroys the dialog before the requests are counted and the end of the
      // stream is awaited.
      CMotionRegionDlg dialog(ctrl_, context);
      dialog.SetChannel(1);
      dialog.SetRegion(region.data(), 12, 16, "Motion Detect");
      EXPECT_EQ(dialog.DoModal(), ok ? platform::IDOK : platform::IDCANCEL);
    }
    ASSERT_EQ(host.requests.size(), 2u) << ok;
    EXPECT_EQ(host.requests[0][2], 1);
    EXPECT_EQ(host.requests[1][2], 0);
    EXPECT_EQ(host.requests[0][1], 1) << "channel 2";
    EXPECT_TRUE(device_->device().live().WaitForViewers(1, 0, 0, 20000)) << "devsim's stream ends";
    EXPECT_FALSE(first.isNull());
    EXPECT_NE(first, later) << "the picture moves";
    if (!ok) {
      EXPECT_EQ(region, original);
      continue;
    }
    std::vector<uint8_t> expected = original;
    expected[0] = 1;
    // 11 * 32 + 15 = 367. The whole buffer is compared, so bytes beyond the 16 shown columns have
    // to stay untouched too.
    expected[11 * 32 + 15] = 1;
    EXPECT_EQ(region, expected);
  }
}

// The cover rectangles lie over the moving picture: outside them the grid shows the
// channel, not its own background colour.
TEST_F(MotionRegionPreviewTest, CoverRectanglesLieOverTheChannelsMovingPicture) {
  HostPreview host;
  StartWithHost(host);
  if (HasFatalFailure()) return;
  PageContext context;
  context.manager = ctrl_->Manager();
  // Zeroed, so the rectangle on the grid is the one the driver adds.
  CoverRectBlock rect{};
  QImage first, later;
  modal_.QueueDialogDriver([&](QDialog* d) {
    auto* dialog = dynamic_cast<CCoverAreaDlg*>(d);
    if (!dialog) return int(QDialog::Rejected);
    dialog->show();
    QApplication::processEvents();
    EXPECT_TRUE(dialog->Grid()->Translucent());
    EXPECT_TRUE(tavix::test::Await([&] { return host.surface && host.surface->Frames() >= 2; }));
    dialog->Grid()->AddRect(33, 27, 232, 208);
    QApplication::processEvents();
    // Grabbing the dialog draws its children together, so the image shows what the grid lets
    // through, not the bare picture.
    first = dialog->grab().toImage();
    const size_t seen = host.surface ? host.surface->Frames() : 0;
    EXPECT_TRUE(tavix::test::Await([&] { return host.surface && host.surface->Frames() >= seen + 3; }));
    QApplication::processEvents();
    later = dialog->grab().toImage();
    const auto file = tavix::test::ArtefactFolder("paramdesk") / "cover-area-live.png";
    EXPECT_TRUE(later.save(QString::fromStdString(file.string())));
    dialog->reject();
    return dialog->result();
  });
  {
    CCoverAreaDlg dialog(ctrl_, context);
    dialog.SetChannel(0);
    dialog.SetRect(&rect);
    EXPECT_EQ(dialog.DoModal(), platform::IDCANCEL);
  }
  ASSERT_EQ(host.requests.size(), 2u);
  EXPECT_TRUE(device_->device().live().WaitForViewers(1, 0, 0, 20000)) << "devsim's stream ends";
  ASSERT_FALSE(first.isNull());
  // Inside the rectangle: its colour; outside it: the picture, which moves.
  const QPoint inside(5 + 100, 5 + 100), outside(5 + 400, 5 + 300);
  EXPECT_EQ(first.pixelColor(inside).rgb(), QColor(128, 127, 162).rgb());
  EXPECT_NE(first.pixelColor(outside).rgb(), QColor(100, 100, 255).rgb()) << "the grid's background hides nothing";
  // A patch of 200 by 150 clear of the rectangle is compared, not one pixel, because a single
  // pixel may well keep its colour while the picture moves.
  EXPECT_NE(first.copy(QRect(5 + 300, 5 + 250, 200, 150)), later.copy(QRect(5 + 300, 5 + 250, 200, 150)))
      << "the picture moves under the grid";
}

}  // namespace
}  // namespace motion_region_preview_test
}  // namespace tavix::paramdesk::test
