/*
 * Drives the sliding notice window through its whole life on a hand-moved clock, so that states
 * and positions can be checked to the millisecond. The fixture swaps in the clock, creates the
 * notifier with an owner widget and gives it an invented screen. Tests then set a painted picture,
 * queue notices, start the worker and advance time through StepFor, which runs the due steps after
 * each millisecond. Clicks travel back to the owner as posted messages, which ClickSpy collects.
 * Dropped and unshown notices are checked through a temporary log sink.
 */
#include "ui/CTaskbarNotifier.h"

#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/AppMessages.h"
#include "platform/Clock.h"
#include "tests/support/ManualClock.h"
#include "platform/Log.h"
#include "tests/support/SkinShots.h"

namespace tavix {
namespace {

// Pixels of this colour are cut out of the window's shape. qRgb also sets the alpha byte, so
// comparisons with painted pixels mask it off.
const QRgb kKey = qRgb(255, 0, 255);

// A pop-up picture of our own: graphite plate with an accent frame and a round badge,
// rounded corners in the key colour.
QImage NoticePicture(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  // The key colour goes down first, and whatever the plate leaves uncovered keeps it.
  image.fill(kKey);
  QPainter painter(&image);
  QPainterPath plate;
  plate.addRoundedRect(QRectF(0, 0, width, height), 7, 7);
  painter.fillPath(plate, QColor(0x2B, 0x2F, 0x36));
  painter.fillRect(QRect(1, 1, width - 2, 52), QColor(0x33, 0x38, 0x41));
  painter.setPen(QColor(0x3F, 0xA7, 0xD6));
  painter.drawLine(8, 53, width - 9, 53);
  // Switched on only after the plate is filled. Smoothed plate edges would blend with the key
  // colour into pixels that no longer match it and would stay visible as a fringe; the badge lies
  // well inside the plate, where blending does no harm.
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(QColor(0x3F, 0xA7, 0xD6));
  painter.setPen(Qt::NoPen);
  painter.drawEllipse(QRectF(14, 18, 24, 24));
  painter.setBrush(QColor(0x2B, 0x2F, 0x36));
  painter.drawRect(QRectF(24.5, 23, 3, 9));
  painter.drawEllipse(QRectF(24.5, 34, 3, 3));
  return image;
}

// The main window's own set-up of the pop-up, with a picture of w × h.
void SetUpLikeTheMainWindow(CTaskbarNotifier& notifier, int w, int h) {
  // The set-up returns 1 on success. A failed ASSERT here ends this helper but not the test that
  // called it.
  ASSERT_EQ(notifier.SetSkinImage(NoticePicture(w, h), 255, 0, 255), 1);
  notifier.SetTitleFont("DejaVu Sans", 100, CTaskbarNotifier::kBold);
  notifier.SetTitleColor(QColor(0xE6, 0xE9, 0xEE));
  // QRect built from two points includes both corners, hence the - 1. With w = 200 the title spans
  // x 50 to 189 and y 20 to 49, which is 140 by 30.
  notifier.SetTitleRect(QRect(QPoint(50, 20), QPoint(w - 10 - 1, 50 - 1)));
  notifier.SetTextFont("DejaVu Sans", 90, 0, CTaskbarNotifier::kUnderline);
  notifier.SetTextColor(QColor(0xC8, 0xCD, 0xD5), QColor(0x7C, 0xC4, 0xF0));
  notifier.SetTextRect(QRect(QPoint(10, 60), QPoint(w - 10 - 1, h - 25 - 1)));
}

class CTaskbarNotifierTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The clock is replaced before the notifier exists, so the notifier never reads real time.
    previousClock_ = platform::SetClockSource(&clock);
    notifier = std::make_unique<CTaskbarNotifier>();
    notifier->Create(&owner);
    // An 800 × 600 screen with a 40-pixel panel at the bottom.
    notifier->SetScreenAreas(QRect(0, 0, 800, 600), QRect(0, 0, 800, 560));
  }
  void TearDown() override {
    // The notifier goes first, while the manual clock is still installed and the owner still
    // alive; only then does the earlier clock source return.
    notifier.reset();
    platform::SetClockSource(previousClock_);
  }

  // Moves the clock 1 ms at a time, running the due steps after each.
  void StepFor(int ms, const std::function<void()>& each = {}) {
    // Single milliseconds keep steps from falling together in one jump, and the callback sees the
    // state as it is right after that millisecond's steps.
    for (int i = 0; i < ms; ++i) {
      clock.Advance(1);
      notifier->RunDueSteps();
      if (each) each();
    }
  }

