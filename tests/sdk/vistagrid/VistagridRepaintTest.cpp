// Repaints of the grid: pictures arriving in 121 windows are painted at the display frame
// tick, all windows of a frame in one repaint and none between ticks; the tick sleeps when
// pictures stop. What the window leaves in the backing store: a window without a picture is
// drawn in the back colour, a picture covers its whole window, and a dropped picture leaves
// nothing behind.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QEvent>
#include <QScreen>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "sdk/playsdk/PlaySdk.h"
#include "sdk/vistagrid/CVistagrid.h"
#include "sim/devsim/SyntheticVideo.h"
#include "tests/sdk/vistagrid/GridTestSupport.h"
#include "tests/support/Await.h"

namespace tavix::vistagrid::test {
namespace {

using tavix::test::Await;

constexpr int64_t kDeviceTimeMs = 1781518830000;

// Encoded frames of a small picture, every one a key frame, so any port starts at any of them.
std::vector<devsim::SyntheticFrame> SmallFrames(int count) {
  devsim::SyntheticVideoOptions options;
  options.deviceName = "Wall";
  options.streamType = 1;
  options.width = 64;
  options.height = 48;
  options.gop = 1;
  auto video = devsim::SyntheticVideo::Create(options);
  std::vector<devsim::SyntheticFrame> frames;
  if (!video) return frames;
  for (int i = 0; i < count; ++i) {
    devsim::SyntheticFrame frame;
    if (!video->Encode(kDeviceTimeMs + i * 40, &frame)) return {};
    frames.push_back(std::move(frame));
  }
  return frames;
}

// Counts the repaint passes of the grid (each starts with an UpdateRequest to the top-level
// widget) and the paint events of each window.
class RepaintCounter : public QObject {
 public:
  explicit RepaintCounter(CVistagrid& grid) : grid_(grid) {
    grid.installEventFilter(this);
    for (int w = 0; w < grid.WindowCount(); ++w) grid.Window(w)->installEventFilter(this);
  }
  ~RepaintCounter() override {
    grid_.removeEventFilter(this);
    for (int w = 0; w < grid_.WindowCount(); ++w) grid_.Window(w)->removeEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &grid_ && event->type() == QEvent::UpdateRequest) ++passes;
    if (watched != &grid_ && event->type() == QEvent::Paint) ++paints[watched];
    return false;
  }
  int PaintsOf(int window) { return paints[grid_.Window(window)]; }
  void Clear() {
    passes = 0;
    paints.clear();
  }

  int passes = 0;
  std::map<QObject*, int> paints;

