// The colour panel over the grid host, a real core and a devsim camera: the sliders change
// the decoded picture of the selected window and follow the selection.
#include <QApplication>
#include <QImage>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>

#include "View/liveview/CColorDlg.h"
#include "platform/ProcessSlots.h"
#include "tests/View/liveview/GridHostFixture.h"
#include "tests/support/Artefacts.h"
#include "tests/support/Await.h"
#include "ui/ControlIds.h"

namespace tavix::test {
namespace {

// build/tests/artefacts/liveview/, or $TAVIX_LIVEVIEW_ARTEFACTS when set (runs under xvfb).
fs::path PanelArtefactDir() { return ArtefactFolder("liveview", "TAVIX_LIVEVIEW_ARTEFACTS"); }

// Mean red, green, blue and mean |R-G|, |G-B| of the centre half of a picture.
struct PictureStats {
  double luma = 0, redGreen = 0, greenBlue = 0;
};
PictureStats StatsOf(const QImage& picture) {
  const QImage image = picture.convertToFormat(QImage::Format_RGB32);
  PictureStats s;
  const int x0 = image.width() / 4, y0 = image.height() / 4;
  const int x1 = image.width() * 3 / 4, y1 = image.height() * 3 / 4;
  double n = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const QRgb p = image.pixel(x, y);
      const double r = qRed(p), g = qGreen(p), b = qBlue(p);
      s.luma += 0.2126 * r + 0.7152 * g + 0.0722 * b;
      s.redGreen += std::abs(r - g);
      s.greenBlue += std::abs(g - b);
      n += 1;
    }
  }
  if (n > 0) {
    s.luma /= n;
    s.redGreen /= n;
    s.greenBlue /= n;
  }
  return s;
}

class ColourPanelTest : public GridHostFixture {
 protected:
  void TearDown() override {
    panel_.reset();
    platform::SetProcessSlot(platform::ProcessSlot::ClientConfig, nullptr);
    GridHostFixture::TearDown();
  }
  // The panel's skin set reads the process's configuration object: the grid's.
  void MakePanel() {
    platform::SetProcessSlot(platform::ProcessSlot::ClientConfig, config_.get());
    panel_ = std::make_unique<CColorDlg>(*core_, *config_, [this] { return display_->Grid().GetSelectedWindow(); });
    panel_->show();
  }

  void Select(int window) {
    display_->Grid().SelectWindow(window);
    platform::PostAppMessage(panel_->Receiver(), platform::WM_SELECTED_WINDOW_CHANGED, window, 0);
    QCoreApplication::sendPostedEvents(nullptr, platform::AppMessageEvent::EventType());
  }

  // A press and release at the slider's far left or right end: the thumb jumps there and
  // the release reports the position to the panel.
  void ClickSliderEnd(CSkinSlider& slider, bool right) {
    const int y = slider.height() / 2;
    const QPoint at(right ? slider.width() - 1 : 0, y);
    vistagrid::test::SendMouse(slider, QEvent::MouseButtonPress, Qt::LeftButton, at);
    vistagrid::test::SendMouse(slider, QEvent::MouseMove, Qt::NoButton, QPoint(right ? slider.width() + 40 : -40, y));
    vistagrid::test::SendMouse(slider, QEvent::MouseButtonRelease, Qt::LeftButton, at);
    QCoreApplication::sendPostedEvents(nullptr, platform::AppMessageEvent::EventType());
  }

  // The window's picture after `frames` more decoded frames were shown.
  QImage PictureAfterFrames(int window, uint64_t frames = 4) {
    auto* surface = Control().Window(window);
    const uint64_t target = surface->PicturesShown() + frames;
    test::Await([&] { return surface->PicturesShown() >= target; });
    EXPECT_GE(surface->PicturesShown(), target) << "frames kept coming";
    return surface->grab().toImage();
  }

  std::array<int, 4> CoreColour(int window) {
    std::array<int, 4> v{-1, -1, -1, -1};  // brightness, contrast, saturation, hue
    EXPECT_EQ(core_->GetWindowColour(window, &v[0], &v[1], &v[3], &v[2]), 0);
    return v;
  }

  std::unique_ptr<CColorDlg> panel_;
};