  // Time starts at 1000, which is why recorded times subtract 1000.
  platform::ManualClock clock{1000, 0};
  QWidget owner;
  std::unique_ptr<CTaskbarNotifier> notifier;

 private:
  platform::IClockSource* previousClock_ = nullptr;
};

struct Phase {
  int64_t atMs;
  CTaskbarNotifier::State state;
  std::string title;
  friend bool operator==(const Phase&, const Phase&) = default;
};

// Lets a failed comparison print readable phases instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Phase& p) {
  return out << "{" << p.atMs << ", " << p.state << ", " << p.title << "}";
}

TEST_F(CTaskbarNotifierTest, ThreeNoticesPlayThreeCycles) {
  SetUpLikeTheMainWindow(*notifier, 200, 80);  // 40 vertical steps
  notifier->StartWorker();
  for (const char* title : {"first", "second", "third"}) notifier->QueueMessage(title, "text", 0, 200, 500, 100, 1);
  notifier->RunDueSteps();
  // The first RunDueSteps starts the first notice without any time passing, so the record opens
  // with it at 0. Later entries are added only when the state or the title differs from the last
  // one.
  std::vector<Phase> phases{{0, notifier->AnimationState(), notifier->Current().title}};
  // Starts at the screen's bottom edge and can only fall; a smaller y is higher on the screen.
  int highest = 600;
  StepFor(3000, [&] {
    if (notifier->AnimationState() != phases.back().state || notifier->Current().title != phases.back().title) {
      phases.push_back({clock.MonotonicMs() - 1000, notifier->AnimationState(), notifier->Current().title});
    }
    if (notifier->isVisible()) highest = std::min(highest, notifier->y());
  });
  using S = CTaskbarNotifier::State;
  // Slide-in 40 steps of 5 ms, the stay of 500 ms after the last step's delay, slide-out
  // 40 steps of 2 ms, then the next notice after one more step delay.
  const std::vector<Phase> expected = {
      {0, S::kAppearing, "first"},    {200, S::kStaying, "first"},   {705, S::kDisappearing, "first"},
      {783, S::kHidden, "first"},     {785, S::kAppearing, "second"}, {985, S::kStaying, "second"},
      {1490, S::kDisappearing, "second"}, {1568, S::kHidden, "second"}, {1570, S::kAppearing, "third"},
      {1770, S::kStaying, "third"},   {2275, S::kDisappearing, "third"}, {2353, S::kHidden, "third"},
  };
  // Whole milliseconds per step: 200 / 40 = 5 and 100 / 40 = 2, the half being dropped. For the
  // first notice the stay ends at 200 + 5 + 500 = 705, the slide-out takes 39 delays, 705 + 78 =
  // 783, and one more delay of 2 gives 785 for the second.
  EXPECT_EQ(phases, expected);
  EXPECT_EQ(highest, 560 - 80);  // fully in, just above the panel
  EXPECT_FALSE(notifier->isVisible());
  EXPECT_EQ(notifier->QueuedCount(), 0u);
  EXPECT_EQ(notifier->AnimationDirection(), CTaskbarNotifier::kUp);
}

// Records the click messages posted to a widget, with the text they carry.
class ClickSpy : public QObject {
 public:
  struct Click {
    intptr_t wParam, lParam;
    std::string text;
    friend bool operator==(const Click&, const Click&) = default;
  };
  // The target is not owned and has to outlive the spy. Qt removes the filter by itself when the
  // spy is destroyed.
  explicit ClickSpy(QWidget* target) : target_(target) { target_->installEventFilter(this); }
  std::vector<Click> Take() {
    // The messages are posted, so they wait in the queue until this call, which delivers only this
    // event type and only to the target.
    QCoreApplication::sendPostedEvents(target_, platform::AppMessageEvent::EventType());
    std::vector<Click> taken;
    // Swapping empties the record, so the next Take() reports new clicks alone.
    taken.swap(clicks_);
    return taken;
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    const platform::AppMessageEvent* m = platform::AppMessageEvent::From(event);
    // Events other than the click message return false and reach the widget as usual; a click
    // message is consumed below.
    if (watched != target_ || !m || m->message() != platform::WM_NOTIFIER_CLICK) return false;
    const std::string* text = m->Payload<std::string>();
    // The text is copied because the payload goes away with the event. The placeholder keeps a
    // message without a payload distinct from one with an empty text.
    clicks_.push_back({m->wParam(), m->lParam(), text ? *text : "<no text>"});
    return true;
  }

 private:
  QWidget* target_;
  std::vector<Click> clicks_;
};