 private:
  CVistagrid& grid_;
};

uint32_t Decoded(int32_t port) {
  int32_t words[6] = {};
  return PlaySdk_QueryInfo(port, 3, words, static_cast<int32_t>(sizeof(words)), nullptr) == 1
             ? static_cast<uint32_t>(words[4])
             : 0;
}

// Decoded, and every picture taken by its window (the hand-over ran).
bool HandedOver(int32_t port, uint32_t pictures) {
  return Decoded(port) >= pictures && PlaySdk_GetBufferedCount(port, 3) == 0;
}

// Waits without running the events (the tick must not run meanwhile).
bool WaitWithoutEvents(const std::function<bool()>& done, int timeoutMs = 20000) {
  const QDeadlineTimer deadline(timeoutMs);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

class VistagridWallTest : public ::testing::Test {
 protected:
  static constexpr int kWindows = 121;
  void SetUp() override {
    frames_ = SmallFrames(12);
    ASSERT_EQ(frames_.size(), 12u) << "the synthetic video did not encode";
    grid_.SetMaxWindowCount(kWindows);
    grid_.SetSplitCount(kWindows);
    grid_.resize(1100, 800);
    grid_.show();
    ASSERT_TRUE(Await([&] { return grid_.Window(kWindows - 1)->isVisible(); }));
    Await([] { return false; }, 100);  // the first paint of the shown grid
    for (int32_t port = 0; port < kWindows; ++port) {
      ASSERT_EQ(PlaySdk_OpenStream(port, nullptr, 0, 1024 * 1024), 1);
      ASSERT_EQ(PlaySdk_Play(port, grid_.GetWindowHandle(port)), 1);
    }
  }
  void TearDown() override {
    for (int32_t port = 0; port < kWindows; ++port) {
      PlaySdk_Stop(port);
      PlaySdk_CloseStream(port);
    }
  }
  void Feed(int32_t port, int frame) {
    const auto& bytes = frames_[static_cast<size_t>(frame) % frames_.size()].bytes;
    ASSERT_EQ(PlaySdk_InputData(port, bytes.data(), static_cast<uint32_t>(bytes.size())), 1);
  }

  CVistagrid grid_;
  std::vector<devsim::SyntheticFrame> frames_;
};

TEST_F(VistagridWallTest, PicturesOfAFrameInAllWindowsArePaintedInOneRepaintPerTick) {
  RepaintCounter counter(grid_);
  // Every window gets a picture while the UI thread is busy elsewhere: the next tick paints
  // all 121 in one repaint, each window once.
  constexpr int kRounds = 3;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    for (int32_t port = 0; port < kWindows; ++port) Feed(port, round);
    ASSERT_TRUE(WaitWithoutEvents([&] {
      for (int32_t port = 0; port < kWindows; ++port) {
        if (!HandedOver(port, static_cast<uint32_t>(round + 1))) return false;
      }
      return true;
    }));
    // After Stop no hand-over is still running: every picture is waiting in its window.
    for (int32_t port = 0; port < kWindows; ++port) PlaySdk_Stop(port);
    const uint64_t repaints = grid_.FrameRepaints();
    counter.Clear();
    ASSERT_TRUE(Await([&] {
      for (int w = 0; w < kWindows; ++w) {
        if (counter.PaintsOf(w) == 0) return false;
      }
      return true;
    }));
    Await([] { return false; }, 50);  // nothing more comes
    EXPECT_EQ(counter.passes, 1);
    EXPECT_EQ(grid_.FrameRepaints(), repaints + 1);
    for (int w = 0; w < kWindows; ++w) EXPECT_EQ(counter.PaintsOf(w), 1) << "window " << w;
    for (int32_t port = 0; port < kWindows; ++port) ASSERT_EQ(PlaySdk_Play(port, grid_.GetWindowHandle(port)), 1);
  }
  for (int w = 0; w < kWindows; ++w) EXPECT_EQ(grid_.Window(w)->PicturesShown(), static_cast<uint64_t>(kRounds));

  // Pictures arriving one by one while the events run: repaints happen at ticks only.
  counter.Clear();
  const uint64_t repaints = grid_.FrameRepaints();
  constexpr int kSpreadRounds = 6;
  std::atomic<bool> fed{false};
  std::thread feeder([&] {
    for (int round = 0; round < kSpreadRounds; ++round) {
      for (int32_t port = 0; port < kWindows; ++port) {
        Feed(port, kRounds + round);
        if (port % 8 == 7) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
    fed = true;
  });
  const bool shown = Await([&] {
    if (!fed) return false;
    for (int32_t port = 0; port < kWindows; ++port) {
      if (Decoded(port) < static_cast<uint32_t>(kRounds + kSpreadRounds)) return false;
    }
    return !grid_.FrameTickRunning();  // the tick went to sleep after the last picture
  });
  feeder.join();
  ASSERT_TRUE(shown) << "the pictures were not all decoded, or the tick kept running";
  const int pictures = kWindows * kSpreadRounds;
  const auto ticks = static_cast<int>(grid_.FrameRepaints() - repaints);
  EXPECT_GE(counter.passes, 1);
  EXPECT_LE(counter.passes, ticks) << "a repaint outside the frame tick";
  int painted = 0;
  for (int w = 0; w < kWindows; ++w) {
    EXPECT_GE(counter.PaintsOf(w), 1) << "window " << w;
    painted += counter.PaintsOf(w);
  }
  EXPECT_LE(painted, pictures);
  EXPECT_GT(painted, counter.passes) << "windows of a frame share one repaint";
  EXPECT_FALSE(grid_.FrameTickRunning());
}

// The grid's pixels as they are in its backing store (what the screen shows).
QImage Shown(CVistagrid& grid) { return grid.screen()->grabWindow(grid.winId()).toImage().convertToFormat(QImage::Format_RGB32); }

// Pixels of `colour` inside `area` of `image`.
int CountColour(const QImage& image, const QRect& area, QRgb colour) {
  int n = 0;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) n += (image.pixel(x, y) | 0xFF000000) == (colour | 0xFF000000) ? 1 : 0;
  }
  return n;
}

TEST(VistagridLooksTest, WindowsWithoutAPictureAreFilledAndAPictureLeavesNothingOfTheLookBefore) {
  const auto frames = SmallFrames(6);
  ASSERT_EQ(frames.size(), 6u);
  constexpr int32_t kPort = 130;
  CVistagrid grid;
  grid.resize(800, 600);
  grid.SetSplitCount(4);
  const QRgb back = qRgb(1, 254, 3);  // a colour no picture has
  grid.SetBackColor(0x0003FE01);
  grid.show();
  ASSERT_TRUE(Await([&] { return grid.Window(3)->isVisible(); }));
  Await([] { return false; }, 100);
  const QImage idle = Shown(grid);
  ASSERT_FALSE(idle.isNull());
  for (int w = 0; w < 4; ++w) {
    const QRect area = grid.Window(w)->geometry();
    EXPECT_EQ(CountColour(idle, area, back), area.width() * area.height()) << "window " << w << " without a picture";
  }

  ASSERT_EQ(PlaySdk_OpenStream(kPort, nullptr, 0, 1024 * 1024), 1);
  ASSERT_EQ(PlaySdk_Play(kPort, grid.GetWindowHandle(2)), 1);
  for (const auto& frame : frames) {
    ASSERT_EQ(PlaySdk_InputData(kPort, frame.bytes.data(), static_cast<uint32_t>(frame.bytes.size())), 1);
  }
  ASSERT_TRUE(Await([&] { return HandedOver(kPort, static_cast<uint32_t>(frames.size())) && grid.Window(2)->PicturesShown() > 0; }));
  PlaySdk_Stop(kPort);
  ASSERT_TRUE(Await([&] { return !grid.FrameTickRunning(); }));
  const QImage playing = Shown(grid);
  const QRect area2 = grid.Window(2)->geometry();
  EXPECT_EQ(CountColour(playing, area2, back), 0) << "the picture covers its whole window";
  for (int w : {0, 1, 3}) {
    const QRect area = grid.Window(w)->geometry();
    EXPECT_EQ(CountColour(playing, area, back), area.width() * area.height()) << "window " << w << " stays drawn";
  }

  // The picture dropped: its window is filled again, nothing of the picture is left.
  grid.ResetWindow(2);
  ASSERT_TRUE(Await([&] { return CountColour(Shown(grid), area2, back) == area2.width() * area2.height(); }, 5000))
      << "the dropped picture is still shown";
  PlaySdk_CloseStream(kPort);
}

}  // namespace
}  // namespace tavix::vistagrid::test
