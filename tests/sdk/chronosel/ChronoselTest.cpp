// The day bar control: its three methods with clamped arguments, the per-pixel strip, the
// mark and TimePicked, which only the operator's click or key fires.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <filesystem>
#include <string>
#include <vector>

#include "sdk/chronosel/CChronosel.h"
#include "sdk/chronosel/CChronoselctrl1.h"

#include "tests/support/Artefacts.h"

namespace tavix::chronosel::test {
namespace {

// Drives the day bar through its methods and through synthetic mouse and key events, then reads
// back its runs, mark, call log and pixel colours. The fixture sizes the bar so that a pixel is a
// whole number of seconds and collects fired events in a list. Method calls must leave that list
// empty, while clicks and keys add to it. Two further tests stand outside the fixture: one follows
// a wrapper before, during and after the life of its control, the other renders a full day and
// saves the picture.
constexpr uint32_t kGreen = 0x00FF00;
// The lowest byte is red and the next one green, the reverse of the usual RRGGBB order; yellow
// therefore has both low bytes set.
constexpr uint32_t kRed = 0x0000FF;
constexpr uint32_t kYellow = 0x00FFFF;

struct Picked {
  int32_t h, m, s;
  // Lets whole vectors of picked times be compared, so order and number are checked along with the
  // values.
  bool operator==(const Picked&) const = default;
};

class ChronoselTest : public ::testing::Test {
 protected:
  ChronoselTest() {
    // The widget is 492 pixels wide and 12 of them lie outside the bar; 86400 seconds over 480
    // pixels gives the 180.
    bar.resize(24 * 20 + 12, 40);  // bar 480 px: 180 seconds a pixel
    bar.TimePicked.Connect([this](int32_t h, int32_t m, int32_t s) { picked.push_back({h, m, s}); });
  }
  // Only a press is sent, without a release, so the pick has to happen on the press itself.
  void Click(int x, Qt::MouseButton button = Qt::LeftButton) {
    const QPointF at(x, 10);
    QMouseEvent press(QEvent::MouseButtonPress, at, bar.mapToGlobal(at), button, button, Qt::NoModifier);
    QApplication::sendEvent(&bar, &press);
  }
  void Key(int key) {
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&bar, &event);
  }
  CChronosel bar;
  std::vector<Picked> picked;
};

TEST_F(ChronoselTest, PaintRangeClampsIntoTheDayAndIgnoresEmptyRuns) {
  struct Case {
    int32_t start, end;
    int32_t painted;  // 1: the run below, 0: ignored
    // Runs are half-open, start included and end excluded. So 500..501 is one second long, while
    // -50..-1 clamps to 0..0 and 86400..90000 to 86400..86400, both empty and ignored.
    ChronoselRun run;
  } cases[] = {
      {0, 300, 1, {0, 300, kGreen}},
      {-100, 300, 1, {0, 300, kGreen}},
      {86000, 90000, 1, {86000, 86400, kGreen}},
      {0, 86400, 1, {0, 86400, kGreen}},
      {500, 501, 1, {500, 501, kGreen}},
      {500, 500, 0, {}},
      {600, 500, 0, {}},
      {-50, -1, 0, {}},
      {86400, 90000, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + ".." + std::to_string(c.end));
    // Order matters: Clear is itself logged, so the log has to be emptied after it for the
    // comparison below to find a single call.
    bar.Clear();
    bar.ClearCallLog();
    EXPECT_EQ(bar.PaintRange(c.start, c.end, kGreen), c.painted);
    const std::vector<ChronoselRun> expected = c.painted ? std::vector<ChronoselRun>{c.run} : std::vector<ChronoselRun>{};
    EXPECT_EQ(bar.PaintedRuns(), expected);
    // The log keeps the call as made.
    EXPECT_EQ(bar.CallLog(), (std::vector<ChronoselCall>{{ChronoselDispid::PaintRange, c.start, c.end, kGreen}}));
  }
  EXPECT_TRUE(picked.empty());
}

TEST_F(ChronoselTest, MethodsMoveTheMarkAndClearWithoutFiringTheEvent) {
  bar.PaintRange(100, 200, kRed);
  // 13:30:15 as seconds of the day: 46800 + 1800 + 15.
  bar.SetPosition(48615);
  EXPECT_EQ(bar.Mark(), 48615);
  bar.SetPosition(-1);
  EXPECT_EQ(bar.Mark(), 0);
  bar.SetPosition(90000);
  // The mark names a second, so its limit is 86399, whereas a run's excluded end may reach 86400.
  EXPECT_EQ(bar.Mark(), 86399);
  bar.Clear();
  EXPECT_TRUE(bar.PaintedRuns().empty());
  EXPECT_EQ(bar.PixelColour(0), CChronosel::kNoColour);
  // The log shows the arguments before clamping, such as -1 and 90000, and fills those a method
  // does not have with 0.
  EXPECT_EQ(bar.CallLog(), (std::vector<ChronoselCall>{{ChronoselDispid::PaintRange, 100, 200, kRed},
                                                       {ChronoselDispid::SetPosition, 48615, 0, 0},
                                                       {ChronoselDispid::SetPosition, -1, 0, 0},
                                                       {ChronoselDispid::SetPosition, 90000, 0, 0},
                                                       {ChronoselDispid::Clear, 0, 0, 0}}));
  EXPECT_TRUE(picked.empty());
}

TEST_F(ChronoselTest, AClickPicksTheSecondUnderThePointer) {
  const QRect area = bar.BarRect();
  ASSERT_EQ(area.width(), 480);
  // 240 pixels at 180 seconds each are 43200 seconds.
  Click(area.left() + 240);  // half the bar: 12:00:00
  Click(area.left());
  Click(area.left() + 2000);  // beyond the bar: its last second
  Click(area.left() + 240, Qt::RightButton);
  // Three entries for four clicks: the right button neither picks a time nor moves the mark.
  EXPECT_EQ(picked, (std::vector<Picked>{{12, 0, 0}, {0, 0, 0}, {23, 59, 59}}));
  EXPECT_EQ(bar.Mark(), 86399);
  EXPECT_EQ(bar.SecondAt(area.left() + 1), 180);
}

TEST_F(ChronoselTest, KeysStepTheMarkAndPickItsTime) {
  bar.SetPosition(13 * 3600 + 30 * 60 + 15);
  // The rows build on each other, each key starting from the mark the previous one left. Arrows
  // step a minute and page keys an hour; at either end of the day the mark stays put.
  struct Case {
    int key;
    Picked expected;
  } cases[] = {
      {Qt::Key_Right, {13, 31, 15}}, {Qt::Key_Left, {13, 30, 15}}, {Qt::Key_PageDown, {14, 30, 15}},
      {Qt::Key_PageUp, {13, 30, 15}}, {Qt::Key_End, {23, 59, 59}},  {Qt::Key_Right, {23, 59, 59}},
      {Qt::Key_Home, {0, 0, 0}},      {Qt::Key_Left, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    picked.clear();
    Key(c.key);
    // A key that cannot move the mark any further, such as Right at 23:59:59, still fires exactly
    // one event.
    ASSERT_EQ(picked.size(), 1u);
    EXPECT_EQ(picked[0], c.expected) << c.key;
  }
  picked.clear();
  Key(Qt::Key_A);
  EXPECT_TRUE(picked.empty());
}

TEST_F(ChronoselTest, TheStripHoldsOneColourPerPixelAndTheLastRunWins) {
  // 180 seconds a pixel: a one-second run still takes its pixel.
  bar.PaintRange(0, 1800, kGreen);    // pixels 0..9
  bar.PaintRange(900, 901, kRed);     // pixel 5
  // 3600 / 180 is 20 and the excluded end 3780 / 180 is 21, so pixel 21 stays empty.
  bar.PaintRange(3600, 3780, kYellow);  // pixel 20 only
  EXPECT_EQ(bar.PixelColour(0), kGreen);
  EXPECT_EQ(bar.PixelColour(5), kRed);
  EXPECT_EQ(bar.PixelColour(9), kGreen);
  EXPECT_EQ(bar.PixelColour(10), CChronosel::kNoColour);
  EXPECT_EQ(bar.PixelColour(19), CChronosel::kNoColour);
  EXPECT_EQ(bar.PixelColour(20), kYellow);
  EXPECT_EQ(bar.PixelColour(21), CChronosel::kNoColour);
  // A new width redraws the strip from the runs.
  bar.resize(24 * 40 + 12, 40);  // 90 seconds a pixel
  // At 90 seconds a pixel the red second 900 falls on pixel 10, the green run ends before pixel
  // 20, and the yellow one covers 3600 / 90 = 40 up to, but not including, 42.
  EXPECT_EQ(bar.PixelColour(10), kRed);
  EXPECT_EQ(bar.PixelColour(19), kGreen);
  EXPECT_EQ(bar.PixelColour(20), CChronosel::kNoColour);
  EXPECT_EQ(bar.PixelColour(40), kYellow);
  EXPECT_EQ(bar.PixelColour(41), kYellow);
  EXPECT_EQ(bar.PixelColour(42), CChronosel::kNoColour);
}

TEST(ChronoselWrapperTest, ForwardsToItsControlAndIsQuietWithout) {
  CChronoselctrl1 wrapper;
  // Without a control the answer is 0, the same as for an ignored run, and the other two calls
  // simply return.
  EXPECT_EQ(wrapper.PaintRange(0, 10, kGreen), 0);
  wrapper.Clear();
  wrapper.SetPosition(5);
  QWidget host;
  CChronosel* control = wrapper.Create(&host);
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(control->property("tavixClass").toString(), QStringLiteral("CChronoselctrl1"));
  EXPECT_EQ(wrapper.PaintRange(0, 10, kGreen), 1);
  wrapper.SetPosition(5);
  EXPECT_EQ(control->Mark(), 5);
  wrapper.Clear();
  // Only the calls made since Create are counted; the three made earlier were dropped, not queued.
  EXPECT_EQ(control->CallLog().size(), 3u);
  delete control;
  // The wrapper notices that its control was deleted from outside, so later calls fall back to the
  // quiet answer instead of using a dead pointer.
  EXPECT_EQ(wrapper.Control(), nullptr);
  EXPECT_EQ(wrapper.PaintRange(0, 10, kGreen), 0);
}

// The painted map with runs of the three kinds and the mark, as the operator sees it.
TEST(ChronoselArtefactTest, PaintedMapWithGreenYellowAndRedRunsAndTheMark) {
  CChronosel bar;
  bar.resize(24 * 30 + 12, 44);
  // 10-minute periods with 5-minute files: mostly regular, some motion and alarm.
  for (int index = 0; index < 144; ++index) {
    // Every sixth period is yellow and every sixth red, offset by three: index 2 is yellow, 5 red,
    // 8 yellow no longer but green again only where neither remainder fits.
    const uint32_t colour = index % 6 == 2 ? kYellow : index % 6 == 5 ? kRed : kGreen;
    // Periods 40 to 59 are left out, which is 24000 to 36000 seconds, or 06:40 to 10:00.
    if (index >= 40 && index < 60) continue;  // a gap without recordings
    bar.PaintRange(index * 600, index * 600 + 300, colour);
  }
  bar.PaintRange(15 * 3600, 17 * 3600, kGreen);
  bar.SetPosition(13 * 3600 + 30 * 60 + 15);
  const QImage image = bar.grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QRect area = bar.BarRect();
  const int y = area.center().y();
  // Maps a second to its pixel in the 720-pixel bar, 120 seconds each. Sampling 150 seconds into a
  // period hits the middle of its five-minute run: period 2 gives second 1350 and pixel 11.
  auto at = [&](int second) { return image.pixelColor(area.left() + second * area.width() / 86400, y); };
  EXPECT_EQ(at(16 * 3600), QColor(0, 255, 0));
  EXPECT_EQ(at(2 * 600 + 150), QColor(255, 255, 0));
  EXPECT_EQ(at(5 * 600 + 150), QColor(255, 0, 0));
  EXPECT_EQ(at(45 * 600 + 150), QColor(24, 26, 30));  // the gap: the empty bar
  EXPECT_EQ(at(13 * 3600 + 30 * 60 + 15), QColor(255, 255, 255));    // the mark
  const std::filesystem::path dir = tavix::test::ArtefactFolder("records");
  EXPECT_TRUE(image.save(QString::fromStdString((dir / "chronosel_day.png").string()), "PNG"));
}

}  // namespace
}  // namespace tavix::chronosel::test
