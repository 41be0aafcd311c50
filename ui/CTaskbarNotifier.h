#pragma once
// The notification pop-up: a small skinned window that slides in from the edge of the work
// area next to the panel, stays a while and slides out again, one queued notice after the
// other. The window itself never leaves the work area: it holds the part of the sliding
// picture that is inside. Everything runs on the UI thread: a timer steps the animation on the platform's
// monotonic clock (platform/Clock.h), so tests step it with a manual clock.
//
// The queue holds at most kMaxQueued notices; a new notice beyond that drops the oldest
// waiting one (logged and counted). The destructor empties the queue.
//
// A left click posts WM_NOTIFIER_CLICK to the parent: wParam 0, lParam the user value of
// the notice shown, and a copy of its text as the message's payload (std::string), so a
// later notice never changes what the click reported.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QRegion>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

namespace tavix {

class CTaskbarNotifier : public QWidget {
 public:
  static constexpr size_t kMaxQueued = 32;
  static constexpr int kPixelStep = 2;
  static constexpr int kDefaultStepDelayMs = 20;
  // Style bits of the font setters.
  static constexpr int kBold = 1;
  static constexpr int kItalic = 2;
  static constexpr int kUnderline = 4;

  enum State { kHidden = 0, kAppearing = 1, kStaying = 2, kDisappearing = 3 };
  // The way the pop-up moves in: down from above the work area, right from its left edge,
  // left from its right edge, up from below its bottom.
  enum Direction { kNone = 0, kDown = 1, kRight = 2, kLeft = 3, kUp = 4 };

  struct Notice {
    std::string title;
    std::string text;
    int32_t userValue = 0;
    int32_t appearMs = 500;
    int32_t stayMs = 3000;
    int32_t disappearMs = 500;
    int32_t spare = 1;  // carried, not used
  };

  CTaskbarNotifier();
  ~CTaskbarNotifier() override;

  // Makes the pop-up a frameless tool window owned by the parent, which receives the
  // click message (and, as Qt parent, deletes the pop-up with itself unless it went
  // first). True.
  bool Create(QWidget* parent);

  // Loads the background picture; 0 (nothing changed) when it cannot be loaded. The text
  // rectangle becomes the whole picture. When none of red, green, blue is -1, pixels of
  // that colour are cut out of the window's shape (over the picture's full width); else
  // the window is not shaped. 1.
  int SetSkin(const std::string& path, int16_t red, int16_t green, int16_t blue);
  // The same with a picture in memory (tests, generated skins).
  int SetSkinImage(const QImage& image, int16_t red, int16_t green, int16_t blue);

  // Point size in tenths of a point; style bits kBold, kItalic, kUnderline.
  void SetTitleFont(const std::string& face, int tenthsOfPoint, int style);
  void SetTextFont(const std::string& face, int tenthsOfPoint, int style, int hoveredStyle);
  // Rectangles in window co-ordinates (no repaint).
  void SetTitleRect(const QRect& rect) { titleRect_ = rect; }
  void SetTextRect(const QRect& rect) { textRect_ = rect; }
  void SetTitleColor(QColor colour);
  void SetTextColor(QColor colour, QColor hoveredColour);

  // Queues a notice; the oldest waiting one is dropped when kMaxQueued are waiting.
  void QueueMessage(const std::string& title, const std::string& text, int32_t userValue, int32_t appearMs,
                    int32_t stayMs, int32_t disappearMs, int32_t spare);
  // Starts playing the queue (nothing when it plays already). 0.
  int StartWorker();
  // Stops playing: the notice shown is hidden, the waiting ones stay queued. 1.
  int StopWorker();

  // Starts showing a notice now; while one is shown the new texts and times are kept and
  // the running animation goes on.
  void Show(const std::string& title, const std::string& text, int32_t userValue, int32_t appearMs, int32_t stayMs,
            int32_t disappearMs, int32_t spare);
  // Hides the pop-up at once: moved to (0, 0) with size 0, state kHidden.
  void Hide();

  // Runs every animation step that is due at the clock's current time. The timer calls it;
  // tests call it after moving a manual clock.
  void RunDueSteps();

  // Replaces the screen and work area read from the primary screen (empty rectangles: read
  // them again).
  void SetScreenAreas(const QRect& screen, const QRect& workArea);

  // The names the main window uses.
  bool Start() { return StartWorker() == 0; }
  void Stop() { StopWorker(); }
  void QueueNotice(const std::string& title, const std::string& text, int32_t kind, int32_t appearMs, int32_t stayMs,
                   int32_t disappearMs, int32_t spare) {
    QueueMessage(title, text, kind, appearMs, stayMs, disappearMs, spare);
  }
  void SetTextFonts(const std::string& face, int tenthsOfPoint, int style, int hoveredStyle) {
    SetTextFont(face, tenthsOfPoint, style, hoveredStyle);
  }
  void SetTextColors(QColor colour, QColor hoveredColour) { SetTextColor(colour, hoveredColour); }

  State AnimationState() const { return state_; }
  Direction AnimationDirection() const { return direction_; }
  QPoint StartPosition() const { return start_; }
  QPoint CurrentPosition() const { return current_; }
  int AppearStepDelay() const { return appearDelay_; }
  int DisappearStepDelay() const { return disappearDelay_; }
  size_t QueuedCount() const { return queue_.size(); }
  uint64_t DroppedCount() const { return dropped_; }
  bool IsRunning() const { return running_; }
  const Notice& Current() const { return currentNotice_; }
  bool IsHovered() const { return hovered_; }
  QRegion SkinRegion() const { return region_; }
  QSize SkinSize() const { return background_.size(); }

  // The region of the picture's pixels that are not of the key colour.
  static QRegion RegionFromKeyColour(const QImage& image, QRgb key);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void Step();
  void Schedule();
  void PlaceWindow();
  void Areas(QRect& screen, QRect& work) const;

  QPointer<QWidget> parent_;
  QTimer timer_;
  std::deque<Notice> queue_;
  uint64_t dropped_ = 0;
  bool running_ = false;

  QImage background_;
  QRegion region_;
  QFont titleFont_;
  QFont textFont_;
  QFont hoveredFont_;
  QColor titleColour_{133, 146, 181};
  QColor textColour_{133, 146, 181};
  QColor hoveredColour_{10, 36, 106};
  QRect titleRect_;
  QRect textRect_;
  bool hovered_ = false;

  Notice currentNotice_;
  State state_ = kHidden;
  Direction direction_ = kNone;
  QPoint start_;
  QPoint current_;
  int appearDelay_ = kDefaultStepDelayMs;
  int disappearDelay_ = kDefaultStepDelayMs;
  int64_t dueMs_ = 0;  // clock time of the next step
  bool stayStarted_ = false;
  QRect slideArea_;       // the work area of the notice shown
  QPoint pictureOffset_;  // the picture's top left in window co-ordinates (never positive)
  std::optional<QRect> screenArea_;
  std::optional<QRect> workArea_;
};

}  // namespace tavix