TEST_F(ColourPanelTest, SlidersChangeTheSelectedWindowsPicture) {
  MakeGrid(36, "[Version_Info]\nTavix_WndType=1\n", QSize(402, 320));
  LiveDevice(1001, {0});
  ASSERT_TRUE(WaitForPicture(0));
  MakePanel();
  Select(0);
  EXPECT_EQ(panel_->Values(), (std::array<int, 4>{64, 64, 64, 64}));
  const PictureStats neutral = StatsOf(PictureAfterFrames(0));
  ASSERT_GT(neutral.redGreen + neutral.greenBlue, 16.0) << "the camera's picture has colour";

  ClickSliderEnd(panel_->SkinSet().brightness, true);
  EXPECT_EQ(panel_->Values(), (std::array<int, 4>{128, 64, 64, 64}));
  EXPECT_EQ(CoreColour(0), (std::array<int, 4>{128, 64, 64, 64}));
  const PictureStats brighter = StatsOf(PictureAfterFrames(0));
  EXPECT_GE(brighter.luma, neutral.luma + 20) << neutral.luma << " -> " << brighter.luma;
  RecordProperty("luma", std::to_string(neutral.luma) + " -> " + std::to_string(brighter.luma));
  panel_->grab().save(QString::fromStdString((PanelArtefactDir() / "colour-panel-bright.png").string()));

  // Default: the sliders and the window's picture back to 64 each.
  panel_->OnDefault();
  EXPECT_EQ(panel_->Values(), (std::array<int, 4>{64, 64, 64, 64}));
  EXPECT_EQ(CoreColour(0), (std::array<int, 4>{64, 64, 64, 64}));

  ClickSliderEnd(panel_->SkinSet().saturation, false);
  EXPECT_EQ(CoreColour(0), (std::array<int, 4>{64, 64, 0, 64}));
  const PictureStats grey = StatsOf(PictureAfterFrames(0));
  EXPECT_LE(grey.redGreen, 8.0);
  EXPECT_LE(grey.greenBlue, 8.0);
  RecordProperty("chroma", std::to_string(neutral.redGreen) + "," + std::to_string(neutral.greenBlue) + " -> " +
                               std::to_string(grey.redGreen) + "," + std::to_string(grey.greenBlue));
  QImage shot = display_->grab().toImage();
  shot.save(QString::fromStdString((PanelArtefactDir() / "colour-grey-window.png").string()));
}

TEST_F(ColourPanelTest, SelectionReadsTheWindowsColourOrNeutralForAnEmptyWindow) {
  MakeGrid(36, "[Version_Info]\nTavix_WndType=1\n", QSize(402, 320));
  LiveDevice(1001, {0});
  ASSERT_TRUE(WaitForPicture(0));
  display_->SetSplitMode(4);
  MakePanel();
  // Four different values, so that each must land on its own slider.
  ASSERT_EQ(core_->SetWindowColour(0, 10, 20, 40, 30), 0);  // brightness, contrast, hue, saturation
  Select(0);
  EXPECT_EQ(panel_->Values(), (std::array<int, 4>{10, 20, 30, 40}));

  Select(3);
  ASSERT_EQ(display_->Grid().GetSelectedWindow(), 3);
  EXPECT_EQ(panel_->Values(), (std::array<int, 4>{64, 64, 64, 64}));
  // A slider moved on the empty window colours nothing and leaves window 0 alone.
  ClickSliderEnd(panel_->SkinSet().contrast, true);
  EXPECT_EQ(panel_->Values(), (std::array<int, 4>{64, 128, 64, 64}));
  EXPECT_EQ(CoreColour(0), (std::array<int, 4>{10, 20, 30, 40}));
}

TEST_F(ColourPanelTest, DefaultButtonAndCloseButton) {
  MakeGrid(36, "[Version_Info]\nTavix_WndType=1\n", QSize(402, 320));
  LiveDevice(1001, {0});
  ASSERT_TRUE(WaitForPicture(0));
  MakePanel();
  ASSERT_EQ(core_->SetWindowColour(0, 100, 90, 80, 70), 0);
  Select(0);
  auto* defaultButton = panel_->GetDlgItem(ids::colour::kDefaultValue);
  ASSERT_NE(defaultButton, nullptr);
  vistagrid::test::ClickAt(*defaultButton, QPoint(3, 3));
  EXPECT_EQ(panel_->Values(), (std::array<int, 4>{64, 64, 64, 64}));
  EXPECT_EQ(CoreColour(0), (std::array<int, 4>{64, 64, 64, 64}));

  panel_->grab().save(QString::fromStdString((PanelArtefactDir() / "colour-panel.png").string()));
  auto* close = panel_->GetDlgItem(ids::colour::kClose);
  ASSERT_NE(close, nullptr);
  vistagrid::test::ClickAt(*close, QPoint(3, 3));
  EXPECT_FALSE(panel_->isVisible()) << "hidden";
  EXPECT_NE(panel_->GetDlgItem(ids::colour::kBrightness), nullptr) << "not destroyed";
}

}  // namespace
}  // namespace tavix::test