void Click(QWidget* widget, QPoint at) {
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(widget->mapToGlobal(at)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  // On release the button is already up, so the set of held buttons is empty while the changed
  // button is still the left one.
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), QPointF(widget->mapToGlobal(at)), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &press);
  QApplication::sendEvent(widget, &release);
}

TEST_F(CTaskbarNotifierTest, ClickPostsTheUserValueAndACopyOfTheText) {
  SetUpLikeTheMainWindow(*notifier, 200, 80);
  ClickSpy spy(&owner);
  notifier->StartWorker();
  notifier->QueueMessage("Alarm", "Door opened", 7, 0, 100, 0, 1);
  notifier->QueueMessage("Alarm", "Window broken", 8, 0, 100, 0, 1);
  StepFor(50);
  ASSERT_EQ(notifier->Current().userValue, 7);
  ASSERT_TRUE(notifier->isVisible());

  QEnterEvent enter(QPointF(20, 70), QPointF(20, 70), QPointF(20, 70));
  QApplication::sendEvent(notifier.get(), &enter);
  EXPECT_TRUE(notifier->IsHovered());

  Click(notifier.get(), QPoint(20, 70));
  // The next notice is shown before the owner handles the click (0 ms times: 20 ms per step).
  StepFor(1800);
  ASSERT_EQ(notifier->Current().text, "Window broken");
  // The message still carries the first text although the second notice is current, so the text
  // was taken at the click and not at delivery.
  EXPECT_EQ(spy.Take(), (std::vector<ClickSpy::Click>{{0, 7, "Door opened"}}));
  Click(notifier.get(), QPoint(20, 70));
  EXPECT_EQ(spy.Take(), (std::vector<ClickSpy::Click>{{0, 8, "Window broken"}}));
  // Other buttons do nothing.
  QMouseEvent right(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::RightButton, Qt::NoButton,
                    Qt::NoModifier);
  QApplication::sendEvent(notifier.get(), &right);
  EXPECT_TRUE(spy.Take().empty());
}

TEST_F(CTaskbarNotifierTest, QueueKeepsTheNewest32AndLogsDrops) {
  std::mutex mutex;
  std::vector<std::string> lines;
  // The sink refers to locals of this test, so the earlier sink has to be put back before they go
  // out of scope.
  platform::LogSink previous = platform::SetLogSink([&](platform::LogLevel, const std::string& line) {
    std::lock_guard<std::mutex> lock(mutex);
    lines.push_back(line);
  });
  SetUpLikeTheMainWindow(*notifier, 200, 80);
  // The worker has not started, so nothing leaves the queue: 40 notices into 32 places drop
  // numbers 1 to 8, and number 9 becomes the oldest.
  for (int i = 1; i <= 40; ++i) notifier->QueueMessage("Alarm", "notice " + std::to_string(i), i, 0, 0, 0, 1);
  platform::SetLogSink(std::move(previous));
  EXPECT_EQ(notifier->QueuedCount(), CTaskbarNotifier::kMaxQueued);
  EXPECT_EQ(notifier->DroppedCount(), 8u);
  int dropLines = 0;
  for (const std::string& line : lines) dropLines += line.find("oldest dropped") != std::string::npos;
  EXPECT_EQ(dropLines, 8);
  notifier->StartWorker();
  notifier->RunDueSteps();
  EXPECT_EQ(notifier->Current().text, "notice 9");
}

TEST_F(CTaskbarNotifierTest, DestroyedInTheMiddleOfAnAnimation) {
  std::vector<std::string> lines;
  platform::LogSink previous =
      platform::SetLogSink([&](platform::LogLevel, const std::string& line) { lines.push_back(line); });
  SetUpLikeTheMainWindow(*notifier, 200, 80);
  notifier->StartWorker();
  for (int i = 0; i < 3; ++i) notifier->QueueMessage("Alarm", "text", i, 200, 500, 200, 1);
  // At 200 / 40 = 5 ms per step this is about half of the slide-in. One notice is on screen and
  // two wait, which is the 2 in the closing log line.
  StepFor(100);
  ASSERT_EQ(notifier->AnimationState(), CTaskbarNotifier::kAppearing);
  // TearDown resets the pointer again, which does nothing once it is empty.
  notifier.reset();
  // Nothing runs for it any more: no timer, no thread.
  clock.Advance(10000);
  QCoreApplication::processEvents();
  platform::SetLogSink(std::move(previous));
  // One line in total also shows that nothing was logged after the window was gone. The ASSERT
  // protects the index below.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("closed with 2 notices unshown"), std::string::npos) << lines[0];
}

TEST_F(CTaskbarNotifierTest, StartPlaceAndDirectionByPanelSide) {
  SetUpLikeTheMainWindow(*notifier, 200, 80);
  struct Case {
    const char* panel;
    QRect work;
    CTaskbarNotifier::Direction direction;
    QPoint start;
    int appearDelay;  // 400 ms over 100 horizontal or 40 vertical steps
  };
  // The picture starts just outside the work area, on the panel's side. At the bottom that is x =
  // 800 - 200 = 600 and y = 560; at the top y = 40 - 80 = -40; at the left x = 60 - 200 = -140 and
  // y = 600 - 80 = 520.
  const std::vector<Case> cases = {
      {"bottom", QRect(0, 0, 800, 560), CTaskbarNotifier::kUp, QPoint(600, 560), 10},
      {"top", QRect(0, 40, 800, 560), CTaskbarNotifier::kDown, QPoint(600, -40), 10},
      {"left", QRect(60, 0, 740, 600), CTaskbarNotifier::kRight, QPoint(-140, 520), 4},
      {"right", QRect(0, 0, 740, 600), CTaskbarNotifier::kLeft, QPoint(740, 520), 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.panel);
    notifier->SetScreenAreas(QRect(0, 0, 800, 600), c.work);
    // Show puts the notice up directly, without the queue or a started worker.
    notifier->Show("t", "x", 0, 400, 100, 0, 1);
    EXPECT_EQ(notifier->AnimationDirection(), c.direction);
    EXPECT_EQ(notifier->StartPosition(), c.start);
    EXPECT_EQ(notifier->AppearStepDelay(), c.appearDelay);
    EXPECT_EQ(notifier->DisappearStepDelay(), CTaskbarNotifier::kDefaultStepDelayMs);  // 0 ms: 20 per step
    notifier->Hide();
  }
}

// Whichever side the panel is on, the window stays inside the work area for the notice's
// whole life while the picture slides within it: at each step the window shows the part of
// the picture that has come in, in its place.
TEST_F(CTaskbarNotifierTest, WindowStaysInsideTheWorkAreaWhileThePictureSlides) {
  const QImage picture = NoticePicture(200, 80);
  // With -1 for the key there is no shape, so grabbed pixels can be compared with the picture
  // right into the corners.
  ASSERT_EQ(notifier->SetSkinImage(picture, -1, -1, -1), 1);
  const std::vector<std::pair<const char*, QRect>> sides = {{"bottom", QRect(0, 0, 800, 560)},
                                                            {"top", QRect(0, 40, 800, 560)},
                                                            {"left", QRect(60, 0, 740, 600)},
                                                            {"right", QRect(0, 0, 740, 600)},
                                                            {"none", QRect(0, 0, 800, 600)}};
  for (const auto& entry : sides) {
    // Named, not bound: the lambda below captures it (clang 14 cannot capture a binding).
    const QRect& work = entry.second;
    SCOPED_TRACE(entry.first);
    notifier->SetScreenAreas(QRect(0, 0, 800, 600), work);
    notifier->StartWorker();
    notifier->QueueMessage("", "", 0, 100, 100, 100, 1);
    notifier->RunDueSteps();
    int shown = 0;
    int whole = 0;
    // 400 ms outlast the notice on every side: about 260 ms when it slides vertically in 40 steps,
    // about 300 ms when it slides sideways in 100.
    StepFor(400, [&] {
      if (!notifier->isVisible()) return;
      ++shown;
      const QRect window = notifier->geometry();
      ASSERT_TRUE(work.contains(window)) << window.x() << "," << window.y() << " " << window.width() << "x" << window.height();
      const QRect slid(notifier->CurrentPosition(), picture.size());
      // The full picture may reach past the work area, and the window is the part within it. With
      // the panel at the bottom and the picture at y = 520, it covers y 520 to 599 and the window
      // keeps the 40 rows above 560.
      ASSERT_EQ(window, slid.intersected(work));
      whole += window.size() == picture.size() ? 1 : 0;
      if (shown % 16 == 0) {
        const QImage seen = notifier->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // Shifting by the picture's position turns screen coordinates into picture coordinates.
        // With the panel at the top and the picture at y = 0, the window begins at 40 and must
        // show picture rows 40 to 79.
        ASSERT_EQ(seen, picture.copy(window.translated(-slid.topLeft())));
      }
    });
    // Without these counts the test would pass for a window that never appeared, as the callback
    // returns early while it is hidden.
    EXPECT_GT(shown, 50);
    EXPECT_GT(whole, 90);  // the stay
    EXPECT_FALSE(notifier->isVisible());
    notifier->StopWorker();
  }
}

TEST_F(CTaskbarNotifierTest, SkinRegionSpansTheFullWidth) {
  QImage picture(101, 40, QImage::Format_RGB32);
  picture.fill(QColor(40, 40, 40));
  // Two single key pixels, one in a corner and one inside, so that the shape must have a notch and
  // a hole and still keep the full bounding rectangle.
  picture.setPixel(0, 0, kKey);
  picture.setPixel(50, 20, kKey);
  ASSERT_EQ(notifier->SetSkinImage(picture, 255, 0, 255), 1);
  const QRegion region = notifier->SkinRegion();
  EXPECT_EQ(region.boundingRect(), QRect(0, 0, 101, 40));
  EXPECT_TRUE(region.contains(QPoint(100, 39)));  // the last column is part of the shape
  EXPECT_FALSE(region.contains(QPoint(0, 0)));
  EXPECT_FALSE(region.contains(QPoint(50, 20)));
  EXPECT_TRUE(region.contains(QPoint(51, 20)));
  EXPECT_EQ(notifier->mask(), region);

  // A missing file changes nothing; -1 in a component means no shape.
  EXPECT_EQ(notifier->SetSkin("/no/such/tasknoticbg.bmp", 255, 0, 255), 0);
  EXPECT_EQ(notifier->SkinSize(), QSize(101, 40));
  // One component of -1 is enough to switch the shape off, even though the other two match the
  // key.
  ASSERT_EQ(notifier->SetSkinImage(picture, -1, 0, 255), 1);
  EXPECT_TRUE(notifier->mask().isEmpty());
}

// Three frames on a corner of the screen: sliding in, staying, sliding out.
TEST_F(CTaskbarNotifierTest, ScreenshotsOfACycle) {
  const int w = 260;
  const int h = 130;
  SetUpLikeTheMainWindow(*notifier, w, h);
  notifier->StartWorker();
  notifier->QueueMessage("Motion detected",
                         "Recorder 5, camera 1: motion in the loading bay at 21:14:03. Click to open the channel.", 7,
                         520, 1000, 520, 1);
  // Works out to x 480, y 380 and 320 by 220, which ends exactly at the screen's corner (800,
  // 600).
  const QRect corner(800 - w - 60, 560 - h - 50, w + 60, h + 50 + 40);  // with the panel strip
  const auto frame = [&](const std::string& name) {
    QImage shot(corner.size(), QImage::Format_RGB32);
    QPainter painter(&shot);
    QLinearGradient desk(0, 0, 0, corner.height());
    desk.setColorAt(0, QColor(0x4A, 0x5D, 0x73));
    desk.setColorAt(1, QColor(0x2E, 0x3B, 0x4A));
    painter.fillRect(shot.rect(), desk);
    const QRect panel(0, 560 - corner.y(), corner.width(), 40);
    painter.setClipRect(QRect(0, 0, corner.width(), 560 - corner.y()));  // it slides in from behind the panel
    if (notifier->isVisible()) {
      const QPoint at = notifier->pos() - corner.topLeft();
      // grab() returns the full rectangle, key-coloured corners included, so the window's mask,
      // moved to the same place, has to clip it.
      painter.setClipRegion(notifier->mask().translated(at), Qt::IntersectClip);
      painter.drawPixmap(at, notifier->grab());
    }
    painter.setClipping(false);
    painter.fillRect(panel, QColor(0x1C, 0x1F, 0x24));
    // Painting must be finished before the image is saved and its pixels are read.
    painter.end();
    EXPECT_TRUE(test::SaveSkinArtefact(shot, name));
    // The key colour never shows.
    for (int y = 0; y < shot.height(); ++y) {
      for (int x = 0; x < shot.width(); ++x) ASSERT_NE(shot.pixel(x, y) & 0xFFFFFF, kKey & 0xFFFFFF) << x << "," << y;
    }
  };
  notifier->RunDueSteps();
  // 130 rows at 2 per step make 65 steps, so each takes 520 / 65 = 8 ms and the slide-in ends at
  // 520. The stay lasts until 520 + 8 + 1000 = 1528, so the frames at 270, 870 and 1570 ms fall
  // into three different states.
  StepFor(270);  // about half-way in
  ASSERT_EQ(notifier->AnimationState(), CTaskbarNotifier::kAppearing);
  frame("notifier_sliding_in");
  StepFor(600);
  ASSERT_EQ(notifier->AnimationState(), CTaskbarNotifier::kStaying);
  frame("notifier_staying");
  StepFor(700);
  ASSERT_EQ(notifier->AnimationState(), CTaskbarNotifier::kDisappearing);
  frame("notifier_sliding_out");
}

}  // namespace
}  // namespace tavix
